#pragma once
// The Fourier amplitude spectrum of the model: assembly of source, path, site and filter terms with
// the oscillator or instrument response, and the source and path durations.
#include <complex>
#include <span>

#include "model/parameter_set.h"
#include "model/site.h"

namespace tremo {

// Fourier amplitude at f (Hz) for the current case. Needs spect_scale and const_am0_gsprd to have
// run for the case, and iaorins, idva, freq_osc and damp set. For iaorins 3 and 4 (instrument
// responses) it stores idva = 0. The factor (2 pi f)^idva is 1 at every f when idva is 0.
float spect_amp(ParameterSet& ps, float f);

// The factors of the spectrum that depend on the case only (magnitude, distances and model
// parameters), computed once by spectrum_case and passed to spect_amp at every frequency of the
// case. They are a snapshot of the case: they hold for as long as the fields they were computed
// from do not change, so a caller computes them after spect_scale and const_am0_gsprd and
// computes them again for every new case (the RV engine does so at the start of each evaluation).
struct SpectrumCase {
  DiminCase dimin;
  AmpTableCursor site;  // of the crustal amplification table
};
SpectrumCase spectrum_case(ParameterSet& ps);

// spect_amp(ps, f) with the case factors sc of the current case; the same value to the last bit.
// spect_amp(ps, f) is this with spectrum_case(ps) computed at the call.
float spect_amp(ParameterSet& ps, SpectrumCase& sc, float f);

// Runs spect_scale and const_am0_gsprd once, then fas[i] = spect_amp(freq[i]) for i < n (nothing
// for n <= 0).
void tremofas(ParameterSet& ps, std::span<float> fas, std::span<const float> freq, int n);

// Response factor of a damped single-degree-of-freedom oscillator:
// h / sqrt((freq_osc^2 - f^2)^2 + (2 damp f freq_osc)^2), h = f^2 (idva 0), 1/(2 pi)^2 (idva 2),
// 0 otherwise.
float harmoscf(float f, float freq_osc, float damp, int idva);

// Amplitude and phase of an instrument with nz zeros at the origin and the np given poles, times
// gain, for ground motion of kind idva: H = s^(nz - idva) / prod(s - p_k), s = i 2 pi f. When H is
// exactly 0 it writes a notice line to ps.out and returns phase 0.
void poles_zeros_response(ParameterSet& ps, float f, float gain, int nz, int np,
                          std::span<const std::complex<float>> poles, int idva, float& amplitude,
                          float& phase);

// Source duration: wt_fa/fa + wt_fb/fb; for numsource 13, 10^(0.488 amag - 2.244).
float dursource(float wt_fa, float fa, float wt_fb, float fb, int numsource, float amag);
// The same from the fields of the parameter set (weights, corners, numsource, amag).
float dursource(const ParameterSet& ps);

// Path duration at r: dur(1) up to rdur(1), linear between knots, and beyond rdur(nknots) the last
// value plus slope_last per km; 0 without knots. numsource and amag are not used.
float durpath(float r, int nknots, std::span<const float> rdur, std::span<const float> dur,
              float slope_last, int numsource, float amag);
// The same at rmod from the fields of the parameter set.
float durpath(const ParameterSet& ps);

}  // namespace tremo
