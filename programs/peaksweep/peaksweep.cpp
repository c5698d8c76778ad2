/*
 * Runs the random-vibration sweep as steps plugged into the shared frame. The control values must
 * be in c_ before the loops start, because the loop nest, the column layout and both cores take
 * them from there. On one thread a case is computed and written in the innermost call; on several,
 * the same loop nest calls a core that run_rv_cases passes in.
 */
#include "peaksweep/peaksweep.h"

#include <functional>

#include "common/frame.h"
#include "common/rv_control.h"
#include "common/rv_core.h"
#include "common/rv_loops.h"
#include "common/rv_parallel.h"
#include "common/rv_steps.h"

namespace tremo {
namespace {

constexpr FrameConfig kFrame{.program = "peaksweep",
                            .default_ctl = kPeaksweepInfo.default_ctl,
                            .ctl_date = kPeaksweepInfo.ctl_date};

class PeaksweepSteps : public RvSteps<SweepControl> {
 public:
  PeaksweepSteps() : RvSteps(RvEchoes::peaksweep, rv_column_labels) {}

  void read_control(Frame& frame, RecordReader& ctl) override {
    c_ = read_sweep_control(frame, ctl, RvEchoes::peaksweep);
  }

  void run_loops(Frame& frame) override {
    RvSweep sweep(frame.model(), frame.sink(), frame.options.rv_method);
    const int threads = frame.case_threads();
    if (threads <= 1) {
      run_sweep_loops(frame, c_, sweep, [&] {
        peaksweep_core(sweep, frame.columns(), frame.summary(), c_.short_col);
      });
      return;
    }
    // The short-column flag goes both to run_rv_cases and to the case core; give both the same
    // value.
    run_rv_cases(frame, sweep, threads, c_.short_col, peaksweep_case_core(c_.short_col),
                 [&](const std::function<void()>& core) {
                   run_sweep_loops(frame, c_, sweep, core);
                 });
  }
};

}  // namespace

void run_peaksweep(Console& con, const RunOptions& options) {
  run_frame_program<PeaksweepSteps>(con, kFrame, options);
}

}  // namespace tremo
