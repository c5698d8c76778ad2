// The helpers of binary_run.h (compiled once into the programs test binary).
#include "support/binary_run.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <sstream>

namespace tremo::testing {

namespace fs = std::filesystem;

// getline drops the newline and adds no empty entry after a final one, so "a\n\nb\n" gives "a", ""
// and "b".
std::vector<std::string> BinaryRun::out_lines() const {
  std::istringstream in(out);
  std::vector<std::string> v;
  for (std::string line; std::getline(in, line);) v.push_back(line);
  return v;
}

// Runs through the shell inside dir and leaves run.in, run.out and run.err there; the next run in
// the same folder overwrites them, so both outputs are read back before returning. args goes in
// unquoted, so the shell splits it into words.
BinaryRun run_binary(const ProgramFolder& dir, const std::string& program,
                     const std::string& args, const std::string& input, const std::string& env) {
  dir.write("run.in", input);
  const std::string d = dir.path().string();
  // An inherited TREMO_THREADS is removed first and the assignments in env applied after it, so
  // the thread count comes from the caller alone.
  const std::string cmd = "cd '" + d + "' && env -u TREMO_THREADS " + env + " '" +
                          std::string(TREMO_BINARY_DIR) + "/" + program + "' " + args +
                          " < run.in > run.out 2> run.err";
  const int status = std::system(cmd.c_str());
  BinaryRun r;
  // The status is the shell's: -1 means that the shell did not end by exiting.
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = dir.read("run.out");
  r.err = dir.read("run.err");
  return r;
}

const std::vector<ExampleProgram>& example_programs() {
  static const std::vector<ExampleProgram> programs = {
      {"peaksweep", {"peaksweep.sum", "peaksweep.col"}},
      {"peakpairs", {"peakpairs.sum", "peakpairs.col"}},
      {"peaksweep_qdraw", {"peaksweep_qdraw.sum", "peaksweep_qdraw.col"}},
      {"tracesweep", {"tracesweep.sum", "tracesweep.col", "SD_sims.out"}},
      {"specsweep", {"specsweep.sum", "specsweep.col"}},
      {"sweepcompare", {"sweepcompare.sum", "sweepcompare.out"}},
      {"sitecurve", {"sitecurve.out"}},
  };
  return programs;
}

// Only names at the top of the examples folder count as outputs: "a.out" does, "data/a.out" does
// not.
bool example_output(const fs::path& rel) {
  if (!rel.parent_path().empty()) return false;
  const std::string ext = rel.extension().string();
  return ext == ".sum" || ext == ".col" || ext == ".out" || ext == ".png" || ext == ".svg" ||
         rel == "trmsfit_report.txt";
}

void copy_examples(const ProgramFolder& dir) {
  copy_examples(dir, fs::path(TREMO_SOURCE_DIR) / "examples");
}

// The iterator gives a folder before its contents, so each target folder exists when its files are
// copied. Outputs are left behind, so they cannot pass for files that a run in dir wrote.
void copy_examples(const ProgramFolder& dir, const fs::path& examples) {
  for (const auto& entry : fs::recursive_directory_iterator(examples)) {
    const fs::path rel = fs::relative(entry.path(), examples);
    if (entry.is_directory()) {
      fs::create_directories(dir.path() / rel);
      continue;
    }
    if (!example_output(rel)) {
      fs::copy_file(entry.path(), dir.path() / rel, fs::copy_options::overwrite_existing);
    }
  }
}

std::vector<std::string> without_clock_lines(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    // rfind with position 0 tests for a prefix; the leading space is part of it.
    if (line.rfind(" Date: ", 0) == 0 || line.rfind(" Time Start: ", 0) == 0 ||
        line.rfind(" Total elapsed time (sec): ", 0) == 0 ||
        line.rfind(" Elapsed time (sec): ", 0) == 0) {
      continue;
    }
    kept.push_back(line);
  }
  return kept;
}

std::vector<std::string> without_clock_lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return without_clock_lines(lines);
}

// The one-thread run is the reference. Its files are read before the other runs, which write into
// the same folder. Clock lines are dropped only when files are compared; stdout and stderr must
// match in full.
SameOnThreads expect_same_on_threads(const ProgramFolder& dir, const std::string& program,
                                     const std::string& args,
                                     const std::vector<std::string>& files,
                                     const std::vector<int>& threads) {
  SameOnThreads first;
  first.one = run_binary(dir, program, args, "", "TREMO_THREADS=1");
  for (const std::string& f : files) first.files.push_back(dir.read(f));
  for (const int n : threads) {
    const std::string env = "TREMO_THREADS=" + std::to_string(n);
    SCOPED_TRACE(env);
    const BinaryRun many = run_binary(dir, program, args, "", env);
    EXPECT_EQ(many.exit_code, first.one.exit_code);
    EXPECT_EQ(many.out, first.one.out);
    EXPECT_EQ(many.err, first.one.err);
    for (std::size_t i = 0; i < files.size(); ++i) {
      EXPECT_EQ(without_clock_lines(dir.read(files[i])), without_clock_lines(first.files[i]))
          << files[i];
    }
  }
  return first;
}

// Replaces the first whole line equal to from, which needs a newline on both sides. In "a\nb\nc\n"
// with from "b", at is 1 and the replacement starts at 2, keeping both newlines.
void replace_lines(std::string& text, const std::string& from, const std::string& to) {
  const auto at = text.find("\n" + from + "\n");
  if (at == std::string::npos) {
    ADD_FAILURE() << "no line " << from;
    return;
  }
  text.replace(at + 1, from.size(), to);
}

}  // namespace tremo::testing
