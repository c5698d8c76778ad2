#pragma once
// Path terms: geometric spreading (options 0..7 of i_gsprd_option) and the quality factor Q(f).
#include <span>

#include "model/case.h"
#include "model/model.h"

namespace tremo {

// Option 0: segmented power law. Segment j holds r (the first below rlow(1), the last from
// rlow(nsegs) on); exponent = a_s(j) + b_s(j) (amag - m_s(j)); gsprd = g(j) (r/rlow(j))^exponent
// with g(1) = r_ref/rlow(1) and g continuous at the segment starts. Without segments (nsegs <= 0)
// the spreading is 1 with exponent 0.
void gsprd_sub(float r, float r_ref, int nsegs, std::span<const float> rlow,
               std::span<const float> a_s, std::span<const float> b_s, std::span<const float> m_s,
               float amag, float& exponent, float& gsprd);

// Option 6: generalized Stafford spreading, x^g1 ((x^xi + y^xi)/(y^xi + 1))^((g2 - g1)/xi) with
// x = r/r_ref, y = rt/r_ref.
void gsprd_generalized_stafford(float r, float r_ref, float g1, float rt, float g2, float xi,
                                float& gsprd);

// Option 7: optimal Stafford spreading, r^g1 ((rrup^2 + rt^2)/(rt^2 + r_ref^2))^((gf - g1)/2).
void gsprd_optimal_stafford(float r, float rrup, float r_ref, float g1, float rt, float gf,
                            float& gsprd);

// Frequency-dependent spreading of options 1..5 at f and r (= rmod), with reference distance
// r_ref (options 3..5; option 2 works with 1 km, see RunState). Stops for any other option.
float gsprd_freq(float f, float r, float r_ref, int i_gsprd_option, const KztGsprdParams& kzt);

// Exponent of the hinged power law of option 2: p_gt beyond r1; otherwise p_lf up to ft1, p_hf
// above ft2 and linear in ln f in between.
float gsprd_pwr_kzt(float f, float r, float r1, float p_lf, float p_hf, float p_gt, float ft1,
                    float ft2);

// Distance-dependent correction (log10 units) of option 1: 0.7 - min(0.7, 0.7 e^(c (r - 1))).
float delta_gma_nov2011(float f, float r);

// Q(f) of the prepared case: 9999 at f = 0; the magnitude-dependent form when fr1 is negative;
// otherwise three segments in log Q - log f, with the transition values Qt1, Qt2 and slope st
// of the run (RunState::q_first_call).
float q_(const PreparedCase& p, float f);

// The transition values of the three-segment Q `q`.
QFirstCall q_transition(const QParams& q);

// The exponent eta_a + eta_b tanh(M - eta_g) of the magnitude-dependent Q (fr1 < 0; 0
// otherwise).
double q_exponent(const QParams& q, float amag);

}  // namespace tremo
