#include "sweep/rv_case.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <tuple>

#include "model/spectrum.h"
#include "model/spectrum_batch.h"
#include "rvt/moments.h"

#include "model/model_math.h"
#include "model/model_messages.h"
#include "model/path.h"
#include "textio/list_directed.h"
#include "run/stop.h"

namespace tremo {
namespace {

// The frequency column of a motion: 1/perosc for an oscillator, 999.99 for PGA, the marker
// period otherwise.
float frequency_column(PeriodMotion m, float perosc) {
  switch (m) {
    case PeriodMotion::pga: return 999.99f;
    case PeriodMotion::oscillator: return 1.0f / perosc;
    default: return perosc;
  }
}

// The response of the any-spectrum engine that the prepared case's motion stands for: an
// oscillator of the case's frequency and damping, or (ground motion, the instruments) a spectrum
// taken as it is.
rvt::Response engine_response(const PreparedCase& p) {
  if (p.c.iaorins != Response::oscillator) return rvt::Response::pga();
  return rvt::Response::oscillator(1.0 / static_cast<double>(p.freq_osc), p.c.damp);
}

// The method's peak factor from the result so far, over the ground-motion duration durex.
class MethodPeakFactor final : public PeakFactorOverride {
 public:
  MethodPeakFactor(const rvt::PeakFactorMethod& method, const rvt::Moments* exact)
      : method_(method), exact_(exact) {}
  float operator()(const PreparedCase& p, const RvResult& r) const override {
    const rvt::Moments m =
        exact_ != nullptr ? *exact_ : rvt::Moments{r.amom0, r.amom1, r.amom2, r.amom4};
    // A duration or moments that are not finite (a source model that cannot scale the case)
    // give a peak factor that is not either, as the specified evaluation's is.
    const double d = r.durex;
    if (!(d > 0.0) || !std::isfinite(d) || !std::isfinite(m.m0 + m.m1 + m.m2 + m.m4)) {
      return std::numeric_limits<float>::quiet_NaN();
    }
    return static_cast<float>(method_.evaluate(m, d, engine_response(p)).peak_factor);
  }

