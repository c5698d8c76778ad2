#pragma once
// Runs a program body through its console prompt in a fresh temporary folder, for end-to-end
// tests of the drivers.
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "util/console.h"

namespace tremo::testing {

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
