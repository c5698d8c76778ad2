#pragma once
// peaksweep_qdraw: the random-vibration sweep of peaksweep repeated over samples of the
// magnitude-dependent Q parameters read from a file, one column line per case and sample.
#include <memory>

#include "common/frame.h"
#include "util/console.h"

namespace tremo {

// The program's steps in the frame (its samples file, control values, loops).
std::unique_ptr<FrameSteps> make_peaksweep_qdraw_steps();

// The whole program, from the control-file prompt to the elapsed-time line.
void run_peaksweep_qdraw(Console& con);

}  // namespace tremo
