#pragma once
// peakpairs: random-vibration ground motions (PGA, PGV, PSA of damped oscillators, instrument
// peaks) for magnitude-distance pairs read one by one from a file, each pair run over the
// period, stress-parameter and kappa lists of the control file in the nesting it names.
#include <memory>

#include "common/command_line.h"
#include "common/frame.h"
#include "common/run_options.h"
#include "run/console.h"

namespace tremo {

// What --help and --version say, and the control file's default name and date.
inline constexpr ProgramInfo kPeakpairsInfo{
    "peakpairs",
    "random-vibration peak motions for the magnitude-distance pairs of a file, over "
    "periods, stresses and kappas",
    "peakpairs.ctl", "03/02/23", true, false, true, true};

// The program's steps in the frame (its control values, MR file, loops).
std::unique_ptr<FrameSteps> make_peakpairs_steps();

// The whole program, from the control-file prompt to the elapsed-time line.
// `options`: what the command line asked for.
void run_peakpairs(Console& con, const RunOptions& options = {});

}  // namespace tremo
