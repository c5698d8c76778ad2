#include "td/oscillator.h"

#include <algorithm>
#include <array>
#include <cmath>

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

namespace {

// kLanes oscillators from rest advanced together: the same arithmetic, in the same order, as
// advance_oscillator for each one, with the independent recurrences interleaved.
template <int kLanes>
void peaks_from_rest(const float* acc, int n, const OscillatorStep* c, double* peak_out) {
  std::array<double, kLanes> a11, a12, a21, a22, b11, b12, b21, b22;
  for (int k = 0; k < kLanes; ++k) {
    a11[k] = c[k].a11;
    a12[k] = c[k].a12;
    a21[k] = c[k].a21;
    a22[k] = c[k].a22;
    b11[k] = c[k].b11;
    b12[k] = c[k].b12;
    b21[k] = c[k].b21;
    b22[k] = c[k].b22;
  }
  std::array<double, kLanes> d{}, v{}, peak{};
  for (int i = 0; i + 1 < n; ++i) {
    const double a0 = acc[i];
    const double a1 = acc[i + 1];
    for (int k = 0; k < kLanes; ++k) {
      const double dn = a11[k] * d[k] + a12[k] * v[k] + b11[k] * a0 + b12[k] * a1;
      const double vn = a21[k] * d[k] + a22[k] * v[k] + b21[k] * a0 + b22[k] * a1;
      d[k] = dn;
      v[k] = vn;
      const double mag = dn < 0.0 ? -dn : dn;
      peak[k] = mag > peak[k] ? mag : peak[k];
    }
  }
  for (int k = 0; k < kLanes; ++k) peak_out[k] = peak[k];
}

}  // namespace

void rs_calc_many(const float* acc, int n, const float* omega, int nosc, float damp, float dt,
                  float* sd) {
  constexpr int kLanes = 4;
  std::array<OscillatorStep, kLanes> c;
  std::array<double, kLanes> peak;
  int j = 0;
  for (; j + kLanes <= nosc; j += kLanes) {
    for (int k = 0; k < kLanes; ++k) c[k] = oscillator_step(omega[j + k], damp, dt);
    peaks_from_rest<kLanes>(acc, n, c.data(), peak.data());
    for (int k = 0; k < kLanes; ++k) sd[j + k] = static_cast<float>(peak[k]);
  }
  for (; j < nosc; ++j) sd[j] = rs_calc(acc, n, omega[j], damp, dt, 0.0f, 0.0f);
}

}  // namespace tremo
