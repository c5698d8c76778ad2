#include "peakpairs/peakcalc.h"

#include <functional>
#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "common/damping.h"
#include "common/frame.h"
#include "common/loop_nest.h"
#include "common/rv_control.h"
#include "common/rv_core.h"
#include "common/rv_loops.h"
#include "common/rv_parallel.h"
#include "common/rv_steps.h"
#include "common/sweep_lists.h"
#include "model/model_messages.h"
#include "peakpairs/mr_pairs.h"
#include "textio/fortran_format.h"
#include "textio/list_directed.h"
#include "run/stop.h"
#include "textio/text.h"

namespace tremo {
namespace {

constexpr FrameConfig kFrame{.program = "peakpairs",
                            .default_ctl = kPeakpairsInfo.default_ctl,
                            .ctl_date = kPeakpairsInfo.ctl_date};

// The nestings of the kappa (K), stress (S) and period (T) loops, outermost first.
constexpr std::array<std::string_view, 6> kLoopOrders{"KST", "KTS", "SKT", "STK", "TKS", "TSK"};

// The control values after the frame's names. Magnitudes and distances come only from the MR
// file.
struct PairsControl {
  bool short_col = false;
  std::string col_tag = "____";
  float damp = 0;
  std::string mr_file;
  std::string loop_order;         // upper-cased and trimmed
  int iperflag = 0;
  bool add_pga_pgv = false;
  int nper = 0;
  std::vector<float> per_in;      // -1 PGV, 0 PGA, -2 and -3 the instruments, > 0 oscillators
  KappaList kappas;
  DepthTerm depth;
  StressList stresses;
};

PairsControl read_pairs_control(Frame& frame, RecordReader& ctl) {
  std::ostream& sum = frame.summary();
  PairsControl c;
  c.short_col = yes_flag(read_ctl_text(ctl, 200, "the short-column flag (Y or N)"));
  c.col_tag = make_col_tag(read_ctl_text(ctl, 10, "the column tag"));
  c.damp = read_damping(ctl);
  c.mr_file = read_ctl_name(ctl, 200, "the MR-file name");
  sum << " MRfile: " << c.mr_file << '\n';
  c.loop_order = read_ctl_text(ctl, 10, "the loop order");
  upstr(c.loop_order);

  c.iperflag = read_ctl_value<int>(ctl, "iperflag (0 log-spaced periods, otherwise a list)");
  write_fmt(sum, "A,1X,I4", " iperflag = ", c.iperflag);
  c.add_pga_pgv = yes_flag(read_ctl_text(ctl, 200, "the add-PGA-and-PGV flag (Y or N)"));
  c.per_in = read_periods(ctl, c.iperflag, c.add_pga_pgv, c.nper);
  write_fmt(sum, "A,1X,I4", " nper = ", c.nper);
  for (int i = 0; i < c.nper; ++i) write_free(sum, i + 1, c.per_in[static_cast<std::size_t>(i)]);

  c.kappas = read_kappas(frame.summary(), ctl);
  c.depth = read_depth_term(frame.summary(), ctl);
  c.stresses = read_stresses(frame.summary(), ctl, RvEchoes::peakpairs);
  return c;
}

// The three loops of one pair, in the nesting of the loop order. Each loop's body does the same
// work wherever it sits: kappa and fup, the stress, or the period with the distance terms.
class PairLoops {
 public:
  PairLoops(Frame& frame, const PairsControl& c, RvSweep& sweep)
      : frame_(frame), c_(c), sweep_(sweep) {}

  // The core of each case in place of peaksweep_core (the cases on several threads).
  const std::function<void()>* core_ = nullptr;

  void run() {
    const LoopNest nest(c_.loop_order, [this](char loop) { return count(loop); });
    nest.run([this](char loop, int i) { enter(loop, i); },
             [this](const NestCase&) { innermost(); });
  }

 private:
  int count(char loop) const {
    switch (loop) {
      case 'K': return c_.kappas.nk0;
      case 'S': return c_.stresses.nstress;
      default: return c_.nper;
    }
  }

  void enter(char loop, int i) {
    Case& cs = sweep_.cs;
    const auto at = static_cast<std::size_t>(i);
    switch (loop) {
      case 'K':
        set_kappa(frame_.model(), frame_.summary(), cs, sweep_.run, c_.kappas.k0_in[at]);
        break;
      case 'S':
        set_listed_stress(sweep_.run, c_.stresses, c_.stresses.stress_in[at]);
        break;
      default:
        // The distance terms do not depend on the period; they are worked out (and logged)
        // again for each one.
        cs.perosc = c_.per_in[at];
        set_depth_term(frame_.summary(), cs.magdist, c_.depth);
        set_finite_fault(sweep_.model, cs);
        break;
    }
  }

