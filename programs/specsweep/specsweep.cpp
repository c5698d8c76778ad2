// specsweep: the driver frame around the FAS loops. Kappa is the outermost loop, then stress,
// magnitude, distance, and frequency innermost; every frequency gives one column line.
#include "specsweep/specsweep.h"

#include <bit>
#include <cstdint>
#include <functional>

#include "common/frame_redirect.h"
#include "common/loop_nest.h"
#include "common/rv_loops.h"
#include "parallel/ordered_runner.h"
#include "run/stop.h"
#include "textio/string_stream.h"

namespace tremo {
namespace {

// The control and params names in the messages, the summary head in its own order and case,
// the total elapsed time on the wall clock.
constexpr FrameConfig kSpecsweepFrame{
    .program = "specsweep",
    .default_ctl = kSpecsweepInfo.default_ctl,
    .ctl_date = kSpecsweepInfo.ctl_date,
    .wording = {.missing_ctl =
                    " ******* FILE {file} DOES NOT EXIST, ENTER A VALID FILE NAME ******* \n",
                .missing_params = " ******* FILE {file} DOES NOT EXIST, QUITTING ******* ",
                .head = {{" summary file: ", FrameWording::Item::sum},
                         {" control file: ", FrameWording::Item::ctl},
                         {" parameter file: ", FrameWording::Item::params},
                         {"", FrameWording::Item::title}},
                .date_in_summary = true},
    .timing = FrameConfig::Timing::wall_clock};

class SpecsweepSteps : public FrameSteps {
 public:
  void read_control(Frame& frame, RecordReader& ctl) override {
    control_ = read_specsweep_control(frame, ctl);
  }
  void after_params(Frame& frame) override {
    specsweep_after_params(frame.model(), frame.summary(), frame.con.out, control_);
  }
  void write_column_head(Frame& frame) override {
    write_fas_column_head(frame.columns(), frame.names().params, control_);
  }
  void run_loops(Frame& frame) override { run_fas_loops(frame, control_); }

