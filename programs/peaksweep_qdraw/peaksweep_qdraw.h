#pragma once
// peaksweep_qdraw: the random-vibration sweep of peaksweep repeated over samples of the
// magnitude-dependent Q parameters read from a file, one column line per case and sample.
#include "util/console.h"

namespace tremo {

// The whole program, from the control-file prompt to the elapsed-time line.
void run_peaksweep_qdraw(Console& con);

}  // namespace tremo
