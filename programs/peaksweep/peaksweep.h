#pragma once
// peaksweep: random-vibration ground motions (PGA, PGV, PSA of damped oscillators, instrument
// peaks) for every combination of period, magnitude, distance, stress parameter and kappa of its
// control file, the five loops nested in the order the control file names.
#include "common/command_line.h"
#include "common/run_options.h"
#include "run/console.h"

namespace tremo {

// What --help and --version say, and the control file's default name and date.
inline constexpr ProgramInfo kPeaksweepInfo{
    "peaksweep",
    "random-vibration peak motions (PGA, PGV, PSA, PSV, SD) over periods, "
    "magnitudes, distances, stresses and kappas",
    "peaksweep.ctl", "03/03/23", true, false, true, true};

// The whole program, from the control-file prompt to the elapsed-time line.
// `options`: what the command line asked for.
void run_peaksweep(Console& con, const RunOptions& options = {});

}  // namespace tremo
