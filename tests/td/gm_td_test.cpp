/*
 * Checks the averaging of simulated ground motions over one case: the means, spreads and geometric
 * means that gm_td returns are compared with values worked out from the observed simulations or
 * from a record made again by hand. The fixture holds one model and one run state, and its run
 * helper takes a case through preparation, layout, carrying forward and simulation in that order,
 * leaving what the observer saw in a shared member. Later tests compare cases with each other to
 * the bit, so they depend on the random sequence starting afresh for each case and on no state
 * leaking between cases or runs.
 */
#include "td/gm_td.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "td/accelerogram.h"
#include "td/oscillator.h"
#include "support/small_model.h"

namespace tremo {
namespace {

// The displacements of every simulation, as an observer of the case sees them.
struct Displacements : TdSimulationObserver {
  std::vector<int> isim;
  std::vector<std::vector<float>> sd;
  std::size_t npts = 0;
  // The spans are only views, so the displacements are copied to be readable after the case has
  // finished. The record length is overwritten at each call and ends as that of the last
  // simulation.
  void simulation(int i, std::span<const float> acc, float, std::span<const float> s) override {
    isim.push_back(i);
    sd.emplace_back(s.begin(), s.end());
    npts = acc.size();
  }
};

struct GmTd : ::testing::Test {
  testing::SmallModel t = testing::td_model(5.0f);
  // A reference into t, so t has to be declared before it; a setting changed through ps is what
  // t.prep sees at the next run.
  Model& ps = t.m;
  Displacements seen;

  void SetUp() override {
    ps.tdsim_params.tshift = 2.0f;  // 1024-sample records
    run_state = start_run(ps);
  }

