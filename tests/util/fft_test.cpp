#include "util/fft.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <stdexcept>
#include <vector>

namespace tremo {
namespace {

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
    for (int j = 0; j < n; ++j) EXPECT_NEAR(x[j] * 2.0f / n, orig[j], 2e-5f * (1 + 0.1f * n)) << n << " " << j;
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
      -2.2857143878936768f,  2.2857143878936768f,  0.07085241377353668f, 0.19016893208026886f,
      -0.024510374292731285f, -0.19187790155410767f, -0.9974280595779419f, 1.3154640197753906f,
      0.8571428656578064f,   0.5714285373687744f,  -1.253623366355896f,  -0.07844442874193192f,
      -0.8326324224472046f,  1.808122158050537f,   -3.5340869426727295f, 2.796260356903076f};
  const float inverse[] = {
      -5.714285850524902f, 5.714284896850586f,  -4.571428298950195f, 1.1428568363189697f,
      -2.2857141494750977f, -2.285715103149414f, 1.1428569555282593f, -4.571429252624512f,
      5.714285850524902f,  -5.714284896850586f, -1.142857313156128f, -5.714284896850586f,
      5.714285373687744f,  -4.571428298950195f, 1.1428571939468384f, -2.2857141494750977f};
  realft(x.data(), n, 1);
  for (int k = 0; k < n; ++k) EXPECT_EQ(x[k], forward[k]) << "forward " << k;
  realft(x.data(), n, -1);
  for (int k = 0; k < n; ++k) EXPECT_EQ(x[k], inverse[k]) << "inverse " << k;
}

// The factors taken from the tables give the values of the recurrence run at the call, to the
// last bit, in both directions and at the sizes where stages change from factor-by-factor to
// block-by-block order and generate their factors in several runs.
TEST(FftTables, TransformsEqualThePlainOnesBitForBit) {
  for (int n : {2, 4, 8, 64, 128, 1024, 4096}) {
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
