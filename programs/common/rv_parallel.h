#pragma once
// The cases of an RV sweep program evaluated on several threads, every byte as the one-thread run
// writes it.
//
// The program's loop nest runs on the calling thread exactly as in the one-thread run: its level
// work on the frame's parameter set, its summary and console lines (caught per case and written
// in loop order). At each case it hands the values the loops set (magnitude, distances, period,
// kappa, stress, fup) to a worker, which evaluates the case on a parameter set of its own and
// formats its lines; one writer emits the cases in loop order.
//
// What one evaluation hands to the next is reproduced:
//   - the first case is evaluated on the frame's parameter set by the loop itself, so the
//     values a run fixes at its first evaluation (the Q transition values, the reference
//     distance of the frequency-dependent spreading) are in every worker's copy, made then;
//   - the stress specification the source scaling writes back is brought up to date on the
//     frame's parameter set after every case (the scaling alone, which is cheap), for the loop's
//     later lines and cases;
//   - the random-vibration results an evaluation leaves unreached (a Trms4osc table without a
//     value, the oscillator-correction factors of ground motion) are marked before it and taken
//     by the writer, in loop order, from the evaluation before; a long column line that shows
//     such a value is formatted by the writer.
#include <functional>

#include "common/frame.h"

namespace tremo {

// Runs `loops` (the program's loop nest, which calls the core it is given once per case, in place
// of peaksweep_core) with the cases on `threads` threads. short_col: the column layout has no random-vibration results
// beyond the estimate, so no line waits for the writer.
void run_rv_cases(Frame& frame, int threads, bool short_col,
                  const std::function<void(const std::function<void()>& core)>& loops);

}  // namespace tremo
