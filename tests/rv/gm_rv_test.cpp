#include "rv/gm_rv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "support/small_model.h"
#include "run/stop.h"

namespace tremo {
namespace {

// Spectrum flat at 1 over [0, fup] (fup = 20 Hz below). Its moments are
// m_i = 2 (2 pi)^i F^(i+1)/(i+1), so deltay = 1/2, xi = sqrt(5)/3, fz = F/sqrt 3 and the
// extrema frequency is F sqrt(3/5); with m0 = 2F and a 10 s excitation, y_rms = sqrt(2F/durrms).
struct FlatBand {
  float operator()(float) const { return 1.0f; }
};
constexpr double kF = 20.0;
constexpr double kDurex = 10.0;

double dk80_cdf(double x, double deltay, double anz) {
  const double c = std::sqrt(M_PI / 2.0) * std::pow(deltay, 1.2);
  return -std::expm1(-x * x / 2.0) * std::exp(-anz * -std::expm1(-c * x) / std::expm1(x * x / 2.0));
}

// Mean of the DK80 eq. 2 peak over [0, 6]: 6 F(6) - integral of F, by the composite parabolic
// (1-4-2-4-1) rule.
double dk80_mean(double deltay, double anz) {
  const int n = 60000;
  const double h = 6.0 / n;
  double s = dk80_cdf(6.0, deltay, anz);
  for (int i = 1; i < n; ++i) s += (i % 2 ? 4.0 : 2.0) * dk80_cdf(i * h, deltay, anz);
  return 6.0 * dk80_cdf(6.0, deltay, anz) - s * h / 3.0;
}

// sqrt(2) * integral over [0, 7] of 1 - (1 - xi e^(-z^2))^ne, by the composite parabolic rule.
double clh_factor(double ne, double xi) {
  const int n = 20000;
  const double h = 7.0 / n;
  auto g = [&](double z) { return -std::expm1(ne * std::log1p(-xi * std::exp(-z * z))); };
  double s = g(0.0) + g(7.0);
  for (int i = 1; i < n; ++i) s += (i % 2 ? 4.0 : 2.0) * g(i * h);
  return std::sqrt(2.0) * s * h / 3.0;
}

// Trms4osc tables of a 3 x 3 grid (M 5, 6, 7; R 1, 10, 100 km) with constant values.
void fill_table(Kw12OscPars& t, float duration_ratio, float pga_ratio, float pgv_ratio) {
  t.nm4kw12osc = 3;
  t.nr4kw12osc = 3;
  t.m4kw12osc = {5, 6, 7};
  t.logr4kw12osc = {0, 1, 2};
  for (int j = 0; j < 3; ++j)
    for (int k = 0; k < 3; ++k) {
      t.c[0][j][k] = duration_ratio;  // c2 = c4 = 0: the ratio is c1
      t.c[7][j][k] = pga_ratio;
      t.c[8][j][k] = pgv_ratio;
    }
}

class GmRv : public ::testing::Test {
 protected:
  GmRv() {
    const testing::SmallModel k = testing::kappa_only_model(0.04f);
    m = k.m;
    c = k.c;
    m.rv.eps_int = 1e-4f;
    c.magdist.rmod = 20.0f;  // path duration stays 10 s
    c.magdist.amag = 6.5f;
    fill_table(m.kw12wna_pars, 2.0f, 1.2f, 0.8f);
    fill_table(m.kw12ena_pars, 3.0f, 1.4f, 0.6f);
    run_state = start_rv_run(m);
    run_state.fup = static_cast<float>(kF);
  }
  float run() {
    p = prepare(m, c, run_state);
    r = gm_rv(m, p, run_state, scratch, FlatBand{}, nullptr);
    return r.gmim;
  }
  void set_oscillator(float perosc, float damp, int osc_crrctn) {
    c.iaorins = Response::oscillator;
    c.idva = Motion::displacement;
    c.perosc = perosc;
    c.damp = damp;
    m.rv.osc_crrctn = osc_crrctn;
  }
  Model m;
  Case c;
  RvRunState run_state;
  PreparedCase p;
  RvResult r;
  std::ostringstream out, err;
  MessageSink sink{out, err};
  RvScratch scratch{sink};
};

TEST_F(GmRv, GroundMotionOfAFlatBand) {
  m.rv.osc_crrctn = 1;  // not used for ground motion
  const float g = run();
  const RvResult& rv = r;
  EXPECT_NEAR(rv.amom0, 2 * kF, 1e-4 * 2 * kF);
  EXPECT_NEAR(rv.amom4, 2 * std::pow(2 * M_PI, 4) * std::pow(kF, 5) / 5, 1e-4 * rv.amom4);
  EXPECT_NEAR(rv.deltay, 0.5, 1e-4);
  EXPECT_NEAR(rv.xi_rv, std::sqrt(5.0) / 3, 1e-4);
  EXPECT_NEAR(r.fz, kF / std::sqrt(3.0), 1e-4 * kF);
  EXPECT_FLOAT_EQ(r.dur_source, 0.0f);
  EXPECT_FLOAT_EQ(r.dur_path, 10.0f);
  EXPECT_FLOAT_EQ(r.durex, 10.0f);
  EXPECT_FLOAT_EQ(r.durrms, 10.0f);
  const double anz = 2 * kF / std::sqrt(3.0) * kDurex, ane = 2 * kF * std::sqrt(0.6) * kDurex;
  EXPECT_NEAR(rv.anz, anz, 1e-4 * anz);
  EXPECT_NEAR(rv.ane, ane, 1e-4 * ane);
  EXPECT_NEAR(rv.y_rms, 2.0, 1e-4);
  EXPECT_NEAR(rv.pk_rms_v76, dk80_mean(0.5, anz), 1e-3 * rv.pk_rms_v76);
  EXPECT_GE(rv.n_v76, 20);
  EXPECT_NEAR(rv.pk_rms_cl_eq68, clh_factor(ane, std::sqrt(5.0) / 3), 1e-4 * rv.pk_rms_cl_eq68);
  EXPECT_FLOAT_EQ(m.rv.zup, 10.0f);  // only the working copy is lowered
  EXPECT_LT(rv.zup_cl68, 7.0f);
  EXPECT_FLOAT_EQ(g, rv.pk_rms_v76 * rv.y_rms);
  EXPECT_EQ(rv.gmim, g);
  // Ground motion leaves the oscillator-correction factors alone.
  EXPECT_EQ(rv.avib_used, 0.0f);
  EXPECT_EQ(rv.avib_qv84, 0.0f);
  EXPECT_EQ(p.freq_osc, 1.0f);
  EXPECT_EQ(p.c.idva, Motion::acceleration);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "");
}

TEST_F(GmRv, OscillatorRmsDurationByCorrection) {
  // Period 10 s, 5 % damping: To = 1/(2 pi 0.05 0.1) = 31.8310 s, gamma = durex f_osc = 1.
  // alpha of Liu and Pezeshk: 0.5 sqrt(2 pi) = 1.2533141.
  struct {
    int osc_crrctn;
    double durrms, avib_used;
  } const cases[] = {
      {0, 10.0, 1.0},
      {1, 10.0 + 31.830989 / (1.0 + 1.0 / 3.0), 1.0 / 3.0},
      {2, 10.0 + 31.830989 / (1.0 + 1.2533141), 1.2533141},
      {3, 20.0, 1.0},   // WNA duration ratio 2
      {4, 30.0, 1.0},   // ENA duration ratio 3
      {5, 25.0, 1.0},   // their mean
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "osc_crrctn " << c.osc_crrctn);
    set_oscillator(10.0f, 0.05f, c.osc_crrctn);
    const float g = run();
    EXPECT_FLOAT_EQ(p.freq_osc, 0.1f);
    EXPECT_NEAR(r.durrms, c.durrms, 2e-6 * c.durrms);
    EXPECT_NEAR(r.avib_used, c.avib_used, 1e-4);
    EXPECT_NEAR(r.avib_qv84, 1.0 / 3.0, 1e-7);
    EXPECT_NEAR(r.avib_lp99, r.deltay * std::sqrt(2 * M_PI), 1e-6);
    // y_rms uses the rms duration; the counts use the excitation duration.
    EXPECT_NEAR(r.y_rms, std::sqrt(2 * kF / c.durrms), 1e-4 * r.y_rms);
    EXPECT_NEAR(r.anz, 2 * kF / std::sqrt(3.0) * kDurex, 1e-2);
    EXPECT_FLOAT_EQ(g, r.pk_rms_v76 * r.y_rms);
  }
  EXPECT_EQ(out.str(), "");
}

