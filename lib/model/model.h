#pragma once
// The model of a run: every parameter of the params file (and of the two Trms4osc coefficient
// files), with the values that follow from them when the file is read. get_params fills one
// Model; from then on nothing changes it, and every routine takes it by const reference. What an
// evaluation depends on besides the model is a Case (model/case.h); the values one evaluation
// hands to the next are in a RunState.
//
// Tables are 0-based here: entry i of a table (1-based in the file and in the echo) is [i-1].
#include <array>
#include <string>

namespace tremo {

struct TitleParams {
  std::string title = std::string(70, ' ');  // text, 70 characters
};

struct FffParams {
  int iflag_f_ff = 0, nlines_f_ff = 0;
  float c1_f_ff = 0, c2_f_ff = 0, c3_f_ff = 0, c4_f_ff = 0;
  float mh_f_ff = 0, m1t_f_ff = 0, m2t_f_ff = 0, dm_f_ff = 0;
  float c0t_f_ff = 0, c1t_f_ff = 0, c2t_f_ff = 0, c3t_f_ff = 0;
};

struct ConstParams {
  float rho = 0, beta = 0, prtitn = 0, rtp = 0, fs = 0;
};

struct SourceShapeParams {
  int numsource = 0;
  float pf_a = 0, pd_a = 0, pf_b = 0, pd_b = 0;
};

// The stress settings of the params file (the stress a case uses is in its StressSpec).
struct StressSpecificationParams {
  int istress_model = 0;
  float scoeff01 = 0, scoeff02 = 0, scoeff03 = 0, scoeff04 = 0, scoeff05 = 0;
  float stressc = 0, stress_slope = 0;
};

struct SourceScaleParams {
  float fbdfa = 0, amagc = 0;
  float c1_fa = 0, c2_fa = 0, amagc4fa = 0, c1_eps = 0, c2_eps = 0, amagc4eps = 0;
  float mag4eps1 = 0;
};

struct GsprdParams {
  int i_gsprd_option = 0, nsegs = 0;
  float r_ref = 0;
  std::array<float, 50> rlow{}, a_s{}, b_s{}, m_s{};
};

struct KztGsprdParams {
  float r1_kzt_gsprd = 0, pgsprd_r_le_r1_lf = 0, pgsprd_r_le_r1_hf = 0, pgsprd_r_gt_r1 = 0;
  float ft1_kzt_gsprd = 0, ft2_kzt_gsprd = 0;
};

struct StaffordGsprdParams {
  float g1_gsprd = 0, rt_gsprd = 0, g2_gsprd = 0, xi_gsprd = 0, grat_gsprd = 0;
};

// The magnitude-dependent Q, Q0 f^(eta_a + eta_b tanh(M - eta_g)).
struct MagnitudeQ {
  float q0 = 0, eta_a = 0, eta_b = 0, eta_g = 0;
};

// Q(f): three segments in log Q - log f, or (fr1 < 0) the magnitude-dependent form, whose four
// values the params-file line holds in the places of Qr1, s1, ft1 and ft2 (magnitude_form and
// set_magnitude_form name them).
struct QParams {
  float fr1 = 0, Qr1 = 0, s1 = 0, ft1 = 0, ft2 = 0, fr2 = 0, qr2 = 0, s2 = 0, c_q = 0;

  bool is_magnitude_form() const { return fr1 < 0.0f; }
  MagnitudeQ magnitude_form() const { return {Qr1, s1, ft1, ft2}; }
  // The magnitude-dependent form over Rrup (fr1 -1), the second and third segments cleared.
  void set_magnitude_form(const MagnitudeQ& m) {
    fr1 = -1.0f;
    Qr1 = m.q0, s1 = m.eta_a, ft1 = m.eta_b, ft2 = m.eta_g;
    fr2 = qr2 = s2 = 0.0f;
  }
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

// fmax and the kappa of the params file (the kappa a case uses is in the case).
struct SiteDiminParams {
  float fm = 0, akappa = 0, dkappadmag = 0, amagkref = 0;
};

// The rms duration of an oscillator or instrument response (osc_crrctn of the params file, whose
// numbers the values are): the excitation duration, the cubic and the quadratic (Liu and
// Pezeshk) corrections, the WNA or the ENA Trms4osc table, or the mean of the two tables.
enum class OscCorrection : int {
  none = 0,
  cubic = 1,
  liu_pezeshk = 2,
  wna_table = 3,
  ena_table = 4,
  mean_of_tables = 5,
};

// Random-vibration settings.
struct RvParams {
  float zup = 0, eps_int = 0, amp_cutoff = 0;
  int osc_crrctn = 0;  // as read; oscillator_correction() names it

  OscCorrection oscillator_correction() const { return static_cast<OscCorrection>(osc_crrctn); }
};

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

// Time-domain settings; tshift is the params file's (a run may raise it, see RunState).
struct TdsimParams {
  float dur_fctr = 0, dt = 0, tshift = 0, seed = 0;
  int nsims = 0, iran_type = 0;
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

struct Model {
  TitleParams title;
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
  RvParams rv;
  LowcutFilterParams lowcut_filter__params;
  HighcutFilterParams highcut_filter__params;
  WindParams wind_params;
  TdsimParams tdsim_params;
  Trms4oscFiles trms4osc_files;
  Kw12OscPars kw12wna_pars;
  Kw12OscPars kw12ena_pars;
};

}  // namespace tremo
