#pragma once
// Layout of the simulated series of one case (magnitude, distance, stress, kappa) and the two
// time windows that shape the noise segment.
#include "model/case.h"
#include "model/model.h"

namespace tremo {

// Where the noise segment sits in a series of npw2 samples. Indices are 1-based: sample i of
// the series is acc[i-1].
struct TdLayout {
  int nstart = 0;  // first sample of the noise segment
  int nstop = 0;   // last sample of the noise segment (always <= npw2)
  int npw2 = 0;    // number of samples of the series, a power of two
  float te = 0;    // exponential window: f_tb2te * durex; 0 for the box window
  int ntaper = 0;  // box window: taper length in samples at each end; 0 for the exponential window
  float dur_source = 0, dur_path = 0, durex = 0;  // durations (s) of the case
};

// Most samples a series may hold (2^25: about 400 MB of work arrays, 47 hours at dt = 0.005 s).
inline constexpr int kMaxSeriesPoints = 1 << 25;

// Lays out the series of the prepared case: its source, path and excitation durations, and the
// layout. Raises run.tshift to the low-cut filter allowance when that is longer. Stops the
// program when dt is longer than the box (durex) or than the exponential window. With
// dur_fctr < 1 the series is lengthened (doubled) until it holds the whole noise segment. A case
// whose series would need more than kMaxSeriesPoints samples (or no finite number of them: a
// magnitude or distance beyond the model's range) stops:
//   " The series of the case amag = 16.0, rjb = 10.0, stress = 100.0, k0 = 0.04 would need no
//     finite number of points (durex = NaN s, dt = 0.005 s), more than the 33554432 a series
//     may hold; QUITTING"
TdLayout get_npts_for_td_calcs(const Model& model, const PreparedCase& p, RunState& run);

// Number of samples of a series of total duration t_total at step dt: the smallest power of two
// not below t_total/dt + 1 (with the logarithms of the count rounded to single precision).
int npw2_for_duration(float t_total, float dt);

// Box-window weight of sample i (1-based): 0 outside nstart..nstop, 1 on the flat part, a half
// cosine rising over ntaper samples at each end.
float wind_box(int i, int nstart, int nstop, int ntaper);

// Shape coefficients a, b, c of the exponential window with peak at eps_w*te and value eta_w at te.
struct WindExpCoefficients {
  float a = 0, b = 0, c = 0;
};
WindExpCoefficients wind_exp_coefficients(float eps_w, float eta_w);

// Exponential-window weight a*(t/te)^b*exp(-c*t/te) at time t (s) after the start of the
// segment, peaking at 1 for t = eps_w*te and equal to eta_w at t = te; 0 for t < 0.
float wind_exp(float t, float te, const WindExpCoefficients& coef);

}  // namespace tremo
