#pragma once
// What the command line of a run asks for. The frame and the programs receive it whole; an option
// of a later version is one more member here, read by the command-line parser and by the code
// that uses it.
#include <string>

#include "common/shard.h"
#include "sweep/rv_method.h"
#include "sweep/td_records.h"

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
  // threads asked for, at least 1; 0 when neither gave one (then every core the process may
  // use: Frame::threads). peaksweep, peakpairs, peaksweep_qdraw and specsweep share their cases
  // among the threads, tracesweep its cases and the simulations of each; every output is the
  // same for any count.
  int threads = 0;
  // --records DIR (tracesweep): the folder that receives every simulation's acceleration, one
  // text file per simulation (tracesweep/records.h); empty: no records are written.
  std::string records_dir;
  // --records-format text|at2 (with --records): the layout of the record files, plain text
  // (the default) or PEER AT2 (sweep/td_records.h).
  RecordFormat records_format = RecordFormat::text;
  // --records-limit N (with --records): only the first N simulations of each case are written;
  // 0: all of them.
  int records_limit = 0;
  // --shard K/N (peaksweep, peakpairs, peaksweep_qdraw, tracesweep, specsweep): only the K-th
  // of N contiguous slices of the cases, written as shard files with a manifest
  // (common/shard.h); not active when not given.
  ShardChoice shard;
  // --peak-factor NAME and --rv-integration MODE (peaksweep, peakpairs, peaksweep_qdraw): the
  // peak-factor method that drives the estimate and the integration of the moments
  // (sweep/rv_method.h); the programs' own evaluation when neither is given.
  RvMethod rv_method;
};

}  // namespace tremo
