#pragma once
// A small model for the time-domain tests: omega-squared single-corner source, 1/R spreading,
// constant Q, no site amplification, kappa 0.04 s. The excitation duration is set directly
// through the path-duration table (a constant) with zero source-duration weights unless a test
// restores them.
#include "model/case.h"
#include "model/model.h"

namespace tremo::td_test {

// The model and its case (M 6.5 at 10 km, acceleration, 5 % damping).
struct TdModel {
  Model m;
  Case c;
  // The case prepared in `run`.
  PreparedCase prep(const RunState& run) const { return prepare(m, c, run); }
};

inline TdModel simple_model(float durex = 10.0f) {
  TdModel t;
  Model& ps = t.m;
  auto& cp = ps.const_params;
  cp.rho = 2.8f;
  cp.beta = 3.7f;
  cp.prtitn = 0.707f;
  cp.rtp = 0.55f;
  cp.fs = 2.0f;

  ps.source_shape_params.numsource = 1;
  ps.source_shape_params.pf_a = 2.0f;
  ps.source_shape_params.pd_a = 1.0f;
  auto& st = ps.stress_specification_params;
  st.istress_model = 1;
  st.stressc = 100.0f;
  st.stress_slope = 0.0f;
  ps.source_scale_params.amagc = 6.0f;

  auto& g = ps.gsprd_params;
  g.i_gsprd_option = 0;
  g.r_ref = 1.0f;
  g.nsegs = 1;
  g.rlow[0] = 1.0f;
  g.a_s[0] = -1.0f;
  g.b_s[0] = 0.0f;
  g.m_s[0] = 6.5f;

  auto& q = ps.q_params;
  q.fr1 = 1.0f;
  q.Qr1 = 180.0f;
  q.s1 = 0.45f;
  q.ft1 = 1.0f;
  q.ft2 = 1.0f;
  q.fr2 = 1.0f;
  q.qr2 = 180.0f;
  q.s2 = 0.45f;
  q.c_q = 3.7f;

  ps.site_amp_params.namps = 2;
  ps.site_amp_params.famp[0] = 0.01f;
  ps.site_amp_params.famp[1] = 100.0f;
  ps.site_amp_params.amp[0] = 1.0f;
  ps.site_amp_params.amp[1] = 1.0f;
  ps.site_dimin_params.akappa = 0.04f;

  // durex = dur_path = the constant of a one-knot table when the source weights are zero.
  ps.source_dur_params.wt_fa = 0.0f;
  ps.source_dur_params.wt_fb = 0.0f;
  ps.path_dur_params.nknots = 1;
  ps.path_dur_params.rdur[0] = 1000.0f;
  ps.path_dur_params.dur[0] = durex;

  auto& w = ps.wind_params;
  w.indxwind = 0;
  w.taper = 0.05f;
  w.eps_w = 0.2f;
  w.eta_w = 0.05f;
  w.f_tb2te = 2.0f;
  w.f_te_xtnd = 1.5f;

  auto& td = ps.tdsim_params;
  td.dur_fctr = 1.3f;
  td.dt = 0.01f;
  td.tshift = 20.0f;
  td.seed = 123.0f;
  td.nsims = 4;
  td.iran_type = 0;

  Case& c = t.c;
  c = make_case(ps);
  c.magdist.amag = 6.5f;
  c.magdist.rjb = 10.0f;
  c.magdist.rrup = 10.0f;
  c.magdist.r = 10.0f;
  c.magdist.f_ff = 1.0f;
  c.magdist.rmod = 10.0f;
  c.iaorins = 1;
  c.idva = 2;
  c.damp = 0.05f;
  return t;
}

}  // namespace tremo::td_test
