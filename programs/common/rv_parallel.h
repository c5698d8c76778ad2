#pragma once
// The cases of an RV sweep program evaluated on several threads, every byte as the one-thread run
// writes it.
//
// The program's loop nest runs on the calling thread exactly as in the one-thread run: its level
// work on the case and the run state of the sweep, its summary and console lines (caught per
// case and written in loop order). At each case the loop keeps the case and the run state as
// they stand, brings the run state forward as the case's evaluations would (carry_rv_state: the
// stress the source scaling writes back, the reference distance, the Q transition values; cheap,
// no spectrum integrated) and hands the case to a worker, which evaluates it with scratch space
// of its own from the state it was given and formats its lines. One writer emits the cases in
// loop order.
//
// The random-vibration results of an evaluation that a Trms4osc table without a value ends early
// (and the oscillator-correction factors, which ground motion leaves as they were) are those of
// the evaluation before. A worker starts a case from marked results; the writer, taking the
// evaluations in loop order, replaces what is still marked by the values of the evaluation
// before and formats the (long) column lines that show such a value itself.
#include <functional>

#include "common/frame.h"
#include "common/rv_core.h"
#include "common/rv_loops.h"

namespace tremo {

// The core of a program: a case is `evaluations` RV evaluations (the Q samples of
// peaksweep_qdraw; one in peaksweep), each giving one column line, then the core lines of the
// case on the summary (write_rv_core_lines).
struct RvCaseCore {
  int evaluations = 1;
  StressShown shown = StressShown::with_model_13;
  // What evaluation i of the case (0-based) has of its own (the Q of the sample); may be empty.
  std::function<void(Case& c, int i)> vary;
  // The column line of evaluation i: its columns around those of add_rv_columns.
  std::function<void(ColumnLine& line, const Model& model, const RvEvaluation& e,
                     const Case& c, int i)>
      line;
};

// The core of peaksweep and peakpairs (peaksweep_core).
RvCaseCore peaksweep_case_core(bool short_col);

// Runs `loops` (the program's loop nest over `sweep`, which calls the core it is given once per
// case, in place of its one-thread core) with the cases evaluated on `threads` threads.
// short_col: the column layout has no random-vibration results beyond the estimate, so no line
// waits for the writer.
void run_rv_cases(Frame& frame, RvSweep& sweep, int threads, bool short_col,
                  const RvCaseCore& core,
                  const std::function<void(const std::function<void()>& core)>& loops);

}  // namespace tremo
