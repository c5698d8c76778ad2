#pragma once
// peakpairs: random-vibration ground motions (PGA, PGV, PSA of damped oscillators, instrument
// peaks) for magnitude-distance pairs read one by one from a file, each pair run over the
// period, stress-parameter and kappa lists of the control file in the nesting it names.
#include "util/console.h"

namespace tremo {

// The whole program, from the control-file prompt to the elapsed-time line.
// `threads` as asked for (0: TREMO_THREADS, else every core the process may use); 1 is the
// one-thread run.
void run_peakpairs_threads(Console& con, int threads);
// The same with threads 0.
void run_peakpairs(Console& con);

}  // namespace tremo
