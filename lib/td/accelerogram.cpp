/*
 * Makes accelerograms by shaping windowed random noise to a model spectrum. prepare_shaping runs
 * once per case and fills the window, the spectrum and the FFT factors, which the later steps only
 * read. Each simulation then draws its noise, the one step that advances the random sequence, and
 * shape_noise transforms it, rescales the harmonics and transforms back in the same buffer. The
 * drawing can also be split from the windowing, with the same arithmetic applied to deviates drawn
 * earlier.
 */
#include "td/accelerogram.h"

#include <algorithm>
#include <cmath>

#include "model/model_math.h"
#include "td/series.h"
#include "model/spectrum.h"
#include "model/spectrum_batch.h"
#include "numerics/fft.h"
#include "numerics/random.h"

namespace tremo {

void prepare_shaping(const Model& model, const PreparedCase& p, const TdLayout& layout,
                     ShapingTables& tables, std::ostream* notices) {
  const int nstart = layout.nstart;
  const int nstop = layout.nstop;
  const WindParams& w = model.wind_params;
  const double dt = model.tdsim_params.dt;

  // Both ends count: nstart 101 and nstop 300 give 200 weights, and weight k belongs to sample
  // nstart + k.
  tables.window.resize(static_cast<std::size_t>(nstop - nstart + 1));
  WindExpCoefficients coef;
  if (w.indxwind != 0) coef = wind_exp_coefficients(w.eps_w, w.eta_w);
  for (int i = nstart; i <= nstop; ++i) {
    float weight;
    if (w.indxwind == 0) {
      weight = wind_box(i, nstart, nstop, layout.ntaper);
    } else {
      // Time runs from the start of the segment, so sample nstart has t = 0 wherever the segment
      // lies in the series.
      const float t = static_cast<float>(dt * (i - nstart));
      weight = wind_exp(t, layout.te, coef);
    }
    tables.window[static_cast<std::size_t>(i - nstart)] = weight;
  }

  // The acceleration spectrum of the case, with no oscillator or instrument factor.
  PreparedCase acc = p;
  acc.c.iaorins = Response::ground;
  acc.c.idva = Motion::acceleration;
  // At the harmonics 1 .. npw2/2 - 1 and at the Nyquist frequency, evaluated as one batch (the
  // values of spect_amp one by one).
  SpectrumBatchScratch batch_scratch;
  const BatchSpectrum spectrum(model, acc, batch_scratch, notices);
  const int nhalf = layout.npw2 / 2;
  // With npw2 = 1024 and dt = 0.01 s, df is 1/10.24, about 0.0977 Hz, and the Nyquist frequency is
  // 50 Hz.
  const float df = static_cast<float>(1.0 / (layout.npw2 * dt));
  tables.fas.assign(static_cast<std::size_t>(nhalf), 0.0f);
  tables.harmonics.resize(static_cast<std::size_t>(nhalf));
  float* f = tables.harmonics.data();
  for (int j = 1; j < nhalf; ++j) f[j - 1] = static_cast<float>(static_cast<double>(j) * df);
  // The batch has no zero frequency, so harmonic j sits at j - 1 and the last place is free for
  // Nyquist. For npw2 = 8, f[0..2] hold harmonics 1 to 3 and f[3] holds Nyquist; the copy below
  // shifts them back to fas[1..3].
  f[nhalf - 1] = static_cast<float>(1.0 / (2.0 * dt));
  std::vector<float>& a = tables.harmonics_fas;
  a.resize(static_cast<std::size_t>(nhalf));
  spectrum(f, a.data(), static_cast<std::size_t>(nhalf));
  for (int j = 1; j < nhalf; ++j) tables.fas[static_cast<std::size_t>(j)] = a[j - 1];
  tables.fas_nyquist = a[static_cast<std::size_t>(nhalf - 1)];
  if (tables.fft.size() != layout.npw2) tables.fft = FftTables(layout.npw2);
}

// Harmonic j keeps its real part at 2j and its imaginary part at 2j + 1; places 0 and 1 hold the
// zero-frequency and Nyquist terms. For n = 8 the sum covers work[2..7] and is divided by 3. n
// must be at least 4, or there is no harmonic to divide by.
float avgsq_realft(const float* work, int n) {
  const int nharm = n / 2 - 1;
  double sum = 0.0;
  for (int j = 1; j <= nharm; ++j) {
    const double re = work[2 * j];
    const double im = work[2 * j + 1];
    sum += re * re + im * im;
  }
  return static_cast<float>(sum / nharm);
}

TdRandom start_td_random(float seed) {
  TdRandom r;
  // The sign of the seed does not matter and its fraction is dropped: 123.7 and -123.7 both give
  // -123.
  r.iseed = static_cast<int>(-std::fabs(seed));
  return r;
}

void draw_noise(const Model& model, TdRandom& random, float* acc, const TdLayout& layout,
                const ShapingTables& tables) {
  const int npw2 = layout.npw2;
  const int nstart = layout.nstart;
  const int nstop = layout.nstop;
  const TdsimParams& td = model.tdsim_params;

  // Windowed noise in samples nstart..nstop (1-based), zero elsewhere.
  std::fill(acc, acc + npw2, 0.0f);
  // nstart counts from 1, hence the minus one; the layout must keep nstart at least 1 and nstop at
  // most npw2, or the writes leave the buffer.
  float* segment = acc + (nstart - 1);
  const int nnoise = nstop - nstart + 1;
  if (td.iran_type == 0) {
    for (int k = 0; k < nnoise; ++k) segment[k] = gasdev(random.iseed, random.state);
  } else {
    // Subtracting 0.5 centres the uniform deviates on zero.
    for (int k = 0; k < nnoise; ++k) segment[k] = ran1(random.iseed, random.state) - 0.5f;
  }
  const float* window = tables.window.data();
  for (int k = 0; k < nnoise; ++k) segment[k] *= window[k];
}

void windowed_noise(const GaussianDraw& gauss, float* acc, const TdLayout& layout,
                    const ShapingTables& tables) {
  const int npw2 = layout.npw2;
  std::fill(acc, acc + npw2, 0.0f);
  float* segment = acc + (layout.nstart - 1);
  const int nnoise = layout.nstop - layout.nstart + 1;
  gauss.deviates(0, static_cast<std::size_t>(nnoise), segment);
  const float* window = tables.window.data();
  for (int k = 0; k < nnoise; ++k) segment[k] *= window[k];
}

void windowed_noise(std::span<const float> uniform, float* acc, const TdLayout& layout,
                    const ShapingTables& tables) {
  std::fill(acc, acc + layout.npw2, 0.0f);
  float* segment = acc + (layout.nstart - 1);
  const float* window = tables.window.data();
  // The 0.5 has already been subtracted from these deviates, so only the window is applied. Their
  // count sets the loop and must equal the number of window weights.
  for (std::size_t k = 0; k < uniform.size(); ++k) segment[k] = uniform[k] * window[k];
}

void shape_noise(float* acc, const TdLayout& layout, const ShapingTables& tables, float dt_f) {
  const int npw2 = layout.npw2;
  realft(acc, npw2, 1, tables.fft);

  // Keep the phase of the noise, give each harmonic the model amplitude.
  const float sqavg = static_cast<float>(std::sqrt(static_cast<double>(avgsq_realft(acc, npw2))));
  const int nhalf = npw2 / 2;
  const float* fas = tables.fas.data();
  for (int j = 1; j < nhalf; ++j) {
    const float g = static_cast<float>(static_cast<double>(fas[j]) / sqavg);
    acc[2 * j] *= g;
    acc[2 * j + 1] *= g;
  }
  // Clearing the zero-frequency term gives the accelerogram a zero mean.
  acc[0] = 0.0f;
  // Place 1 is the real Nyquist term, which has no imaginary partner and so is scaled apart from
  // the loop.
  acc[1] = static_cast<float>(static_cast<double>(tables.fas_nyquist) * acc[1] / sqavg);

  realft(acc, npw2, -1, tables.fft);

  // The inverse returns npw2/2 times the series: 2*df*s is df times the sum over all positive
  // and negative harmonics, the discrete inverse Fourier integral of a spectrum in cm/s.
  const double dt = dt_f;
  const float df = static_cast<float>(1.0 / (npw2 * dt));
  const float scale = 2.0f * df;
  for (int i = 0; i < npw2; ++i) acc[i] *= scale;
}

void acc_ts(const Model& model, TdRandom& random, float* acc, const TdLayout& layout,
            const ShapingTables& tables) {
  draw_noise(model, random, acc, layout, tables);
  shape_noise(acc, layout, tables, model.tdsim_params.dt);
}

}  // namespace tremo
