#pragma once
// The steps a sweep takes on its case when a loop level takes its next value: a constant stress
// parameter, the magnitude, the depth term of the Rjb to Rrup conversion and the finite-fault
// distance. The programs' loops and the Python module build their cases with these.
#include "model/case.h"

namespace tremo {

// Settings of the depth term h of the conversion Rrup = sqrt(Rjb^2 + h^2).
struct DepthTerm {
  int case_h4rjb2rrup = 0;  // 0 none, 1 cubic in magnitude, 2 the CY14 depth to top of rupture
  float fault_code = 0;
  float m1 = 0, h1 = 0, c1 = 0, c2 = 0, c3 = 0, m2 = 0, h2 = 0;
};

// A constant stress parameter (bars) from here on in the run: stress model 1 with stressc =
// stress and no magnitude slope.
void set_stress(RunState& run, float stress);

// Magnitude level.
void set_magnitude(Case& cs, float amag);

// h4rjb2rrup for the rjb and amag of the case, and rrup = r = sqrt(rjb^2 + h^2).
void set_rrup(MagDist& md, const DepthTerm& depth);

// The finite-fault factor and the effective distance rmod for the r and amag of the case.
void set_finite_fault(const Model& model, Case& cs);

}  // namespace tremo
