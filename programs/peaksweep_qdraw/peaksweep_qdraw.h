#pragma once
// peaksweep_qdraw: the random-vibration sweep of peaksweep repeated over samples of the
// magnitude-dependent Q parameters read from a file, one column line per case and sample.
#include "util/console.h"

namespace tremo {

// The whole program, from the control-file prompt to the elapsed-time line.
// `threads` as asked for (0: TREMO_THREADS, else every core the process may use); 1 is the
// one-thread run.
void run_peaksweep_qdraw_threads(Console& con, int threads);
// The same with threads 0.
void run_peaksweep_qdraw(Console& con);

}  // namespace tremo
