// The folder fixture shared by the program tests (compiled once into the programs test binary).
#include "support/program_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <unistd.h>

namespace tremo::testing {

namespace fs = std::filesystem;

// The process id keeps parallel test processes apart and the counter keeps fixtures within one
// process apart: in process 4242 the second fixture gets tremo_prog_4242_1.
ProgramFolder::ProgramFolder() {
  static std::atomic<int> counter{0};
  dir_ = fs::temp_directory_path() /
         ("tremo_prog_" + std::to_string(::getpid()) + "_" + std::to_string(counter++));
  // Process ids are reused, so a folder kept from an earlier run may already have this name; its
  // files must not leak into this test.
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

ProgramFolder::~ProgramFolder() {
  // TREMO_KEEP_SCRATCH=1 keeps the folders of a run for inspection.
  const char* keep = std::getenv("TREMO_KEEP_SCRATCH");
  // Only the first character counts, so "10" keeps the folder too, while "true" does not.
  if (keep != nullptr && *keep == '1') return;
  // With an error code the removal reports failure without throwing, which a destructor must not
  // do.
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

void ProgramFolder::write(const std::string& name, const std::string& text) const {
  std::ofstream(dir_ / name, std::ios::binary) << text;
}

void ProgramFolder::copy_example(const std::string& name) const {
  fs::copy_file(fs::path(TREMO_SOURCE_DIR) / "examples" / name, dir_ / name,
                fs::copy_options::overwrite_existing);
}

std::string ProgramFolder::read(const std::string& name) const {
  std::ifstream in(dir_ / name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// A final line end adds no empty entry, but blank lines inside count: "a\n\nb\n" gives "a", "" and
// "b".
std::vector<std::string> ProgramFolder::lines(const std::string& name) const {
  std::istringstream in(read(name));
  std::vector<std::string> out;
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

bool ProgramFolder::exists(const std::string& name) const { return fs::exists(dir_ / name); }

// The working directory belongs to the whole process, so two runs must not overlap in threads.
// Each run replaces the console text of the one before.
int ProgramFolder::run(const std::function<void(Console&)>& body, const std::string& input) {
  const fs::path here = fs::current_path();
  fs::current_path(dir_);
  std::istringstream in(input);
  std::ostringstream out, err;
  Console con{in, out, err};
  const int rc = run_program(con, body);
  fs::current_path(here);
  console_out = out.str();
  console_err = err.str();
  return rc;
}

std::string layout_checker_missing() { return TREMO_LAYOUT_SKIP_REASON; }

bool layout_matches(const std::string& layout, const std::filesystem::path& file,
                    std::string& report, int skip) {
  // The report lands beside the checked file under another extension: peaksweep.col gives
  // peaksweep.layout.txt.
  const fs::path out = fs::path(file).replace_extension(".layout.txt");
  std::string cmd = std::string("'") + TREMO_PYTHON3 + "' '" + TREMO_LAYOUT_CHECKER +
                    "' --oracle '" + TREMO_FMT_ORACLE + "' " + layout + " '" + file.string() +
                    "'";
  if (skip > 0) cmd += " --skip " + std::to_string(skip);
  cmd += " > '" + out.string() + "' 2>&1";
  const int rc = std::system(cmd.c_str());
  std::ifstream in(out);
  std::ostringstream text;
  text << in.rdbuf();
  report = text.str();
  // The leading space matters: without it "10 mismatches" would pass as zero.
  return rc == 0 && report.find(" 0 mismatches") != std::string::npos;
}

}  // namespace tremo::testing
