#pragma once
// Runs a built program (build/<name>) as a user's shell would, in a test folder: arguments,
// standard input, environment, and what it left on its standard output, its error output and as
// its exit status.
#include <filesystem>
#include <string>
#include <vector>

#include "support/program_fixture.h"

namespace tremo::testing {

struct BinaryRun {
  int exit_code = -1;
  std::string out, err;
  std::vector<std::string> out_lines() const;
};

// Runs `program` with the shell words `args` in `dir` (or in `dir`/`subdir`), `input` on its
// standard input, TREMO_THREADS unset unless `env` (assignments such as "TREMO_THREADS=2") sets
// it. The three files it uses for the streams (run.in, run.out, run.err) are left in `dir`.
BinaryRun run_binary(const ProgramFolder& dir, const std::string& program,
                     const std::string& args, const std::string& input = "",
                     const std::string& env = "");

// The seven programs, and for each its example control file and the files a run of it writes.
struct ExampleProgram {
  std::string name;
  std::vector<std::string> outputs;
};
const std::vector<ExampleProgram>& example_programs();

// Copies every file of examples/ (with its subfolders) into `dir`, except the outputs that runs
// in examples/ leave there (make demo's peaksweep.sum and .col, and every other .sum, .col, .out,
// .png, .svg and trmsfit_report.txt directly in the folder, as .gitignore lists them).
void copy_examples(const ProgramFolder& dir);
// The same from another folder laid out as examples/.
void copy_examples(const ProgramFolder& dir, const std::filesystem::path& examples);
// Whether a file of examples/, by its path relative to the folder, is an output a run left there.
bool example_output(const std::filesystem::path& rel);

// The lines of a summary file without those that hold a date, a time of day or a processor time.
std::vector<std::string> without_clock_lines(const std::vector<std::string>& lines);
// The same of a whole text.
std::vector<std::string> without_clock_lines(const std::string& text);

// Runs `program` with `args` in `dir` on one thread, then on each of `threads` threads, and
// expects each run's exit status, console output and `files` (a summary's clock lines aside) to be
// the one-thread run's. Returns the one-thread run, with `files` as it left them.
struct SameOnThreads {
  BinaryRun one;
  std::vector<std::string> files;
};
SameOnThreads expect_same_on_threads(const ProgramFolder& dir, const std::string& program,
                                     const std::string& args,
                                     const std::vector<std::string>& files,
                                     const std::vector<int>& threads);

// Replaces the first whole line (or run of lines) `from` of `text` by `to`; a test failure
// where `text` holds no such lines.
void replace_lines(std::string& text, const std::string& from, const std::string& to);

}  // namespace tremo::testing
