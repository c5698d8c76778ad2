/*
 * Supplies the steps that a Frame runs for the sweep. The control values read first are kept in
 * c_, and the later steps take their lists, column layout and loops from it, so read_control has
 * to come before them. The loops then evaluate the cases either directly or through run_rv_cases
 * on several threads.
 */
#include "peaksweep/peaksweep.h"

#include <functional>

#include "common/frame.h"
#include "common/rv_control.h"
#include "common/rv_core.h"
#include "common/rv_loops.h"
#include "common/rv_parallel.h"

namespace tremo {
namespace {

class PeaksweepSteps : public FrameSteps {
 public:
  void read_control(Frame& frame, RecordReader& ctl) override {
    c_ = read_sweep_control(frame, ctl, RvEchoes::peaksweep);
  }

  void after_params(Frame& frame) override {
    rv_after_params(frame, c_.kappas, c_.stresses, RvEchoes::peaksweep);
  }

  void write_column_head(Frame& frame) override {
    write_rv_column_preamble(frame.col, frame.f_params, c_.depth);
    frame.col << rv_column_labels(c_.short_col, c_.col_tag) << '\n';
  }

  void run_loops(Frame& frame) override {
    RvSweep sweep(frame.model(), frame.sink());
    const int threads = frame.case_threads();
    if (threads <= 1) {
      run_sweep_loops(frame, c_, sweep,
                      [&] { peaksweep_core(sweep, frame.col, frame.sum, c_.short_col); });
      return;
    }
    // The loop nest is passed as a callback and gets its core from run_rv_cases, so both branches
    // go through the same run_sweep_loops and differ only in what is done at each case.
    run_rv_cases(frame, sweep, threads, c_.short_col, peaksweep_case_core(c_.short_col),
                 [&](const std::function<void()>& core) {
                   run_sweep_loops(frame, c_, sweep, core);
                 });
  }

 private:
  SweepControl c_;
};

}  // namespace

void run_peaksweep(Console& con, const RunOptions& options) {
  FrameConfig config;
  config.program = "peaksweep";
  config.default_ctl = kPeaksweepInfo.default_ctl;
  config.ctl_date = kPeaksweepInfo.ctl_date;
  PeaksweepSteps steps;
  Frame frame(con, config, options);
  frame.run(steps);
}

}  // namespace tremo
