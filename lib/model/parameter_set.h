#pragma once
// The parameter set: every model parameter read from the params file, the values a driver sets
// before each evaluation, and the values the model routines pass to one another during an
// evaluation. One object, passed by reference; it also owns the few values routines keep between
// calls, so two parameter sets in one process never disturb each other.
//
// Tables are 0-based here: entry i of a table (1-based in the file and in the echo) is [i-1].
#include <array>
#include <iostream>
#include <ostream>
#include <string>

#include "util/numerics.h"
#include "util/random.h"

namespace tremo {

struct TitleParams {
  std::string title = std::string(70, ' ');  // text, 70 characters
};

struct MagDist {
  float rjb = 0, h4rjb2rrup = 0, rrup = 0, r = 0, f_ff = 0, rmod = 0, amag = 0;
};

struct FffParams {
  int iflag_f_ff = 0, nlines_f_ff = 0;
  float c1_f_ff = 0, c2_f_ff = 0, c3_f_ff = 0, c4_f_ff = 0;
  float mh_f_ff = 0, m1t_f_ff = 0, m2t_f_ff = 0, dm_f_ff = 0;
  float c0t_f_ff = 0, c1t_f_ff = 0, c2t_f_ff = 0, c3t_f_ff = 0;
};

struct ConstParams {
  float rho = 0, beta = 0, prtitn = 0, rtp = 0, fs = 0;
  float pi = 0, two_pi = 0, half_pi = 0;
  float amp_const = 0;
  int iaorins = 0, idva = 0;
  float amp_const_gsprd = 0;
};

struct SourceShapeParams {
  int numsource = 0;
  float pf_a = 0, pd_a = 0, pf_b = 0, pd_b = 0;
};

struct StressSpecificationParams {
  int istress_model = 0;
  float scoeff01 = 0, scoeff02 = 0, scoeff03 = 0, scoeff04 = 0, scoeff05 = 0;
  float stress = 0, stressc = 0, stress_slope = 0;
};

struct SourceScaleParams {
  float fa = 0, fb = 0, am0 = 0, eps_b = 0, fbdfa = 0, amagc = 0;
  float c1_fa = 0, c2_fa = 0, amagc4fa = 0, c1_eps = 0, c2_eps = 0, amagc4eps = 0;
  float mag4eps1 = 0;
};

struct GsprdParams {
  int i_gsprd_option = 0, nsegs = 0;
  float r_ref = 0;
  std::array<float, 50> rlow{}, a_s{}, b_s{}, m_s{};
  float gsprd = 0, gsprd_exponent = 0;
};

struct KztGsprdParams {
  float r1_kzt_gsprd = 0, pgsprd_r_le_r1_lf = 0, pgsprd_r_le_r1_hf = 0, pgsprd_r_gt_r1 = 0;
  float ft1_kzt_gsprd = 0, ft2_kzt_gsprd = 0;
};

struct StaffordGsprdParams {
  float g1_gsprd = 0, rt_gsprd = 0, g2_gsprd = 0, xi_gsprd = 0, grat_gsprd = 0;
};

struct QParams {
  float fr1 = 0, Qr1 = 0, s1 = 0, ft1 = 0, ft2 = 0, fr2 = 0, qr2 = 0, s2 = 0, c_q = 0;
  float q_at_f0 = 0;
};

struct SourceDurParams {
  float wt_fa = 0, wt_fb = 0;
};

struct PathDurParams {
  int nknots = 0;
  std::array<float, 50> rdur{}, dur{};
  float slope_last = 0;
};

struct SiteAmpParams {
  int namps = 0;
  std::array<float, 500> famp{}, amp{};
};

struct SiteDiminParams {
  float fm = 0, akappa = 0, dkappadmag = 0, amagkref = 0;
};

struct RsParams {
  float perosc = 0, freq_osc = 0, damp = 0;
};

// Random-vibration settings, working values and the results of one RV evaluation.
struct RvParams {
  float fup = 0;
  int mom_order = 0;
  float zup = 0, eps_int = 0, amp_cutoff = 0;
  int osc_crrctn = 0;
  float amom0 = 0, amom1 = 0, amom2 = 0, amom4 = 0;
  float deltay = 0, xi_rv = 0, ane = 0, anz = 0, zup_cl68 = 0, y_rms = 0;
  float avib_used = 0, avib_qv84 = 0, avib_lp99 = 0;
  float pk_rms_cl_eq68 = 0, pk_rms_v76 = 0;
  int n_v76 = 0;
  float gmim = 0;
};

struct Misc {
  float fz = 0, dur_source = 0, dur_path = 0, durex = 0;
  int new_mr = 0;
  float durrms = 0;
  float misc7 = 0;  // the seventh word: written by the RV evaluation, not read
};

struct Clint {
  float clint_xi = 0, clint_ne = 0;
};

// Storage for intermediate points of the ODE integrator (tremo::OdePath of util/numerics.h);
// the integrator never fills it.

struct LowcutFilterParams {
  float fcut = 0;
  int norder = 0;
};

struct HighcutFilterParams {
  int itype_hcfilt = 0;
  float fhc1 = 0, fhc2 = 0, eta_hcfilt = 0;
};

struct WindParams {
  int indxwind = 0;
  float taper = 0, eps_w = 0, eta_w = 0, f_tb2te = 0, f_te_xtnd = 0;
};

struct TdsimParams {
  float dur_fctr = 0, dt = 0, tshift = 0, seed = 0;
  int nsims = 0, iseed = 0, iran_type = 0;
};

struct Trms4oscFiles {
  std::string trms4osc_wna_file = std::string(200, ' ');
  std::string trms4osc_ena_file = std::string(200, ' ');
};

// One Trms4osc coefficient table: c[k][i][j] is coefficient k+1 at magnitude index i+1 and
// distance index j+1 (tables 1..7 the oscillator-duration equation, 8 the TD/RV ratio for PGA,
// 9 the TD/RV ratio for PGV).
struct Kw12OscPars {
  int nm4kw12osc = 0, nr4kw12osc = 0;
  std::array<float, 13> m4kw12osc{};
  std::array<float, 15> logr4kw12osc{};
  std::array<std::array<std::array<float, 15>, 13>, 9> c{};
};

// Values that routines keep between calls.
struct QFirstCall {
  bool done = false;
  float qt1 = 0, qt2 = 0, st = 0;
};

struct WindExpCoefficients {
  float a = 0, b = 0, c = 0;
};

struct ParameterSet {
  TitleParams title;
  MagDist magdist;
  FffParams f_ff_params;
  ConstParams const_params;
  SourceShapeParams source_shape_params;
  StressSpecificationParams stress_specification_params;
  SourceScaleParams source_scale_params;
  GsprdParams gsprd_params;
  KztGsprdParams kzt_gsprd_params;
  StaffordGsprdParams stafford_gsprd_params;
  QParams q_params;
  SourceDurParams source_dur_params;
  PathDurParams path_dur_params;
  SiteAmpParams site_amp_params;
  SiteDiminParams site_dimin_params;
  RsParams rs;
  RvParams rv;
  Misc misc;
  Clint clint;
  OdePath path;
  LowcutFilterParams lowcut_filter__params;
  HighcutFilterParams highcut_filter__params;
  WindParams wind_params;
  TdsimParams tdsim_params;
  Trms4oscFiles trms4osc_files;
  Kw12OscPars kw12wna_pars;
  Kw12OscPars kw12ena_pars;

  // Between-call state.
  QFirstCall q_first_call;
  RandomState random_state;
  WindExpCoefficients wind_exp_coefficients;
  std::array<float, 10000> pf_abscissae{};  // abscissa table of the Vanmarcke peak factor

  // Where routines write console lines and the integrators' warnings (tests replace them).
  std::ostream* out = &std::cout;
  std::ostream* err = &std::cerr;
};

}  // namespace tremo
