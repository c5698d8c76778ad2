#include "numerics/fft.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <numbers>
#include <stdexcept>
#include <vector>

#include "support/reference_fft.h"

namespace tremo {
namespace {

using test_support::direct_harmonic;
using test_support::reference_fft;

using cdouble = std::complex<double>;

// Direct DFT in double precision: H(k) = sum_j h(j) exp(sign * 2 pi i j k / n).
std::vector<cdouble> direct_dft(const std::vector<cdouble>& h, int sign) {
  const int n = static_cast<int>(h.size());
  std::vector<cdouble> out(n);
  for (int k = 0; k < n; ++k) {
    for (int j = 0; j < n; ++j) {
      const double phase = sign * 2.0 * std::numbers::pi * static_cast<double>(j) * k / n;
      out[k] += h[j] * cdouble(std::cos(phase), std::sin(phase));
    }
  }
  return out;
}

std::vector<float> test_series(int n) {
  std::vector<float> x(n);
  for (int j = 0; j < n; ++j) x[j] = std::sin(0.7f * j) + 0.3f * std::cos(2.1f * j * j) + 0.1f * j;
  return x;
}

TEST(Four1, MatchesDirectDftBothDirections) {
  // 1024 entries: stages long enough to generate their factors in several runs.
  for (int nn : {1, 2, 8, 64, 1024}) {
    for (int sign : {1, -1}) {
      std::vector<float> x = test_series(2 * nn);
      std::vector<cdouble> h(nn);
      for (int j = 0; j < nn; ++j) h[j] = cdouble(x[2 * j], x[2 * j + 1]);
      const std::vector<cdouble> ref = direct_dft(h, sign);
      // The trend of the series makes the sums of 1024 entries large: there the bound is
      // relative to the sum of the magnitudes (a wrong factor would be off by a fraction of it).
      double l1 = 0.0;
      for (const cdouble& v : h) l1 += std::abs(v);
      const double tol = nn <= 64 ? 2e-6 * nn : 2e-7 * l1;
      four1(x.data(), nn, sign);
      for (int k = 0; k < nn; ++k) {
        EXPECT_NEAR(x[2 * k], ref[k].real(), tol) << "nn " << nn << " k " << k;
        EXPECT_NEAR(x[2 * k + 1], ref[k].imag(), tol) << "nn " << nn << " k " << k;
      }
    }
  }
}

TEST(Realft, ForwardMatchesDirectDftInPackedForm) {
  for (int n : {4, 8, 16, 256}) {
    std::vector<float> x = test_series(n);
    std::vector<cdouble> h(x.begin(), x.end());
    const std::vector<cdouble> ref = direct_dft(h, 1);
    realft(x.data(), n, 1);
    const double tol = 2e-6 * n;
    EXPECT_NEAR(x[0], ref[0].real(), tol) << n;
    EXPECT_NEAR(x[1], ref[n / 2].real(), tol) << n;
    for (int k = 1; k < n / 2; ++k) {
      EXPECT_NEAR(x[2 * k], ref[k].real(), tol) << "n " << n << " k " << k;
      EXPECT_NEAR(x[2 * k + 1], ref[k].imag(), tol) << "n " << n << " k " << k;
    }
  }
}

TEST(Realft, InverseOfForwardScaledByTwoOverNIsTheSeries) {
  for (int n : {4, 16, 1024, 8192}) {
    const std::vector<float> orig = test_series(n);
    std::vector<float> x = orig;
    realft(x.data(), n, 1);
    realft(x.data(), n, -1);
    for (int j = 0; j < n; ++j)
      EXPECT_NEAR(x[j] * 2.0f / n, orig[j], 2e-5f * (1 + 0.1f * n)) << n << " " << j;
  }
}

// ---------------------------------------------------------------------------------------------
// Sizes beyond 8192 floats (32 KiB), where the stages of at least 16 factors run block by block.

// A bounded pseudo-random series in [-1, 1) (a 32-bit linear congruential generator), so that
// every harmonic is of the same size: |H(k)| ~ sqrt(n), with no trend to hide an error in.
std::vector<float> noise_series(int n, unsigned seed) {
  std::vector<float> x(static_cast<std::size_t>(n));
  std::uint32_t s = seed;
  for (float& v : x) {
    s = 1664525u * s + 1013904223u;
    v = static_cast<float>(static_cast<double>(s >> 8) / 8388608.0 - 1.0);
  }
  return x;
}

// Largest error of a single-precision transform against the double one, in units of
// sqrt(n) times the rms of the input (the size of a harmonic of the noise).
double worst_error(const std::vector<cdouble>& ref, const float* got, double rms) {
  double worst = 0.0;
  for (std::size_t k = 0; k < ref.size(); ++k) {
    worst = std::max(worst, std::abs(cdouble(got[2 * k], got[2 * k + 1]) - ref[k]));
  }
  return worst / (std::sqrt(static_cast<double>(ref.size())) * rms);
}

// 8192 and 32768 complex entries (16384 and 65536 floats): the early stages factor by factor,
// the later ones block by block, the longest in runs of 256 factors. A block left out or a
// wrong factor in a stage of m entries is off by about sqrt(m/n) in these units (at least 0.03
// here; the last block left out gives 3.7); rounding in single precision gives a few 1e-7
// (eps = 6e-8, the random rounding errors growing as sqrt(log2 n) over the stages, the largest
// of n bins a few times their rms): 4.7e-7 and 5.5e-7 at the two sizes. The bound is 2e-6.
TEST(Four1, BlockByBlockStagesMatchADoubleTransform) {
  for (int nn : {8192, 32768}) {
    for (int sign : {1, -1}) {
      std::vector<float> x = noise_series(2 * nn, 12345u + static_cast<unsigned>(nn));
      std::vector<cdouble> ref(static_cast<std::size_t>(nn));
      double sum_sq = 0.0;
      for (int j = 0; j < nn; ++j) {
        ref[static_cast<std::size_t>(j)] = cdouble(x[2 * j], x[2 * j + 1]);
        sum_sq += std::norm(ref[static_cast<std::size_t>(j)]);
      }
      const std::vector<cdouble> h = ref;
      reference_fft(ref, sign);
      for (std::size_t k :
           {std::size_t{0}, std::size_t{1}, std::size_t{777}, static_cast<std::size_t>(nn / 2 + 3),
            static_cast<std::size_t>(nn - 1)}) {
        ASSERT_LT(std::abs(direct_harmonic(h, k, sign) - ref[k]), 1e-9 * std::sqrt(1.0 * nn))
            << "reference, nn " << nn << " k " << k;
      }
      four1(x.data(), nn, sign);
      EXPECT_LT(worst_error(ref, x.data(), std::sqrt(sum_sq / nn)), 2e-6)
          << "nn " << nn << " sign " << sign;
    }
  }
}

// An exact relation between sizes: the transform of 2N entries whose odd entries are zero is
// the transform Y of the N even entries twice over, H(k) = Y(k mod N), and the butterflies give
// exactly that (the odd half stays zero through the first stages, and the last stage adds and
// subtracts a product with zero). With N = 4096 (8192 floats) Y comes from the stages that go
// factor by factor, and the transform of 2N from those that go block by block: the two orders
// must give the same bits. With only the odd entries non-zero, H(k) = w_k Z(k mod N) and
// H(k + N) = -H(k) exactly, |w_k| = 1 to rounding, for the transform Z of the odd entries
// (largest difference from the exact factor 1.4e-7 of sqrt(N); bound 1e-6). The first check
// finds a change of rounding in the block-by-block order alone, which the accuracy tests
// cannot.
TEST(Four1, BlockByBlockStagesEqualThePlainOnesOfHalfTheSize) {
  const int half = 4096;
  for (int sign : {1, -1}) {
    const std::vector<float> y = noise_series(2 * half, 99u);
    std::vector<float> small = y;
    four1(small.data(), half, sign);

    std::vector<float> even(4 * half, 0.0f), odd(4 * half, 0.0f);
    for (int j = 0; j < half; ++j) {
      even[4 * j] = odd[4 * j + 2] = y[2 * j];
      even[4 * j + 1] = odd[4 * j + 3] = y[2 * j + 1];
    }
    four1(even.data(), 2 * half, sign);
    four1(odd.data(), 2 * half, sign);
    for (int k = 0; k < 2 * half; ++k) {
      const int m = k % half;
      ASSERT_EQ(even[2 * k], small[2 * m]) << "sign " << sign << " k " << k;
      ASSERT_EQ(even[2 * k + 1], small[2 * m + 1]) << "sign " << sign << " k " << k;
    }
    double worst = 0.0;
    for (int k = 0; k < half; ++k) {
      const int u = k + half;
      ASSERT_EQ(odd[2 * u], -odd[2 * k]) << "sign " << sign << " k " << k;
      ASSERT_EQ(odd[2 * u + 1], -odd[2 * k + 1]) << "sign " << sign << " k " << k;
      // H(k) / Z(k) is the factor exp(sign 2 pi i k / 2N), to single-precision rounding.
      const double phase = sign * std::numbers::pi * k / half;
      const cdouble w(std::cos(phase), std::sin(phase));
      const cdouble z(small[2 * k], small[2 * k + 1]);
      worst = std::max(
          worst, std::abs(cdouble(odd[2 * k], odd[2 * k + 1]) - w * z) / std::sqrt(1.0 * half));
    }
    EXPECT_LT(worst, 1e-6) << "sign " << sign;
  }
}

// realft of 16384 and 65536 values (its complex transform of half the size going block by
// block) against the double transform in the packed form (largest error 5.1e-7 in the units
// above, bound 2e-6); the inverse, scaled by 2/n, gives the series of values in [-1, 1) back
// (largest difference 4.8e-7, bound 2e-6).
TEST(Realft, BlockByBlockSizesMatchADoubleTransform) {
  for (int n : {16384, 65536}) {
    const std::vector<float> orig = noise_series(n, 7u + static_cast<unsigned>(n));
    std::vector<cdouble> ref(orig.begin(), orig.end());
    double sum_sq = 0.0;
    for (float v : orig) sum_sq += static_cast<double>(v) * v;
    reference_fft(ref, 1);
    std::vector<float> x = orig;
    realft(x.data(), n, 1);
    const double unit = std::sqrt(sum_sq);  // sqrt(n) times the rms
    double worst = std::max(std::abs(x[0] - ref[0].real()), std::abs(x[1] - ref[n / 2].real()));
    for (int k = 1; k < n / 2; ++k) {
      worst = std::max(worst, std::abs(cdouble(x[2 * k], x[2 * k + 1]) - ref[k]));
    }
    EXPECT_LT(worst / unit, 2e-6) << n;
    realft(x.data(), n, -1);
    double worst_back = 0.0;
    for (int j = 0; j < n; ++j) {
      worst_back = std::max(worst_back, std::abs(x[j] * (2.0 / n) - orig[j]));
    }
    EXPECT_LT(worst_back, 2e-6) << n;
  }
}

// Bit-exact values of a 16-point series from an independent script of the same recurrences:
// twiddle factors in double, every butterfly and every combination of the real split evaluated
// in double and rounded once to single precision where it is stored.
TEST(Realft, ForwardAndInverseRoundOncePerStoredValue) {
  const int n = 16;
  std::vector<float> x(n);
  for (int j = 0; j < n; ++j) x[j] = static_cast<float>(((7 * j * j + 3 * j) % 11 - 5) / 7.0);
  const float forward[] = {
      -2.2857143878936768f,   2.2857143878936768f,   0.07085241377353668f, 0.19016893208026886f,
      -0.024510374292731285f, -0.19187790155410767f, -0.9974280595779419f, 1.3154640197753906f,
      0.8571428656578064f,    0.5714285373687744f,   -1.253623366355896f,  -0.07844442874193192f,
      -0.8326324224472046f,   1.808122158050537f,    -3.5340869426727295f, 2.796260356903076f};
  const float inverse[] = {
      -5.714285850524902f,  5.714284896850586f,  -4.571428298950195f, 1.1428568363189697f,
      -2.2857141494750977f, -2.285715103149414f, 1.1428569555282593f, -4.571429252624512f,
      5.714285850524902f,   -5.714284896850586f, -1.142857313156128f, -5.714284896850586f,
      5.714285373687744f,   -4.571428298950195f, 1.1428571939468384f, -2.2857141494750977f};
  realft(x.data(), n, 1);
  for (int k = 0; k < n; ++k) EXPECT_EQ(x[k], forward[k]) << "forward " << k;
  realft(x.data(), n, -1);
  for (int k = 0; k < n; ++k) EXPECT_EQ(x[k], inverse[k]) << "inverse " << k;
}

// The factors taken from the tables give the values of the recurrence run at the call, to the
// last bit, in both directions and at the sizes where stages change from factor-by-factor to
// block-by-block order and generate their factors in several runs.
TEST(FftTables, TransformsEqualThePlainOnesBitForBit) {
  for (int n : {2, 4, 8, 64, 128, 1024, 4096, 16384, 65536}) {
    const FftTables tables(n);
    const std::vector<float> orig = test_series(n);
    for (int sign : {1, -1}) {
      std::vector<float> plain = orig, tabled = orig;
      realft(plain.data(), n, sign);
      realft(tabled.data(), n, sign, tables);
      for (int k = 0; k < n; ++k) {
        ASSERT_EQ(tabled[k], plain[k]) << "realft n " << n << " sign " << sign << " k " << k;
      }
      plain = orig;
      tabled = orig;
      four1(plain.data(), n / 2, sign);
      four1(tabled.data(), n / 2, sign, tables);
      for (int k = 0; k < n; ++k) {
        ASSERT_EQ(tabled[k], plain[k]) << "four1 nn " << n / 2 << " sign " << sign << " k " << k;
      }
    }
  }
}

TEST(FftTables, TablesOfAnotherSizeAreRefused) {
  const FftTables tables(16);
  std::vector<float> x(32, 1.0f);
  EXPECT_THROW(realft(x.data(), 32, 1, tables), std::invalid_argument);
  EXPECT_THROW(four1(x.data(), 16, 1, tables), std::invalid_argument);  // four1 of 8 fits
  EXPECT_NO_THROW(four1(x.data(), 8, 1, tables));
}

}  // namespace
}  // namespace tremo
