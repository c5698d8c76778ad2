/*
 * Evaluates the Fourier amplitude of a prepared case at one frequency as a product of filter,
 * source, site, path and response factors, and gives the source and path durations. spect_amp
 * accumulates the product in double and rounds it to float at the end; tremofas runs it over a
 * list of frequencies with one shared scratch. The instrument responses share one pole-zero
 * transfer function, which also fixes their normalising gains. The corner frequencies, amplitude
 * constant and oscillator frequency must already be in the PreparedCase, since they are only read
 * here.
 */
#include "model/spectrum.h"

#include <array>
#include <cmath>

#include "model/model_math.h"
#include "model/path.h"
#include "model/site.h"
#include "model/source.h"
#include "textio/list_directed.h"
#include "numerics/numerics.h"

namespace tremo {
namespace {

// H(s) = s^(nz - idva) / prod(s - p_k) at s = i 2 pi f (all zeros at the origin).
std::complex<double> pz_transfer(float f, int nz, int np,
                                 std::span<const std::complex<float>> poles, int idva) {
  const std::complex<double> s(0.0, static_cast<double>(kTwoPi) * f);
  std::complex<double> h(1.0, 0.0);
  // Net power of s: nz 2 with idva 0 gives s^2, nz 2 with idva 2 gives 1. A negative n is built as
  // a positive power and then inverted, so it needs f different from 0.
  const int n = nz - idva;
  for (int k = 0; k < (n < 0 ? -n : n); ++k) h *= s;
  if (n < 0) h = 1.0 / h;
  for (int k = 0; k < np; ++k) h /= s - std::complex<double>(poles[k]);
  return h;
}

float pz_amplitude(float f, float gain, int nz, int np,
                   std::span<const std::complex<float>> poles, int idva) {
  return static_cast<float>(gain * std::abs(pz_transfer(f, nz, np, poles, idva)));
}

// Two-pole instrument with a static magnification of 2080 (reached at 100 Hz).
constexpr std::array<std::complex<float>, 2> kTwoPoles = {
    std::complex<float>(-5.41925f, -5.68479f), std::complex<float>(-5.41925f, 5.68479f)};
// Five-pole short-period instrument, normalised to 1 at 1 Hz.
constexpr std::array<std::complex<float>, 5> kFivePoles = {
    std::complex<float>(-3.725f, -6.22f), std::complex<float>(-3.725f, 6.22f),
    std::complex<float>(-5.612f, 0.0f), std::complex<float>(-13.24f, 0.0f),
    std::complex<float>(-21.08f, 0.0f)};

// The normalising gains depend on nothing but the poles: computed once, at start-up, exactly as a
// per-call normalisation would compute them.
const float kTwoPoleGain =
    static_cast<float>(2080.0 / pz_amplitude(100.0f, 1.0f, 2, 2, kTwoPoles, 0));
const float kFivePoleGain =
    static_cast<float>(1.0 / pz_amplitude(1.0f, 1.0f, 3, 5, kFivePoles, 0));

}  // namespace

float harmoscf(float f, float freq_osc, float damp, int idva) {
  double h = 0.0;
  // Together with the (2 pi f)^idva factor in spect_amp, both cases leave f^2 in the numerator.
  // For idva 1, h stays 0 and so does the response.
  if (idva == 0) {
    h = static_cast<double>(f) * f;
  } else if (idva == 2) {
    h = 1.0 / (static_cast<double>(kTwoPi) * kTwoPi);
  }
  const double fo = freq_osc, fd = f;
  const double d1 = fo * fo - fd * fd;
  const double d2 = 2.0 * damp * fd * fo;
  // At resonance d1 is 0 and damping alone limits the result: f = freq_osc = 1, damp 0.05, idva 0
  // gives 1/0.1 = 10.
  return static_cast<float>(h / std::sqrt(d1 * d1 + d2 * d2));
}

void poles_zeros_response(float f, float gain, int nz, int np,
                          std::span<const std::complex<float>> poles, int idva, float& amplitude,
                          float& phase, std::ostream* notices) {
  const std::complex<double> h = pz_transfer(f, nz, np, poles, idva);
  amplitude = static_cast<float>(gain * std::abs(h));
  // Returning here keeps the phase at 0 whatever the signs of the zeros, which atan2 could
  // otherwise turn into plus or minus pi. The amplitude is already set.
  if (h.real() == 0.0 && h.imag() == 0.0) {
    if (notices != nullptr) write_free(*notices, " for f= ", f, " ampreal, ampimg = 0");
    phase = 0.0f;
    return;
  }
  phase = static_cast<float>(std::atan2(h.imag(), h.real()));
}

float instrument_amplitude(Response iaorins, float f, std::ostream* notices) {
  float amplitude = 0.0f, phase = 0.0f;  // a zero response (f = 0) is noted on the console
  if (iaorins == Response::two_pole_instrument) {  // two-pole instrument; the response is that of displacement
    // Passes idva 0 whatever the case asks for, because spect_amp multiplies by (2 pi f)^idva
    // later; the case's own idva here would cancel that factor.
    poles_zeros_response(f, kTwoPoleGain, 2, 2, kTwoPoles, 0, amplitude, phase, notices);
  } else {  // five-pole short-period instrument
    poles_zeros_response(f, kFivePoleGain, 3, 5, kFivePoles, 0, amplitude, phase, notices);
  }
  return amplitude;
}

// The batch kernel in spectrum_batch.cpp repeats these factors in the same order and with the same
// roundings, so a change to either here must be mirrored there.
float spect_amp(const Model& model, const PreparedCase& p, float f, SpectrumScratch& scratch) {
  const auto& g = model.gsprd_params;
  const auto& site = model.site_amp_params;
  const SourceFactors& src = p.source;
  const int numsource = model.source_shape_params.numsource;

  double a = buttrlcf(f, model.lowcut_filter__params.fcut, model.lowcut_filter__params.norder);
  a *= p.amp_const_gsprd;
  a *= high_cut_filter(model.highcut_filter__params, f);
  a *= spect_shape(f, src.fa, src.fb, src.pf_a, src.pd_a, src.pf_b, src.pd_b, src.eps_b,
                   numsource);
  a *= crustal_amp_factor(f, site.namps, site.famp, site.amp, AmpInterpolation::log_amp,
                          scratch.site);
  a *= dimin(model, p, f);
  // For options 0, 6 and 7 the spreading is already inside amp_const_gsprd; only the
  // frequency-dependent options 1 to 5 are applied here, so none counts twice.
  if (g.i_gsprd_option >= 1 && g.i_gsprd_option <= 5) {
    a *= gsprd_freq(f, p.c.magdist.rmod, p.r_ref, g.i_gsprd_option, model.kzt_gsprd_params);
  }
  const int idva = power_of(p.c.idva);
  switch (p.c.iaorins) {
    case Response::oscillator:
      a *= static_cast<double>(kTwoPi) * p.freq_osc * harmoscf(f, p.freq_osc, p.c.damp, idva);
      break;
    case Response::two_pole_instrument:
    case Response::five_pole_instrument:
      a *= instrument_amplitude(p.c.iaorins, f, scratch.notices);
      break;
    case Response::ground:
      break;
  }
  // (2 pi f)^idva as a real power; for idva 0 the factor is its limit 1, also at f = 0.
  if (idva != 0) a *= spectrum_rpow(static_cast<double>(kTwoPi) * f, idva);
  return static_cast<float>(a);
}

void tremofas(const Model& model, const PreparedCase& p, std::span<float> fas,
              std::span<const float> freq, int n, std::ostream* notices) {
  SpectrumScratch scratch;
  scratch.notices = notices;
  // The spans are not checked against n: both must hold at least n elements.
  for (int i = 0; i < n; ++i) fas[i] = spect_amp(model, p, freq[i], scratch);
}

float dursource(float wt_fa, float fa, float wt_fb, float fb, int numsource, float amag) {
  // Corners and weights are ignored here. Magnitude 5 gives 10^(2.44 - 2.244), about 1.57.
  if (numsource == 13) return static_cast<float>(pow10r(0.488f * static_cast<double>(amag) - 2.244f));
  // Both corners must be nonzero even when their weight is 0, as 0/0 would make the sum NaN.
  return static_cast<float>(static_cast<double>(wt_fa) / fa + static_cast<double>(wt_fb) / fb);
}

float dursource(const Model& model, const PreparedCase& p) {
  return dursource(model.source_dur_params.wt_fa, p.source.fa, model.source_dur_params.wt_fb,
                   p.source.fb, model.source_shape_params.numsource, p.c.magdist.amag);
}

float durpath(float r, int nknots, std::span<const float> rdur, std::span<const float> dur,
              float slope_last) {
  if (nknots <= 0) return 0.0f;
  if (r <= rdur[0]) return dur[0];
  const int n = nknots;
  // With a single knot, any r beyond it ends here, so the interpolation below has at least two
  // knots and r strictly between the first and the last.
  if (r >= rdur[n - 1]) {
    return static_cast<float>(dur[n - 1] + (static_cast<double>(r) - rdur[n - 1]) * slope_last);
  }
  const int j = locate(rdur, n, r);  // rdur(j) <= r < rdur(j+1), 1-based
  const double r0 = rdur[j - 1], r1 = rdur[j], d0 = dur[j - 1], d1 = dur[j];
  // Knots at 10 and 50 with durations 2 and 6 give 2 + 10 * 4 / 40 = 3 at r = 20.
  return static_cast<float>(d0 + (r - r0) * (d1 - d0) / (r1 - r0));
}

float durpath(const Model& model, const PreparedCase& p) {
  const auto& pd = model.path_dur_params;
  return durpath(p.c.magdist.rmod, pd.nknots, pd.rdur, pd.dur, pd.slope_last);
}

}  // namespace tremo
