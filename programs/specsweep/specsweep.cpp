// specsweep: the driver frame around the FAS loops. Kappa is the outermost loop, then stress,
// magnitude, distance, and frequency innermost; every frequency gives one column line.
#include "specsweep/specsweep.h"

#include <bit>
#include <cstdint>
#include <functional>

#include "common/frame_redirect.h"
#include "common/rv_loops.h"
#include "util/ordered_runner.h"
#include "util/stop.h"
#include "util/string_stream.h"

namespace tremo {
namespace {

FrameConfig specsweep_config() {
  FrameConfig c;
  c.program = "specsweep";
  c.default_ctl = kSpecsweepInfo.default_ctl;
  c.ctl_date = kSpecsweepInfo.ctl_date;
  c.messages = FrameConfig::Messages::specsweep;
  c.timing = FrameConfig::Timing::wall_clock;
  return c;
}

class SpecsweepSteps : public FrameSteps {
 public:
  void read_control(Frame& frame, RecordReader& ctl) override {
    control_ = read_specsweep_control(frame, ctl);
  }
  void after_params(Frame& frame) override { specsweep_after_params(frame, control_); }
  void write_column_head(Frame& frame) override {
    write_fas_column_head(frame.col, frame.f_params, control_);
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
  std::streambuf& col_file = *frame.col.rdbuf();
  std::streambuf& sum_file = *frame.sum.rdbuf();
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
              e.iaorins = 1;
              e.idva = 0;
              e.stress = run.stress;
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
  // A shard's slice: every frequency is a case. A case before the slice is evaluated without
  // its lines (one spectral value), so that it hands on its run state as in the whole run.
  frame.shard.begin_cases(frame, static_cast<std::int64_t>(c.k0_in.size()) * c.stress_in.size() *
                                     c.amag_in.size() * c.r_in.size() * c.freq.size());

  for (float k0 : c.k0_in) {
    // Kappa as given, without the magnitude dependence of the params file.
    cs.akappa = k0;
    cs.dkappadmag = 0.0f;
    cs.amagkref = 0.0f;
    for (float s : c.stress_in) {
      if (!c.use_stress_from_params_file) {
        run.stress.istress_model = 1;
        run.stress.stressc = s;
        run.stress.stress_slope = 0.0f;
      }
      for (float amag : c.amag_in) {
        set_magnitude(cs, amag);
        for (float rjb : c.r_in) {
          md.rjb = rjb;
          set_depth_term(frame, md, c.depth);
          set_finite_fault(model, cs);
          if (at_distance != nullptr) {
            (*at_distance)();
          } else {
            for (float f : c.freq) {
              frame.shard.run_case(
                  [&] { compute_write_fas(model, cs, run, f, frame.progress(), frame.col); },
                  [&] { evaluate_fas(model, cs, run, f); });
            }
          }
        }
      }
    }
  }
}

void run_specsweep(Console& con, const RunOptions& options) {
  const FrameConfig config = specsweep_config();
  Frame frame(con, config, options);
  SpecsweepSteps steps;
  frame.run(steps);
}

}  // namespace tremo
