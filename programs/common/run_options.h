#pragma once
// What the command line of a run asks for. The frame and the programs receive it whole; an option
// of a later version is one more member here, read by the command-line parser and by the code
// that uses it.
#include <string>

namespace tremo {

struct RunOptions {
  // CONTROL_FILE, the one argument: the run reads it without a prompt. Empty: the program asks
  // for the name at the console, as it does without any argument.
  std::string control_file;
  // -C DIR: the directory the run works in (changed to before anything else); empty: the
  // directory it was started in.
  std::string directory;
  // -q, --quiet: no per-case progress lines on the console; messages, warnings and stops still
  // appear.
  bool quiet = false;
  // --threads N, or the environment variable TREMO_THREADS (the option wins): the number of
  // worker threads asked for, at least 1; 0 when neither gave one. Accepted and checked; every
  // run works on one thread for now.
  int threads = 0;
  // --records DIR (tracesweep): the folder that receives every simulation's acceleration, one
  // text file per simulation (tracesweep/records.h); empty: no records are written.
  std::string records_dir;
};

}  // namespace tremo
