#pragma once
// Small models of the engine tests, built in code rather than read from a params file. They share
// one base: crustal constants (rho 2.8, prtitn 0.707, rtp 0.55, fs 2), a single-corner source at
// 100 bars (stress model 1, no magnitude slope) and 1/R spreading from r_ref 1 km in one segment.
// The named variants set the rest:
//   kappa_only_model  the random-vibration closed forms: a flat source, no anelastic attenuation,
//                     no site amplification, kappa the only diminution, durations set directly;
//   td_model          the time-domain tests: an omega-squared source, constant Q 180 f^0.45,
//                     kappa 0.04 s, the excitation duration set directly, windows and timing.
#include <cstddef>
#include <initializer_list>

#include "model/case.h"
#include "model/model.h"

namespace tremo::testing {

// A model and one case of it.
struct SmallModel {
  Model m;
  Case c;
  // The case prepared in `run`.
  PreparedCase prep(const RunState& run) const { return prepare(m, c, run); }
};

// The base of every variant; `beta` (km/s) differs between them.
inline Model small_model_base(float beta) {
  Model ps;
  auto& cp = ps.const_params;
  cp.rho = 2.8f;
  cp.beta = beta;
  cp.prtitn = 0.707f;
  cp.rtp = 0.55f;
  cp.fs = 2.0f;
  ps.source_shape_params.numsource = 1;
  ps.source_shape_params.pf_a = 2.0f;
  auto& st = ps.stress_specification_params;
  st.istress_model = 1;
  st.stressc = 100.0f;
  st.stress_slope = 0.0f;
  auto& g = ps.gsprd_params;
  g.i_gsprd_option = 0;
  g.r_ref = 1.0f;
  g.nsegs = 1;
  g.rlow[0] = 1.0f;
  g.a_s[0] = -1.0f;
  g.b_s[0] = 0.0f;
  g.m_s[0] = 6.5f;
  return ps;
}

// The case of ground acceleration (iaorins 1, idva 2) at magnitude `amag` and distance `r` km
// (Rjb, rupture, hypocentral and modified distances all r).
inline Case small_case(const Model& m, float amag, float r) {
  Case c = make_case(m);
  c.magdist.amag = amag;
  c.magdist.rjb = c.magdist.rrup = c.magdist.r = c.magdist.rmod = r;
  c.iaorins = Response::ground;
  c.idva = Motion::acceleration;
  return c;
}

// The excitation duration as the constant `dur` of a one-knot path-duration table (from `rdur`
// km), with zero source-duration weights.
inline void set_constant_duration(Model& ps, float rdur, float dur) {
  ps.source_dur_params = {0.0f, 0.0f};
  ps.path_dur_params.nknots = 1;
  ps.path_dur_params.rdur[0] = rdur;
  ps.path_dur_params.dur[0] = dur;
}

// No site amplification: an amplification of 1 at each of the frequencies `famp`.
inline void set_flat_site(Model& ps, std::initializer_list<float> famp) {
  ps.site_amp_params.namps = static_cast<int>(famp.size());
  int i = 0;
  for (float f : famp) {
    ps.site_amp_params.famp[static_cast<std::size_t>(i)] = f;
    ps.site_amp_params.amp[static_cast<std::size_t>(i++)] = 1.0f;
  }
}

// A model whose spectrum has closed-form moments: a source flat at all frequencies (single
// corner with pd_a = 0), spreading 1 at rmod 1 km, no anelastic attenuation worth counting
// (Q = 1e30), no site amplification (one point, 1.0), no filters, and kappa as the only
// diminution:
//   A(f) = amp_const_gsprd (2 pi f)^idva exp(-pi kappa f).
// Durations: source duration 0 (zero weights) and a path duration of 10 s at every distance.
// The case: ground acceleration at M 6, 1 km.
inline SmallModel kappa_only_model(float kappa) {
  SmallModel k{small_model_base(3.5f), {}};
  Model& ps = k.m;
  ps.source_scale_params.amagc = 7.0f;
  ps.q_params = {1.0f, 1e30f, 0.0f, 1.0f, 1.0f, 1.0f, 1e30f, 0.0f, 3.5f};
  set_constant_duration(ps, 1.0f, 10.0f);
  set_flat_site(ps, {1.0f});
  ps.site_dimin_params = {0.0f, kappa, 0.0f, 6.0f};
  ps.rv = {10.0f, 1e-5f, 1e-3f, 0};  // zup, eps_int, amp_cutoff, no oscillator correction
  k.c = small_case(ps, 6.0f, 1.0f);
  return k;
}

// A small model for the time-domain tests: omega-squared single-corner source, 1/R spreading,
// constant Q 180 f^0.45, no site amplification, kappa 0.04 s. The excitation duration `durex` is
// the constant of the path-duration table (with zero source-duration weights, unless a test
// restores them). Window option 0; 4 simulations of 0.01 s steps, seed 123. The case:
// acceleration at M 6.5, 10 km, 5 % damping.
inline SmallModel td_model(float durex = 10.0f) {
  SmallModel t{small_model_base(3.7f), {}};
  Model& ps = t.m;
  ps.source_shape_params.pd_a = 1.0f;
  ps.source_scale_params.amagc = 6.0f;
  ps.q_params = {1.0f, 180.0f, 0.45f, 1.0f, 1.0f, 1.0f, 180.0f, 0.45f, 3.7f};
  set_flat_site(ps, {0.01f, 100.0f});
  ps.site_dimin_params.akappa = 0.04f;
  set_constant_duration(ps, 1000.0f, durex);
  ps.wind_params = {0, 0.05f, 0.2f, 0.05f, 2.0f, 1.5f};
  ps.tdsim_params = {1.3f, 0.01f, 20.0f, 123.0f, 4, 0};  // dur_fctr, dt, tshift, seed, nsims
  t.c = small_case(ps, 6.5f, 10.0f);
  t.c.magdist.f_ff = 1.0f;
  t.c.damp = 0.05f;
  return t;
}

}  // namespace tremo::testing
