/*
 * Turns a const model, a Case and the state of the run into the factors of one spectrum, then
 * hands on what the next case needs. prepare only reads the RunState and works on its own copies,
 * so the run advances when carry_forward is given the prepared result. A loop without that call
 * would prepare each case from the old stress settings, reference distance and Q transition
 * values.
 */
#include "model/case.h"

#include "model/path.h"
#include "model/site.h"
#include "model/source.h"
#include "textio/list_directed.h"
#include "run/stop.h"

namespace tremo {

namespace {

StressSpec stress_of(const Model& model) {
  const auto& st = model.stress_specification_params;
  StressSpec s;
  s.istress_model = st.istress_model;
  s.stressc = st.stressc;
  s.stress_slope = st.stress_slope;
  return s;
}

}  // namespace

// The distances stay 0, and an rmod of 0 fails check_case_physics, so a caller has to set them
// before prepare.
Case make_case(const Model& model) {
  Case c;
  c.akappa = model.site_dimin_params.akappa;
  c.dkappadmag = model.site_dimin_params.dkappadmag;
  c.amagkref = model.site_dimin_params.amagkref;
  c.q = model.q_params;
  return c;
}

RunState start_run(const Model& model) {
  RunState run;
  run.stress = stress_of(model);
  run.r_ref = model.gsprd_params.r_ref;
  run.tshift = model.tdsim_params.tshift;
  return run;
}

PreparedCase prepare(const Model& model, const Case& c, const RunState& run) {
  PreparedCase p;
  p.c = c;
  const MagDist& md = c.magdist;
  // Scaling comes first because const_am0_gsprd needs its am0. The stress settings it leaves go to
  // p.source.stress; run.stress is unchanged here.
  p.source = spect_scale(model, md.amag, run.stress);
  p.r_ref = run.r_ref;
  const AmplitudeConstant a = const_am0_gsprd(model, p.r_ref, p.source.am0, md);
  p.amp_const = a.amp_const;
  p.gsprd = a.gsprd;
  p.gsprd_exponent = a.gsprd_exponent;
  p.amp_const_gsprd = a.amp_const_gsprd;

  if (c.iaorins != Response::ground) p.c.idva = Motion::displacement;
  if (c.iaorins == Response::oscillator) {
    p.freq_osc = static_cast<float>(1.0 / c.perosc);
  } else if (c.iaorins == Response::two_pole_instrument) {
    p.freq_osc = 1.1666667f;
  } else {
    p.freq_osc = 1.0f;
  }

  p.kappa = kappa_f(c.akappa, c.dkappadmag, c.amagkref, md.amag);
  // Anelastic attenuation over Rrup for the magnitude-dependent Q form flagged by fr1 = -1.
  p.tstar_r = c.q.fr1 == -1.0f ? md.rrup : md.rmod;
  p.q_exponent = q_exponent(c.q, md.amag);
  // Values already stored in the run win, even when this case has another sample of Q. For a
  // negative fr1 with nothing stored, done stays false, so a later three-segment case can still
  // set them.
  if (run.q_first_call.done) {
    p.q_first_call = run.q_first_call;
  } else if (c.q.fr1 >= 0.0f) {
    p.q_first_call = q_transition(c.q);
  }
  // Has to follow the scaling and kappa: the check reads p.kappa, and its message quotes
  // p.source.stress.
  check_case_physics(p);
  return p;
}

std::string case_name(const PreparedCase& p) {
  auto v = [](float x) { return shortest_float(x); };
  return "amag = " + v(p.c.magdist.amag) + ", rjb = " + v(p.c.magdist.rjb) + ", stress = " +
         v(p.source.stress.stress) + ", k0 = " + v(p.c.akappa);
}

// Both tests are negated comparisons so that a NaN stops too; rmod <= 0 would let it pass.
void check_case_physics(const PreparedCase& p) {
  const MagDist& md = p.c.magdist;
  // Every spreading form is a power of the distance, which has no finite value at 0.
  if (!(md.rmod > 0.0f)) {
    stop_program(" The case " + case_name(p) + " has the distance rmod = " +
                 shortest_float(md.rmod) + " km (rrup = " + shortest_float(md.rrup) +
                 ", f_ff = " + shortest_float(md.f_ff) +
                 "): geometric spreading needs a distance above 0; QUITTING");
  }
  // exp(-pi kappa f) grows without bound for a kappa below 0.
  if (!(p.kappa >= 0.0f)) {
    stop_program(" The case " + case_name(p) + " has kappa = " + shortest_float(p.kappa) +
                 " s at its magnitude (akappa + dkappadmag (amag - amagkref)): kappa may not "
                 "be below 0; QUITTING");
  }
}

void carry_forward(const Model& model, const PreparedCase& p, RunState& run) {
  run.stress = p.source.stress;
  // p.amp_const was computed with the earlier r_ref, so the 1 km first counts in the next prepare.
  if (model.gsprd_params.i_gsprd_option == 2) run.r_ref = 1.0f;
  if (!run.q_first_call.done && p.q_first_call.done) run.q_first_call = p.q_first_call;
}

}  // namespace tremo
