#pragma once
// peakpairs: random-vibration ground motions (PGA, PGV, PSA of damped oscillators, instrument
// peaks) for magnitude-distance pairs read one by one from a file, each pair run over the
// period, stress-parameter and kappa lists of the control file in the nesting it names.
#include <memory>

#include "common/frame.h"
#include "util/console.h"

namespace tremo {

// The program's steps in the frame (its control values, MR file, loops).
std::unique_ptr<FrameSteps> make_peakpairs_steps();

// The whole program, from the control-file prompt to the elapsed-time line.
void run_peakpairs(Console& con);

}  // namespace tremo
