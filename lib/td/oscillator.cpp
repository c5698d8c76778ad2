#include "td/oscillator.h"

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "util/explog.h"

namespace tremo {

OscillatorStep oscillator_step(float omega, float damp, float dt) {
  const double w = omega;
  const double z = damp;
  const double h = dt;
  const double wd = w * std::sqrt(1.0 - z * z);
  const double e = elem::exp(-z * w * h);
  const double s = std::sin(wd * h);
  const double co = std::cos(wd * h);
  const double zw_wd = z * w / wd;

  OscillatorStep c;
  c.a11 = e * (co + zw_wd * s);
  c.a12 = e * s / wd;
  c.a21 = -w * w * c.a12;
  c.a22 = e * (co - zw_wd * s);
  // Forcing by an acceleration linear over the step.
  const double q1 = 1.0 / (w * w * h);
  const double q2 = 2.0 * z / (w * w * w * h);
  const double q3 = 1.0 / (w * w);
  c.b11 = c.a11 * (q3 + q2) - c.a12 * q1 - q2;
  c.b12 = c.a12 * q1 + q2 - c.a11 * q2 - q3;
  c.b21 = (1.0 - c.a11) * q1 - c.a12;
  c.b22 = -(1.0 - c.a11) * q1;
  return c;
}

void rdrvaa(const float* acc, int n, float omega, float damp, float dt, float& sd,
            float d_start, float v_start) {
  const OscillatorStep c = oscillator_step(omega, damp, dt);
  double d = d_start;
  double v = v_start;
  sd = static_cast<float>(advance_oscillator(c, acc, n, d, v));
}

float rs_calc(const float* acc, int n, float omega, float damp, float dt, float v_start,
              float d_start) {
  float sd = 0.0f;
  rdrvaa(acc, n, omega, damp, dt, sd, d_start, v_start);
  return sd;
}

namespace {

// Several oscillators from rest advanced together: for each one the same arithmetic, in the
// same order, as advance_oscillator, so every peak is bit for bit that of rs_calc; interleaving
// the independent recurrences keeps the floating-point units busy.
#if defined(__SSE2__)

// kVectors pairs of oscillators, one pair per SSE2 register.
template <int kVectors>
void peaks_from_rest(const float* acc, int n, const OscillatorStep* c, double* peak_out) {
  __m128d a11[kVectors], a12[kVectors], a21[kVectors], a22[kVectors];
  __m128d b11[kVectors], b12[kVectors], b21[kVectors], b22[kVectors];
  __m128d d[kVectors], v[kVectors], peak[kVectors];
  for (int k = 0; k < kVectors; ++k) {
    const OscillatorStep& lo = c[2 * k];
    const OscillatorStep& hi = c[2 * k + 1];
    a11[k] = _mm_set_pd(hi.a11, lo.a11);
    a12[k] = _mm_set_pd(hi.a12, lo.a12);
    a21[k] = _mm_set_pd(hi.a21, lo.a21);
    a22[k] = _mm_set_pd(hi.a22, lo.a22);
    b11[k] = _mm_set_pd(hi.b11, lo.b11);
    b12[k] = _mm_set_pd(hi.b12, lo.b12);
    b21[k] = _mm_set_pd(hi.b21, lo.b21);
    b22[k] = _mm_set_pd(hi.b22, lo.b22);
    d[k] = _mm_setzero_pd();
    v[k] = _mm_setzero_pd();
    peak[k] = _mm_setzero_pd();
  }
  const __m128d sign = _mm_set1_pd(-0.0);
  for (int i = 0; i + 1 < n; ++i) {
    const __m128d x0 = _mm_set1_pd(static_cast<double>(acc[i]));
    const __m128d x1 = _mm_set1_pd(static_cast<double>(acc[i + 1]));
    for (int k = 0; k < kVectors; ++k) {
      const __m128d dn = _mm_add_pd(
          _mm_add_pd(_mm_add_pd(_mm_mul_pd(a11[k], d[k]), _mm_mul_pd(a12[k], v[k])),
                     _mm_mul_pd(b11[k], x0)),
          _mm_mul_pd(b12[k], x1));
      const __m128d vn = _mm_add_pd(
          _mm_add_pd(_mm_add_pd(_mm_mul_pd(a21[k], d[k]), _mm_mul_pd(a22[k], v[k])),
                     _mm_mul_pd(b21[k], x0)),
          _mm_mul_pd(b22[k], x1));
      d[k] = dn;
      v[k] = vn;
      peak[k] = _mm_max_pd(peak[k], _mm_andnot_pd(sign, dn));
    }
  }
  for (int k = 0; k < kVectors; ++k) _mm_storeu_pd(peak_out + 2 * k, peak[k]);
}

#else

template <int kVectors>
void peaks_from_rest(const float* acc, int n, const OscillatorStep* c, double* peak_out) {
  for (int k = 0; k < 2 * kVectors; ++k) {
    double d = 0.0, v = 0.0;
    peak_out[k] = advance_oscillator(c[k], acc, n, d, v);
  }
}

#endif

constexpr int kMaxVectors = 4;

void peaks_of_group(const float* acc, int n, const OscillatorStep* c, int nvectors,
                    double* peak_out) {
  switch (nvectors) {
    case 1: peaks_from_rest<1>(acc, n, c, peak_out); break;
    case 2: peaks_from_rest<2>(acc, n, c, peak_out); break;
    case 3: peaks_from_rest<3>(acc, n, c, peak_out); break;
    default: peaks_from_rest<kMaxVectors>(acc, n, c, peak_out); break;
  }
}

}  // namespace

void rs_calc_many(const float* acc, int n, const float* omega, int nosc, float damp, float dt,
                  float* sd) {
  constexpr int kGroup = 2 * kMaxVectors;
  std::array<OscillatorStep, kGroup> c;
  std::array<double, kGroup> peak;
  for (int j = 0; j < nosc; j += kGroup) {
    const int count = std::min(kGroup, nosc - j);
    for (int k = 0; k < count; ++k) c[k] = oscillator_step(omega[j + k], damp, dt);
    // An odd count fills its last pair with a copy.
    if (count % 2 != 0) c[count] = c[count - 1];
    peaks_of_group(acc, n, c.data(), (count + 1) / 2, peak.data());
    for (int k = 0; k < count; ++k) sd[j + k] = static_cast<float>(peak[k]);
  }
}

}  // namespace tremo
