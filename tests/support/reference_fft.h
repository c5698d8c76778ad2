#pragma once
// Discrete Fourier transforms in double precision for the tests, independent of the library's
// FFT: a recursive radix-2 transform whose twiddle factors are taken directly from cos and sin
// (relative error about 1e-16 log2 n, nothing beside single precision), and the direct sum for
// single harmonics. Sign convention of the library: H(k) = sum_j h(j) exp(sign 2 pi i j k / n).
#include <complex>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace tremo::test_support {

using cdouble = std::complex<double>;

// In place; a.size() a power of two.
inline void reference_fft(std::vector<cdouble>& a, int sign) {
  const std::size_t n = a.size();
  if (n == 1) return;
  std::vector<cdouble> even(n / 2), odd(n / 2);
  for (std::size_t j = 0; j < n / 2; ++j) {
    even[j] = a[2 * j];
    odd[j] = a[2 * j + 1];
  }
  reference_fft(even, sign);
  reference_fft(odd, sign);
  for (std::size_t k = 0; k < n / 2; ++k) {
    const double phase = sign * 2.0 * std::numbers::pi * static_cast<double>(k) / n;
    const cdouble t = cdouble(std::cos(phase), std::sin(phase)) * odd[k];
    a[k] = even[k] + t;
    a[k + n / 2] = even[k] - t;
  }
}

// The forward transform (sign +1) of a real series, all n harmonics.
template <class T>
std::vector<cdouble> reference_spectrum(const std::vector<T>& x) {
  std::vector<cdouble> a(x.begin(), x.end());
  reference_fft(a, 1);
  return a;
}

// One harmonic by the direct sum.
inline cdouble direct_harmonic(const std::vector<cdouble>& h, std::size_t k, int sign) {
  const std::size_t n = h.size();
  cdouble sum = 0.0;
  for (std::size_t j = 0; j < n; ++j) {
    const double phase = sign * 2.0 * std::numbers::pi * static_cast<double>((j * k) % n) / n;
    sum += h[j] * cdouble(std::cos(phase), std::sin(phase));
  }
  return sum;
}

}  // namespace tremo::test_support
