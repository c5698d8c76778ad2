// A sweep on several threads that a case deep in it stops: the cases are handed to the threads
// several at a time, and the stop must end the outputs where the one-thread run ends them, the
// cases of the same hand-over before the stopping one written, none after it.
#include <gtest/gtest.h>

#include <string>

#include "support/binary_run.h"

namespace tremo::testing {
namespace {

// The example sweep with a list of 12 periods whose 11th (-1.5 s, no motion) stops the run, the
// period loop innermost: the stop comes at the 11th case, after ten evaluated ones.
std::string stopping_ctl(const ProgramFolder& dir) {
  std::string t = dir.read("peaksweep.ctl");
  replace_lines(t, "!  (in a list, -1.0 = PGV, 0.0 = PGA, -2.0 and -3.0 = the two instruments)\n0",
                "!  (in a list, -1.0 = PGV, 0.0 = PGA, -2.0 and -3.0 = the two instruments)\n1");
  replace_lines(t, "21  0.01  10.0",
                "12  0.01  0.02  0.05  0.1  0.2  0.3  0.5  1.0  2.0  3.0  -1.5  5.0");
  return t;
}

TEST(ThreadedStop, AtTheCaseTheOneThreadRunStopsAt) {
  ProgramFolder dir;
  copy_examples(dir);
  dir.write("stop.ctl", stopping_ctl(dir));
  const SameOnThreads run = expect_same_on_threads(
      dir, "peaksweep", "stop.ctl", {"peaksweep.col", "peaksweep.sum"}, {2, 7, 15});
  EXPECT_EQ(run.one.exit_code, 1) << run.one.out << run.one.err;
  // Ten column lines of cases (below the two preamble lines and the head), then the stop.
  int lines = 0;
  for (char ch : run.files[0]) lines += ch == '\n';
  EXPECT_EQ(lines, 3 + 10) << run.files[0];
}

}  // namespace
}  // namespace tremo::testing