TEST_F(GmRv, CubicCorrectionLimits) {
  // gamma -> infinity (period 0.01 s): durrms -> durex + To, To = 1/(2 pi 0.05 100) = 0.0318310 s.
  set_oscillator(0.01f, 0.05f, 1);
  run();
  EXPECT_NEAR(r.durrms, 10.0 + 0.0318310, 1e-5);
  // gamma -> 0 (period 10^4 s): durrms -> durex (the added term is 3 To gamma^3 ~ 1e-4 s).
  set_oscillator(1e4f, 0.05f, 1);
  run();
  EXPECT_NEAR(r.durrms, 10.0, 2e-4);
}

TEST_F(GmRv, InstrumentResponseFrequencies) {
  c.iaorins = Response::two_pole_instrument;
  c.idva = Motion::acceleration;
  m.rv.osc_crrctn = 0;
  run();
  EXPECT_FLOAT_EQ(p.freq_osc, 1.1666667f);
  EXPECT_EQ(p.c.idva, Motion::displacement);
  c.iaorins = Response::five_pole_instrument;
  run();
  EXPECT_FLOAT_EQ(p.freq_osc, 1.0f);
}

TEST_F(GmRv, TdRvRatioScalesGroundMotion) {
  struct {
    int osc_crrctn, idva;
    double ratio;
  } const cases[] = {{3, 2, 1.2}, {4, 2, 1.4}, {5, 2, 1.3}, {3, 1, 0.8}, {5, 1, 0.7}, {5, 0, 1.0},
                     {1, 2, 1.0}};
  for (const auto& t : cases) {
    m.rv.osc_crrctn = t.osc_crrctn;
    c.idva = static_cast<Motion>(t.idva);
    const float g = run();
    EXPECT_NEAR(g, t.ratio * r.pk_rms_v76 * r.y_rms, 1e-6 * g)
        << "osc_crrctn " << t.osc_crrctn << " idva " << t.idva;
  }
}

