#pragma once
// peaksweep: random-vibration ground motions (PGA, PGV, PSA of damped oscillators, instrument
// peaks) for every combination of period, magnitude, distance, stress parameter and kappa of its
// control file, the five loops nested in the order the control file names.
#include "util/console.h"

namespace tremo {

// The whole program, from the control-file prompt to the elapsed-time line.
// `threads` as asked for (0: TREMO_THREADS, else every core the process may use); 1 is the
// one-thread run.
void run_peaksweep_threads(Console& con, int threads);
// The same with threads 0.
void run_peaksweep(Console& con);

}  // namespace tremo
