#pragma once
// Layout of the simulated series of one case (magnitude, distance, stress, kappa) and the two
// time windows that shape the noise segment.
#include "model/parameter_set.h"

namespace tremo {

// Where the noise segment sits in a series of npw2 samples. Indices are 1-based: sample i of
// the series is acc[i-1].
struct TdLayout {
  int nstart = 0;  // first sample of the noise segment
  int nstop = 0;   // last sample of the noise segment (always <= npw2)
  int npw2 = 0;    // number of samples of the series, a power of two
  float te = 0;    // exponential window: f_tb2te * durex; 0 for the box window
  int ntaper = 0;  // box window: taper length in samples at each end; 0 for the exponential window
};

// Most samples a series may hold (2^25: about 400 MB of work arrays, 47 hours at dt = 0.005 s).
inline constexpr int kMaxSeriesPoints = 1 << 25;

// Lays out the series of the current case: runs the source scaling, writes dur_source, dur_path
// and durex into ps.misc, raises ps.tdsim_params.tshift to the low-cut filter allowance when that
// is longer, and returns the layout. Stops the program when dt is longer than the box (durex) or
// than the exponential window. With dur_fctr < 1 the series is lengthened (doubled) until it
// holds the whole noise segment. A case whose series would need more than kMaxSeriesPoints
// samples (or no finite number of them: a magnitude or distance beyond the model's range) stops:
//   " The series of the case amag = 16, rjb = 10, stress = 100, k0 = 0.04 would need inf
//     points (durex = inf s, dt = 0.005 s), more than the 33554432 a series may hold; QUITTING"
TdLayout get_npts_for_td_calcs(ParameterSet& ps);

// The same with the five values as out-arguments.
void get_npts_for_td_calcs(ParameterSet& ps, int& nstart, int& nstop, int& npw2, float& te,
                           int& ntaper);

// Number of samples of a series of total duration t_total at step dt: the smallest power of two
// not below t_total/dt + 1 (with the logarithms of the count rounded to single precision).
int npw2_for_duration(float t_total, float dt);

// Box-window weight of sample i (1-based): 0 outside nstart..nstop, 1 on the flat part, a half
// cosine rising over ntaper samples at each end.
float wind_box(int i, int nstart, int nstop, int ntaper);

// Exponential-window weight a*(t/te)^b*exp(-c*t/te) at time t (s) after the start of the
// segment, peaking at 1 for t = eps_w*te and equal to eta_w at t = te; 0 for t < 0. When new_mr
// is non-zero the shape coefficients a, b, c are recomputed into `coef` and new_mr is cleared.
float wind_exp(float t, float te, float eps_w, float eta_w, int& new_mr,
               WindExpCoefficients& coef);

}  // namespace tremo
