#include "peaksweep_qdraw/peaksweep_qdraw.h"

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "common/frame.h"
#include "common/rv_control.h"
#include "common/rv_core.h"
#include "common/rv_loops.h"
#include "common/rv_parallel.h"
#include "model/parameter_set.h"
#include "peaksweep_qdraw/q_samples.h"
#include "peaksweep_qdraw/qdraw_core.h"
#include "util/thread_count.h"

namespace tremo {
namespace {

class QdrawSteps : public FrameSteps {
 public:
  void read_control(Frame& frame, RecordReader& ctl) override {
    samples_ = read_q_samples(frame, ctl);
    c_ = read_sweep_control(frame, ctl, RvEchoes::qdraw);
  }

  void after_params(Frame& frame) override {
    rv_after_params(frame, c_.kappas, c_.stresses, RvEchoes::qdraw);
  }

  void write_column_head(Frame& frame) override {
    write_rv_column_preamble(frame.col, frame.f_params, c_.depth);
    frame.col << qdraw_column_labels(c_.short_col, c_.col_tag) << '\n';
  }

  void run_loops(Frame& frame) override {
    SweepLoopOptions options;
    options.case_line_on_console_in_sktrm = true;
    if (threads_ <= 1) {
      run_sweep_loops(
          frame, c_,
          [&] { peaksweep_qdraw_core(frame.ps, frame.col, frame.sum, c_.short_col, samples_); },
          options);
      return;
    }
    RvCaseCore core;
    core.evaluations = static_cast<int>(samples_.size());
    core.shown = StressShown::without_model_13;
    core.before = [this](ParameterSet& ps, int i) {
      set_q_sample(ps, samples_[static_cast<std::size_t>(i)]);
    };
    core.line = [this](ColumnLine& line, const ParameterSet& ps, const RvCaseValues& v, int i) {
      add_qdraw_columns(line, ps, v, c_.short_col, i);
    };
    run_rv_cases(frame, threads_, c_.short_col, core, [&](const std::function<void()>& at_case) {
      run_sweep_loops(frame, c_, at_case, options);
    });
  }

  int threads_ = 1;

 private:
  std::vector<QSample> samples_;
  SweepControl c_;
};

}  // namespace

void run_peaksweep_qdraw_threads(Console& con, int threads) {
  FrameConfig config;
  config.program = "peaksweep";  // the results line names the sweep it repeats
  config.default_ctl = "peaksweep_qdraw.ctl";
  config.ctl_date = "03/03/23";
  auto ps = std::make_unique<ParameterSet>();
  ps->out = &con.out;
  ps->err = &con.err;
  QdrawSteps steps;
  steps.threads_ = resolve_thread_count(threads, std::getenv(kThreadsVariable));
  Frame frame(con, *ps, config);
  frame.run(steps);
}

void run_peaksweep_qdraw(Console& con) { run_peaksweep_qdraw_threads(con, 0); }

}  // namespace tremo
