#pragma once
// Distance measures: the depth term that turns Rjb into Rrup, and the finite-fault factor with the
// effective distance Rps (rmod).
#include "model/model.h"

namespace tremo {

// Depth term h (km) by case_h4rjb2rrup: 0 none; 1 cubic in magnitude between (m1, h1) and (m2, h2);
// 2 the CY14 depth to top of rupture (fault_code 3.0 for its second form). rjb is not used.
// Stops for any other case.
void h4rjb2rrup_f(float rjb, float amag, int case_h4rjb2rrup, float fault_code, float m1, float h1,
                  float m2, float h2, float c1, float c2, float c3, float& h);

// Finite-fault factor f_ff (by nlines_f_ff 1, 2, 3, 999, 1000) and the effective distance it gives
// with r (iflag_f_ff 1: sqrt(r^2 + f_ff^2); 2: r + f_ff; 0: r itself with f_ff = 0).
// Stops for an invalid nlines_f_ff or iflag_f_ff.
float rmod_calc(float r, float amag, int iflag_f_ff, int nlines_f_ff, float c1, float c2, float mh,
                float c3, float c4, float m1t, float m2t, float c0t, float c1t, float c2t,
                float c3t, float& f_ff);

// The same, with the coefficients taken from the finite-fault group of the model.
float rmod_calc(float r, float amag, const FffParams& p, float& f_ff);

}  // namespace tremo
