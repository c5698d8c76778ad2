#pragma once
// Runs a program body through its console prompt in a fresh temporary folder, for end-to-end
// tests of the drivers.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "common/run_options.h"
#include "util/console.h"

namespace tremo::testing {

// What a program run left on its console.
struct ConsoleRun {
  int exit_code = 0;
  std::string out;
  // Console lines, without their line ends.
  std::vector<std::string> out_lines() const {
    std::istringstream in(out);
    std::vector<std::string> v;
    for (std::string line; std::getline(in, line);) v.push_back(line);
    return v;
  }
  std::string last_line() const {
    const auto v = out_lines();
    return v.empty() ? std::string() : v.back();
  }
};

class ProgramFolder {
 public:
  ProgramFolder();
  ~ProgramFolder();
  ProgramFolder(const ProgramFolder&) = delete;
  ProgramFolder& operator=(const ProgramFolder&) = delete;

  const std::filesystem::path& path() const { return dir_; }
  void write(const std::string& name, const std::string& text) const;
  // Copies a file of the repository's examples/ folder into the folder.
  void copy_example(const std::string& name) const;
  std::string read(const std::string& name) const;
  std::vector<std::string> lines(const std::string& name) const;
  bool exists(const std::string& name) const;

  // Runs `body` with the given console input, from inside the folder; returns the exit code.
  int run(const std::function<void(Console&)>& body, const std::string& input);
  // The same run, with its exit code and console output in one result.
  ConsoleRun run_console(const std::function<void(Console&)>& body, const std::string& input) {
    const int rc = run(body, input);
    return {rc, console_out};
  }
  // The same for a program's run function (run_peaksweep, ...), with the options of a command line.
  using ProgramBody = void (*)(Console&, const RunOptions&);
  int run(ProgramBody program, const std::string& input, const RunOptions& options = {}) {
    return run([&](Console& con) { program(con, options); }, input);
  }
  ConsoleRun run_console(ProgramBody program, const std::string& input,
                         const RunOptions& options = {}) {
    const int rc = run(program, input, options);
    return {rc, console_out};
  }
  std::string console_out;
  std::string console_err;

 private:
  std::filesystem::path dir_;
};

// The layout checker of the shared tools (a gfortran rendering of every field of a column file)
// can run: python3, gfortran and the checker script are all at hand.
bool layout_checker_available();

// Runs the layout checker on a column file; returns true when every field matched, and puts the
// checker's report in `report`.
bool layout_matches(const std::string& layout, const std::filesystem::path& file,
                    std::string& report, int skip = 0);

}  // namespace tremo::testing
