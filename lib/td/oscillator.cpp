#include "td/oscillator.h"

#ifndef TREMO_TD_OSCILLATOR_ONCE
#define TREMO_TD_OSCILLATOR_ONCE

#include <algorithm>
#include <array>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tremo {

OscillatorStep oscillator_step(float omega, float damp, float dt) {
  const double w = omega;
  const double z = damp;
  const double h = dt;
  const double wd = w * std::sqrt(1.0 - z * z);
  const double e = std::exp(-z * w * h);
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

namespace osc_scalar {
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
      peak[k] = _mm_max_pd(_mm_andnot_pd(sign, dn), peak[k]);  // |dn| > peak ? |dn| : peak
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

// Peaks of nosc oscillators from rest, in groups of up to eight (an odd group filled with a copy
// of its last oscillator).
[[maybe_unused]] void peaks(const float* acc, int n, const OscillatorStep* steps, int nosc,
                            double* peak) {
  constexpr int kGroup = 8;
  std::array<OscillatorStep, kGroup> c;
  std::array<double, kGroup> out;
  for (int j = 0; j < nosc; j += kGroup) {
    const int count = std::min(kGroup, nosc - j);
    std::copy(steps + j, steps + j + count, c.begin());
    if (count % 2 != 0) c[count] = c[count - 1];
    switch ((count + 1) / 2) {
      case 1: peaks_from_rest<1>(acc, n, c.data(), out.data()); break;
      case 2: peaks_from_rest<2>(acc, n, c.data(), out.data()); break;
      case 3: peaks_from_rest<3>(acc, n, c.data(), out.data()); break;
      default: peaks_from_rest<4>(acc, n, c.data(), out.data()); break;
    }
    std::copy(out.begin(), out.begin() + count, peak + j);
  }
}

}  // namespace
}  // namespace osc_scalar
}  // namespace tremo

#endif  // TREMO_TD_OSCILLATOR_ONCE

// The vector kernel, compiled once for each instruction set (this file is included again by
// foreach_target.h for each one).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "td/oscillator.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace tremo {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_EMU128 || HWY_TARGET == HWY_SCALAR

void OscillatorPeaks(const float* acc, int n, const OscillatorStep* steps, int nosc,
                     double* peak) {
  osc_scalar::peaks(acc, n, steps, nosc, peak);
}

#else

// kVectors vectors of oscillators from rest, one oscillator per lane: c[0..kVectors*lanes-1]
// their coefficients, peak_out their peaks. Each lane runs the arithmetic of
// advance_oscillator in its order, so each peak is bit for bit the scalar one.
template <int kVectors>
void PeaksFromRest(const float* HWY_RESTRICT acc, int n, const OscillatorStep* c,
                   double* HWY_RESTRICT peak_out) {
  const hn::ScalableTag<double> d;
  using V = hn::Vec<decltype(d)>;
  const int lanes = static_cast<int>(hn::Lanes(d));
  constexpr int kMaxLanes = HWY_MAX_BYTES / sizeof(double);
  HWY_ALIGN double coef[8][kVectors * kMaxLanes];
  for (int k = 0; k < kVectors * lanes; ++k) {
    coef[0][k] = c[k].a11;
    coef[1][k] = c[k].a12;
    coef[2][k] = c[k].b11;
    coef[3][k] = c[k].b12;
    coef[4][k] = c[k].a21;
    coef[5][k] = c[k].a22;
    coef[6][k] = c[k].b21;
    coef[7][k] = c[k].b22;
  }
  V a11[kVectors], a12[kVectors], b11[kVectors], b12[kVectors];
  V a21[kVectors], a22[kVectors], b21[kVectors], b22[kVectors];
  V dis[kVectors], vel[kVectors], peak[kVectors];
  for (int k = 0; k < kVectors; ++k) {
    a11[k] = hn::Load(d, coef[0] + k * lanes);
    a12[k] = hn::Load(d, coef[1] + k * lanes);
    b11[k] = hn::Load(d, coef[2] + k * lanes);
    b12[k] = hn::Load(d, coef[3] + k * lanes);
    a21[k] = hn::Load(d, coef[4] + k * lanes);
    a22[k] = hn::Load(d, coef[5] + k * lanes);
    b21[k] = hn::Load(d, coef[6] + k * lanes);
    b22[k] = hn::Load(d, coef[7] + k * lanes);
    dis[k] = hn::Zero(d);
    vel[k] = hn::Zero(d);
    peak[k] = hn::Zero(d);
  }
  for (int i = 0; i + 1 < n; ++i) {
    const V x0 = hn::Set(d, static_cast<double>(acc[i]));
    const V x1 = hn::Set(d, static_cast<double>(acc[i + 1]));
    for (int k = 0; k < kVectors; ++k) {
      const V dn = hn::Add(hn::Add(hn::Add(hn::Mul(a11[k], dis[k]), hn::Mul(a12[k], vel[k])),
                                   hn::Mul(b11[k], x0)),
                           hn::Mul(b12[k], x1));
      const V vn = hn::Add(hn::Add(hn::Add(hn::Mul(a21[k], dis[k]), hn::Mul(a22[k], vel[k])),
                                   hn::Mul(b21[k], x0)),
                           hn::Mul(b22[k], x1));
      dis[k] = dn;
      vel[k] = vn;
      const V mag = hn::Abs(dn);
      peak[k] = hn::IfThenElse(hn::Gt(mag, peak[k]), mag, peak[k]);
    }
  }
  for (int k = 0; k < kVectors; ++k) hn::StoreU(peak[k], d, peak_out + k * lanes);
}

