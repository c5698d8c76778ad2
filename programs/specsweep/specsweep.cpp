// specsweep: the driver frame around the FAS loops. Kappa is the outermost loop, then stress,
// magnitude, distance, and frequency innermost; every frequency gives one column line.
#include "specsweep/specsweep.h"

#include "common/rv_loops.h"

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

void run_fas_loops(Frame& frame, const SpecsweepControl& c) {
  const Model& model = frame.model();
  Case cs = make_case(model);
  RunState run = start_run(model);
  MagDist& md = cs.magdist;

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
          for (float f : c.freq) compute_write_fas(model, cs, run, f, frame.progress(), frame.col);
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
