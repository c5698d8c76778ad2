#pragma once
// Console streams of a program run. Programs never touch std::cin/std::cout directly; tests
// hand in string streams and read back every prompt and message.
#include <functional>
#include <iostream>
#include <string>

namespace tremo {

struct Console {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

inline Console standard_console() { return Console{std::cin, std::cout, std::cerr}; }

// Reads one line typed at a prompt (without its end-of-line). At end of input the run stops with
// " End of input at the console; QUITTING", so a prompt loop cannot spin on a closed input.
std::string read_console_line(Console& con);

// Runs a program body: a ProgramStop is written as one console line and gives its exit code;
// any other exception is written the same way (" The run cannot go on: WHAT; QUITTING") and
// gives 1; a normal end gives 0, unless the console output could not be written (then a line on
// the error output and 1).
int run_program(Console& con, const std::function<void(Console&)>& body);

}  // namespace tremo
