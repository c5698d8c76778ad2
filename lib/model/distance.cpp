/*
 * Computes a depth term and a finite-fault factor from magnitude, and joins the factor with a
 * distance. rmod_calc works in two stages: nlines_f_ff picks the equation for f_ff, then
 * iflag_f_ff picks how f_ff and r combine. Nothing is kept between calls, and an unknown selector
 * stops the program.
 */
#include "model/distance.h"

#include <algorithm>
#include <cmath>

#include "model/model_math.h"
#include "model/model_messages.h"
#include "run/stop.h"

namespace tremo {

void h4rjb2rrup_f(float /*rjb*/, float amag, int case_h4rjb2rrup, float fault_code, float m1,
                  float h1, float m2, float h2, float c1, float c2, float c3, float& h) {
  const double m = amag;
  switch (case_h4rjb2rrup) {
    case 0:
      h = 0.0f;
      break;
    case 1:
      // The cubic is in the offset from m1, so it starts at h1; it meets h2 at m2 only if the
      // coefficients are chosen so.
      if (amag <= m1) {
        h = h1;
      } else if (amag < m2) {
        const double x = m - m1;
        h = static_cast<float>(h1 + c1 * x + c2 * x * x + c3 * x * x * x);
      } else {
        h = h2;
      }
      break;
    case 2: {
      // Depth to the top of rupture of Chiou and Youngs (2014); 3.0 is their reverse-fault code.
      const double ztor = fault_code != 3.0f
                              ? std::max(2.673f - 1.136f * std::max(m - 4.97f, 0.0), 0.0)
                              : std::max(2.704f - 1.226f * std::max(m - 5.849f, 0.0), 0.0);
      // The clamp at 0 must come before the squaring: for the first form at magnitude 8, 2.673 -
      // 1.136 * 3.03 is about -0.77, which would square to a depth of 0.59 km instead of 0.
      h = static_cast<float>(ztor * ztor);
      break;
    }
    default:
      stop_program(free_line(" Could not find case for iflag; QUITTING"));
  }
}

float rmod_calc(float r, float amag, int iflag_f_ff, int nlines_f_ff, float c1, float c2, float mh,
                float c3, float c4, float m1t, float m2t, float c0t, float c1t, float c2t,
                float c3t, float& f_ff) {
  // Returns before nlines_f_ff is looked at, so an invalid value there does not stop a run without
  // the factor.
  if (iflag_f_ff == 0) {
    f_ff = 0.0f;
    return r;
  }
  const double m = amag;
  switch (nlines_f_ff) {
    case 1:
      // The line is in log10 f_ff: c1 = -2 and c2 = 0.5 give 10 km at magnitude 6.
      f_ff = static_cast<float>(pow10r(c1 + c2 * m));
      break;
    case 2:
      f_ff = static_cast<float>(amag <= mh ? pow10r(c1 + c2 * m) : pow10r(c3 + c4 * m));
      break;
    case 3:
      if (amag <= m1t) {
        f_ff = static_cast<float>(pow10r(c1 + c2 * m));
      } else if (amag >= m2t) {
        f_ff = static_cast<float>(pow10r(c3 + c4 * m));
      } else {
        const double x = m - m1t;
        f_ff = static_cast<float>(pow10r(c0t + c1t * x + c2t * x * x + c3t * x * x * x));
      }
      break;
    case 999: {
      // One smooth equation between the two lines: hinge magnitude where they cross, width
      // set by the ratio D passed in m1t.
      const float mh999 = static_cast<float>((static_cast<double>(c1) - c3) /
                                             (static_cast<double>(c4) - c2));
      const float h1 = static_cast<float>(pow10r(c1 + static_cast<double>(c2) * mh999));
      const double d = m1t;
      // This k makes the curve join both lines. At the hinge the last log term is 0 and f_ff is h1
      // * D; for k above 0 that term tends to -log10(D) far below, leaving slope c2, and to (c4 -
      // c2) * x - log10(D) far above, leaving slope c4. It needs c2 and c4 to differ, and D
      // positive and not 1.
      const float k = static_cast<float>((static_cast<double>(c4) - c2) * std::log10(2.0) /
                                         std::log10(d));
      const double x = m - mh999;
      const double log_fff = std::log10(static_cast<double>(h1) * d) + c2 * x +
                             ((static_cast<double>(c4) - c2) / k) *
                                 std::log10((1.0 + pow10r(k * x)) / 2.0);
      f_ff = static_cast<float>(pow10r(log_fff));
      break;
    }
    case 1000: {
      // Stafford's form: h_a = c1, h_b = c2, h_g = c3, h_d = c4, h_e = the value passed in mh.
      const double ha = c1, hb = c2, hg = c3, hd = c4, he = mh;
      // Natural logs here, unlike the other forms. For positive hd the slope of ln f_ff is hg well
      // below he and hb well above it.
      f_ff = static_cast<float>(
          std::exp(ha + hb * m + ((hb - hg) / hd) * std::log(1.0 + std::exp(-hd * (m - he)))));
      break;
    }
    default:
      stop_program(
          free_line(" within rmod_calc, nlines has an invalid value; nlines = ", nlines_f_ff) +
          "\n" + free_line(" STOP the program!"));
  }
  switch (iflag_f_ff) {
    case 1:
      // With r = 3 and f_ff = 4 this gives 5, where the sum below gives 7.
      return static_cast<float>(
          std::sqrt(static_cast<double>(r) * r + static_cast<double>(f_ff) * f_ff));
    case 2:
      return static_cast<float>(static_cast<double>(r) + f_ff);
    default:
      stop_program(free_line(" In rmod_calc, iflag = ", iflag_f_ff, " is not valid; QUITTING"));
  }
}

// Arguments go by position, so m1t_f_ff must hold the ratio D for form 999, and mh_f_ff must hold
// h_e for form 1000.
float rmod_calc(float r, float amag, const FffParams& p, float& f_ff) {
  return rmod_calc(r, amag, p.iflag_f_ff, p.nlines_f_ff, p.c1_f_ff, p.c2_f_ff, p.mh_f_ff,
                   p.c3_f_ff, p.c4_f_ff, p.m1t_f_ff, p.m2t_f_ff, p.c0t_f_ff, p.c1t_f_ff,
                   p.c2t_f_ff, p.c3t_f_ff, f_ff);
}

}  // namespace tremo