  // The next case of the run.
  TdResults run(const std::vector<float>& per) {
    // Starts from an empty observer, otherwise a second run in the same test would append to the
    // simulations of the first.
    seen = Displacements();
    const PreparedCase p = t.prep(run_state);
    const TdLayout layout = get_npts_for_td_calcs(ps, p, run_state);
    carry_forward(ps, p, run_state);
    return gm_td(ps, p, layout, per, &seen);
  }
  // Shared by the successive run calls of a test, which makes them cases of one run; GoogleTest
  // builds a new fixture, and so a new state, for each test.
  RunState run_state;
};

TEST_F(GmTd, ObservedDisplacementsAverageToThePsvResults) {
  ps.tdsim_params.nsims = 6;
  const std::vector<float> per = {0.1f, 1.0f, 10.0f, 100.0f};
  const TdResults r = run(per);
  // Simulations are numbered from 1 and reported in order. This stops the test on a wrong count,
  // since the sums below are divided by a fixed 6.
  ASSERT_EQ(seen.isim, (std::vector<int>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(seen.npts, 1024u);
  for (std::size_t j = 0; j < per.size(); ++j) {
    const double omega = static_cast<float>(2.0 * std::numbers::pi_v<float> / per[j]);
    double sum = 0.0, sum2 = 0.0, sum_log = 0.0;
    for (const std::vector<float>& sd : seen.sd) {
      ASSERT_EQ(sd.size(), per.size());
      const double psv = omega * sd[j];
      sum += psv;
      sum2 += psv * psv;
      sum_log += std::log10(psv);
    }
    const double mean = sum / 6.0;
    EXPECT_NEAR(r.psv_am[j], mean, 1e-6 * mean) << per[j];
    // Sample standard deviation, with 6 - 1 = 5 as divisor. The variance is a difference of two
    // larger sums, which magnifies rounding, hence the wider tolerance.
    EXPECT_NEAR(r.psv_am_sdev[j], std::sqrt((sum2 - 6.0 * mean * mean) / 5.0), 1e-3 * mean)
        << per[j];
    // The geometric mean is 10 to the mean of the base-ten logarithms; it cannot exceed the
    // arithmetic mean, which the inequalities below rely on.
    EXPECT_NEAR(r.psv_gm[j], std::pow(10.0, sum_log / 6.0), 1e-5 * mean) << per[j];
    EXPECT_GT(r.psv_gm_fctr[j], 1.0f);
    EXPECT_LE(r.psv_gm[j], r.psv_am[j]);
  }
  EXPECT_LE(r.pga_gm, r.pga_am);
  EXPECT_LE(r.pgv_gm, r.pgv_am);
  EXPECT_LE(r.arias_gm, r.arias_am);
  EXPECT_LT(r.dur_75_05_am, r.dur_95_05_am);
}

TEST_F(GmTd, OneSimulationHasNoSpread) {
  ps.tdsim_params.nsims = 1;
  const std::vector<float> per = {0.2f, 2.0f};
  const TdResults r = run(per);
  for (std::size_t j = 0; j < per.size(); ++j) {
    // With one simulation a divisor of n - 1 would be zero. The spread has to be exactly 0 and the
    // factor exactly 1; a NaN would fail both comparisons.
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
  // The seed has to be the one the case itself starts from, or the exact PGA comparison below
  // would fail.
  TdRandom random = start_td_random(123.0f);
  std::vector<float> acc(static_cast<std::size_t>(layout.npw2));
  ShapingTables tables;
  prepare_shaping(again.m, p, layout, tables);
  acc_ts(again.m, random, acc.data(), layout, tables);
  double pga = 0.0, pgv = 0.0, v = 0.0, sq = 0.0;
  for (std::size_t i = 0; i < acc.size(); ++i) {
    pga = std::max(pga, std::fabs(static_cast<double>(acc[i])));
    if (i > 0) {
      // Trapezoid rule with half the 0.01 s step: accelerations 1 and 3 add 0.005 * 4 = 0.02 to
      // the velocity.
      v += 0.005 * (static_cast<double>(acc[i - 1]) + acc[i]);
      // Exact integral of the square of a line between two samples, dt/3 (a^2 + ab + b^2): for
      // samples 0 and 3 it is 0.01/3 * 9 = 0.03.
      sq += 0.01 / 3.0 *
            (static_cast<double>(acc[i - 1]) * acc[i - 1] +
             static_cast<double>(acc[i - 1]) * acc[i] + static_cast<double>(acc[i]) * acc[i]);
    }
    pgv = std::max(pgv, std::fabs(v));
  }
  EXPECT_EQ(r.pga_am, static_cast<float>(pga));
  EXPECT_NEAR(r.pgv_am, pgv, 1e-5 * pgv);
  // The factor is pi/(2g) with g = 981 cm/s^2.
  EXPECT_NEAR(r.arias_am, std::numbers::pi / 1962.0 * sq, 1e-5 * r.arias_am);
  // The second period is 2 s, so omega is about 3.14 rad/s; PSV is omega times the peak
  // displacement of an oscillator starting from rest.
  const float omega = static_cast<float>(2.0 * std::numbers::pi_v<float> / 2.0f);
  EXPECT_FLOAT_EQ(r.psv_am[1],
                  omega * rs_calc(acc.data(), layout.npw2, omega, 0.05f, 0.01f, 0.0f, 0.0f));
}

TEST_F(GmTd, NoPeriodsMeansNoOscillators) {
  ps.tdsim_params.nsims = 2;
  const TdResults r = run({});
  EXPECT_TRUE(r.psv_am.empty());
  EXPECT_TRUE(r.psv_gm.empty());
  // The observer is still called once per simulation, with an empty span of displacements.
  ASSERT_EQ(seen.sd.size(), 2u);
  EXPECT_TRUE(seen.sd[0].empty());
  // The oscillators do not change the records: PGA and PGV as without them.
  const TdResults with = run({1.0f});
  EXPECT_EQ(with.pga_am, r.pga_am);
  EXPECT_EQ(with.pgv_gm, r.pgv_gm);
  EXPECT_EQ(with.dur_75_05_am, r.dur_75_05_am);
}

TEST_F(GmTd, EveryCaseStartsTheSameRandomSequence) {
  ps.tdsim_params.nsims = 3;
  ps.wind_params.indxwind = 1;
  ps.wind_params.f_tb2te = 0.5f;
  const std::vector<float> per = {0.3f, 3.0f};
  const TdResults first = run(per);
  // Copied because the next run replaces the observer.
  const std::vector<std::vector<float>> first_sd = seen.sd;
  // Another case between: same layout (durex is fixed), another distance and spectrum.
  t.c.magdist.rmod = 30.0f;
  const TdResults other = run(per);
  EXPECT_NE(other.pga_am, first.pga_am);
  t.c.magdist.rmod = 10.0f;
  const TdResults repeat = run(per);
  EXPECT_EQ(seen.sd, first_sd);
  EXPECT_EQ(repeat.psv_am, first.psv_am);
  EXPECT_EQ(repeat.psv_gm_fctr, first.psv_gm_fctr);
  EXPECT_EQ(repeat.pga_am, first.pga_am);
  EXPECT_EQ(repeat.pgv_am, first.pgv_am);
  EXPECT_EQ(repeat.arias_gm, first.arias_gm);
  EXPECT_EQ(repeat.dur_95_05_gm, first.dur_95_05_gm);
  // Same noise, spectrum scaled by the 1/R spreading and Q only: the records differ in level.
  EXPECT_LT(other.pga_am, first.pga_am);
}

TEST_F(GmTd, StepsTakenOutOfOrderGiveTheSameMeans) {
  // Drawn in order, simulated in reverse order on separate work space, taken in order: the
  // means of the plain loop, to the bit, for Gaussian and uniform noise.
  for (int iran_type : {0, 1}) {
    ps.tdsim_params.nsims = 5;
    ps.tdsim_params.iran_type = iran_type;
    const std::vector<float> per = {0.2f, 2.0f};
    const TdResults plain = run(per);
    const PreparedCase p = t.prep(run_state);
    const TdLayout layout = get_npts_for_td_calcs(ps, p, run_state);
    TdCaseRun sims(ps, p, layout, per);
    std::vector<TdNoise> noise(5);
    // The draws share one random sequence, so noise k belongs to simulation k + 1 only if they are
    // made in order.
    for (TdNoise& n : noise) sims.draw(n);
    std::vector<TdSimulation> out(5);
    for (int k = 4; k >= 0; --k) {
      // New work space for each simulation, so nothing left by one can reach another.
      TdWork work;
      sims.simulate(k + 1, noise[static_cast<std::size_t>(k)], work, out[static_cast<std::size_t>(k)]);
    }
    // Floating-point sums depend on the order of their terms, so the results are taken in
    // simulation order to match the plain loop exactly.
    for (const TdSimulation& s : out) sims.take(s);
    const TdResults r = sims.results();
    EXPECT_EQ(r.pga_am, plain.pga_am) << iran_type;
    EXPECT_EQ(r.pgv_gm, plain.pgv_gm) << iran_type;
    EXPECT_EQ(r.arias_am, plain.arias_am) << iran_type;
    EXPECT_EQ(r.dur_95_05_gm, plain.dur_95_05_gm) << iran_type;
    EXPECT_EQ(r.psv_am, plain.psv_am) << iran_type;
    EXPECT_EQ(r.psv_gm_fctr, plain.psv_gm_fctr) << iran_type;
  }
}

TEST_F(GmTd, CasesOfOneRunCarryTheRaisedTshiftAndTwoRunsDoNotMix) {
  // A low-cut filter needs 30 s before the motion: the first case raises tshift, and the run
  // keeps it; a second run of another model, evaluated case by case in between, changes nothing.
  ps.tdsim_params.nsims = 2;
  ps.lowcut_filter__params.fcut = 0.1f;
  ps.lowcut_filter__params.norder = 4;
  testing::SmallModel other = testing::td_model(8.0f);
  // Duration, number of simulations and source shape all differ from the first model, so that
  // state mixed between the runs would show in the results.
  other.m.tdsim_params.nsims = 3;
  other.m.source_shape_params.pd_a = 0.8f;
  const std::vector<float> per = {0.5f};
  auto evaluate = [&](const testing::SmallModel& tm, RunState& run, float rmod) {
    // The case is copied to change its distance, leaving the model's own case as it was; only the
    // run state carries over from one call to the next.
    Case c = tm.c;
    c.magdist.rmod = rmod;
    const PreparedCase p = prepare(tm.m, c, run);
    const TdLayout layout = get_npts_for_td_calcs(tm.m, p, run);
    carry_forward(tm.m, p, run);
    return gm_td(tm.m, p, layout, per);
  };
  std::vector<TdResults> alone_a, alone_b;
  {
    RunState ra = start_run(ps), rb = start_run(other.m);
    for (float rmod : {10.0f, 20.0f}) alone_a.push_back(evaluate(t, ra, rmod));
    for (float rmod : {10.0f, 20.0f}) alone_b.push_back(evaluate(other, rb, rmod));
    // The 2 s given in SetUp has been raised to 30 s, while the other run ends with its own 20 s.
    EXPECT_EQ(ra.tshift, 30.0f);
    EXPECT_EQ(rb.tshift, 20.0f);
  }
  // Fresh states, so the interleaved runs begin where the separate ones did.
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
  // Guards the comparisons above: if both models gave the same PGA, a mix-up could pass unnoticed.
  EXPECT_NE(alone_a[0].pga_am, alone_b[0].pga_am);
}

}  // namespace
}  // namespace tremo
