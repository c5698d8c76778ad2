/*
 * Integrates one accelerogram into velocity and into a running integral of its square, from which
 * come the durations and Arias intensity. The sums are carried in double and rounded only when
 * stored, so single-precision error does not build up along the record. significant_durations
 * needs the finished output of accsqint, as its levels are fractions of the last sample.
 */
#include "td/measures.h"

#include <span>

#include "numerics/numerics.h"

namespace tremo {

void trapezoidal_integration(const float* y, int n, float dt, float y0, float* z) {
  if (n <= 0) return;
  const double half_dt = 0.5 * static_cast<double>(dt);
  double sum = y0;
  z[0] = y0;
  // y[i-1] is read after z[i-1] is written, so z must not overlap y.
  for (int i = 1; i < n; ++i) {
    sum += half_dt * (static_cast<double>(y[i - 1]) + y[i]);
    z[i] = static_cast<float>(sum);
  }
}

void acc2vd(const float* acc, int n, float dt, float v_start, float* vel) {
  trapezoidal_integration(acc, n, dt, v_start, vel);
}

void accsqint(const float* acc, int n, float dt, float* sq_int) {
  if (n <= 0) return;
  const double third_dt = static_cast<double>(dt) * static_cast<double>(0.3333333f);
  double sum = 0.0;
  sq_int[0] = 0.0f;
  for (int i = 1; i < n; ++i) {
    const double a = acc[i - 1];
    const double b = acc[i];
    // A rise from 0 to 3 over dt = 1 adds 9/3 = 3; the trapezoidal rule on the squares would add
    // 4.5.
    sum += third_dt * (a * a + a * b + b * b);
    sq_int[i] = static_cast<float>(sum);
  }
}

SignificantDurations significant_durations(const float* sq_int, int n, float dt) {
  const std::span<const float> table(sq_int, static_cast<std::size_t>(n));
  const double total = sq_int[n - 1];
  const auto index_at = [&](float fraction) {
    return locate(table, n, static_cast<float>(static_cast<double>(fraction) * total));
  };
  const int i05 = index_at(0.05f);
  const int i75 = index_at(0.75f);
  const int i95 = index_at(0.95f);
  SignificantDurations d;
  d.dur_75_05 = static_cast<float>(static_cast<double>(dt) * (i75 - i05));
  d.dur_95_05 = static_cast<float>(static_cast<double>(dt) * (i95 - i05));
  return d;
}

float arias_intensity(float acc_sq_integral, float pi) {
  // pi/(2 g) with g = 981 cm/s^2; the reciprocal of 1962 is a single-precision constant.
  constexpr float kInvTwoG = 1.0f / 1962.0f;
  return static_cast<float>(static_cast<double>(kInvTwoG) * pi * acc_sq_integral);
}

}  // namespace tremo
