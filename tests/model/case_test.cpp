/*
 * Tests how a case is set up and how state passes from one case to the next. make_case and
 * start_run take their starting values from the model, prepare computes a case from model, case
 * and run, and carry_forward writes the stress settings back into the run. The tests follow that
 * order on a small model built in memory, so the expected numbers can be worked out by hand.
 */
#include "model/case.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/model_test_support.h"

namespace tremo {
namespace {

using testing::near_rel;

// beta 3.5, stress model 1 (100 bars at M 7, slope 0.1), kappa 0.03 + 0.01 (M - 6), r_ref 1,
// tshift 20, three-segment Q.
Model run_model(int numsource) {
  Model m;
  m.const_params = {2.8f, 3.5f, 0.707f, 0.55f, 2.0f};
  m.source_shape_params = {numsource, 2.0f, 1.0f, 0.0f, 0.0f};
  m.stress_specification_params.istress_model = 1;
  m.stress_specification_params.stressc = 100.0f;
  m.stress_specification_params.stress_slope = 0.1f;
  m.source_scale_params.amagc = 7.0f;
  m.gsprd_params.r_ref = 1.0f;
  m.site_dimin_params = {0.0f, 0.03f, 0.01f, 6.0f};
  // The second, third and fourth values (180, 0.45, 2) give the transition value expected below,
  // 180 * 2^0.45, about 245.9.
  m.q_params = {1.0f, 180.0f, 0.45f, 2.0f, 5.0f, 10.0f, 700.0f, 0.5f, 3.5f};
  m.tdsim_params.tshift = 20.0f;
  return m;
}

TEST(Case, MakeCaseAndStartRunTakeTheParamsFileValues) {
  const Model m = run_model(1);
  const Case c = make_case(m);
  EXPECT_EQ(c.akappa, 0.03f);
  EXPECT_EQ(c.dkappadmag, 0.01f);
  EXPECT_EQ(c.amagkref, 6.0f);
  EXPECT_EQ(c.q.Qr1, 180.0f);
  const RunState run = start_run(m);
  EXPECT_EQ(run.stress.stressc, 100.0f);
  EXPECT_EQ(run.r_ref, 1.0f);
  EXPECT_EQ(run.tshift, 20.0f);
  // A new run has no Q transition values yet; prepare computes them and returns them in the
  // prepared case.
  EXPECT_FALSE(run.q_first_call.done);
}

TEST(Case, PrepareDependsOnTheModelTheCaseAndTheRunOnly) {
  const Model m = run_model(1);
  Case c = make_case(m);
  c.magdist.amag = 6.0f;
  // rmod and rrup differ on purpose, so the check of tstar_r shows which of the two distances was
  // used.
  c.magdist.rmod = 25.0f;
  c.magdist.rrup = 20.0f;
  // The run is const, so the first prepare cannot leave anything in it that would change the
  // second; the two results are compared for exact equality.
  const RunState run = start_run(m);
  const PreparedCase a = prepare(m, c, run);
  const PreparedCase b = prepare(m, c, run);
  EXPECT_EQ(a.source.fa, b.source.fa);
  EXPECT_EQ(a.amp_const_gsprd, b.amp_const_gsprd);
  EXPECT_EQ(a.kappa, b.kappa);
  // Stress model 1 at M 6: 100 10^(0.1 (6 - 7)); kappa 0.03 at amagkref; t* over rmod.
  EXPECT_TRUE(near_rel(a.source.stress.stress, 100.0 * std::pow(10.0, -0.1)));
  EXPECT_TRUE(near_rel(a.kappa, 0.03));
  EXPECT_EQ(a.tstar_r, 25.0);
  // The three-segment transition values of the case's Q.
  EXPECT_TRUE(a.q_first_call.done);
  EXPECT_TRUE(near_rel(a.q_first_call.qt1, 180.0 * std::pow(2.0, 0.45)));
}

// The stress settings a run carries from one case to the next: the source scaling writes
// it back, and the next case starts from it.
TEST(RunState, StressSettingsCarryTheScalingsWriteBack) {
  struct Row {
    const char* what;
    int numsource, istress_model;
    float stress_before;
    int istress_after;
    // A negative entry is a marker and not an expected value. Zero stays a real expectation, as in
    // the row for model 5.
    float stressc_after, slope_after;  // < 0: the computed stress
  };
  const Row rows[] = {
      {"model 1, stress model 1: as it was", 1, 1, 0.0f, 1, 100.0f, 0.1f},
      {"model 5 (3..10): stressc and slope to 0", 5, 1, 0.0f, 1, 0.0f, 0.0f},
      {"stress model 3: stressc the computed stress", 1, 3, 0.0f, 3, -1.0f, 0.1f},
      {"stress model 4: stressc the computed stress", 1, 4, 0.0f, 4, -1.0f, 0.1f},
      {"model 13: stress model 4", 13, 1, 0.0f, 4, -1.0f, 0.1f},
      {"stress model 0: the stress before stays", 1, 0, 55.0f, 0, 100.0f, 0.1f},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Model m = run_model(row.numsource);
    m.stress_specification_params.istress_model = row.istress_model;
    m.stress_specification_params.scoeff01 = row.istress_model == 3 ? 4.6f : 30.0f;
    m.stress_specification_params.scoeff02 = 0.5f;
    RunState run = start_run(m);
    // Set after start_run, as if an earlier case had left it. It shows in the result only for
    // stress model 0, where 55 must come through unchanged.
    run.stress.stress = row.stress_before;
    Case c = make_case(m);
    c.magdist.amag = 6.0f;
    c.magdist.rmod = 10.0f;
    const PreparedCase p = prepare(m, c, run);
    // prepare must come first, because carry_forward takes the stress from its result; the checks
    // then look at the run, which the next case would start from.
    carry_forward(m, p, run);
    EXPECT_EQ(run.stress.istress_model, row.istress_after);
    EXPECT_EQ(run.stress.stress, p.source.stress.stress);
    // Where the row holds the marker, stressc must equal the computed stress exactly, since it is
    // a copy and not a recalculation.
    EXPECT_EQ(run.stress.stressc,
              row.stressc_after < 0.0f ? p.source.stress.stress : row.stressc_after);
    EXPECT_EQ(run.stress.stress_slope, row.slope_after);
    if (row.istress_model == 0) {
      EXPECT_EQ(run.stress.stress, 55.0f);
    }
  }
}

}  // namespace
}  // namespace tremo
