#include "util/fft.h"

#include <cmath>
#include <utility>

namespace tremo {

void four1(float* data, int nn, int isign) {
  // 1-based indexing: d(1..2*nn) is data[0..2*nn-1], so the real part of an entry sits at an
  // odd index and its imaginary part right after it.
  auto d = [data](int k) -> float& { return data[k - 1]; };
  const int n = 2 * nn;
  // Bit-reversal reordering of the complex entries.
  int j = 1;
  for (int i = 1; i < n; i += 2) {
    if (j > i) {
      std::swap(d(j), d(i));
      std::swap(d(j + 1), d(i + 1));
    }
    int m = nn;
    while (m >= 2 && j > m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
  // Danielson-Lanczos butterflies; twiddle factors by the double-precision recurrence
  // w <- w + w*(wpr + i*wpi), with wpr = -2 sin^2(theta/2) to keep the rounding small.
  int mmax = 2;
  while (n > mmax) {
    const int istep = 2 * mmax;
    const double theta = 6.28318530717959 / (isign * mmax);
    const double s = std::sin(0.5 * theta);
    const double wpr = -2.0 * s * s;
    const double wpi = std::sin(theta);
    double wr = 1.0;
    double wi = 0.0;
    for (int m = 1; m < mmax; m += 2) {
      // The twiddle factor in single precision, as the data.
      const double wrs = static_cast<float>(wr);
      const double wis = static_cast<float>(wi);
      for (int i = m; i <= n; i += istep) {
        const int k = i + mmax;
        // Products and sum in double, rounded once where the value is stored.
        const float tempr = static_cast<float>(wrs * d(k) - wis * d(k + 1));
        const float tempi = static_cast<float>(wrs * d(k + 1) + wis * d(k));
        d(k) = d(i) - tempr;
        d(k + 1) = d(i + 1) - tempi;
        d(i) += tempr;
        d(i + 1) += tempi;
      }
      const double wtemp = wr;
      wr = wr * wpr - wi * wpi + wr;
      wi = wi * wpr + wtemp * wpi + wi;
    }
    mmax = istep;
  }
}

void realft(float* data, int n, int isign) {
  auto d = [data](int k) -> float& { return data[k - 1]; };  // 1-based, as in four1
  double theta = 3.141592653589793 / static_cast<double>(n / 2);
  const float c1 = 0.5f;
  float c2;
  if (isign == 1) {
    c2 = -0.5f;
    four1(data, n / 2, 1);
  } else {
    c2 = 0.5f;
    theta = -theta;
  }
  const double s = std::sin(0.5 * theta);
  const double wpr = -2.0 * s * s;
  const double wpi = std::sin(theta);
  double wr = 1.0 + wpr;
  double wi = wpi;
  const int n2p3 = n + 3;
  // Separate the transforms of the even and odd samples packed in the half-size complex
  // transform, pairing H(k) with H(n/2 - k); H(n/4) pairs with itself and stays as it is.
  for (int i = 2; i <= n / 4; ++i) {
    const int i1 = 2 * i - 1;
    const int i2 = i1 + 1;
    const int i3 = n2p3 - i2;
    const int i4 = i3 + 1;
    const float wrs = static_cast<float>(wr);
    const float wis = static_cast<float>(wi);
    const float h1r = c1 * (d(i1) + d(i3));
    const float h1i = c1 * (d(i2) - d(i4));
    const float h2r = -c2 * (d(i2) + d(i4));
    const float h2i = c2 * (d(i1) - d(i3));
    // Each combination in double, rounded once where it is stored.
    const double wr_d = wrs, wi_d = wis;
    d(i1) = static_cast<float>(h1r + wr_d * h2r - wi_d * h2i);
    d(i2) = static_cast<float>(h1i + wr_d * h2i + wi_d * h2r);
    d(i3) = static_cast<float>(h1r - wr_d * h2r + wi_d * h2i);
    d(i4) = static_cast<float>(-h1i + wr_d * h2i + wi_d * h2r);
    const double wtemp = wr;
    wr = wr * wpr - wi * wpi + wr;
    wi = wi * wpr + wtemp * wpi + wi;
  }
  const float h1r = d(1);
  if (isign == 1) {
    d(1) = h1r + d(2);
    d(2) = h1r - d(2);
  } else {
    d(1) = c1 * (h1r + d(2));
    d(2) = c1 * (h1r - d(2));
    four1(data, n / 2, -1);
  }
}

}  // namespace tremo
