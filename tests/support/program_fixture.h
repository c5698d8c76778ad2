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
#include "run/console.h"

// Skips the calling test, saying why, when the layout checker cannot run in this build.
#define TREMO_SKIP_WITHOUT_LAYOUT_CHECKER()                                               \
  if (const std::string why = ::tremo::testing::layout_checker_missing(); !why.empty()) \
  GTEST_SKIP() << why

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
  // The example sweep of peaksweep (its control file, the amplification table and wna.params)
  // with the params file's osc_crrctn set to `osc_crrctn`.
  void copy_example_sweep(int osc_crrctn) const {
    copy_example("peaksweep.ctl");
    copy_example("crustal_amps_wna_generic_rock.txt");
    copy_example("wna.params");
    std::string params = read("wna.params");
    const std::string rv_line = " 10.0  1.0e-5  1.0e-3  2\n";
    params.replace(params.find(rv_line), rv_line.size(),
                   " 10.0  1.0e-5  1.0e-3  " + std::to_string(osc_crrctn) + "\n");
    write("wna.params", params);
  }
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

// The layout checker (tests/layout/check_layout.py, re-rendering every field of a column file
// with gfortran): why it cannot run in this build (gfortran or python3 not found when the build
// was configured), or an empty text when it can.
std::string layout_checker_missing();

// Runs the layout checker on a column file; returns true when every field matched, and puts the
// checker's report in `report`. With skip > 0 the first `skip` lines are left unchecked instead
// of the layout's head lines.
bool layout_matches(const std::string& layout, const std::filesystem::path& file,
                    std::string& report, int skip = 0);

}  // namespace tremo::testing
