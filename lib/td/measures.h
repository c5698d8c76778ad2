#pragma once
// Measures of one accelerogram: velocity, the running integral of the squared acceleration,
// significant durations and Arias intensity. Arrays are 0-based: y[0] is the first sample.

namespace tremo {

// z[0] = y0; z[i] = z[i-1] + dt/2*(y[i-1] + y[i]), the sum carried in double.
void trapezoidal_integration(const float* y, int n, float dt, float y0, float* z);

// Velocity (cm/s) of an accelerogram by trapezoidal integration from v_start.
void acc2vd(const float* acc, int n, float dt, float v_start, float* vel);

// Running integral of acc^2 ((cm/s^2)^2 s): sq_int[0] = 0, each step the exact integral of the
// square of the linearly interpolated record.
void accsqint(const float* acc, int n, float dt, float* sq_int);

struct SignificantDurations {
  float dur_75_05 = 0;  // time (s) from 5 % to 75 % of the integral of acc^2
  float dur_95_05 = 0;  // time (s) from 5 % to 95 %
};

// The 5-75 % and 5-95 % significant durations from a running integral sq_int[0..n-1]; each
// level falls at the last sample whose integral does not exceed it.
SignificantDurations significant_durations(const float* sq_int, int n, float dt);

// Arias intensity (cm/s) = pi/(2 g) * integral of acc^2, g = 981 cm/s^2.
float arias_intensity(float acc_sq_integral, float pi);

}  // namespace tremo
