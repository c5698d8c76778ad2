#pragma once
// One simulated accelerogram by the stochastic method: a windowed segment of Gaussian or uniform
// noise is transformed, normalised to unit mean squared spectral amplitude, multiplied by the
// model Fourier amplitude spectrum of ground acceleration, and transformed back.
#include <ostream>
#include <span>
#include <vector>

#include "model/case.h"
#include "model/model.h"
#include "td/series.h"
#include "numerics/fft.h"
#include "numerics/random.h"

namespace tremo {

// The random sequence of the simulations of one case: the state of the uniform generator and of
// its shuffle table and Gaussian spare. Every case starts its own from the params-file seed.
struct TdRandom {
  int iseed = 0;
  RandomState state;
};

// The sequence at the start of a case: iseed = -|seed| (truncated), which refills the shuffle
// table and drops a held Gaussian deviate at the first draw.
TdRandom start_td_random(float seed);

// What shapes every accelerogram of one case: the window weights of the noise samples, the
// model acceleration spectrum at the harmonics of the series and the FFT factors of its length.
// All are the same for every simulation of a case, so the simulation loop evaluates them once.
struct ShapingTables {
  std::vector<float> window;  // window[k]: weight of sample nstart+k, k = 0..nstop-nstart
  std::vector<float> fas;     // fas[j]: spectrum (cm/s) at f = j*df, j = 1..npw2/2-1 (fas[0] unused)
  float fas_nyquist = 0;      // spectrum at 1/(2*dt)
  FftTables fft;              // twiddle factors and bit-reversal swaps for npw2 samples
  // Work space of the spectrum's evaluation: the harmonics and the Nyquist frequency, and the
  // spectrum there.
  std::vector<float> harmonics, harmonics_fas;
};

// Fills `tables` for the layout and the prepared case: the window weights, the acceleration
// spectrum of the case (iaorins 1, idva 2, whatever motion p was prepared for) at the harmonics,
// and the FFT tables of npw2 samples (kept when they already have that size). Zero instrument
// responses are noted on `notices` (when not null).
void prepare_shaping(const Model& model, const PreparedCase& p, const TdLayout& layout,
                     ShapingTables& tables, std::ostream* notices = nullptr);

// Mean squared amplitude of the harmonics 1..n/2-1 of a packed real transform work[0..n-1]
// (the zero-frequency and Nyquist terms excluded).
float avgsq_realft(const float* work, int n);

// The two halves of acc_ts. draw_noise fills acc[0..npw2-1] with the windowed noise segment
// (zero outside it), drawing nstop-nstart+1 deviates from `random`;
// shape_noise turns that series into the accelerogram, reading nothing but its arguments, so
// the accelerograms of one case may be shaped on several threads at once once their noise has
// been drawn in order.
void draw_noise(const Model& model, TdRandom& random, float* acc, const TdLayout& layout,
                const ShapingTables& tables);
void shape_noise(float* acc, const TdLayout& layout, const ShapingTables& tables, float dt);

// draw_noise in two steps: the deviates drawn in order (cheap), by gauss.draw(random.iseed,
// random.state, nstop-nstart+1) for Gaussian noise (iran_type 0), or as ran1 - 0.5 for uniform
// noise; then the series made from them here, on any thread; the same series as draw_noise
// gives.
void windowed_noise(const GaussianDraw& gauss, float* acc, const TdLayout& layout,
                    const ShapingTables& tables);
void windowed_noise(std::span<const float> uniform, float* acc, const TdLayout& layout,
                    const ShapingTables& tables);

// One accelerogram acc[0..npw2-1] (cm/s^2) from the shaping tables of the case. Draws
// nstop-nstart+1 deviates from `random` (Gaussian when iran_type is 0, uniform
// minus 0.5 otherwise), so consecutive calls give different records. Allocates nothing.
void acc_ts(const Model& model, TdRandom& random, float* acc, const TdLayout& layout,
            const ShapingTables& tables);

}  // namespace tremo
