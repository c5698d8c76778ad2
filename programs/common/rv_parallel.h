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
#include "common/rv_core.h"

namespace tremo {

// The core of a program: a case is `evaluations` RV evaluations (the Q samples of
// peaksweep_qdraw; one in peaksweep), each giving one column line, then the core lines of the
// case on the summary (write_rv_core_lines).
struct RvCaseCore {
  int evaluations = 1;
  StressShown shown = StressShown::with_model_13;
  // Sets what evaluation i of the case (0-based) has of its own (the sample's Q); may be empty.
  std::function<void(ParameterSet& ps, int i)> before;
  // The column line of evaluation i: its columns around those of add_rv_columns.
  std::function<void(ColumnLine& line, const ParameterSet& ps, const RvCaseValues& v, int i)> line;
};

// The core of peaksweep and peakpairs (peaksweep_core).
RvCaseCore peaksweep_case_core(bool short_col);

// Runs `loops` (the program's loop nest, which calls the core it is given once per case, in place
// of its one-thread core) with the cases on `threads` threads. short_col: the column layout has
// no random-vibration results beyond the estimate, so no line waits for the writer.
void run_rv_cases(Frame& frame, int threads, bool short_col, const RvCaseCore& core,
                  const std::function<void(const std::function<void()>& core)>& loops);

}  // namespace tremo
