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
  const BinaryRun one = run_binary(dir, "peaksweep", "-q flood.ctl", "", "TREMO_THREADS=1");
  const std::string col_one = dir.read("peaksweep.col");
  // So small a damping leaves some oscillator values not finite: every line is written, then
  // the run says so and ends with exit status 3.
  ASSERT_EQ(one.exit_code, 3) << one.out;
  // The first 20 of the kind, then its count at the end.
  EXPECT_NE(one.err.find(" The warning \"stepsize underflow in rkqs\" came "), std::string::npos)
      << one.err.substr(0, 2000);
  for (const char* threads : {"TREMO_THREADS=2", "TREMO_THREADS=7"}) {
    SCOPED_TRACE(threads);
    const BinaryRun many = run_binary(dir, "peaksweep", "-q flood.ctl", "", threads);
    EXPECT_EQ(many.exit_code, 3);
    EXPECT_EQ(many.out, one.out);
    EXPECT_EQ(many.err, one.err);
    EXPECT_EQ(dir.read("peaksweep.col"), col_one);
  }
}

}  // namespace
}  // namespace tremo::testing
