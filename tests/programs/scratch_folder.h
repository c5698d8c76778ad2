#pragma once
// Helpers of the program tests: a fresh temporary folder that is the working directory while it
// lives, and a run of a program body through a console of string streams.
#include <stdlib.h>  // mkdtemp

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "util/console.h"

namespace tremo::progtest {

class ScratchFolder {
 public:
  ScratchFolder() : previous_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "tremo_prog_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
    std::filesystem::current_path(path_);
  }
  ~ScratchFolder() {
    std::error_code ec;
    std::filesystem::current_path(previous_, ec);
    // TREMO_KEEP_SCRATCH=1 keeps the folders of a run for inspection.
    const char* keep = std::getenv("TREMO_KEEP_SCRATCH");
    if (keep != nullptr && *keep == '1') return;
    std::filesystem::remove_all(path_, ec);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

  static void write(const std::string& name, std::string_view text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  static bool exists(const std::string& name) { return std::filesystem::exists(name); }
  // The lines of a file, without their line ends.
  static std::vector<std::string> lines(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }

 private:
  std::filesystem::path previous_, path_;
};

// Lines joined with line ends, each line ended.
inline std::string text_of(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& l : lines) s += l + "\n";
  return s;
}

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

// Runs a program body with `typed` as the keyboard input.
inline ConsoleRun run_console(const std::function<void(Console&)>& body, const std::string& typed) {
  std::istringstream in(typed);
  std::ostringstream out, err;
  Console con{in, out, err};
  ConsoleRun run;
  run.exit_code = run_program(con, body);
  run.out = out.str();
  return run;
}

}  // namespace tremo::progtest