TEST_F(GmRv, VeryShortExcitationRaisesTheCounts) {
  m.path_dur_params.dur[0] = 0.01f;  // 2 fz durex = 0.23 and 2 fe durex = 0.31
  run();
  EXPECT_FLOAT_EQ(r.anz, 1.33f);
  EXPECT_FLOAT_EQ(r.ane, 1.002f);
}

TEST_F(GmRv, MissingDurationRatioEndsTheEvaluationKeepingLaterResults) {
  set_oscillator(1.0f, 0.05f, 0);
  run();
  const RvResult before = r;

  set_oscillator(0.5f, 0.05f, 3);
  c.magdist.amag = 7.5f;  // beyond the last tabulated magnitude
  m.path_dur_params.dur[0] = 12.0f;
  run_state.fup = 15.0f;
  EXPECT_EQ(run(), -9.99f);
  EXPECT_EQ(run_state.rv.gmim, -9.99f);  // what the next evaluation starts from
  // The table's messages are warnings (counted by kind after the first 20).
  EXPECT_EQ(err.str().rfind(" In drms_dex_f, m is out of range: m, j,  m4kw12osc = \n"
                            " 7.5 3 5.0 6.0 7.0",
                            0),
            0u);
  // Reached: moments, bandwidth, durations; not reached: rms duration, counts, peak factors.
  EXPECT_FLOAT_EQ(r.durex, 12.0f);
  EXPECT_NEAR(r.amom0, 30.0, 1e-3);
  EXPECT_NE(r.deltay, 0.0f);
  EXPECT_EQ(r.durrms, before.durrms);
  EXPECT_EQ(r.ane, before.ane);
  EXPECT_EQ(r.anz, before.anz);
  EXPECT_EQ(r.y_rms, before.y_rms);
  EXPECT_EQ(r.pk_rms_v76, before.pk_rms_v76);
  EXPECT_EQ(r.pk_rms_cl_eq68, before.pk_rms_cl_eq68);
  EXPECT_EQ(r.n_v76, before.n_v76);
}

TEST_F(GmRv, MissingTdRvRatioGivesAMissingEstimate) {
  // PGA, mean of both tables: WNA has no ratio at the cell's lower corner, ENA has one.
  m.kw12wna_pars.c[7][1][1] = 0;
  m.rv.osc_crrctn = 5;
  c.idva = Motion::acceleration;
  c.magdist.rmod = 20.0f;  // cell (2, 2) at M 6.5
  EXPECT_EQ(run(), -9.99f);
  EXPECT_EQ(err.str(),
            " For M, R, j, k, kw12_td_rv(j,k), kw12_td_rv_for_pga_or_pgv_f = \n"
            " 6.5 20.0 2 2 0.0 -9.99\n");
  // A distance below the table gives a missing ratio without a message.
  err.str("");
  c.magdist.rmod = 0.5f;
  m.rv.osc_crrctn = 4;
  EXPECT_EQ(run(), -9.99f);
  EXPECT_EQ(err.str(), "");
}

