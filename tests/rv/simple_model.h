#pragma once
// A model whose spectrum has closed-form moments: a source flat at all frequencies (single corner
// with pd_a = 0), spreading 1 at rmod 1 km, no anelastic attenuation worth counting (Q = 1e30),
// no site amplification (one point, 1.0), no filters, and kappa as the only diminution:
//   A(f) = amp_const_gsprd (2 pi f)^idva exp(-pi kappa f).
// Durations: source duration 0 (zero weights) and a path duration of 10 s at every distance.
#include "model/case.h"
#include "model/model.h"

namespace tremo {

// The model and its case of ground acceleration at M 6, 1 km.
struct KappaOnlyModel {
  Model m;
  Case c;
};

inline KappaOnlyModel kappa_only_model(float kappa) {
  KappaOnlyModel k;
  Model& ps = k.m;
  ps.const_params.rho = 2.8f;
  ps.const_params.beta = 3.5f;
  ps.const_params.prtitn = 0.707f;
  ps.const_params.rtp = 0.55f;
  ps.const_params.fs = 2.0f;
  ps.source_shape_params = {1, 2.0f, 0.0f, 0.0f, 0.0f};
  ps.stress_specification_params.istress_model = 1;
  ps.stress_specification_params.stressc = 100.0f;
  ps.stress_specification_params.stress_slope = 0.0f;
  ps.source_scale_params.amagc = 7.0f;
  ps.gsprd_params.i_gsprd_option = 0;
  ps.gsprd_params.r_ref = 1.0f;
  ps.gsprd_params.nsegs = 1;
  ps.gsprd_params.rlow[0] = 1.0f;
  ps.gsprd_params.a_s[0] = -1.0f;
  ps.gsprd_params.m_s[0] = 6.5f;
  ps.q_params = {1.0f, 1e30f, 0.0f, 1.0f, 1.0f, 1.0f, 1e30f, 0.0f, 3.5f};
  ps.source_dur_params = {0.0f, 0.0f};
  ps.path_dur_params.nknots = 1;
  ps.path_dur_params.rdur[0] = 1.0f;
  ps.path_dur_params.dur[0] = 10.0f;
  ps.path_dur_params.slope_last = 0.0f;
  ps.site_amp_params.namps = 1;
  ps.site_amp_params.famp[0] = 1.0f;
  ps.site_amp_params.amp[0] = 1.0f;
  ps.site_dimin_params = {0.0f, kappa, 0.0f, 6.0f};
  ps.rv.zup = 10.0f;
  ps.rv.eps_int = 1e-5f;
  ps.rv.amp_cutoff = 1e-3f;
  k.c = make_case(ps);
  k.c.magdist.amag = 6.0f;
  k.c.magdist.rjb = k.c.magdist.rrup = k.c.magdist.r = k.c.magdist.rmod = 1.0f;
  k.c.iaorins = 1;
  k.c.idva = 2;
  return k;
}

}  // namespace tremo
