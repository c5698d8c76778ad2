#pragma once
// peaksweep_qdraw: the random-vibration sweep of peaksweep repeated over samples of the
// magnitude-dependent Q parameters read from a file, one column line per case and sample.
#include <memory>

#include "common/command_line.h"
#include "common/frame.h"
#include "common/run_options.h"
#include "run/console.h"

namespace tremo {

// What --help and --version say, and the control file's default name and date.
inline constexpr ProgramInfo kPeaksweepQdrawInfo{
    "peaksweep_qdraw",
    "the random-vibration sweep of peaksweep, once for every sample of the Q "
    "parameters read from a file",
    "peaksweep_qdraw.ctl", "03/03/23", true, false, true, true};

// The program's steps in the frame (its samples file, control values, loops).
std::unique_ptr<FrameSteps> make_peaksweep_qdraw_steps();

// The whole program, from the control-file prompt to the elapsed-time line.
// `options`: what the command line asked for.
void run_peaksweep_qdraw(Console& con, const RunOptions& options = {});

}  // namespace tremo
