#pragma once
// Helpers of the spectral-model tests.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "model/model.h"
#include "run/stop.h"

namespace tremo::testing {

// Expected values come from tests/model/reference/spectral_model_reference.py (or by hand); they
// agree with the code to a few units in the last single-precision place.
inline ::testing::AssertionResult near_rel(float actual, double expected, double rel = 1e-6) {
  const double tol = rel * std::fabs(expected) + 1e-30;
  if (std::fabs(actual - expected) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "actual " << actual << " expected " << expected << " (rel tol " << rel << ")";
}

// A model with every factor of the spectrum on: single corner, 100 bars, beta 3.7; low cut
// 0.1 Hz order 2; high-cut type 1 from 10 to 30 Hz; crustal table 0.1/1/10 Hz -> 1/2/4;
// three-segment Q (ft1 2, ft2 5 Hz) with c_q 3.5; kappa 0.03 (0.01 a magnitude unit from M 6);
// fmax 20 Hz; spreading option 4 (r1 15 km; the exponents of option 2 set too).
inline Model every_factor_model() {
  Model ps;
  auto& cp = ps.const_params;
  cp.beta = 3.7f, cp.rho = 2.8f, cp.prtitn = 0.707f, cp.rtp = 0.55f, cp.fs = 2.0f;
  ps.source_shape_params.numsource = 1;
  ps.source_shape_params.pf_a = 2.0f, ps.source_shape_params.pd_a = 1.0f;
  auto& st = ps.stress_specification_params;
  st.istress_model = 1, st.stressc = 100.0f;
  ps.gsprd_params.r_ref = 1.0f;
  ps.gsprd_params.i_gsprd_option = 4;
  auto& kzt = ps.kzt_gsprd_params;
  kzt.r1_kzt_gsprd = 15.0f;
  kzt.pgsprd_r_le_r1_lf = -1.0f, kzt.pgsprd_r_le_r1_hf = -1.3f, kzt.pgsprd_r_gt_r1 = -0.5f;
  kzt.ft1_kzt_gsprd = 1.0f, kzt.ft2_kzt_gsprd = 3.0f;
  auto& q = ps.q_params;
  q.fr1 = 1.0f, q.Qr1 = 180.0f, q.s1 = 0.45f, q.ft1 = 2.0f, q.ft2 = 5.0f;
  q.fr2 = 10.0f, q.qr2 = 700.0f, q.s2 = 0.5f, q.c_q = 3.5f;
  ps.site_dimin_params.akappa = 0.03f, ps.site_dimin_params.fm = 20.0f;
  ps.site_dimin_params.dkappadmag = 0.01f, ps.site_dimin_params.amagkref = 6.0f;
  auto& sa = ps.site_amp_params;
  sa.namps = 3;
  sa.famp[0] = 0.1f, sa.famp[1] = 1.0f, sa.famp[2] = 10.0f;
  sa.amp[0] = 1.0f, sa.amp[1] = 2.0f, sa.amp[2] = 4.0f;
  ps.lowcut_filter__params.fcut = 0.1f, ps.lowcut_filter__params.norder = 2;
  auto& hc = ps.highcut_filter__params;
  hc.itype_hcfilt = 1, hc.fhc1 = 10.0f, hc.fhc2 = 30.0f, hc.eta_hcfilt = 1.0f;
  return ps;
}

// The console text of the stop that `body` makes, or "(no stop)".
inline std::string stop_text(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramStop& stop) {
    return stop.text();
  }
  return "(no stop)";
}

}  // namespace tremo::testing
