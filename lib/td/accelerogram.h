#pragma once
// One simulated accelerogram by the stochastic method: a windowed segment of Gaussian or uniform
// noise is transformed, normalised to unit mean squared spectral amplitude, multiplied by the
// model Fourier amplitude spectrum of ground acceleration, and transformed back.
#include <vector>

#include "model/parameter_set.h"
#include "td/series.h"
#include "util/fft.h"

namespace tremo {

// What shapes every accelerogram of one case: the window weights of the noise samples, the
// model acceleration spectrum at the harmonics of the series and the FFT factors of its length.
// All are the same for every simulation of a case, so the simulation loop evaluates them once.
struct ShapingTables {
  std::vector<float> window;  // window[k]: weight of sample nstart+k, k = 0..nstop-nstart
  std::vector<float> fas;     // fas[j]: spectrum (cm/s) at f = j*df, j = 1..npw2/2-1 (fas[0] unused)
  float fas_nyquist = 0;      // spectrum at 1/(2*dt)
  FftTables fft;              // twiddle factors and bit-reversal swaps for npw2 samples
};

// Fills `tables` for the layout and the current case: the window weights (the first weight of an
// exponential window recomputes its shape when ps.misc.new_mr is set), then the amplitude
// constant of the case and the acceleration spectrum (sets iaorins = 1, idva = 2), and the FFT
// tables of npw2 samples (kept when they already have that size).
void prepare_shaping(ParameterSet& ps, const TdLayout& layout, ShapingTables& tables);

// Mean squared amplitude of the harmonics 1..n/2-1 of a packed real transform work[0..n-1]
// (the zero-frequency and Nyquist terms excluded).
float avgsq_realft(const float* work, int n);

// The two halves of acc_ts. draw_noise fills acc[0..npw2-1] with the windowed noise segment
// (zero outside it), drawing nstop-nstart+1 deviates from ps.tdsim_params.iseed; shape_noise
// turns that series into the accelerogram, reading nothing but its arguments, so the
// accelerograms of one case may be shaped on several threads at once once their noise has been
// drawn in order.
void draw_noise(ParameterSet& ps, float* acc, const TdLayout& layout, const ShapingTables& tables);
void shape_noise(float* acc, const TdLayout& layout, const ShapingTables& tables, float dt);

// One accelerogram acc[0..npw2-1] (cm/s^2) from the shaping tables of the case. Draws
// nstop-nstart+1 deviates from ps.tdsim_params.iseed (Gaussian when iran_type is 0, uniform
// minus 0.5 otherwise), so consecutive calls give different records. Allocates nothing.
void acc_ts(ParameterSet& ps, float* acc, const TdLayout& layout, const ShapingTables& tables);

// One accelerogram, evaluating the window and the spectrum for this call alone.
void acc_ts(ParameterSet& ps, float* acc, const TdLayout& layout);

}  // namespace tremo