TEST_F(GmRv, InvalidIdvaForTableCorrectedGroundMotionStops) {
  m.rv.osc_crrctn = 3;
  c.idva = static_cast<Motion>(3);  // no motion of the enum
  try {
    run();
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.text(), " ERROR: iaorins=1, but idva != 0, 1, or 2; QUIT!");
  }
}

TEST_F(GmRv, UnknownOscillatorCorrectionStops) {
  set_oscillator(1.0f, 0.05f, 7);
  try {
    run();
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_NE(stop.text().find("osc_crrctn = 7"), std::string::npos);
  }
}

TEST_F(GmRv, NegativeBandwidthArgumentIsReportedAndClamped) {
  RvMoments mom;
  mom.amom0 = 1.0f;
  mom.amom1 = 1.001f;  // 1 - 1.001^2 = -2.001e-3
  mom.amom2 = 1.0f;
  mom.amom4 = 1.0f;
  p = prepare(m, c, run_state);
  r = motion_from_moments(m, p, mom, RvResult{}, 0.0f, scratch);
  EXPECT_EQ(out.str(), " !!! arg1 in deltay calc =  -2.001E-03; .lt. 0, so setting = 0.0\n");
  EXPECT_EQ(r.deltay, 0.0f);
}

TEST(GmRvModel, KappaOnlyPgaUsesTheModelSpectrum) {
  // The default gm_rv integrates spect_amp: its m0 is the incomplete-gamma closed form
  // 2 K^2 (2 pi)^4 * 4!/a^5 [1 - e^(-aF) sum_{k<=4} (aF)^k/k!], a = 2 pi kappa.
  std::ostringstream out;
  RvScratch scratch(MessageSink(out, out));
  testing::SmallModel k = testing::kappa_only_model(0.04f);
  RvRunState run = start_rv_run(k.m);
  run.fup = get_fup(0.0f, 0.04f, 1e-3f);
  const float fup = run.fup;
  const PreparedCase p = prepare(k.m, k.c, run);
  const RvResult r = gm_rv(k.m, p, run, scratch);
  const double kk = p.amp_const_gsprd, a = 2 * M_PI * 0.04, af = a * fup;
  double term = 1, sum = 1;
  for (int i = 1; i <= 4; ++i) sum += (term *= af / i);
  const double m0 =
      2 * kk * kk * std::pow(2 * M_PI, 4) * 24 / std::pow(a, 5) * (1 - std::exp(-af) * sum);
  EXPECT_NEAR(r.amom0, m0, 1e-5 * m0);
  EXPECT_NEAR(r.gmim, r.pk_rms_v76 * std::sqrt(m0 / 10.0), 2e-5 * r.gmim);
}

// The upper frequency of the moments of the busy models' runs (Hz).
constexpr float kBusyFup = 60.0f;

// A model with every per-case factor of the spectrum in play: magnitude-dependent Q over Rrup, an
// amplification table, kappa depending on magnitude, a two-corner source with a stress model.
testing::SmallModel busy_model(float amp2, int numsource) {
  testing::SmallModel k = testing::kappa_only_model(0.04f);
  Model& m = k.m;
  m.q_params = {-1.0f, 150.0f, 0.5f, 0.2f, 6.5f, 0, 0, 0, 3.5f};  // Q(M) over Rrup
  m.site_dimin_params = {0.0f, 0.03f, 0.01f, 6.0f};
  m.source_shape_params = {numsource, 2.0f, 1.0f, 2.0f, 0.5f};
  m.source_scale_params.fbdfa = 4.0f;
  m.rv.osc_crrctn = 1;
  auto& sa = m.site_amp_params;
  sa.namps = 3;
  sa.famp[0] = 0.1f, sa.famp[1] = 1.0f, sa.famp[2] = 10.0f;
  sa.amp[0] = 1.0f, sa.amp[1] = amp2, sa.amp[2] = 3.0f;
  k.c = make_case(m);
  return k;
}

// The cases of one run: a magnitude, distance and period each, all in one run state.
std::vector<Case> run_cases(const testing::SmallModel& k) {
  std::vector<Case> cases;
  for (float amag : {5.5f, 7.0f}) {
    for (float r : {10.0f, 50.0f}) {
      for (float perosc : {0.0f, 0.2f, 2.0f}) {
        Case c = k.c;
        c.magdist.amag = amag;
        c.magdist.rjb = c.magdist.rrup = c.magdist.r = c.magdist.rmod = r;
        c.perosc = perosc;
        c.damp = 0.05f;
        c.iaorins = perosc > 0.0f ? Response::oscillator : Response::ground;
        c.idva = perosc > 0.0f ? Motion::displacement : Motion::acceleration;
        cases.push_back(c);
      }
    }
  }
  return cases;
}

