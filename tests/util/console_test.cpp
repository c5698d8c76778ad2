/*
 * Runs small bodies under run_program on string streams, so the exit code and console text can be
 * checked in-process.
 */
#include "util/console.h"

#include <gtest/gtest.h>

#include <sstream>

#include "util/stop.h"

namespace tremo {
namespace {

TEST(RunProgram, StopWritesItsTextAndExitsNonZero) {
  std::istringstream in;
  std::ostringstream out, err;
  Console con{in, out, err};
  int rc = run_program(con, [](Console& c) {
    c.out << "before\n";
    stop_program(" bad value; QUITTING");
  });
  EXPECT_EQ(rc, 1);
  // The stop text goes to out, not err, with a newline added.
  EXPECT_EQ(out.str(), "before\n bad value; QUITTING\n");
}

TEST(RunProgram, NormalEndExitsZero) {
  std::istringstream in;
  std::ostringstream out, err;
  Console con{in, out, err};
  EXPECT_EQ(run_program(con, [](Console&) {}), 0);
}

TEST(ReadConsoleLine, EndOfInputStopsInsteadOfLooping) {
  // The carriage return is dropped along with the newline.
  std::istringstream in("first\r\n");
  std::ostringstream out, err;
  Console con{in, out, err};
  int rc = run_program(con, [](Console& c) {
    EXPECT_EQ(read_console_line(c), "first");
    // The only line is used up, so this read stops the program and rc becomes 1.
    read_console_line(c);
  });
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(out.str(), " End of input at the console; QUITTING\n");
}

}  // namespace
}  // namespace tremo
