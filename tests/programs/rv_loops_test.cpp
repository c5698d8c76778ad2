// The kappa level of the RV loops: the upper frequency of the moment integrals and its summary
// line, in the layout " fup calculated in driver = " ES10.3.
#include "common/rv_loops.h"

#include <gtest/gtest.h>

#include <sstream>

#include "support/small_model.h"

namespace tremo {
namespace {

TEST(SetKappa, SetsTheCaseAndWritesTheFupLine) {
  // kappa alone, amp_cutoff 1e-3: fup = ln(1000) / (pi kappa).
  struct {
    float akappa;
    const char* line;
  } const cases[] = {
      {0.04f, " fup calculated in driver =  5.497E+01\n"},  // 54.9703
      {0.3f, " fup calculated in driver =  7.329E+00\n"},   // 7.32937
      {0.002f, " fup calculated in driver =  1.099E+03\n"}, // 1099.41
  };
  for (const auto& c : cases) {
    testing::SmallModel k = testing::kappa_only_model(0.04f);
    k.c.dkappadmag = 1.0f;
    k.c.amagkref = 6.0f;
    RvRunState run = start_rv_run(k.m);
    std::ostringstream summary;
    set_kappa(k.m, summary, k.c, run, c.akappa);
    EXPECT_EQ(summary.str(), c.line) << c.akappa;
    EXPECT_EQ(k.c.akappa, c.akappa);
    EXPECT_EQ(k.c.dkappadmag, 0.0f);  // no magnitude dependence at this level
    EXPECT_EQ(k.c.amagkref, 0.0f);
    EXPECT_NEAR(run.fup, 6.907755 / (3.14159265 * c.akappa), 1e-5 * run.fup);
  }
}

}  // namespace
}  // namespace tremo
