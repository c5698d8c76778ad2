// specsweep: the driver frame around the FAS loops. Kappa is the outermost loop, then stress,
// magnitude, distance, and frequency innermost; every frequency gives one column line.
#include "specsweep/specsweep.h"

#include <memory>

#include "common/rv_loops.h"

namespace tremo {
namespace {

FrameConfig specsweep_config() {
  FrameConfig c;
  c.program = "specsweep";
  c.default_ctl = "specsweep.ctl";
  c.ctl_date = "01/24/21";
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
  ParameterSet& ps = frame.ps;
  MagDist& md = ps.magdist;
  auto& stress = ps.stress_specification_params;
  auto& site = ps.site_dimin_params;

  // No oscillator or instrument response; idva stays 0, so the spectrum is of displacement.
  ps.const_params.iaorins = 1;
  // A shard's slice: every frequency is a case, and no case leaves anything the next one reads.
  frame.shard.begin_cases(frame, static_cast<std::int64_t>(c.k0_in.size()) * c.stress_in.size() *
                                     c.amag_in.size() * c.r_in.size() * c.freq.size());

  for (float k0 : c.k0_in) {
    // Kappa as given, without the magnitude dependence of the params file.
    site.akappa = k0;
    site.dkappadmag = 0.0f;
    site.amagkref = 0.0f;
    for (float s : c.stress_in) {
      if (!c.use_stress_from_params_file) {
        stress.istress_model = 1;
        stress.stressc = s;
        stress.stress_slope = 0.0f;
      }
      for (float amag : c.amag_in) {
        set_magnitude(ps, amag);
        for (float rjb : c.r_in) {
          md.rjb = rjb;
          set_depth_term(frame, c.depth);
          set_finite_fault(ps);
          for (float f : c.freq) {
            const auto in_slice = frame.shard.enter_case();  // to the end of the case
            if (!in_slice) continue;
            compute_write_fas(ps, f, frame.col);
          }
        }
      }
    }
  }
}

void run_specsweep(Console& con) { run_specsweep_shard(con, ShardSpec{}); }

void run_specsweep_shard(Console& con, const ShardSpec& shard) {
  // The parameter set is large (tables of the Trms4osc files and the peak factor): on the heap.
  auto ps = std::make_unique<ParameterSet>();
  ps->out = &con.out;
  ps->err = &con.err;
  const FrameConfig config = specsweep_config();
  Frame frame(con, *ps, config);
  SpecsweepSteps steps;
  frame.shard.spec = shard;
  frame.run(steps);
}

}  // namespace tremo
