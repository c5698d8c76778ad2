#pragma once
// The Fourier amplitude spectrum of the model: assembly of source, path, site and filter terms with
// the oscillator or instrument response, and the source and path durations.
#include <complex>
#include <ostream>
#include <span>

#include "model/case.h"
#include "model/model.h"
#include "model/site.h"

namespace tremo {

// What a walk through the frequencies of one case keeps between its points: the segment of the
// crustal amplification table, and where the notice of a zero instrument response goes (nowhere
// when notices is null). One per walk (per thread); a fresh one gives the same values.
struct SpectrumScratch {
  AmpTableCursor site;
  std::ostream* notices = nullptr;
};

// Fourier amplitude at f (Hz) of the prepared case: ground motion of kind idva (iaorins 1), the
// oscillator response (iaorins 2) or an instrument response (iaorins 3, 4). The factor
// (2 pi f)^idva is 1 at every f when idva is 0.
float spect_amp(const Model& model, const PreparedCase& p, float f, SpectrumScratch& scratch);

// The spectrum of a prepared case as a callable float(float f), with its own scratch: what the
// moment integrals and the shaping of simulated records evaluate.
class CaseSpectrum {
 public:
  CaseSpectrum(const Model& model, const PreparedCase& p, std::ostream* notices = nullptr)
      : model_(model), p_(p) {
    scratch_.notices = notices;
  }
  float operator()(float f) { return spect_amp(model_, p_, f, scratch_); }

 private:
  const Model& model_;
  const PreparedCase& p_;
  SpectrumScratch scratch_;
};

// fas[i] = spect_amp(freq[i]) for i < n (nothing for n <= 0).
void tremofas(const Model& model, const PreparedCase& p, std::span<float> fas,
              std::span<const float> freq, int n, std::ostream* notices = nullptr);

// Response factor of a damped single-degree-of-freedom oscillator:
// h / sqrt((freq_osc^2 - f^2)^2 + (2 damp f freq_osc)^2), h = f^2 (idva 0), 1/(2 pi)^2 (idva 2),
// 0 otherwise.
float harmoscf(float f, float freq_osc, float damp, int idva);

// Amplitude and phase of an instrument with nz zeros at the origin and the np given poles, times
// gain, for ground motion of kind idva: H = s^(nz - idva) / prod(s - p_k), s = i 2 pi f. When H is
// exactly 0 it writes a notice line to `notices` (when not null) and returns phase 0.
void poles_zeros_response(float f, float gain, int nz, int np,
                          std::span<const std::complex<float>> poles, int idva, float& amplitude,
                          float& phase, std::ostream* notices);

// Amplitude of the fixed instruments at f: iaorins 3 the two-pole instrument (of displacement),
// 4 the five-pole short-period one. A zero response is noted on `notices` (when not null).
float instrument_amplitude(Response iaorins, float f, std::ostream* notices);

// Source duration: wt_fa/fa + wt_fb/fb; for numsource 13, 10^(0.488 amag - 2.244).
float dursource(float wt_fa, float fa, float wt_fb, float fb, int numsource, float amag);
// The same for the prepared case.
float dursource(const Model& model, const PreparedCase& p);

// Path duration at r: dur(1) up to rdur(1), linear between knots, and beyond rdur(nknots) the last
// value plus slope_last per km; 0 without knots.
float durpath(float r, int nknots, std::span<const float> rdur, std::span<const float> dur,
              float slope_last);
// The same at the rmod of the prepared case.
float durpath(const Model& model, const PreparedCase& p);

}  // namespace tremo