 private:
  const rvt::PeakFactorMethod& method_;
  const rvt::Moments* exact_;
};

const rvt::PeakFactorMethod& method_or_vanmarcke(const RvMethod& method) {
  return method.peak_factor != nullptr ? *method.peak_factor
                                       : rvt::peak_factor_method("vanmarcke");
}

constexpr double kTwoPiDouble = 6.283185307179586476925286766559;

// The lowest frequency of the accurate moments (Hz): the model's spectra of acceleration,
// velocity and the instruments fall at least as f^1 towards 0 Hz, so that what lies below adds
// less than 1e-9 of a moment.
constexpr double kAccurateLowestFrequency = 1e-4;
// The widest panel in ln f, and the most panel ends (an amplification table of more points than
// fit is cut at the first of them only). Above kAccurateSteepFraction of the upper frequency the
// diminution makes the spectrum fall steeply (by the amplitude cutoff at the upper frequency)
// and the panels are at most kAccuratePanelWidth wide; below it, where the integrand is a smooth
// power law between the cuts, kAccurateLowPanelWidth: the moments stay within 1e-6 of converged
// ones.
constexpr double kAccuratePanelWidth = 0.35;
constexpr double kAccurateLowPanelWidth = 0.7;
constexpr double kAccurateSteepFraction = 0.125;
constexpr int kAccurateMaxBreaks = 400;
// Six-point Gauss-Legendre rule on [-1, 1]: the positive nodes and their weights.
constexpr std::array<double, 3> kGaussNodes = {0.2386191860831969086305017,
                                               0.6612093864662645136613996,
                                               0.9324695142031520278123016};
constexpr std::array<double, 3> kGaussWeights = {0.4679139345726910473898703,
                                                 0.3607615730481386075698335,
                                                 0.1713244923791703450402961};

RvMoments stored(const rvt::Moments& m) {
  return RvMoments{static_cast<float>(m.m0), static_cast<float>(m.m1), static_cast<float>(m.m2),
                   static_cast<float>(m.m4)};
}

}  // namespace

rvt::Moments accurate_moments(const Model& model, const PreparedCase& p, float fup,
                              RvScratch& scratch) {
  // An oscillator: the ground acceleration under the oscillator's weight, scaled from
  // pseudo-acceleration to pseudo-velocity. Ground motion and the instruments: the spectrum of
  // the case as it is.
  PreparedCase ground = p;
  const rvt::Response response = engine_response(p);
  double scale = 1.0;
  if (p.c.iaorins == Response::oscillator) {
    ground.c.iaorins = Response::ground;
    ground.c.idva = Motion::acceleration;
    const double w = kTwoPiDouble * static_cast<double>(p.freq_osc);
    scale = 1.0 / (w * w);
  }
  const double ua = std::log(kAccurateLowestFrequency), ub = std::log(static_cast<double>(fup));
  if (!(ub > ua)) return {};

  // The panels: ua .. ub cut at most kAccurateLowPanelWidth apart below the steep part and
  // kAccuratePanelWidth apart in it, at the breaks of the resonance
  // (where the weight changes by orders of magnitude over a few damping widths) and where the
  // model's spectrum has a kink: the frequencies of the amplification table, the Q transitions,
  // the ends of the high-cut taper and the transitions of the frequency-dependent spreading.
  std::array<double, kAccurateMaxBreaks> breaks{};
  int nb = 0;
  auto add = [&](double f_hz) {
    if (!(f_hz > 0.0) || nb == kAccurateMaxBreaks) return;
    const double u = std::log(f_hz);
    if (u > ua && u < ub) breaks[nb++] = u;
  };
  const double um = std::max(ua, ub + std::log(kAccurateSteepFraction));
  const int lower = static_cast<int>(std::ceil((um - ua) / kAccurateLowPanelWidth));
  for (int i = 0; i < lower; ++i) breaks[nb++] = ua + (um - ua) * i / lower;
  const int uniform = static_cast<int>(std::ceil((ub - um) / kAccuratePanelWidth));
  for (int i = 0; i <= uniform; ++i) breaks[nb++] = um + (ub - um) * i / uniform;
  if (response.is_oscillator()) {
    const double un = std::log(response.frequency_hz), th = std::asin(response.damping);
    for (double k : {-16.0, -8.0, -4.0, -2.0, -1.0, 0.0, 1.0, 2.0, 4.0, 8.0, 16.0}) {
      add(std::exp(un + k * th));
    }
  }
  if (p.c.q.fr1 >= 0.0f) add(p.c.q.ft1), add(p.c.q.ft2);
  const auto& hc = model.highcut_filter__params;
  if (hc.itype_hcfilt != 0) add(hc.fhc1), add(hc.fhc2);
  if (model.gsprd_params.i_gsprd_option >= 1) {
    add(model.kzt_gsprd_params.ft1_kzt_gsprd), add(model.kzt_gsprd_params.ft2_kzt_gsprd);
  }
  const auto& site = model.site_amp_params;
  for (int i = 0; i < site.namps; ++i) add(site.famp[static_cast<std::size_t>(i)]);
  std::sort(breaks.begin(), breaks.begin() + nb);

  // The nodes of every panel, then the spectrum at all of them as one batch.
  static_assert(kAccurateMaxBreaks * 2 * kGaussNodes.size() <=
                std::tuple_size_v<decltype(scratch.pf_abscissae)>);
  float* f = scratch.pf_abscissae.data();
  float* a = scratch.pf_densities.data();
  std::size_t n = 0;
  // e^(-+h x) of the nodes of a panel of half-width h; the uniform panels share theirs.
  std::array<double, 2 * kGaussNodes.size()> shift{}, uniform_shift{};
  const double uniform_h = 0.5 * (ub - um) / uniform;
  auto shifts = [](double h, std::array<double, 2 * kGaussNodes.size()>& out) {
    for (std::size_t k = 0; k < kGaussNodes.size(); ++k) {
      out[2 * k] = std::exp(-h * kGaussNodes[k]);
      out[2 * k + 1] = 1.0 / out[2 * k];
    }
  };
  shifts(uniform_h, uniform_shift);
  for (int i = 0; i + 1 < nb; ++i) {
    const double c = 0.5 * (breaks[i] + breaks[i + 1]), h = 0.5 * (breaks[i + 1] - breaks[i]);
    const bool is_uniform = h == uniform_h;
    if (!is_uniform) shifts(h, shift);
    const double ec = std::exp(c);
    for (double x : is_uniform ? uniform_shift : shift) f[n++] = static_cast<float>(ec * x);
  }
  if (p.c.iaorins == Response::two_pole_instrument ||
      p.c.iaorins == Response::five_pole_instrument) {
    SpectrumScratch one;
    for (std::size_t j = 0; j < n; ++j) a[j] = spect_amp(model, ground, f[j], one);
  } else {
    const BatchSpectrum batch(model, ground, scratch.spectrum);
    batch(f, a, n);
  }

  // 2 sum over the panels of the weights times W A^2 (2 pi f)^k f (the integral in ln f).
  std::array<double, 4> sum{};
  std::size_t j = 0;
  for (int i = 0; i + 1 < nb; ++i) {
    const double h = 0.5 * (breaks[i + 1] - breaks[i]);
    for (double w : kGaussWeights) {
      for (int side = 0; side < 2; ++side, ++j) {
        const double fj = f[j], aj = a[j];
        const double base = w * h * aj * aj * rvt::response_weight(response, fj) * fj;
        const double om = kTwoPiDouble * fj;
        sum[0] += base;
        sum[1] += base * om;
        sum[2] += base * om * om;
        sum[3] += base * om * om * om * om;
      }
    }
  }
  const double s = 2.0 * scale;
  return rvt::Moments{s * sum[0], s * sum[1], s * sum[2], s * sum[3]};
}

RvResult rv_from_moments(const Model& model, const PreparedCase& p, const RvMoments& m,
                         const RvResult& before, float durrms_imposed, RvScratch& scratch,
                         const RvMethod& method, const rvt::Moments* exact) {
  if (method.is_default()) {
    return motion_from_moments(model, p, m, before, durrms_imposed, scratch);
  }
  const MethodPeakFactor peak(method_or_vanmarcke(method), exact);
  return motion_from_moments(model, p, m, before, durrms_imposed, scratch, &peak);
}

PeriodMotion motion_of_period(float perosc) {
  if (perosc == -1.0f) return PeriodMotion::pgv;
  if (perosc == 0.0f) return PeriodMotion::pga;
  if (perosc > 0.0f) return PeriodMotion::oscillator;
  if (perosc == -2.0f) return PeriodMotion::two_pole_instrument;
  if (perosc == -3.0f) return PeriodMotion::five_pole_instrument;
  stop_program(free_line(" *** perosc = ", perosc, " is invalid; QUITTING ***"));
}

void set_motion(Case& c, PeriodMotion m) {
  // The response and motion of each PeriodMotion, in its order.
  struct Selection {
    Response iaorins;
    Motion idva;
  };
  constexpr Selection kSelections[] = {
      {Response::ground, Motion::velocity},
      {Response::ground, Motion::acceleration},
      {Response::oscillator, Motion::displacement},
      {Response::two_pole_instrument, Motion::displacement},
      {Response::five_pole_instrument, Motion::displacement},
  };
  const Selection& s = kSelections[static_cast<int>(m)];
  c.iaorins = s.iaorins;
  c.idva = s.idva;
}

RvEvaluation evaluate_rv_case(const Model& model, const Case& cs, RvRunState& run,
                              RvScratch& scratch, StressShown shown, const RvMethod& method) {
  RvEvaluation e;
  e.motion = motion_of_period(cs.perosc);
  Case c = cs;
  set_motion(c, e.motion);
  e.p = prepare(model, c, run);
  if (method.is_default()) {
    e.rv = gm_rv(model, e.p, run, scratch);
  } else if (method.integration == RvIntegration::specified) {
    const MethodPeakFactor peak(method_or_vanmarcke(method), nullptr);
    const PeakFactorOverride* override = &peak;
    e.rv = gm_rv(model, e.p, run, scratch, override);
  } else {
    const rvt::Moments m = accurate_moments(model, e.p, run.fup, scratch);
    const MethodPeakFactor peak(method_or_vanmarcke(method), &m);
    e.rv = finish_gm_rv(model, e.p, stored(m), run, scratch, &peak);
  }
  derive_rv_case_values(model, e, shown);
  return e;
}

void derive_rv_case_values(const Model& model, RvEvaluation& e, StressShown shown) {
  const float perosc = e.p.c.perosc;
  RvCaseValues& v = e.v;
  v.f_col = frequency_column(e.motion, perosc);
  const float g = e.rv.gmim;
  const double two_pi = kTwoPi;

  switch (e.motion) {
    case PeriodMotion::pgv:
      v.psa_cgs = v.psa_g = v.sd_cgs = kMissingCgs;
      v.psv_cgs = g < 0.0f ? kMissingCgs : g;
      v.gmim_g = v.gmim_cgs = v.psv_cgs;
      break;
    case PeriodMotion::pga:
    case PeriodMotion::oscillator:
      if (g < 0.0f) {
        v.psa_cgs = v.psv_cgs = v.sd_cgs = v.gmim_cgs = kMissingCgs;
        v.psa_g = v.gmim_g = kMissingG;
      } else if (e.motion == PeriodMotion::pga) {
        v.psa_cgs = g;
        v.psa_g = g * kOneOverG;
        v.psv_cgs = v.sd_cgs = kMissingCgs;
        v.gmim_cgs = v.psa_cgs;
        v.gmim_g = v.psa_g;
      } else {
        // gm_rv gives the pseudo-spectral velocity of the oscillator.
        v.psa_cgs = static_cast<float>(two_pi / perosc * g);
        v.psa_g = v.psa_cgs * kOneOverG;
        v.psv_cgs = g;
        v.sd_cgs = static_cast<float>(static_cast<double>(g) * perosc / two_pi);
        v.gmim_cgs = v.psa_cgs;
        v.gmim_g = v.psa_g;
      }
      break;
    case PeriodMotion::two_pole_instrument:
    case PeriodMotion::five_pole_instrument:
      v.psa_cgs = v.psa_g = v.sd_cgs = kMissingCgs;
      v.psv_cgs = v.gmim_g = v.gmim_cgs = g;
      break;
  }

  const int numsource = model.source_shape_params.numsource;
  const bool shows_stress = numsource == 1 || numsource == 2 || numsource == 11 ||
                            numsource == 12 ||
                            (numsource == 13 && shown == StressShown::with_model_13);
  v.stress_shown = shows_stress ? e.p.source.stress.stress : 0.0f;
  v.durosc = static_cast<float>(perosc / (two_pi * e.p.c.damp));
  if (v.psa_cgs > 0.0f) {
    v.log_psa_cgs = static_cast<float>(std::log10(static_cast<double>(v.psa_cgs)));
    v.log_psa_g = static_cast<float>(std::log10(static_cast<double>(v.psa_g)));
  } else {
    v.log_psa_cgs = v.log_psa_g = kMissingCgs;
  }
  v.q = perosc <= 0.0f ? kMissingQ : q_(e.p, 1.0f / perosc);
}

void carry_rv_state(const Model& model, const Case& cs, RunState& run) {
  carry_forward(model, prepare(model, cs, run), run);
}

}  // namespace tremo
