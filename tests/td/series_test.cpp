#include "td/series.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "support/small_model.h"
#include "run/stop.h"

namespace tremo {
namespace {

// Layouts worked by hand from durex, dt = 0.01 s, tshift = 20 s and dur_fctr = 1.3 unless a row
// changes them: nbox = durex/dt, nwindow = nbox + ntaper (box) or tw/dt (exponential),
// nstart = tshift/dt + 1, T = tlc + dt*nstart + dur_fctr*dt*nwindow, npw2 >= T/dt + 1.
TEST(SeriesLayout, WorkedCases) {
  struct Case {
    const char* what;
    int indxwind;
    float taper, fcut;
    int norder;
    float tshift, dur_fctr, durex;
    int nstart, nstop, npw2, ntaper;
    float te, tshift_after;
  };
  const Case cases[] = {
      // ntaper = 0.05*1000 = 50; T = 20.01 + 1.3*10.5 = 33.66 s: 3367 samples.
      {"box with taper", 0, 0.05f, 0.0f, 4, 20.0f, 1.3f, 10.0f, 2001, 3051, 4096, 50, 0.0f, 20.0f},
      {"box, taper 0", 0, 0.0f, 0.0f, 4, 20.0f, 1.3f, 10.0f, 2001, 3001, 4096, 0, 0.0f, 20.0f},
      // tlc = 1.5*(4/2)/0.1 = 30 s raises tshift; T = 30 + 30.01 + 13.65 = 73.66 s.
      {"low cut raises tshift", 0, 0.05f, 0.1f, 4, 20.0f, 1.3f, 10.0f, 3001, 4051, 8192, 50, 0.0f,
       30.0f},
      // tshift 40 > tlc stays; T = 30 + 40.01 + 13.65 = 83.66 s.
      {"tshift above tlc", 0, 0.05f, 0.1f, 4, 40.0f, 1.3f, 10.0f, 4001, 5051, 16384, 50, 0.0f,
       40.0f},
      // norder 5: 5/2 = 2 in integers, tlc = 30 s as for norder 4.
      {"odd order", 0, 0.0f, 0.1f, 5, 0.0f, 1.3f, 10.0f, 3001, 4001, 8192, 0, 0.0f, 30.0f},
      // te = 2*10 = 20 s, tw = 1.5*20 = 30 s: 3000 samples; T = 20.01 + 1.3*30 = 59.01 s.
      {"exponential", 1, 0.05f, 0.0f, 4, 20.0f, 1.3f, 10.0f, 2001, 5001, 8192, 0, 20.0f, 20.0f},
      // T = 0.01 + 0.01*1023 = 10.24 s: T/dt + 1 = 1025 > 1024.
      {"2048 points", 0, 0.0f, 0.0f, 4, 0.0f, 1.0f, 10.235f, 1, 1024, 2048, 0, 0.0f, 0.0f},
      // T = 0.01 + 0.01*1022 = 10.23 s: T/dt + 1 = 1024 exactly.
      {"1024 points", 0, 0.0f, 0.0f, 4, 0.0f, 1.0f, 10.225f, 1, 1023, 1024, 0, 0.0f, 0.0f},
      // dur_fctr 0.5: T = 0.01 + 0.5*10.5 = 5.26 s asks for 1024 samples, fewer than nstop.
      {"dur_fctr < 1 keeps the window", 0, 0.05f, 0.0f, 4, 0.0f, 0.5f, 10.0f, 1, 1051, 2048, 50,
       0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    testing::SmallModel t = testing::td_model(c.durex);
    Model& ps = t.m;
    ps.wind_params.indxwind = c.indxwind;
    ps.wind_params.taper = c.taper;
    ps.lowcut_filter__params.fcut = c.fcut;
    ps.lowcut_filter__params.norder = c.norder;
    ps.tdsim_params.tshift = c.tshift;
    ps.tdsim_params.dur_fctr = c.dur_fctr;
    RunState run = start_run(ps);
    const TdLayout l = get_npts_for_td_calcs(ps, t.prep(run), run);
    EXPECT_EQ(l.nstart, c.nstart) << c.what;
    EXPECT_EQ(l.nstop, c.nstop) << c.what;
    EXPECT_EQ(l.npw2, c.npw2) << c.what;
    EXPECT_EQ(l.ntaper, c.ntaper) << c.what;
    EXPECT_EQ(l.te, c.te) << c.what;
    EXPECT_EQ(run.tshift, c.tshift_after) << c.what;  // the run goes on with the raised tshift
    EXPECT_EQ(ps.tdsim_params.tshift, c.tshift) << c.what;
    EXPECT_EQ(l.durex, c.durex) << c.what;
    EXPECT_LE(l.nstop, l.npw2) << c.what;
  }
}

TEST(SeriesLayout, DurationsFromTheSourceAndPath) {
  testing::SmallModel t = testing::td_model(4.0f);
  t.m.source_dur_params.wt_fa = 1.0f;
  RunState run = start_run(t.m);
  const TdLayout l = get_npts_for_td_calcs(t.m, t.prep(run), run);
  // Single-corner frequency fa = 4.906e6 * beta * (stress/M0)^(1/3), M0 = 10^(1.5*6.5 + 16.05).
  const double m0 = std::pow(10.0, 1.5 * 6.5 + 16.05);
  const double fa = 4.906e6 * 3.7 * std::cbrt(100.0 / m0);
  EXPECT_NEAR(l.dur_source, 1.0 / fa, 1e-5 / fa);
  EXPECT_EQ(l.dur_path, 4.0f);
  EXPECT_FLOAT_EQ(l.durex, static_cast<float>(1.0 / fa + 4.0));
}

TEST(SeriesLayout, PowerOfTwoAtTheBoundary) {
  struct Case {
    float t_total, dt;
    int npw2;
  };
  const Case cases[] = {
      {10.23f, 0.01f, 1024}, {10.24f, 0.01f, 2048}, {10.0f, 0.01f, 1024},
      {0.0f, 0.01f, 1},      {5.2f, 0.01f, 1024},   {163.9f, 0.01f, 32768},
      {40.95f, 0.005f, 8192}, {81.0f, 0.005f, 16384},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(npw2_for_duration(c.t_total, c.dt), c.npw2) << c.t_total << " s at " << c.dt;
  }
}

TEST(SeriesLayout, TimeStepLongerThanTheWindowStops) {
  struct Case {
    int indxwind;
    float durex;
    const char* start;
  };
  // Box: dt > durex. Exponential: tw = 2*1.5*durex = 0.0075 s < dt.
  const Case cases[] = {{0, 0.005f, " durex (= "}, {1, 0.0025f, " tw (= "}};
  for (const Case& c : cases) {
    testing::SmallModel t = testing::td_model(c.durex);
    t.m.wind_params.indxwind = c.indxwind;
    try {
      RunState run = start_run(t.m);
      get_npts_for_td_calcs(t.m, t.prep(run), run);
      ADD_FAILURE() << "no stop for " << c.start;
    } catch (const ProgramStop& stop) {
      const std::string& text = stop.text();
      EXPECT_NE(text.find(c.start), std::string::npos) << text;
      EXPECT_NE(text.find(") < dt (= "), std::string::npos) << text;
      EXPECT_NE(text.find("0.01"), std::string::npos) << text;
      EXPECT_EQ(text.substr(text.size() - 9), "; QUIT!!!") << text;
    }
  }
}

TEST(WindBox, PlainBoxAndHalfCosineTapers) {
  // Taper 0: weight 1 exactly on nstart..nstop.
  for (int i = 0; i <= 12; ++i) {
    EXPECT_EQ(wind_box(i, 3, 10, 0), (i >= 3 && i <= 10) ? 1.0f : 0.0f) << i;
  }
  // Rising taper 0.5*(1 - cos(pi*k/ntaper)), k = i - nstart, and its mirror image at the end.
  const int nstart = 11, nstop = 61, ntaper = 8;
  for (int k = 0; k <= ntaper; ++k) {
    const double expect = 0.5 * (1.0 - std::cos(std::numbers::pi * k / ntaper));
    EXPECT_NEAR(wind_box(nstart + k, nstart, nstop, ntaper), expect, 2e-7) << k;
    EXPECT_NEAR(wind_box(nstop - k, nstart, nstop, ntaper), expect, 2e-7) << k;
  }
  EXPECT_EQ(wind_box(nstart - 1, nstart, nstop, ntaper), 0.0f);
  EXPECT_EQ(wind_box(nstop + 1, nstart, nstop, ntaper), 0.0f);
  EXPECT_EQ(wind_box(36, nstart, nstop, ntaper), 1.0f);
  // The half-amplitude points are nbox = nstop - nstart - ntaper samples apart.
  EXPECT_NEAR(wind_box(nstart + ntaper / 2, nstart, nstop, ntaper), 0.5f, 1e-7);
  EXPECT_NEAR(wind_box(nstart + ntaper / 2 + (nstop - nstart - ntaper), nstart, nstop, ntaper),
              0.5f, 1e-7);
}

TEST(WindExp, PeakAtEpsAndEtaAtTe) {
  const float te = 20.0f;
  const WindExpCoefficients coef = wind_exp_coefficients(0.2f, 0.05f);
  EXPECT_EQ(wind_exp(-0.01f, te, coef), 0.0f);
  EXPECT_EQ(wind_exp(0.0f, te, coef), 0.0f);
  EXPECT_NEAR(wind_exp(0.2f * te, te, coef), 1.0f, 2e-6);
  EXPECT_NEAR(wind_exp(te, te, coef), 0.05f, 1e-7);
  // The peak: no sampled time gives more than the value at eps*te.
  float peak = 0.0f;
  for (int i = 1; i < 4000; ++i) peak = std::max(peak, wind_exp(0.01f * i, te, coef));
  EXPECT_NEAR(peak, 1.0f, 2e-6);
  // Other eps and eta: other coefficients.
  const WindExpCoefficients other = wind_exp_coefficients(0.5f, 0.2f);
  EXPECT_NEAR(wind_exp(te, te, other), 0.2f, 1e-6);
  EXPECT_NEAR(wind_exp(0.5f * te, te, other), 1.0f, 2e-6);
}

}  // namespace
}  // namespace tremo
