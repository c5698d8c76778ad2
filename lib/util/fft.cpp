#include "util/fft.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace tremo {

namespace {

// Butterflies of one stage on `count` consecutive complex entries of a block: lower[j] pairs
// with upper[j] (the entry half a block further on) through the twiddle factor w[j], held in
// single precision as interleaved real and imaginary parts. The product is formed in double
// and rounded once to single precision; the sum and difference are single-precision.
inline void butterflies(float* __restrict lower, float* __restrict upper,
                        const float* __restrict w, int count) {
  for (int j = 0; j < 2 * count; j += 2) {
    const double wrs = w[j];
    const double wis = w[j + 1];
    const float tempr = static_cast<float>(wrs * upper[j] - wis * upper[j + 1]);
    const float tempi = static_cast<float>(wrs * upper[j + 1] + wis * upper[j]);
    upper[j] = lower[j] - tempr;
    upper[j + 1] = lower[j + 1] - tempi;
    lower[j] += tempr;
    lower[j + 1] += tempi;
  }
}

// Calls swap(i, j) for each pair of float indices i < j of complex entries exchanged by the
// bit-reversal reordering of nn entries.
template <typename Swap>
void for_each_bit_reversal_swap(int nn, Swap swap) {
  const int n = 2 * nn;
  int j = 0;  // float index of the entry that goes to float index i
  for (int i = 0; i < n; i += 2) {
    if (j > i) swap(i, j);
    int m = nn;
    while (m >= 2 && j >= m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
}

// Runs the butterflies of the stage with blocks of `mmax` floats for the twiddle factors
// w[0..2*count-1] of entries first..first+count-1 of each half block. The butterflies of a
// stage touch disjoint pairs, so the order of blocks and entries changes no value. While the
// data fit in a first-level cache (32 KiB), or for a span of few factors, the stage goes factor
// by factor over all blocks (a long loop each); otherwise block by block, in memory order, so
// that each pass brings a block into the cache once.
void stage_span(float* data, int n, int mmax, int first, int count, const float* w) {
  constexpr int kMinSpan = 16;
  constexpr int kCachedFloats = 8192;
  const int istep = 2 * mmax;
  if (count >= kMinSpan && n > kCachedFloats) {
    for (int i = 2 * first; i < n; i += istep) butterflies(data + i, data + i + mmax, w, count);
  } else {
    for (int j = 0; j < count; ++j) {
      for (int i = 2 * (first + j); i < n; i += istep) {
        butterflies(data + i, data + i + mmax, w + 2 * j, 1);
      }
    }
  }
}

// Twiddle-factor recurrence w <- w + w*(wpr + i*wpi) in double, wpr = -2 sin^2(theta/2) to keep
// the rounding small; each factor is used in single precision, as the data.
struct Recurrence {
  double wpr, wpi;
  double wr = 1.0;
  double wi = 0.0;
  explicit Recurrence(double theta) {
    const double s = std::sin(0.5 * theta);
    wpr = -2.0 * s * s;
    wpi = std::sin(theta);
  }
  // Stores the current factor in single precision and advances.
  void next(float* w) {
    w[0] = static_cast<float>(wr);
    w[1] = static_cast<float>(wi);
    const double wtemp = wr;
    wr = wr * wpr - wi * wpi + wr;
    wi = wi * wpr + wtemp * wpi + wi;
  }
};

double four1_theta(int isign, int mmax) { return 6.28318530717959 / (isign * mmax); }

// Separation of the transforms of the even and odd samples packed in the half-size complex
// transform, pairing H(k) with H(n/2 - k); H(n/4) pairs with itself and stays as it is.
// `factor(i, w)` stores the twiddle factor of step i = 2..n/4 in w[0..1], in that order.
template <typename Factor>
void realft_split(float* data, int n, float c2, Factor factor) {
  auto d = [data](int k) -> float& { return data[k - 1]; };  // 1-based
  const float c1 = 0.5f;
  const int n2p3 = n + 3;
  for (int i = 2; i <= n / 4; ++i) {
    const int i1 = 2 * i - 1;
    const int i2 = i1 + 1;
    const int i3 = n2p3 - i2;
    const int i4 = i3 + 1;
    float w[2];
    factor(i, w);
    const float h1r = c1 * (d(i1) + d(i3));
    const float h1i = c1 * (d(i2) - d(i4));
    const float h2r = -c2 * (d(i2) + d(i4));
    const float h2i = c2 * (d(i1) - d(i3));
    // Each combination in double, rounded once where it is stored.
    const double wr_d = w[0], wi_d = w[1];
    d(i1) = static_cast<float>(h1r + wr_d * h2r - wi_d * h2i);
    d(i2) = static_cast<float>(h1i + wr_d * h2i + wi_d * h2r);
    d(i3) = static_cast<float>(h1r - wr_d * h2r + wi_d * h2i);
    d(i4) = static_cast<float>(-h1i + wr_d * h2i + wi_d * h2r);
  }
}

double realft_theta(int n, bool forward) {
  const double theta = 3.141592653589793 / static_cast<double>(n / 2);
  return forward ? theta : -theta;
}

// The zero-frequency and Nyquist terms, before the inverse complex transform or after the
// forward one.
void realft_ends(float* data, bool forward) {
  const float c1 = 0.5f;
  const float h1r = data[0];
  if (forward) {
    data[0] = h1r + data[1];
    data[1] = h1r - data[1];
  } else {
    data[0] = c1 * (h1r + data[1]);
    data[1] = c1 * (h1r - data[1]);
  }
}

}  // namespace

FftTables::FftTables(int n) : n_(n) {
  const int nn = n / 2;
  for (int dir = 0; dir < 2; ++dir) {
    const int isign = dir == 0 ? 1 : -1;
    std::vector<float>& w4 = four1_w_[dir];
    w4.resize(2 * static_cast<std::size_t>(std::max(nn - 1, 0)));
    for (int mmax = 2; mmax < 2 * nn; mmax *= 2) {
      Recurrence r(four1_theta(isign, mmax));
      float* w = w4.data() + (mmax - 2);  // entry mmax/2 - 1
      for (int j = 0; j < mmax / 2; ++j) r.next(w + 2 * j);
    }
    std::vector<float>& ws = split_w_[dir];
    const int nsplit = std::max(n / 4 - 1, 0);
    ws.resize(2 * static_cast<std::size_t>(nsplit));
    const double theta = realft_theta(n, dir == 0);
    Recurrence r(theta);
    r.wr = 1.0 + r.wpr;  // the split starts at the second factor
    r.wi = r.wpi;
    for (int j = 0; j < nsplit; ++j) r.next(ws.data() + 2 * j);
  }
  for_each_bit_reversal_swap(nn, [this](int i, int j) {
    swaps_.push_back(i);
    swaps_.push_back(j);
  });
}

void four1(float* data, int nn, int isign) {
  const int n = 2 * nn;
  for_each_bit_reversal_swap(nn, [data](int i, int j) {
    std::swap(data[j], data[i]);
    std::swap(data[j + 1], data[i + 1]);
  });
  // Danielson-Lanczos butterflies. The factors of a stage are generated in runs of at most
  // kRun, each run applied to every block before the next is generated.
  constexpr int kRun = 256;
  float w[2 * kRun];
  for (int mmax = 2; mmax < n; mmax *= 2) {
    Recurrence r(four1_theta(isign, mmax));
    const int nw = mmax / 2;  // factors of the stage (complex entries per half block)
    for (int first = 0; first < nw; first += kRun) {
      const int count = std::min(kRun, nw - first);
      for (int j = 0; j < count; ++j) r.next(w + 2 * j);
      stage_span(data, n, mmax, first, count, w);
    }
  }
}

void four1(float* data, int nn, int isign, const FftTables& tables) {
  if (tables.size() != 2 * nn) throw std::invalid_argument("four1: FFT tables of another size");
  if (isign != 1 && isign != -1) {
    four1(data, nn, isign);
    return;
  }
  const int n = 2 * nn;
  const std::vector<int>& swaps = tables.swaps_;
  for (std::size_t k = 0; k < swaps.size(); k += 2) {
    const int i = swaps[k];
    const int j = swaps[k + 1];
    std::swap(data[j], data[i]);
    std::swap(data[j + 1], data[i + 1]);
  }
  const float* w = tables.four1_w_[isign == 1 ? 0 : 1].data();
  for (int mmax = 2; mmax < n; mmax *= 2) stage_span(data, n, mmax, 0, mmax / 2, w + (mmax - 2));
}

void realft(float* data, int n, int isign) {
  const bool forward = isign == 1;
  if (forward) four1(data, n / 2, 1);
  const double theta = realft_theta(n, forward);
  Recurrence r(theta);
  r.wr = 1.0 + r.wpr;  // the split starts at the second factor
  r.wi = r.wpi;
  realft_split(data, n, forward ? -0.5f : 0.5f, [&r](int, float* w) { r.next(w); });
  realft_ends(data, forward);
  if (!forward) four1(data, n / 2, -1);
}

void realft(float* data, int n, int isign, const FftTables& tables) {
  if (tables.size() != n) throw std::invalid_argument("realft: FFT tables of another size");
  const bool forward = isign == 1;
  if (forward) four1(data, n / 2, 1, tables);
  const float* ws = tables.split_w_[forward ? 0 : 1].data();
  realft_split(data, n, forward ? -0.5f : 0.5f,
               [ws](int i, float* w) {
                 w[0] = ws[2 * (i - 2)];
                 w[1] = ws[2 * (i - 2) + 1];
               });
  realft_ends(data, forward);
  if (!forward) four1(data, n / 2, -1, tables);
}

}  // namespace tremo
