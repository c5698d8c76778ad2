#include "sweep/rv_case.h"

#include <cmath>

#include "model/spectrum.h"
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
    return static_cast<float>(method_.evaluate(m, r.durex, engine_response(p)).peak_factor);
  }

 private:
  const rvt::PeakFactorMethod& method_;
  const rvt::Moments* exact_;
};

const rvt::PeakFactorMethod& method_or_vanmarcke(const RvMethod& method) {
  return method.peak_factor != nullptr ? *method.peak_factor
                                       : rvt::peak_factor_method("vanmarcke");
}

RvMoments stored(const rvt::Moments& m) {
  return RvMoments{static_cast<float>(m.m0), static_cast<float>(m.m1), static_cast<float>(m.m2),
                   static_cast<float>(m.m4)};
}

}  // namespace

rvt::Moments accurate_moments(const Model& model, const PreparedCase& p) {
  // An oscillator: the ground acceleration under the engine's oscillator weight (which places
  // the resonance), scaled from pseudo-acceleration to pseudo-velocity.
  PreparedCase ground = p;
  double scale = 1.0;
  if (p.c.iaorins == Response::oscillator) {
    ground.c.iaorins = Response::ground;
    ground.c.idva = Motion::acceleration;
    const double w = 2.0 * 3.14159265358979323846 * static_cast<double>(p.freq_osc);
    scale = 1.0 / (w * w);
  }
  SpectrumScratch scratch;
  auto amplitude = [&](double f) {
    return static_cast<double>(spect_amp(model, ground, static_cast<float>(f), scratch));
  };
  rvt::Moments m =
      rvt::moments(amplitude, 0.0, p.c.fup, engine_response(p), kAccurateRelTol);
  m.m0 *= scale, m.m1 *= scale, m.m2 *= scale, m.m4 *= scale;
  return m;
}

RvResult rv_from_moments(const Model& model, const PreparedCase& p, const RvMoments& m,
                         const RvResult& before, RvScratch& scratch, const RvMethod& method,
                         const rvt::Moments* exact) {
  if (method.is_default()) return motion_from_moments(model, p, m, before, scratch);
  const MethodPeakFactor peak(method_or_vanmarcke(method), exact);
  return motion_from_moments(model, p, m, before, scratch, &peak);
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
  switch (m) {
    case PeriodMotion::pgv:
      c.iaorins = Response::ground, c.idva = Motion::velocity;
      break;
    case PeriodMotion::pga:
      c.iaorins = Response::ground, c.idva = Motion::acceleration;
      break;
    case PeriodMotion::oscillator:
      c.iaorins = Response::oscillator, c.idva = Motion::displacement;
      break;
    case PeriodMotion::two_pole_instrument:
      c.iaorins = Response::two_pole_instrument, c.idva = Motion::displacement;
      break;
    case PeriodMotion::five_pole_instrument:
      c.iaorins = Response::five_pole_instrument, c.idva = Motion::displacement;
      break;
  }
}

RvEvaluation evaluate_rv_case(const Model& model, const Case& cs, RunState& run,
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
    const rvt::Moments m = accurate_moments(model, e.p);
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
