#pragma once
// The command line shared by the seven programs:
//
//   PROGRAM [options] [CONTROL_FILE]
//
// Without an argument a program prompts for its control file as it always has; with CONTROL_FILE
// it reads that file without a prompt. Options: -h/--help, --version, -C DIR, -q/--quiet,
// --threads N (and the environment variable TREMO_THREADS). Exit status: 0 at a normal end,
// 1 at a stop of the program (bad input, a missing file), 2 for a bad command line.
//
// A new option is a member of RunOptions (common/run_options.h), a branch of
// parse_command_line and a line of usage_text; the frame and the run functions receive it with
// the others. (An option that only some programs take, such as one naming where tracesweep
// writes its records, would add a field to ProgramInfo for parse_command_line to check.)
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "common/run_options.h"
#include "run/console.h"

namespace tremo {

// What the help and version texts say about a program, and which of the options that only some
// programs have it takes (each program's table gives the flags in this order).
struct ProgramInfo {
  std::string_view name;         // "peaksweep"
  std::string_view summary;      // one line: what the program computes
  std::string_view default_ctl;  // the control file Enter takes at the prompt
  std::string_view ctl_date;     // the date its control files must carry
  bool reads_params = true;      // the program reads a params file (dated kParamsFileDate)
  bool takes_records = false;    // the program takes --records DIR (tracesweep)
  bool takes_shard = false;      // the program runs a slice of its cases with --shard K/N
  bool takes_rv_method = false;  // --peak-factor NAME, --rv-integration MODE (the RV sweeps)
};

// Exit status of a command line the program cannot run with.
inline constexpr int kBadCommandLine = 2;

struct CommandLine {
  enum class Action { run, help, version, error };
  Action action = Action::run;
  RunOptions options;
  std::string error;  // Action::error: the one-line message (without the program name)
};

// Reads the arguments after the program name. `env_threads` is the value of TREMO_THREADS, or
// nullptr when it is not set; --threads wins over it. -h/--help and --version end the parse at
// once; the first unknown option, missing option value or bad thread count gives Action::error.
// The options only some programs take (--records) are known when `info` says so.
CommandLine parse_command_line(std::span<const std::string> args, const char* env_threads,
                               const ProgramInfo& info = {});

// The texts of --help and --version (each line ended).
std::string usage_text(const ProgramInfo& info);
std::string version_text(const ProgramInfo& info);
// The two lines on the error output for a bad command line.
std::string command_line_error_text(const ProgramInfo& info, const std::string& error);

// The whole of a program's main(): parses the command line, answers --help and --version, and
// runs `run` with the options through run_program (after changing to the -C directory).
int program_main(int argc, char** argv, const ProgramInfo& info,
                 void (*run)(Console&, const RunOptions&));

// The control file given on the command line, taken as a typed name is (cut at `capacity`
// characters, trimmed). A name of no existing file stops the run:
//   " ******* CONTROL FILE name DOES NOT EXIST, QUITTING !!! ******* "
std::string control_file_argument(const RunOptions& options, std::size_t capacity);

// Changes the working directory of the process to `dir`; a stop when that fails:
//   " Cannot change to the directory "DIR" (REASON); QUITTING"
void change_directory(const std::string& dir);

}  // namespace tremo