 private:
  SpecsweepControl control_;
};

}  // namespace

namespace {

// One distance of the loops on several threads: the loop's summary lines before it, the case and
// the run state as the loops left them, and the console and column lines of its frequencies.
struct FasSlot {
  StringStream sum_before, con_before, err_before;
  bool has_case = false;
  Case cs;
  RunState run;
  StringStream con, col;
  void clear() {
    for (StringStream* s : {&sum_before, &con_before, &err_before, &con, &col}) s->clear_text();
    has_case = false;
  }
};

// The values an evaluation of the spectrum hands to the next, bit for bit.
bool same_carry(const RunState& a, const RunState& b) {
  auto same = [](float x, float y) {
    return std::bit_cast<std::uint32_t>(x) == std::bit_cast<std::uint32_t>(y);
  };
  const StressSpec &s = a.stress, &t = b.stress;
  const QFirstCall &q = a.q_first_call, &r = b.q_first_call;
  return s.istress_model == t.istress_model && same(s.stressc, t.stressc) &&
         same(s.stress_slope, t.stress_slope) && same(s.stress, t.stress) && q.done == r.done &&
         same(q.qt1, r.qt1) && same(q.qt2, r.qt2) && same(q.st, r.st) && same(a.r_ref, b.r_ref);
}

}  // namespace

void run_fas_loops(Frame& frame, const SpecsweepControl& c) {
  const Model& model = frame.model();
  Case cs = make_case(model);
  RunState run = start_run(model);
  const int threads = frame.case_threads();
  if (threads <= 1) {
    run_fas_loops(frame, c, cs, run, nullptr);
    return;
  }
  // The frequencies of one distance are one item: the loop keeps the case and the run state and
  // brings the run state forward as the evaluations would (the stress the source scaling writes
  // back, the reference distance, the Q transition values: the same at every frequency, so
  // evaluated until they no longer change), and a worker evaluates the frequencies from it.
  std::streambuf& col_file = *frame.columns().rdbuf();
  std::streambuf& sum_file = *frame.summary().rdbuf();
  std::streambuf& con_out = *frame.con.out.rdbuf();
  std::streambuf& con_err = *frame.con.err.rdbuf();
  const bool quiet = frame.options.quiet;
  feed_in_order<FasSlot>(
      threads, default_window(threads),
      [&](Feed<FasSlot>& feed) {
        FrameRedirect redirect(frame);
        auto redirect_to = [&](FasSlot& s) {
          redirect.to(s.sum_before, s.con_before, s.err_before);
        };
        redirect_to(feed.current());
        const std::function<void()> at_distance = [&] {
          FasSlot& s = feed.current();
          s.has_case = true;
          s.cs = cs;
          s.run = run;
          try {
            for (std::size_t i = 0; i < c.freq.size(); ++i) {
              const RunState before = run;
              Case e = cs;
              e.iaorins = Response::ground;
              e.idva = Motion::displacement;
              carry_forward(model, prepare(model, e, run), run);
              if (same_carry(before, run)) break;
            }
          } catch (const ProgramStop&) {
          }
          feed.submit();
          redirect_to(feed.current());
        };
        run_fas_loops(frame, c, cs, run, &at_distance);
      },
      [&](FasSlot& s, int) {
        if (!s.has_case) return;
        std::ostream discard(nullptr);
        for (float f : c.freq) {
          compute_write_fas(model, s.cs, s.run, f, quiet ? discard : s.con, s.col);
        }
      },
      [&](FasSlot& s) {
        s.sum_before.copy_to(sum_file);
        s.con_before.copy_to(con_out);
        s.err_before.copy_to(con_err);
        s.con.copy_to(con_out);
        s.col.copy_to(col_file);
      });
}

void run_fas_loops(Frame& frame, const SpecsweepControl& c, Case& cs, RunState& run,
                   const std::function<void()>* at_distance) {
  const Model& model = frame.model();
  MagDist& md = cs.magdist;
  // Kappa outermost, then stress, magnitude, distance and frequency.
  const LoopNest nest("KSMRF", [&](char level) {
    switch (level) {
      case 'K': return static_cast<int>(c.k0_in.size());
      case 'S': return static_cast<int>(c.stress_in.size());
      case 'M': return static_cast<int>(c.amag_in.size());
      case 'R': return static_cast<int>(c.r_in.size());
      default: return static_cast<int>(c.freq.size());
    }
  });
  // A shard's slice: every frequency is a case. A case before the slice is evaluated without
  // its lines (one spectral value), so that it hands on its run state as in the whole run.
  frame.shard().begin_cases(frame, nest.size());
  auto level = [&](char letter, int i) {
    const auto at = static_cast<std::size_t>(i);
    switch (letter) {
      case 'K':
        // Kappa as given, without the magnitude dependence of the params file.
        cs.akappa = c.k0_in[at];
        cs.dkappadmag = 0.0f;
        cs.amagkref = 0.0f;
        break;
      case 'S':
        if (!c.use_stress_from_params_file) {
          run.stress.istress_model = 1;
          run.stress.stressc = c.stress_in[at];
          run.stress.stress_slope = 0.0f;
        }
        break;
      case 'M':
        set_magnitude(cs, c.amag_in[at]);
        break;
      case 'R':
        md.rjb = c.r_in[at];
        set_depth_term(frame.summary(), md, c.depth);
        set_finite_fault(model, cs);
        // On several threads the frequencies of a distance are one item, evaluated by a worker.
        if (at_distance != nullptr) (*at_distance)();
        break;
      default:
        break;
    }
  };
  nest.run(level, [&](const NestCase& at) {
    if (at_distance != nullptr) return;
    const float f = c.freq[static_cast<std::size_t>(at['F'])];
    frame.shard().run_case(
        [&] { compute_write_fas(model, cs, run, f, frame.progress(), frame.columns()); },
        [&] { evaluate_fas(model, cs, run, f); });
  });
}

void run_specsweep(Console& con, const RunOptions& options) {
  run_frame_program<SpecsweepSteps>(con, kSpecsweepFrame, options);
}

}  // namespace tremo
