/*
 * Runs the sweep loops of peaksweep with an innermost step that goes through the whole sample
 * list. Reading the control file fills samples_ and then c_, and the loops use both. One thread
 * calls peaksweep_qdraw_core directly; several threads get the same work split into two callbacks,
 * one that sets the Q of a sample and one that writes its columns.
 */
#include "peaksweep_qdraw/peaksweep_qdraw.h"

#include <functional>
#include <vector>

#include "common/frame.h"
#include "common/rv_control.h"
#include "common/rv_core.h"
#include "common/rv_loops.h"
#include "common/rv_parallel.h"
#include "common/rv_steps.h"
#include "peaksweep_qdraw/q_samples.h"
#include "peaksweep_qdraw/qdraw_core.h"

namespace tremo {
namespace {

// The results line names the sweep it repeats.
constexpr FrameConfig kFrame{.program = "peaksweep",
                            .default_ctl = kPeaksweepQdrawInfo.default_ctl,
                            .ctl_date = kPeaksweepQdrawInfo.ctl_date};

class QdrawSteps : public RvSteps<SweepControl> {
 public:
  QdrawSteps() : RvSteps(RvEchoes::qdraw, qdraw_column_labels) {}

  void read_control(Frame& frame, RecordReader& ctl) override {
    // The samples-file name and nsamples stand ahead of the sweep values in the control file, so
    // swapping these two reads would misread both.
    samples_ = read_q_samples(frame, ctl);
    c_ = read_sweep_control(frame, ctl, RvEchoes::qdraw);
  }

  void run_loops(Frame& frame) override {
    SweepLoopOptions options;
    options.case_line_on_console_in_sktrm = true;
    RvSweep sweep(frame.model(), frame.sink(), frame.options.rv_method);
    // A case before a shard's slice hands on what its samples would.
    options.carry_state = [&] {
      for (const QSample& s : samples_) {
        // The sample's Q goes into a copy, so sweep.cs keeps its own Q for the cases that follow.
        Case c = sweep.cs;
        c.q = sample_q(sweep.model.q_params, s);
        carry_rv_state(sweep.model, c, sweep.run);
      }
    };
    const int threads = frame.case_threads();
    if (threads <= 1) {
      run_sweep_loops(
          frame, c_, sweep,
          [&] {
            peaksweep_qdraw_core(sweep, frame.columns(), frame.summary(), c_.short_col,
                                 samples_);
          },
          options);
      return;
    }
    RvCaseCore core;
    // One evaluation per sample: 3 cases with 100 samples make 300.
    core.evaluations = static_cast<int>(samples_.size());
    core.shown = StressShown::without_model_13;
    const QParams& model_q = frame.model().q_params;
    // Here and in core.line, i is the 0-based place in samples_; add_qdraw_columns prints it as i
    // + 1, so sample 0 appears as 1.
    core.vary = [&](Case& c, int i) {
      c.q = sample_q(model_q, samples_[static_cast<std::size_t>(i)]);
    };
    core.line = [this](ColumnLine& line, const Model& model, const RvEvaluation& e,
                       const Case& c, int i) {
      add_qdraw_columns(line, model, e, c, c_.short_col, i);
    };
    run_rv_cases(frame, sweep, threads, c_.short_col, core,
                 [&](const std::function<void()>& at_case) {
                   run_sweep_loops(frame, c_, sweep, at_case, options);
                 });
  }

 private:
  std::vector<QSample> samples_;
};

}  // namespace

std::unique_ptr<FrameSteps> make_peaksweep_qdraw_steps() { return std::make_unique<QdrawSteps>(); }

void run_peaksweep_qdraw(Console& con, const RunOptions& options) {
  run_frame_program<QdrawSteps>(con, kFrame, options);
}

}  // namespace tremo
