#pragma once
// sweepcompare: ratios of one ground-motion column between the column files of two runs of the
// loop programs, line by line, after checking that each pair of lines is the same case.
#include "common/command_line.h"
#include "common/run_options.h"
#include "util/console.h"

namespace tremo {

// What --help and --version say, and the control file's default name and date.
inline constexpr ProgramInfo kSweepcompareInfo{
    "sweepcompare",
    "ratios of one ground-motion column between the column files of two runs",
    "sweepcompare.ctl", "03/03/16", false};

// The whole program: control-file prompt, control file, heads, the paired pass over the two
// column files.
// `options`: what the command line asked for.
void run_sweepcompare(Console& con, const RunOptions& options = {});

}  // namespace tremo
