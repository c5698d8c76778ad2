// specsweep: the driver frame around the FAS loops. Kappa is the outermost loop, then stress,
// magnitude, distance, and frequency innermost; every frequency gives one column line.
#include "specsweep/specsweep.h"

#include "common/loop_nest.h"
#include "common/rv_loops.h"

namespace tremo {
namespace {

// The control and params names in the messages, the summary head in its own order and case,
// the total elapsed time on the wall clock.
constexpr FrameConfig kSpecsweepFrame{
    .program = "specsweep",
    .default_ctl = kSpecsweepInfo.default_ctl,
    .ctl_date = kSpecsweepInfo.ctl_date,
    .wording = {" ******* FILE {file} DOES NOT EXIST, ENTER A VALID FILE NAME ******* \n",
                " ******* FILE {file} DOES NOT EXIST, QUITTING ******* ",
                "",
                "",
                "",
                "",
                {{" summary file: ", FrameWording::Item::sum},
                 {" control file: ", FrameWording::Item::ctl},
                 {" parameter file: ", FrameWording::Item::params},
                 {"", FrameWording::Item::title}},
                true},
    .timing = FrameConfig::Timing::wall_clock};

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

void run_fas_loops(Frame& frame, const SpecsweepControl& c) {
  const Model& model = frame.model();
  Case cs = make_case(model);
  RunState run = start_run(model);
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
  frame.shard.begin_cases(frame, nest.size());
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
        set_depth_term(frame, md, c.depth);
        set_finite_fault(model, cs);
        break;
      default:
        break;
    }
  };
  nest.run(level, [&](const NestCase& at) {
    const float f = c.freq[static_cast<std::size_t>(at['F'])];
    frame.shard.run_case(
        [&] { compute_write_fas(model, cs, run, f, frame.progress(), frame.col); },
        [&] { evaluate_fas(model, cs, run, f); });
  });
}

void run_specsweep(Console& con, const RunOptions& options) {
  run_frame_program<SpecsweepSteps>(con, kSpecsweepFrame, options);
}

}  // namespace tremo
