#include "run/console.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "run/stop.h"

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
  EXPECT_EQ(out.str(), "before\n bad value; QUITTING\n");
}

TEST(RunProgram, NormalEndExitsZero) {
  std::istringstream in;
  std::ostringstream out, err;
  Console con{in, out, err};
  EXPECT_EQ(run_program(con, [](Console&) {}), 0);
}

TEST(ReadConsoleLine, EndOfInputStopsInsteadOfLooping) {
  std::istringstream in("first\r\n");
  std::ostringstream out, err;
  Console con{in, out, err};
  int rc = run_program(con, [](Console& c) {
    EXPECT_EQ(read_console_line(c), "first");
    read_console_line(c);
  });
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(out.str(), " End of input at the console; QUITTING\n");
}

// Whatever else escapes a program body ends as a stop with its words, never as an abort.
TEST(RunProgram, OtherExceptionsEndAsStops) {
  std::istringstream in;
  std::ostringstream out, err;
  Console con{in, out, err};
  const int rc = run_program(con, [](Console& c) {
    c.out << "before\n";
    std::vector<float> v;
    v.resize(v.max_size() + 1);  // std::length_error
  });
  EXPECT_EQ(rc, 1);
  EXPECT_EQ(out.str().substr(0, 7), "before\n");
  EXPECT_NE(out.str().find(" The run cannot go on: "), std::string::npos);
  EXPECT_EQ(out.str().substr(out.str().size() - 11), "; QUITTING\n");
}

// A console output that cannot be written (stdout on a full disk) is not a success.
TEST(RunProgram, UnwritableConsoleIsNotASuccess) {
  std::istringstream in;
  std::ostringstream err;
  std::ostream out(nullptr);  // every write fails
  Console con{in, out, err};
  EXPECT_EQ(run_program(con, [](Console& c) { c.out << "lost\n"; }), 1);
  EXPECT_EQ(err.str(), " Cannot write the console output; QUITTING\n");
}

}  // namespace
}  // namespace tremo
