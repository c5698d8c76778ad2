#pragma once
// Response of a damped single-degree-of-freedom oscillator to a sampled ground acceleration,
// advanced exactly between samples for an acceleration that is linear between them.

namespace tremo {

// Coefficients of the exact one-step recurrence
//   d' = a11 d + a12 v + b11 acc[i] + b12 acc[i+1]
//   v' = a21 d + a22 v + b21 acc[i] + b22 acc[i+1]
// for angular frequency omega (rad/s), damping ratio damp and step dt.
struct OscillatorStep {
  double a11, a12, a21, a22, b11, b12, b21, b22;
};
OscillatorStep oscillator_step(float omega, float damp, float dt);

// Advances the state (d, v), held in double, over the samples acc[0..n-1] (d, v belong to
// acc[0] on entry and to acc[n-1] on return) and returns the largest |d| met after the first
// sample (0 when n < 2).
template <class Sample>
double advance_oscillator(const OscillatorStep& c, const Sample* acc, int n, double& d,
                          double& v) {
  double peak = 0.0;
  double dd = d, vv = v;
  for (int i = 0; i + 1 < n; ++i) {
    const double a0 = acc[i];
    const double a1 = acc[i + 1];
    const double dn = c.a11 * dd + c.a12 * vv + c.b11 * a0 + c.b12 * a1;
    const double vn = c.a21 * dd + c.a22 * vv + c.b21 * a0 + c.b22 * a1;
    dd = dn;
    vv = vn;
    const double mag = dd < 0.0 ? -dd : dd;
    peak = mag > peak ? mag : peak;
  }
  d = dd;
  v = vv;
  return peak;
}

// Advances the oscillator over acc[0..n-1] from displacement d_start and velocity v_start at the
// first sample; sd is the largest |relative displacement| (cm) met after the first sample.
void rdrvaa(const float* acc, int n, float omega, float damp, float dt, float& sd,
            float d_start, float v_start);

// Peak relative displacement (cm) of the oscillator started with v_start, d_start.
float rs_calc(const float* acc, int n, float omega, float damp, float dt, float v_start,
              float d_start);

// Peaks peak[0..nosc-1] of the largest |relative displacement| met after the first sample by
// nosc oscillators with the step coefficients steps[0..nosc-1], all from rest: the values of
// advance_oscillator for each, to the last bit. The oscillators run side by side, one per lane
// of the widest vectors the processor has (chosen at run time), several vectors per pass over
// the record.
void oscillator_peaks(const float* acc, int n, const OscillatorStep* steps, int nosc,
                      double* peak);

// Peak relative displacements sd[0..nosc-1] of nosc oscillators omega[0..nosc-1], all from
// rest, computed together by oscillator_peaks (the same values as rs_calc for each).
void rs_calc_many(const float* acc, int n, const float* omega, int nosc, float damp, float dt,
                  float* sd);

}  // namespace tremo
