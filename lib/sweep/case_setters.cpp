/*
 * Updates a case in dependent steps: set_rrup reads the magnitude, and set_finite_fault reads the
 * magnitude and the r from set_rrup, so a new magnitude needs both run again, in that order.
 */
#include "sweep/case_setters.h"

#include <cmath>

#include "model/distance.h"

namespace tremo {

void set_stress(RunState& run, float stress) {
  StressSpec& s = run.stress;
  s.istress_model = 1;
  s.stressc = stress;
  s.stress_slope = 0.0f;
}

void set_magnitude(Case& cs, float amag) { cs.magdist.amag = amag; }

void set_rrup(MagDist& md, const DepthTerm& d) {
  h4rjb2rrup_f(md.rjb, md.amag, d.case_h4rjb2rrup, d.fault_code, d.m1, d.h1, d.m2, d.h2, d.c1,
               d.c2, d.c3, md.h4rjb2rrup);
  // Widened to double so that only the final result is rounded to float.
  const double rjb = md.rjb, h = md.h4rjb2rrup;
  md.rrup = static_cast<float>(std::sqrt(rjb * rjb + h * h));
  md.r = md.rrup;
}

void set_finite_fault(const Model& model, Case& cs) {
  MagDist& md = cs.magdist;
  md.rmod = rmod_calc(md.r, md.amag, model.f_ff_params, md.f_ff);
}

}  // namespace tremo
