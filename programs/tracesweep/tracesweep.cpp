// tracesweep: the driver frame around the time-domain loops. Kappa is the outermost loop, then
// stress, magnitude and distance; every distance is one simulated case.
#include "tracesweep/tracesweep.h"

#include <optional>

#include "common/loop_nest.h"
#include "common/rv_core.h"
#include "common/rv_loops.h"
#include "td/series.h"
#include "tracesweep/records.h"
#include "run/clock.h"
#include "textio/fortran_format.h"
#include "textio/list_directed.h"

namespace tremo {
namespace {

// Longer name buffers, the window and timing lines in the params file, the names echoed on the
// console as they are read, no date in the summary head.
constexpr FrameConfig kTracesweepFrame{
    .program = "tracesweep",
    .default_ctl = kTracesweepInfo.default_ctl,
    .ctl_date = kTracesweepInfo.ctl_date,
    .name_capacity = 300,
    .name_compare = 200,
    .td_flag = true,
    .wording = {.missing_ctl =
                    " ******* FILE DOES NOT EXIST ******* ENTER A VALID FILE NAME ******* \n",
                .missing_params = kSweepWording.missing_params,
                .ctl_echo = " Control file: ",
                .sum_echo = " Desired summary file: ",
                .params_echo = " params file: ",
                .before_rename = "\n",
                .head = {kSweepWording.head[0], kSweepWording.head[1], kSweepWording.head[2],
                         kSweepWording.head[3]},
                .date_in_summary = false},
    .timing = FrameConfig::Timing::processor};

class TracesweepSteps : public FrameSteps {
 public:
  void read_control(Frame& frame, RecordReader& ctl) override {
    c_ = read_tracesweep_control(frame, ctl);
    if (c_.nper > 0) frame.note_output("spectral-displacement file", "SD_sims.out");
  }
  void after_params(Frame& frame) override { tracesweep_after_params(frame, c_); }
  void write_column_head(Frame& frame) override {
    write_rv_column_preamble(frame.col, frame.f_params, c_.depth);
    frame.col << td_column_labels(c_.short_col, c_.col_tag) << '\n';
  }
  void run_loops(Frame& frame) override { run_td_loops(frame, c_); }

 private:
  TracesweepControl c_;
};

constexpr const char* kSdSimsName = "SD_sims.out";

// A shard's slice. The cases before it only pass their run state on: the stress after the
// source scaling, r_ref, the Q transition values and the raised tshift, by preparing the case
// and working out its layout as its simulation would, without simulating. The random state
// needs no replay: every case restarts the generators from the params-file seed, which refills
// the shuffle table and drops a held Gaussian deviate. "SD_sims.out", rewritten by every case,
// is the shard's own file.
void begin_td_cases(Frame& frame, const TracesweepControl& c, std::int64_t total) {
  if (!frame.shard.active()) return;
  frame.shard.begin_cases(frame, total);
  if (c.nper > 0) frame.shard.add_last_case_file(kSdSimsName, frame.shard.file(kSdSimsName));
}

void carry_td_state(const Model& model, Case& cs, RunState& run) {
  const PreparedCase p = prepare(model, cs, run);
  get_npts_for_td_calcs(model, p, run);
  carry_forward(model, p, run);
}

}  // namespace

void run_td_loops(Frame& frame, const TracesweepControl& c) {
  const Model& model = frame.model();
  const int threads = frame.threads();  // share the simulations of each case
  Case cs = make_case(model);
  RunState run = start_run(model);
  // gm_td writes its per-simulation progress lines on the sink's notices (nothing else).
  TdScratch scratch(frame.options.quiet ? MessageSink(frame.progress(), frame.con.err)
                                        : frame.sink());
  // --records DIR: every simulation's acceleration into DIR.
  std::optional<RecordWriter> records;
  if (!frame.options.records_dir.empty()) {
    records.emplace(frame.options.records_dir);
    scratch.observer = &*records;
  }
  int case_number = 0;
  MagDist& md = cs.magdist;
  std::ostream& sum = frame.sum;
  std::ostream& con = frame.progress();  // the per-case console lines
  // The oscillators and "SD_sims.out" only when periods were asked for.
  const char sd_sims_flag = c.nper > 0 ? 'Y' : 'N';
  // Every simulated record is of ground acceleration; the oscillators take the damping.
  cs.iaorins = Response::ground;
  cs.idva = Motion::acceleration;
  cs.damp = c.damp;
  const std::string sd_sims_path = frame.shard.file(kSdSimsName);
  // Kappa outermost, then stress, magnitude and distance; every distance is one case.
  const LoopNest nest("KSMR", [&](char level) {
    switch (level) {
      case 'K':
        return static_cast<int>(c.kappas.k0_in.size());
      case 'S':
        return static_cast<int>(c.stresses.stress_in.size());
      case 'M':
        return static_cast<int>(c.amag_in.size());
      default:
        return static_cast<int>(c.r_in.size());
    }
  });
  begin_td_cases(frame, c, nest.size());

  auto level = [&](char letter, int i) {
    const auto at = static_cast<std::size_t>(i);
    switch (letter) {
      case 'K':
        // Kappa as given, without the magnitude dependence of the params file.
        cs.akappa = c.kappas.k0_in[at];
        cs.dkappadmag = 0.0f;
        cs.amagkref = 0.0f;
        break;
      case 'S':
        set_listed_stress(run, c.stresses, c.stresses.stress_in[at]);
        break;
      case 'M':
        set_magnitude(cs, c.amag_in[at]);
        break;
      default:
        break;
    }
  };
  auto one_case = [&](const NestCase& at) {
    const auto shard_case = frame.shard.enter_case();  // to the end of the case
    if (!shard_case && !shard_case.carry_state()) return;
    const float time_start = static_cast<float>(processor_seconds());
    md.rjb = c.r_in[static_cast<std::size_t>(at['R'])];
    set_rrup(md, c.depth);
    set_finite_fault(model, cs);
    if (shard_case.carry_state()) {
      carry_td_state(model, cs, run);
      return;
    }
    write_free(con, " damp, amag, rjb, rrup, f_ff, rmod, stress, k0 = ", cs.damp, md.amag, md.rjb,
               md.rrup, md.f_ff, md.rmod, run.stress.stressc, cs.akappa);

    const PreparedCase p = prepare(model, cs, run);
    const TdLayout layout = get_npts_for_td_calcs(model, p, run);
    ++case_number;
    if (records) {
      records->start_case({case_number, md.amag, md.rjb, md.rrup, p.source.stress.stress, cs.akappa,
                           model.tdsim_params.nsims, model.tdsim_params.seed});
    }
    const TdResults results =
        gm_td(model, p, layout, run, scratch, c.per, c.nper, sd_sims_flag, sd_sims_path, threads);
    write_td_case_lines(frame.col, model, p, results, c.per, c.short_col);

    sum << '\n' << " damp, nper, amag, rjb, h4rjb2rrup, rrup, f_ff, rmod, stress = \n";
    write_free(sum, cs.damp, c.nper, md.amag, md.rjb, md.h4rjb2rrup, md.rrup, md.f_ff, md.rmod,
               run.stress.stressc);
    const float time_stop = static_cast<float>(processor_seconds());
    write_fmt(sum, "A,1X,ES10.3", " Elapsed time (sec): ", time_stop - time_start);
  };
  nest.run(level, one_case);
}

void run_tracesweep(Console& con, const RunOptions& options) {
  run_frame_program<TracesweepSteps>(con, kTracesweepFrame, options);
}

}  // namespace tremo
