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

}  // namespace tremo::testing