  void innermost() {
    frame_.shard().run_case(
        [&] {
          write_case_line(frame_.summary(), sweep_.cs, sweep_.run);
          write_compute_line(frame_.progress(), sweep_.cs, sweep_.run);
          if (core_ != nullptr) {
            (*core_)();
          } else {
            peaksweep_core(sweep_, frame_.columns(), frame_.summary(), c_.short_col);
          }
        },
        [&] { carry_rv_state(sweep_.model, sweep_.cs, sweep_.run); });
  }

  Frame& frame_;
  const PairsControl& c_;
  RvSweep& sweep_;
};

// A shard's slice: the pairs are counted by a second reading of the MR file; within a pair the
// period is the digit of T in the nest of the loop order.
void begin_pair_cases(Frame& frame, const PairsControl& c) {
  if (!frame.shard().active()) return;
  MrPairs counter;
  counter.open(c.mr_file);
  std::int64_t npairs = 0;
  float amag = 0, rjb = 0;
  while (counter.next(amag, rjb)) ++npairs;
  auto count = [&](char level) {
    return level == 'K' ? c.kappas.nk0 : level == 'S' ? c.stresses.nstress : c.nper;
  };
  const std::int64_t per_pair =
      static_cast<std::int64_t>(c.kappas.nk0) * c.stresses.nstress * c.nper;
  const std::int64_t total = npairs * per_pair;
  const std::int64_t first = shard_cases(total, frame.shard().choice).first;
  const ReplayPlan plan = rv_replay_plan(first, frame.model().rv.osc_crrctn, [&](std::int64_t i) {
    const int t = nested_index(i % per_pair, c.loop_order, 'T', count);
    const float per = c.per_in[static_cast<std::size_t>(t)];
    return per != 0.0f && per != -1.0f;
  });
  frame.shard().begin_cases(frame, total, plan);
}

class PeakpairsSteps : public RvSteps<PairsControl> {
 public:
  PeakpairsSteps() : RvSteps(RvEchoes::peakpairs, rv_column_labels) {}

  void read_control(Frame& frame, RecordReader& ctl) override {
    c_ = read_pairs_control(frame, ctl);
    frame.note_input("MR file", c_.mr_file);
  }

  void before_params(Frame&) override { pairs_.open(c_.mr_file); }

  void run_loops(Frame& frame) override {
    RvSweep sweep(frame.model(), frame.sink(), frame.options.rv_method);
    const int threads = frame.case_threads();
    if (threads <= 1) {
      run_pairs(frame, sweep, nullptr);
      return;
    }
    run_rv_cases(frame, sweep, threads, c_.short_col, peaksweep_case_core(c_.short_col),
                 [&](const std::function<void()>& core) { run_pairs(frame, sweep, &core); });
  }

 private:
  // The pairs of the MR file, each through the three loops; `core` in place of peaksweep_core
  // when not null.
  void run_pairs(Frame& frame, RvSweep& sweep, const std::function<void()>* core) {
    frame.summary() << '\n' << "nper, nstress, nk0 =\n";
    write_free(frame.summary(), c_.nper, c_.stresses.nstress, c_.kappas.nk0);

    sweep.cs.damp = c_.damp;
    begin_pair_cases(frame, c_);
    PairLoops loops(frame, c_, sweep);
    loops.core_ = core;
    bool order_checked = false;
    float amag = 0, rjb = 0;
    while (pairs_.next(amag, rjb)) {
      set_magnitude(sweep.cs, amag);
      sweep.cs.magdist.rjb = rjb;
      // The order is checked once a pair is there to run: an MR file without pairs never
      // meets it.
      if (!order_checked) {
        if (std::find(kLoopOrders.begin(), kLoopOrders.end(), c_.loop_order) ==
            kLoopOrders.end()) {
          stop_program(free_line(" Loop order string ", c_.loop_order, " not valid; QUITTING"));
        }
        order_checked = true;
      }
      loops.run();
    }
    if (!pairs_.end_note().empty()) {
      frame.summary() << '\n' << pairs_.end_note() << '\n';
      frame.con.out << pairs_.end_note() << '\n';
    }
  }

  MrPairs pairs_;
};

}  // namespace

std::unique_ptr<FrameSteps> make_peakpairs_steps() { return std::make_unique<PeakpairsSteps>(); }

void run_peakpairs(Console& con, const RunOptions& options) {
  run_frame_program<PeakpairsSteps>(con, kFrame, options);
}

}  // namespace tremo
