/*
 * Checks the steps a sweep takes for one case: a period picks the response and motion, setters
 * fill in stress, magnitude and distance, and the RV or Fourier evaluation turns the result into
 * table columns. The RV columns are derived from a hand-filled evaluation, so they are tested
 * without any integration, while the Fourier test runs a real spectrum. The tests share no state;
 * each builds the cases and run states it needs.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/model_test_support.h"
#include "sweep/case_setters.h"
#include "sweep/fas_case.h"
#include "sweep/rv_case.h"
#include "run/stop.h"

namespace tremo {
namespace {

TEST(SweepMotion, EachPeriodMarkerSelectsItsResponseAndMotion) {
  struct Row {
    float perosc;
    PeriodMotion motion;
    Response iaorins;
    Motion idva;
  };
  const Row rows[] = {
      {-1.0f, PeriodMotion::pgv, Response::ground, Motion::velocity},
      {0.0f, PeriodMotion::pga, Response::ground, Motion::acceleration},
      {0.25f, PeriodMotion::oscillator, Response::oscillator, Motion::displacement},
      {-2.0f, PeriodMotion::two_pole_instrument, Response::two_pole_instrument,
       Motion::displacement},
      {-3.0f, PeriodMotion::five_pole_instrument, Response::five_pole_instrument,
       Motion::displacement}};
  // The values are those of the params-file model's iaorins and idva.
  EXPECT_EQ(static_cast<int>(Response::five_pole_instrument), 4);
  EXPECT_EQ(power_of(Motion::acceleration), 2);
  for (const Row& r : rows) {
    SCOPED_TRACE(r.perosc);
    EXPECT_EQ(motion_of_period(r.perosc), r.motion);
    Case c;
    // A fresh case starts from velocity, so the rows expecting acceleration or displacement pass
    // only if set_motion overwrites idva.
    c.idva = Motion::velocity;
    set_motion(c, r.motion);
    EXPECT_EQ(c.iaorins, r.iaorins);
    EXPECT_EQ(c.idva, r.idva);
  }
}

// The negative markers count only as exact values: -1.5 lies between two valid ones and must still
// stop. NaN is included because every ordered comparison with it is false, so a check built on
// ranges alone could let it through.
TEST(SweepMotion, APeriodThatStandsForNoMotionStops) {
  for (float perosc : {-0.5f, -4.0f, -1.5f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(perosc);
    try {
      check_rv_period(perosc);
      // Reached only if check_rv_period returns; the failure is recorded and the loop goes on to
      // the next period.
      ADD_FAILURE() << "no stop";
    } catch (const ProgramStop& s) {
      EXPECT_NE(s.text().find(" *** perosc = "), std::string::npos) << s.text();
      EXPECT_NE(s.text().find(" is invalid; QUITTING ***"), std::string::npos) << s.text();
    }
  }
}

// The derived quantities from a given RV estimate g, against the relations PSA = (2 pi/T) PSV,
// SD = PSV T / (2 pi) and the markers of missing values.
TEST(SweepRvValues, DerivedFromTheEstimateByMotion) {
  Model m;
  m.source_shape_params.numsource = 1;
  const double two_pi = 2.0 * 3.14159265358979;
  // Fills in just the fields these checks depend on and returns the derived values; g stands for
  // the integration's result, in the unit of the motion (PSV for an oscillator, acceleration for
  // PGA, velocity for PGV).
  auto derived = [&](PeriodMotion motion, float perosc, float g) {
    RvEvaluation e;
    e.motion = motion;
    e.p.c.perosc = perosc;
    e.p.c.damp = 0.05f;
    e.p.source.stress.stress = 80.0f;
    e.rv.gmim = g;
    derive_rv_case_values(m, e);
    return e.v;
  };
  const RvCaseValues osc = derived(PeriodMotion::oscillator, 0.5f, 12.0f);
  // With T = 0.5 s and PSV = 12, PSA is 12.566 * 12 = 150.8 and SD is 12 / 12.566 = 0.955; the
  // oscillator duration T / (2 pi damp) comes to 1.59 s.
  EXPECT_NEAR(osc.psa_cgs, two_pi / 0.5 * 12.0, 1e-4);
  EXPECT_NEAR(osc.psa_g, two_pi / 0.5 * 12.0 / 981.0, 1e-6);
  EXPECT_EQ(osc.psv_cgs, 12.0f);
  EXPECT_NEAR(osc.sd_cgs, 12.0 * 0.5 / two_pi, 1e-6);
  EXPECT_EQ(osc.gmim_cgs, osc.psa_cgs);
  EXPECT_NEAR(osc.log_psa_cgs, std::log10(two_pi / 0.5 * 12.0), 1e-6);
  EXPECT_NEAR(osc.durosc, 0.5 / (two_pi * 0.05), 1e-6);
  EXPECT_NEAR(osc.f_col, 2.0, 1e-7);
  EXPECT_EQ(osc.stress_shown, 80.0f);

  // At period 0 there is no 1/T, so the frequency column holds 999.99, and the estimate is already
  // an acceleration and passes through unscaled.
  const RvCaseValues pga = derived(PeriodMotion::pga, 0.0f, 300.0f);
  EXPECT_EQ(pga.psa_cgs, 300.0f);
  EXPECT_EQ(pga.f_col, 999.99f);
  EXPECT_EQ(pga.sd_cgs, kMissingCgs);
  EXPECT_EQ(pga.q, kMissingQ);

  // A negative estimate marks a missing value: it must become the markers, not be scaled by 2 pi/T
  // or passed to the logarithm.
  const RvCaseValues missing = derived(PeriodMotion::oscillator, 0.5f, -9.99f);
  EXPECT_EQ(missing.psa_cgs, kMissingCgs);
  EXPECT_EQ(missing.psa_g, kMissingG);
  EXPECT_EQ(missing.gmim_g, kMissingG);
  EXPECT_EQ(missing.log_psa_cgs, kMissingCgs);

  // For PGV and the instruments the frequency column repeats the negative period marker, since 1/T
  // would mean nothing there.
  const RvCaseValues pgv = derived(PeriodMotion::pgv, -1.0f, 20.0f);
  EXPECT_EQ(pgv.psv_cgs, 20.0f);
  EXPECT_EQ(pgv.gmim_cgs, 20.0f);
  EXPECT_EQ(pgv.psa_cgs, kMissingCgs);
  EXPECT_EQ(pgv.f_col, -1.0f);

  const RvCaseValues wa = derived(PeriodMotion::two_pole_instrument, -2.0f, 0.7f);
  EXPECT_EQ(wa.gmim_g, 0.7f);
  EXPECT_EQ(wa.f_col, -2.0f);
}

TEST(SweepSetters, StressRrupAndFiniteFault) {
  Model m = testing::every_factor_model();
  RunState run = start_run(m);
  set_stress(run, 55.0f);
  EXPECT_EQ(run.stress.istress_model, 1);
  EXPECT_EQ(run.stress.stressc, 55.0f);
  EXPECT_EQ(run.stress.stress_slope, 0.0f);

  Case c = make_case(m);
  // The magnitude and rjb go in before set_rrup, which works on magdist alone and writes its
  // results back into it.
  set_magnitude(c, 6.5f);
  EXPECT_EQ(c.magdist.amag, 6.5f);
  c.magdist.rjb = 12.0f;
  DepthTerm none;  // no conversion: h 0, Rrup = Rjb
  set_rrup(c.magdist, none);
  EXPECT_EQ(c.magdist.rrup, 12.0f);
  EXPECT_EQ(c.magdist.r, 12.0f);
  DepthTerm cubic;
  cubic.case_h4rjb2rrup = 1;
  cubic.fault_code = 1.0f;
  cubic.m1 = 5.0f, cubic.h1 = 3.0f, cubic.m2 = 7.0f, cubic.h2 = 9.0f;
  set_rrup(c.magdist, cubic);
  // The exact h is left open; the check is that rrup = sqrt(rjb^2 + h^2) with rjb = 12, so an h of
  // 5 would give 13.
  const double h = c.magdist.h4rjb2rrup;
  EXPECT_GT(h, 0.0);
  EXPECT_NEAR(c.magdist.rrup, std::sqrt(144.0 + h * h), 1e-5);
}

// The acceleration spectrum is (2 pi f)^2 times the displacement spectrum; at f = 0 the period
// and path columns take their markers.
TEST(SweepFas, AccelerationFromDisplacementAndMarkersAtZero) {
  const Model m = testing::every_factor_model();
  Case c = make_case(m);
  c.magdist.amag = 6.0f;
  // set_rrup is not called here, so all the distances are given by hand.
  c.magdist.rjb = c.magdist.rrup = c.magdist.r = c.magdist.rmod = 30.0f;
  RunState run = start_run(m);
  const FasLine l = evaluate_fas(m, c, run, 2.0f);
  const double w = 2.0 * 3.14159265358979 * 2.0;
  EXPECT_GT(l.fds, 0.0f);
  // The tolerance is relative, leaving room for single-precision rounding; at 2 Hz the factor w *
  // w is about 157.9.
  EXPECT_NEAR(l.fas, w * w * l.fds, 2e-6 * l.fas);
  EXPECT_NEAR(l.fas_g, l.fas / 981.0, 1e-6 * l.fas_g);
  EXPECT_EQ(l.period, 0.5f);
  const FasLine z = evaluate_fas(m, c, run, 0.0f);
  EXPECT_EQ(z.period, 9999.0f);
  EXPECT_EQ(z.q, -999.0f);
  EXPECT_EQ(z.gsprd_qop, -999.0f);
  EXPECT_EQ(z.fas, 0.0f);
}

}  // namespace
}  // namespace tremo
