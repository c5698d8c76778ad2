// The accurate moments keep the spectrum of the last case in the scratch for the periods after
// it: a sweep through one scratch must give, bit for bit, the moments a fresh scratch gives for
// each value, also where the case changes under the same periods (magnitude, distance, kappa,
// stress) or the response changes between ground motion, oscillators and instruments.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "model/params_reader.h"
#include "rv/moments.h"
#include "sweep/case_setters.h"
#include "sweep/rv_case.h"

namespace tremo {
namespace {

TEST(AccurateMemo, ASweepThroughOneScratchGivesEveryValueAsAFreshOne) {
  Model m;
  std::ostringstream sink;
  get_params(m, (std::filesystem::path(TREMO_SOURCE_DIR) / "examples" / "wna.params").string(),
             false, sink);
  Case c = make_case(m);
  c.damp = 0.05f;
  const float fup = get_fup(m.site_dimin_params.fm, c.akappa, m.rv.amp_cutoff);
  struct Step {
    float amag, rjb, kappa, stress;
  };
  // consecutive steps differ in one thing only, the last repeats the first
  const Step steps[] = {{6.0f, 10.0f, 0.04f, 0.0f}, {6.5f, 10.0f, 0.04f, 0.0f},
                        {6.5f, 30.0f, 0.04f, 0.0f}, {6.5f, 30.0f, 0.02f, 0.0f},
                        {6.5f, 30.0f, 0.02f, 250.0f}, {6.0f, 10.0f, 0.04f, 0.0f}};
  const float periods[] = {-1.0f, 0.0f, 0.05f, 0.2f, 1.0f, -2.0f, 3.0f, -3.0f, 0.0f, 0.2f};
  RvScratch kept{MessageSink(sink, sink)};
  RvRunState run = start_rv_run(m);
  run.fup = fup;
  int values = 0;
  for (const Step& s : steps) {
    for (float t : periods) {
      c.akappa = s.kappa;
      set_magnitude(c, s.amag);
      c.magdist.rjb = s.rjb;
      set_rrup(c.magdist, DepthTerm{});
      set_finite_fault(m, c);
      if (s.stress > 0.0f) run.stress.stressc = s.stress;
      c.perosc = t;
      Case cm = c;
      set_motion(cm, motion_of_period(t));
      RvRunState before = run;
      const PreparedCase p = prepare(m, cm, before);
      RvScratch fresh{MessageSink(sink, sink)};
      const rvt::Moments want = accurate_moments(m, p, fup, fresh);
      const rvt::Moments got = accurate_moments(m, p, fup, kept);
      const std::string where = "M " + std::to_string(s.amag) + " Rjb " +
                                std::to_string(s.rjb) + " kappa " + std::to_string(s.kappa) +
                                " T " + std::to_string(t);
      ASSERT_GT(want.m0, 0.0) << where;
      EXPECT_EQ(got.m0, want.m0) << where;
      EXPECT_EQ(got.m1, want.m1) << where;
      EXPECT_EQ(got.m2, want.m2) << where;
      EXPECT_EQ(got.m4, want.m4) << where;
      ++values;
      carry_rv_state(m, cm, run);
    }
  }
  EXPECT_EQ(values, 60);
}

}  // namespace
}  // namespace tremo
