#include "td/gm_td.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "td/accelerogram.h"
#include "td/oscillator.h"
#include "support/small_model.h"

namespace tremo {
namespace {

struct GmTd : ::testing::Test {
  testing::SmallModel t = testing::td_model(5.0f);
  Model& ps = t.m;
  std::ostringstream console;
  TdScratch scratch{MessageSink(console, console)};
  // One file per test process: ctest runs the tests of this fixture in parallel.
  std::string sd_path = ::testing::TempDir() + "tremo_td_SD_sims_" +
                        std::to_string(::getpid()) + ".out";

  void SetUp() override {
    ps.tdsim_params.tshift = 2.0f;  // 1024-sample records
    run_state = start_run(ps);
    std::filesystem::remove(sd_path);
  }

  // The next case of the run.
  TdResults run(const std::vector<float>& per, char flag) {
    const PreparedCase p = t.prep(run_state);
    const TdLayout layout = get_npts_for_td_calcs(ps, p, run_state);
    return gm_td(ps, p, layout, run_state, scratch, per, static_cast<int>(per.size()), flag,
                 sd_path);
  }
  RunState run_state;

  std::vector<std::string> sd_lines() const {
    std::ifstream in(sd_path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
};

TEST_F(GmTd, SdSimsColumnsAverageToThePsvResults) {
  ps.tdsim_params.nsims = 6;
  const std::vector<float> per = {0.1f, 1.0f, 10.0f, 100.0f};
  const TdResults r = run(per, 'y');  // the flag is upper-cased
  const std::vector<std::string> lines = sd_lines();
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], " isim    SD__0.100    SD__1.000    SD_10.000    SD100.000");
  for (std::size_t j = 0; j < per.size(); ++j) {
    const double omega = static_cast<float>(2.0 * std::numbers::pi_v<float> / per[j]);
    double sum = 0.0, sum2 = 0.0, sum_log = 0.0;
    for (int isim = 1; isim <= 6; ++isim) {
      const std::string& line = lines[static_cast<std::size_t>(isim)];
      ASSERT_EQ(line.size(), 5u + 13u * per.size()) << line;
      EXPECT_EQ(std::stoi(line.substr(1, 4)), isim);
      const double psv = omega * std::stod(line.substr(5 + 13 * j, 13));
      sum += psv;
      sum2 += psv * psv;
      sum_log += std::log10(psv);
    }
    const double mean = sum / 6.0;
    // Six significant digits in the file.
    EXPECT_NEAR(r.psv_am[j], mean, 1e-5 * mean) << per[j];
    EXPECT_NEAR(r.psv_am_sdev[j], std::sqrt((sum2 - 6.0 * mean * mean) / 5.0), 1e-3 * mean)
        << per[j];
    EXPECT_NEAR(r.psv_gm[j], std::pow(10.0, sum_log / 6.0), 1e-5 * mean) << per[j];
    EXPECT_GT(r.psv_gm_fctr[j], 1.0f);
    EXPECT_LE(r.psv_gm[j], r.psv_am[j]);
  }
  // The console reports every simulation.
  EXPECT_NE(console.str().find(" Compute accelerogram #    6 of    6 and rs at    4 periods."),
            std::string::npos);
  EXPECT_LE(r.pga_gm, r.pga_am);
  EXPECT_LE(r.pgv_gm, r.pgv_am);
  EXPECT_LE(r.arias_gm, r.arias_am);
  EXPECT_LT(r.dur_75_05_am, r.dur_95_05_am);
}

TEST_F(GmTd, OneSimulationHasNoSpread) {
  ps.tdsim_params.nsims = 1;
  const std::vector<float> per = {0.2f, 2.0f};
  const TdResults r = run(per, 'Y');
  for (std::size_t j = 0; j < per.size(); ++j) {
    EXPECT_EQ(r.psv_am_sdev[j], 0.0f);
    EXPECT_EQ(r.psv_gm_fctr[j], 1.0f);
    EXPECT_FLOAT_EQ(r.psv_gm[j], r.psv_am[j]);
  }
  EXPECT_FLOAT_EQ(r.pga_gm, r.pga_am);
  EXPECT_FLOAT_EQ(r.pgv_gm, r.pgv_am);
  EXPECT_FLOAT_EQ(r.arias_gm, r.arias_am);
  EXPECT_FLOAT_EQ(r.dur_95_05_gm, r.dur_95_05_am);

  // The one record, made again from the start of the sequence: its peaks are the results.
  testing::SmallModel again = testing::td_model(5.0f);
  again.m.tdsim_params.tshift = 2.0f;
  RunState run = start_run(again.m);
  const PreparedCase p = again.prep(run);
  const TdLayout layout = get_npts_for_td_calcs(again.m, p, run);
  run.iseed = -123;
  std::vector<float> acc(static_cast<std::size_t>(layout.npw2));
  ShapingTables tables;
  prepare_shaping(again.m, p, layout, tables);
  acc_ts(again.m, run, acc.data(), layout, tables);
  double pga = 0.0, pgv = 0.0, v = 0.0, sq = 0.0;
  for (std::size_t i = 0; i < acc.size(); ++i) {
    pga = std::max(pga, std::fabs(static_cast<double>(acc[i])));
    if (i > 0) {
      v += 0.005 * (static_cast<double>(acc[i - 1]) + acc[i]);
      sq += 0.01 / 3.0 *
            (static_cast<double>(acc[i - 1]) * acc[i - 1] +
             static_cast<double>(acc[i - 1]) * acc[i] + static_cast<double>(acc[i]) * acc[i]);
    }
    pgv = std::max(pgv, std::fabs(v));
  }
  EXPECT_EQ(r.pga_am, static_cast<float>(pga));
  EXPECT_NEAR(r.pgv_am, pgv, 1e-5 * pgv);
  EXPECT_NEAR(r.arias_am, std::numbers::pi / 1962.0 * sq, 1e-5 * r.arias_am);
  const float omega = static_cast<float>(2.0 * std::numbers::pi_v<float> / 2.0f);
  EXPECT_FLOAT_EQ(r.psv_am[1],
                  omega * rs_calc(acc.data(), layout.npw2, omega, 0.05f, 0.01f, 0.0f, 0.0f));
}

TEST_F(GmTd, NoPeriodsMeansNoOscillatorsAndNoFile) {
  ps.tdsim_params.nsims = 2;
  const TdResults r = run({}, 'N');
  EXPECT_FALSE(std::filesystem::exists(sd_path));
  EXPECT_TRUE(r.psv_am.empty());
  EXPECT_TRUE(r.psv_gm.empty());
  EXPECT_NE(console.str().find(" Compute accelerogram #    2 of    2 and rs at    0 periods."),
            std::string::npos);
  // The oscillators do not change the records: PGA and PGV as without them.
  const TdResults with = run({1.0f}, 'Y');
  EXPECT_EQ(with.pga_am, r.pga_am);
  EXPECT_EQ(with.pgv_gm, r.pgv_gm);
  EXPECT_EQ(with.dur_75_05_am, r.dur_75_05_am);
}

TEST_F(GmTd, EveryCaseStartsTheSameRandomSequence) {
  ps.tdsim_params.nsims = 3;
  ps.wind_params.indxwind = 1;
  ps.wind_params.f_tb2te = 0.5f;
  const std::vector<float> per = {0.3f, 3.0f};
  const TdResults first = run(per, 'Y');
  const std::vector<std::string> first_file = sd_lines();
  // Another case between: same layout (durex is fixed), another distance and spectrum.
  t.c.magdist.rmod = 30.0f;
  const TdResults other = run(per, 'Y');
  EXPECT_NE(other.pga_am, first.pga_am);
  t.c.magdist.rmod = 10.0f;
  const TdResults repeat = run(per, 'Y');
  EXPECT_EQ(sd_lines(), first_file);
  EXPECT_EQ(repeat.psv_am, first.psv_am);
  EXPECT_EQ(repeat.psv_gm_fctr, first.psv_gm_fctr);
  EXPECT_EQ(repeat.pga_am, first.pga_am);
  EXPECT_EQ(repeat.pgv_am, first.pgv_am);
  EXPECT_EQ(repeat.arias_gm, first.arias_gm);
  EXPECT_EQ(repeat.dur_95_05_gm, first.dur_95_05_gm);
  // Same noise, spectrum scaled by the 1/R spreading and Q only: the records differ in level.
  EXPECT_LT(other.pga_am, first.pga_am);
}

TEST_F(GmTd, MoreThan410PeriodsStayOnOneLinePerSimulation) {
  ps.tdsim_params.nsims = 2;
  std::vector<float> per;
  for (int j = 0; j < 415; ++j) per.push_back(0.01f * static_cast<float>(j + 1));
  run(per, 'Y');
  const std::vector<std::string> lines = sd_lines();
  ASSERT_EQ(lines.size(), 3u);
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 5u + 13u * 415u);
  EXPECT_EQ(lines[0].substr(5 + 13 * 414), "    SD__4.150");
}

TEST_F(GmTd, CasesOfOneRunCarryTheRaisedTshiftAndTwoRunsDoNotMix) {
  // A low-cut filter needs 30 s before the motion: the first case raises tshift, and the run
  // keeps it; a second run of another model, evaluated case by case in between, changes nothing.
  ps.tdsim_params.nsims = 2;
  ps.lowcut_filter__params.fcut = 0.1f;
  ps.lowcut_filter__params.norder = 4;
  testing::SmallModel other = testing::td_model(8.0f);
  other.m.tdsim_params.nsims = 3;
  other.m.source_shape_params.pd_a = 0.8f;
  const std::vector<float> per = {0.5f};
  auto evaluate = [&](const testing::SmallModel& tm, RunState& run, float rmod) {
    Case c = tm.c;
    c.magdist.rmod = rmod;
    const PreparedCase p = prepare(tm.m, c, run);
    const TdLayout layout = get_npts_for_td_calcs(tm.m, p, run);
    return gm_td(tm.m, p, layout, run, scratch, per, 1, 'N', sd_path);
  };
  std::vector<TdResults> alone_a, alone_b;
  {
    RunState ra = start_run(ps), rb = start_run(other.m);
    for (float rmod : {10.0f, 20.0f}) alone_a.push_back(evaluate(t, ra, rmod));
    for (float rmod : {10.0f, 20.0f}) alone_b.push_back(evaluate(other, rb, rmod));
    EXPECT_EQ(ra.tshift, 30.0f);
    EXPECT_EQ(rb.tshift, 20.0f);
  }
  RunState ra = start_run(ps), rb = start_run(other.m);
  for (std::size_t i = 0; i < 2; ++i) {
    const float rmod = i == 0 ? 10.0f : 20.0f;
    const TdResults b = evaluate(other, rb, rmod);
    const TdResults a = evaluate(t, ra, rmod);
    EXPECT_EQ(a.pga_am, alone_a[i].pga_am);
    EXPECT_EQ(a.psv_gm, alone_a[i].psv_gm);
    EXPECT_EQ(a.arias_gm, alone_a[i].arias_gm);
    EXPECT_EQ(b.pgv_am, alone_b[i].pgv_am);
    EXPECT_EQ(b.dur_95_05_am, alone_b[i].dur_95_05_am);
  }
  EXPECT_NE(alone_a[0].pga_am, alone_b[0].pga_am);
}

TEST(SdSimsLabel, PeriodInTheTailOfTheLabel) {
  struct Case {
    float per;
    const char* label;
  };
  const Case cases[] = {
      {0.1f, "SD__0.100"},   {0.0125f, "SD__0.013"}, {9.5f, "SD__9.500"},
      {10.0f, "SD_10.000"},  {99.5f, "SD_99.500"},   {100.0f, "SD100.000"},
      {999.5f, "SD999.500"}, {1000.0f, "SD*******"}, {2500.0f, "SD*******"},
  };
  for (const Case& c : cases) EXPECT_EQ(sd_sims_label(c.per), c.label) << c.per;
}

}  // namespace
}  // namespace tremo
