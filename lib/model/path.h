#pragma once
// Path terms: geometric spreading (options 0..7 of i_gsprd_option) and the quality factor Q(f).
#include <span>

#include "model/parameter_set.h"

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

// Frequency-dependent spreading of options 1..5 at f and r (= rmod). Option 1 stores min(r, 60) in
// kzt.r1_kzt_gsprd and option 2 stores 1.0 in r_ref, on every call. Stops for any other option.
float gsprd_freq(float f, float r, float& r_ref, int i_gsprd_option, KztGsprdParams& kzt);

// Exponent of the hinged power law of option 2: p_gt beyond r1; otherwise p_lf up to ft1, p_hf
// above ft2 and linear in ln f in between.
float gsprd_pwr_kzt(float f, float r, float r1, float p_lf, float p_hf, float p_gt, float ft1,
                    float ft2);

// Distance-dependent correction (log10 units) of option 1: 0.7 - min(0.7, 0.7 e^(c (r - 1))).
float delta_gma_nov2011(float f, float r);

// Q(f): 9999 at f = 0 (also stored in q_at_f0 on every call); the magnitude-dependent form when fr1
// is negative; otherwise three segments in log Q - log f, whose transition values Qt1, Qt2 and
// slope st are computed on the first call of the run and kept in ps.q_first_call.
float q_(ParameterSet& ps, float f);

// The part of Q(f) that depends on the case only: the exponent eta_a + eta_b tanh(M - eta_g) of
// the magnitude-dependent form (fr1 < 0; 0 otherwise).
struct QCase {
  double exponent = 0.0;
};
QCase q_case(const ParameterSet& ps);

// Q(f) with the case part from q_case of the current case (the same value as q_(ps, f)).
float q_(ParameterSet& ps, const QCase& qc, float f);

}  // namespace tremo
