// The integrators' warnings of a sweep on several threads: each case's warnings pass through the
// run's counting sink in loop order, so the error output is the one-thread run's, count lines
// included.
#include <gtest/gtest.h>

#include <string>

#include "support/binary_run.h"

namespace tremo::testing {
namespace {

// The example sweep cut to 20 cases, with a damping so small that every oscillator floods the
// integrator with step-size warnings.
std::string flooding_ctl(const ProgramFolder& dir) {
  std::string t = dir.read("peaksweep.ctl");
  replace_lines(t, "0.05", "1.0e-30");
  replace_lines(t, "21  0.01  10.0", "3  0.1  1.0");
  replace_lines(t, "6  4.0  5.0  6.0  6.5  7.0  8.0", "2  5.0  7.0");
  replace_lines(t, "5  1.0  10.0  30.0  100.0  200.0", "2  10.0  50.0");
  return t;
}

TEST(ThreadedWarnings, CountedInLoopOrderAsOnOneThread) {
  ProgramFolder dir;
  copy_examples(dir);
  dir.write("flood.ctl", flooding_ctl(dir));
  const SameOnThreads run =
      expect_same_on_threads(dir, "peaksweep", "-q flood.ctl", {"peaksweep.col"}, {2, 7});
  // So small a damping leaves some oscillator values not finite: every line is written, then
  // the run says so and ends with exit status 3.
  EXPECT_EQ(run.one.exit_code, 3) << run.one.out;
  // The first 20 of the kind, then its count at the end.
  EXPECT_NE(run.one.err.find(" The warning \"stepsize underflow in rkqs\" came "),
            std::string::npos)
      << run.one.err.substr(0, 2000);
}

}  // namespace
}  // namespace tremo::testing