// Two runs of two models, evaluated alternately case by case in one process, give the values each
// gives alone: the engine keeps nothing outside the model, the prepared case, the run state and
// the scratch, which each run owns.
TEST(GmRvModel, TwoModelsEvaluatedAlternatelyGiveTheValuesOfEachAlone) {
  std::ostringstream out;
  const MessageSink sink(out, out);
  const testing::SmallModel a = busy_model(2.0f, 1), b = busy_model(2.5f, 2);
  const std::vector<Case> cases_a = run_cases(a), cases_b = run_cases(b);
  auto alone = [&](const testing::SmallModel& k, const std::vector<Case>& cases) {
    RvScratch scratch(sink);
    RvRunState run = start_rv_run(k.m);
    run.fup = kBusyFup;
    std::vector<RvResult> results;
    for (const Case& c : cases) results.push_back(gm_rv(k.m, prepare(k.m, c, run), run, scratch));
    return results;
  };
  const std::vector<RvResult> alone_a = alone(a, cases_a), alone_b = alone(b, cases_b);

  RvScratch scratch_a(sink), scratch_b(sink);
  RvRunState run_a = start_rv_run(a.m), run_b = start_rv_run(b.m);
  run_a.fup = run_b.fup = kBusyFup;
  for (std::size_t i = 0; i < cases_a.size(); ++i) {
    // Both prepared before either is evaluated.
    const PreparedCase pa = prepare(a.m, cases_a[i], run_a);
    const PreparedCase pb = prepare(b.m, cases_b[i], run_b);
    const RvResult rb = gm_rv(b.m, pb, run_b, scratch_b);
    const RvResult ra = gm_rv(a.m, pa, run_a, scratch_a);
    EXPECT_EQ(ra.gmim, alone_a[i].gmim) << "case " << i;
    EXPECT_EQ(ra.amom0, alone_a[i].amom0) << "case " << i;
    EXPECT_EQ(ra.amom4, alone_a[i].amom4) << "case " << i;
    EXPECT_EQ(ra.durrms, alone_a[i].durrms) << "case " << i;
    EXPECT_EQ(rb.gmim, alone_b[i].gmim) << "case " << i;
    EXPECT_EQ(rb.amom2, alone_b[i].amom2) << "case " << i;
    EXPECT_EQ(rb.pk_rms_cl_eq68, alone_b[i].pk_rms_cl_eq68) << "case " << i;
  }
  EXPECT_NE(alone_a[4].gmim, alone_b[4].gmim);
  // One scratch may serve both runs as well: it carries nothing from case to case.
  RvScratch shared(sink);
  RvRunState ra = start_rv_run(a.m), rb = start_rv_run(b.m);
  ra.fup = rb.fup = kBusyFup;
  for (std::size_t i = 0; i < cases_a.size(); ++i) {
    EXPECT_EQ(gm_rv(b.m, prepare(b.m, cases_b[i], rb), rb, shared).gmim, alone_b[i].gmim);
    EXPECT_EQ(gm_rv(a.m, prepare(a.m, cases_a[i], ra), ra, shared).gmim, alone_a[i].gmim);
  }
}

// The moments of the engine are those of the model spectrum of the prepared case, integrated
// through any callable that evaluates spect_amp afresh at every frequency.
TEST(GmRvModel, MomentsAreThoseOfTheSpectrumOfTheCase) {
  std::ostringstream out;
  RvScratch scratch(MessageSink(out, out));
  const testing::SmallModel k = busy_model(2.0f, 1);
  const Case c = run_cases(k)[4];
  RvRunState run = start_rv_run(k.m);
  run.fup = kBusyFup;
  const PreparedCase p = prepare(k.m, c, run);
  const RvResult r = gm_rv(k.m, p, run, scratch);
  auto fresh = [&](float f) {
    SpectrumScratch s;
    return spect_amp(k.m, p, f, s);
  };
  EXPECT_EQ(r.amom0, amom_rv(0, kBusyFup, k.m.rv.eps_int, fresh, scratch));
  EXPECT_EQ(r.amom4, amom_rv(4, kBusyFup, k.m.rv.eps_int, fresh, scratch));
}

}  // namespace
}  // namespace tremo