constexpr int kMaxVectors = 4;

// Peaks of nosc oscillators from rest, in passes of at most kMaxVectors vectors over the
// record, the vectors shared evenly between the passes; unused lanes of a pass run copies of
// its last oscillator.
void OscillatorPeaks(const float* HWY_RESTRICT acc, int n, const OscillatorStep* steps,
                     int nosc, double* HWY_RESTRICT peak) {
  const hn::ScalableTag<double> d;
  const int lanes = static_cast<int>(hn::Lanes(d));
  constexpr int kMaxLanes = HWY_MAX_BYTES / sizeof(double);
  OscillatorStep c[kMaxVectors * kMaxLanes];
  double out[kMaxVectors * kMaxLanes];
  const int nvec = (nosc + lanes - 1) / lanes;
  const int npass = (nvec + kMaxVectors - 1) / kMaxVectors;
  for (int pass = 0, done = 0; pass < npass; ++pass) {
    const int vectors = (nvec - done / lanes + (npass - pass) - 1) / (npass - pass);
    const int count = std::min(vectors * lanes, nosc - done);
    std::copy(steps + done, steps + done + count, c);
    std::fill(c + count, c + vectors * lanes, steps[done + count - 1]);
    switch (vectors) {
      case 1: PeaksFromRest<1>(acc, n, c, out); break;
      case 2: PeaksFromRest<2>(acc, n, c, out); break;
      case 3: PeaksFromRest<3>(acc, n, c, out); break;
      default: PeaksFromRest<kMaxVectors>(acc, n, c, out); break;
    }
    std::copy(out, out + count, peak + done);
    done += count;
  }
}

#endif

}  // namespace
}  // namespace HWY_NAMESPACE
}  // namespace tremo
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace tremo {

HWY_EXPORT(OscillatorPeaks);

void oscillator_peaks(const float* acc, int n, const OscillatorStep* steps, int nosc,
                      double* peak) {
  HWY_DYNAMIC_DISPATCH(OscillatorPeaks)(acc, n, steps, nosc, peak);
}

void rs_calc_many(const float* acc, int n, const float* omega, int nosc, float damp, float dt,
                  float* sd) {
  constexpr int kGroup = 32;
  std::array<OscillatorStep, kGroup> c;
  std::array<double, kGroup> peak;
  for (int j = 0; j < nosc; j += kGroup) {
    const int count = std::min(kGroup, nosc - j);
    for (int k = 0; k < count; ++k) c[k] = oscillator_step(omega[j + k], damp, dt);
    oscillator_peaks(acc, n, c.data(), count, peak.data());
    for (int k = 0; k < count; ++k) sd[j + k] = static_cast<float>(peak[k]);
  }
}

}  // namespace tremo

#endif  // HWY_ONCE
