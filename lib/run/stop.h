#pragma once
// The one way a routine ends a run early: a ProgramStop carries the console text of the stop.
// Programs catch it in run_program (console.h), which writes the text, lets open files close
// through their destructors and returns a non-zero exit code.
#include <stdexcept>
#include <string>

namespace tremo {

class ProgramStop : public std::runtime_error {
 public:
  explicit ProgramStop(std::string console_text, int exit_code = 1)
      : std::runtime_error(console_text), text_(std::move(console_text)), exit_code_(exit_code) {}
  const std::string& text() const { return text_; }
  int exit_code() const { return exit_code_; }

 private:
  std::string text_;
  int exit_code_;
};

// Stops the program with exactly this console line (no trailing newline in `text`).
[[noreturn]] void stop_program(const std::string& text);

}  // namespace tremo
