/*
 * Turns spectral moments into a motion value by random vibration theory: an rms level, from the
 * zeroth moment and a duration, times a peak factor. gm_rv obtains the moments and finish_gm_rv
 * passes them to motion_from_moments, then stores the result in the run state. Each result starts
 * as a copy of the one before, so the order of cases on one run state matters. Where a Trms4osc
 * table has no value, the motion is set to kRvMissing and the remaining steps are skipped.
 */
#include "rv/gm_rv.h"

#include <cmath>
#include <string>

#include "model/spectrum.h"
#include "rv/osc_tables.h"
#include "rv/peak_factors.h"
#include "textio/fortran_format.h"
#include "textio/list_directed.h"
#include "run/stop.h"

namespace tremo {

namespace {

// Rms duration of an oscillator or instrument response by osc_crrctn; false when a Trms4osc
// table has no value for the case (durrms then keeps its previous value).
bool set_oscillator_rms_duration(const Model& model, const PreparedCase& p,
                                 float durrms_imposed, RvResult& rv, std::ostream& console) {
  const double two_pi = kTwoPi;
  const float durex = rv.durex;
  const float freq_osc = p.freq_osc;
  const float damp = p.c.damp;
  // The caller must have set durex and deltay in rv. Both constants are recorded whatever the
  // correction; avib_used tells which one applies, or 1 where neither does.
  rv.avib_qv84 = static_cast<float>(1.0 / 3.0);
  rv.avib_lp99 = static_cast<float>(rv.deltay * std::sqrt(two_pi));
  if (durrms_imposed > 0.0f) {  // a duration the caller imposes, used as the tables' is
    rv.avib_used = 1.0f;
    rv.durrms = durrms_imposed;
    return true;
  }
  // Duration of the oscillator's free decay to 1/e and the number of its cycles in the excitation.
  const float to = static_cast<float>(1.0 / (two_pi * damp * freq_osc));
  const float gamma = static_cast<float>(static_cast<double>(durex) * freq_osc);
  auto trms4osc_ratio = [&](const Kw12OscPars& tables) {
    // The tables are entered with the oscillator period as a fraction of the excitation duration:
    // 1 s in 10 s gives 0.1.
    const float x = static_cast<float>(static_cast<double>(p.c.perosc) / durex);
    return drms_dex_f(x, p.c.magdist.amag, p.c.magdist.rmod, damp, kTwoPi, kRvMissing, tables,
                      console);
  };
  const double g = gamma;
  const OscCorrection correction = model.rv.oscillator_correction();
  switch (correction) {
    case OscCorrection::none:
      rv.avib_used = 1.0f;
      rv.durrms = durex;
      return true;
    case OscCorrection::cubic: {  // gamma^3/(gamma^3 + 1/3)
      rv.avib_used = rv.avib_qv84;
      // The more cycles, the larger the share of `to` that is added: gamma = 1 gives 1 / (1 + 1/3)
      // = 0.75, gamma = 3 gives 27 / 27.33 = 0.99.
      const double g3 = g * g * g;
      rv.durrms = static_cast<float>(durex + to * g3 / (g3 + 1.0 / 3.0));
      return true;
    }
    case OscCorrection::liu_pezeshk: {  // (1999): gamma^2/(gamma^2 + deltay sqrt(2 pi))
      rv.avib_used = rv.avib_lp99;
      // With deltay = 0.5 the constant is about 1.253, so gamma = 1 adds 1 / 2.253 = 0.44 of `to`.
      const double g2 = g * g;
      rv.durrms = static_cast<float>(durex + to * g2 / (g2 + rv.avib_lp99));
      return true;
    }
    case OscCorrection::wna_table:
    case OscCorrection::ena_table: {
      rv.avib_used = 1.0f;
      const float ratio = trms4osc_ratio(
          correction == OscCorrection::wna_table ? model.kw12wna_pars : model.kw12ena_pars);
      if (ratio == kRvMissing) return false;
      rv.durrms = static_cast<float>(static_cast<double>(durex) * ratio);
      return true;
    }
    case OscCorrection::mean_of_tables: {
      rv.avib_used = 1.0f;
      const float ena = trms4osc_ratio(model.kw12ena_pars);
      const float wna = trms4osc_ratio(model.kw12wna_pars);
      // One missing ratio is enough to leave the mean undefined. Ratios 1.2 and 1.4 with durex =
      // 10 give 13.
      if (ena == kRvMissing || wna == kRvMissing) return false;
      rv.durrms = static_cast<float>(durex * 0.5 * (static_cast<double>(ena) + wna));
      return true;
    }
  }
  stop_program(" osc_crrctn = " + std::to_string(model.rv.osc_crrctn) +
               " is not one of 0 to 5, so the rms duration of the oscillator is undefined;"
               " QUITTING");
}

// TD/RV ratio of a ground-motion peak from the Trms4osc tables (1 where none applies); false
// when a table has no value for the case.
bool td_rv_factor(const Model& model, const PreparedCase& p, float& r, std::ostream& console) {
  r = 1.0f;
  const OscCorrection crrctn = model.rv.oscillator_correction();
  const bool from_tables = crrctn == OscCorrection::wna_table ||
                           crrctn == OscCorrection::ena_table ||
                           crrctn == OscCorrection::mean_of_tables;
  // An oscillator's table correction is already in its rms duration, so r stays 1 for it and is
  // not applied twice.
  if (p.c.iaorins != Response::ground || !from_tables) return true;
  const int idva = power_of(p.c.idva);
  if (idva == 0) return true;
  if (idva != 1 && idva != 2) {
    stop_program(" ERROR: iaorins=1, but idva != 0, 1, or 2; QUIT!");
  }
  // The array counts from 0, so c8 is tables.c[7].
  const int table = (idva == 2) ? 7 : 8;  // c8: PGA, c9: PGV
  auto ratio = [&](const Kw12OscPars& tables) {
    return kw12_td_rv_for_pga_or_pgv_f(p.c.magdist.amag, p.c.magdist.rmod, kRvMissing, tables,
                                       tables.c[table], console);
  };
  if (crrctn != OscCorrection::mean_of_tables) {
    r = ratio(crrctn == OscCorrection::wna_table ? model.kw12wna_pars : model.kw12ena_pars);
    return r != kRvMissing;
  }
  const float wna = ratio(model.kw12wna_pars);
  const float ena = ratio(model.kw12ena_pars);
  if (wna == kRvMissing || ena == kRvMissing) return false;
  r = static_cast<float>(0.5 * (static_cast<double>(wna) + ena));
  return true;
}

}  // namespace

RvResult motion_from_moments(const Model& model, const PreparedCase& p, const RvMoments& mom,
                             const RvResult& before, float durrms_imposed,
                             RvScratch& scratch, const PeakFactorOverride* peak) {
  // Fields that an early return leaves unset, such as y_rms, keep the values of the previous case.
  RvResult rv = before;
  std::ostream& console = scratch.sink.notices();
  rv.amom0 = mom.amom0;
  rv.amom1 = mom.amom1;
  rv.amom2 = mom.amom2;
  rv.amom4 = mom.amom4;
  const double two_pi = kTwoPi;
  const double m0 = rv.amom0, m1 = rv.amom1, m2 = rv.amom2, m4 = rv.amom4;

  // Bandwidth; rounding can push 1 - m1^2/(m0 m2) just below 0 for a very narrow band.
  float a = static_cast<float>(1.0 - m1 * m1 / (m0 * m2));
  if (a < 0.0f) {
    write_fmt(console, "A,1X,ES10.3,A", " !!! arg1 in deltay calc = ", a,
              "; .lt. 0, so setting = 0.0");
    a = 0.0f;
  }
  // Moments m0 = 1, m1 = 2, m2 = 5 give a = 1 - 4/5 = 0.2 and deltay = 0.447; a narrower band
  // brings it nearer 0.
  rv.deltay = static_cast<float>(std::sqrt(static_cast<double>(a)));
  // At most 1 apart from rounding, and near 1 for a narrow band.
  rv.xi_rv = static_cast<float>(m2 / std::sqrt(m0 * m4));
  rv.fz = static_cast<float>(std::sqrt(m2 / m0) / two_pi);
  const float fe = static_cast<float>(std::sqrt(m4 / m2) / two_pi);  // extrema frequency

  rv.dur_source = dursource(model, p);
  rv.dur_path = durpath(model, p);
  // The durations come before the oscillator step, which reads durex and deltay from rv.
  rv.durex = static_cast<float>(static_cast<double>(rv.dur_source) + rv.dur_path);

  if (p.c.iaorins == Response::ground) {
    rv.durrms = rv.durex;
  } else if (!set_oscillator_rms_duration(model, p, durrms_imposed, rv, scratch.sink.warnings())) {
    rv.gmim = kRvMissing;
    return rv;
  }

  // Numbers of extrema and of zero crossings in the excitation duration.
  rv.ane = static_cast<float>(2.0 * fe * rv.durex);
  if (rv.ane <= 1.0f) rv.ane = 1.002f;
  rv.anz = static_cast<float>(2.0 * rv.fz * rv.durex);
  if (rv.anz < 1.33f) rv.anz = 1.33f;

  float r = 1.0f;
  if (!td_rv_factor(model, p, r, scratch.sink.warnings())) {
    rv.gmim = kRvMissing;
    return rv;
  }

  // The zeroth moment is spread over the rms duration: m0 = 40 and durrms = 10 give an rms of 2.
  rv.y_rms = static_cast<float>(std::sqrt(m0 / rv.durrms));
  rv.zup_cl68 = model.rv.zup;
  // An override may supply this factor itself; when it returns false, the numerical integration is
  // used as if there were none.
  if (peak == nullptr || !peak->cl68_factor(p, rv, rv.zup_cl68, rv.pk_rms_cl_eq68)) {
    rv.pk_rms_cl_eq68 = cl68_numrcl_int(rv.ane, rv.xi_rv, rv.zup_cl68, scratch.sink.warnings());
  }
  if (peak != nullptr) {
    // The override is called only now because it is handed rv, with the bandwidth, durations,
    // counts and rms already filled in.
    rv.pk_rms_v76 = (*peak)(p, rv);
    rv.n_v76 = 0;
  } else {
    const float eps = model.rv.eps_int;
    pf_dk80eq2pdf(scratch.pf_abscissae, scratch.pf_densities, rv.anz, rv.deltay, eps, rv.n_v76,
                  rv.pk_rms_v76, scratch.sink.warnings());
  }
  // Only the v76 peak factor enters the motion; the cl68 one is just recorded. A factor of 3, r =
  // 1 and y_rms = 2 give 6.
  rv.gmim = static_cast<float>(static_cast<double>(rv.pk_rms_v76) * r * rv.y_rms);
  return rv;
}

RvResult finish_gm_rv(const Model& model, const PreparedCase& p, const RvMoments& m,
                      RvRunState& run, RvScratch& scratch, const PeakFactorOverride* peak) {
  const RvResult r = motion_from_moments(model, p, m, run.rv, run.durrms_imposed, scratch, peak);
  // run.rv was the starting copy for this case and now becomes that of the next. It is replaced
  // before carry_forward, which receives the run state.
  run.rv = r;
  carry_forward(model, p, run);
  return r;
}

RvResult gm_rv(const Model& model, const PreparedCase& p, RvRunState& run, RvScratch& scratch,
               const PeakFactorOverride* peak) {
  const BatchSpectrum batch(model, p, scratch.spectrum, &scratch.sink.notices());
  // A case that may write notices takes the overload working on a CaseSpectrum; the others get
  // their moments together from the batch.
  if (batch.may_write_notices()) {
    CaseSpectrum spectrum(model, p, &scratch.sink.notices());
    return gm_rv(model, p, run, scratch, spectrum, peak);
  }
  const RvMoments m = moments_together(run.fup, model.rv.eps_int, batch, scratch);
  return finish_gm_rv(model, p, m, run, scratch, peak);
}

}  // namespace tremo
