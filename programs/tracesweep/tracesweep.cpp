// tracesweep: the driver frame around the time-domain loops. Kappa is the outermost loop, then
// stress, magnitude and distance; every distance is one simulated case.
#include "tracesweep/tracesweep.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>

#include "common/loop_nest.h"
#include "common/rv_core.h"
#include "sweep/case_setters.h"
#include "sweep/td_run.h"
#include "td/series.h"
#include "tracesweep/records.h"
#include "tracesweep/sd_sims.h"
#include "run/clock.h"
#include "run/stop.h"
#include "textio/fortran_format.h"
#include "textio/list_directed.h"
#include "textio/string_stream.h"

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
  void after_params(Frame& frame) override {
    tracesweep_after_params(frame.model(), frame.summary(), c_);
  }
  void write_column_head(Frame& frame) override {
    write_rv_column_preamble(frame.columns(), frame.names().params, c_.depth);
    frame.columns() << td_column_labels(c_.short_col, c_.col_tag) << '\n';
  }
  void run_loops(Frame& frame) override { run_td_loops(frame, c_); }

 private:
  TracesweepControl c_;
};

constexpr const char* kSdSimsName = "SD_sims.out";

// A shard's slice. The cases before it only pass their run state on: the stress after the
// source scaling, r_ref, the Q transition values and the raised tshift, by preparing the case
// and working out its layout as its simulation would, without simulating. The random state
// needs no replay: every case draws its own sequence from the params-file seed.
// "SD_sims.out", rewritten by every case, is the shard's own file.
void begin_td_cases(Frame& frame, const TracesweepControl& c, std::int64_t total) {
  if (!frame.shard().active()) return;
  frame.shard().begin_cases(frame, total);
  if (c.nper > 0) frame.shard().add_last_case_file(kSdSimsName, frame.shard().file(kSdSimsName));
}

// The progress line of simulation isim of nsims: it starts with a carriage return, so that it
// overwrites the one before.
std::string progress_line(int isim, int nsims, int nper) {
  std::string text = format_text("3(A,I4),A", "+ Compute accelerogram # ", isim, " of ", nsims,
                                 " and rs at ", nper, " periods.");
  text.front() = '\r';
  return text;
}

// What the loops know of a case that its lines need once it has been simulated.
struct TdCaseLines {
  std::string console;  // the case line
  std::string notices;  // what laying out its shaping noted
  PreparedCase p;
  float stressc = 0;
  float time_start = 0;
  RecordCase record;
};

// The lines of every case, written in loop order as the sweep takes the simulations: the case
// line, the progress lines, the rows of "SD_sims.out" and the records, then the column lines
// and the summary lines of the case.
class TracesweepLines : public TdSweepHooks {
 public:
  TracesweepLines(Frame& frame, const TracesweepControl& c, std::span<const float> per)
      : frame_(frame), c_(c), per_(per),
        progress_length_(progress_line(1, frame.model().tdsim_params.nsims, c.nper).size()) {
    if (!per.empty()) {
      sd_sims_.emplace(frame.shard().file(kSdSimsName), per);
      sd_row_length_ = sd_sims_->row(1, std::vector<float>(per.size(), 0.0f)).size();
    }
    const RunOptions& o = frame.options;
    if (!o.records_dir.empty()) records_.emplace(o.records_dir, o.records_format, o.records_limit);
  }
  // The records already in the folder that this run of `cases` cases does not replace.
  void warn_of_other_records(std::int64_t cases) const {
    if (records_) records_->warn_of_others(cases, frame_.model().tdsim_params.nsims, frame_.con.err);
  }
  bool keeps_series() const { return records_.has_value(); }

  // The case the loops hand on next (before its submit).
  void add(std::unique_ptr<TdCaseLines> lines) {
    std::lock_guard<std::mutex> lock(mutex_);
    cases_.push_back(std::move(lines));
  }
  // A case that stopped before it was handed on: its lines so far.
  void write_unfinished(const TdCaseLines& lines) {
    frame_.progress() << lines.console << lines.notices;
  }

  void begin(int, const TdCaseRun&) override {
    const TdCaseLines& l = front();
    std::ostream& con = frame_.progress();
    con << l.console;
    if (sd_sims_) sd_sims_->begin_case();
    con << l.notices << '\n';
  }
  // The lines of a simulation, made on the thread that simulated it: its progress line, its
  // row of "SD_sims.out" and its record, one after the other (the first two of fixed lengths).
  void render(int number, const TdCaseRun& run, const TdSimulation& s,
              std::span<const float> acc, std::string& text) override {
    text = progress_line(s.isim, run.nsims(), c_.nper);
    if (sd_sims_) text += sd_sims_->row(s.isim, s.sd);
    if (records_) text += records_->text(lines_of(number).record, s.isim, acc, run.dt());
  }
  void simulation(int number, const TdCaseRun&, const TdSimulation& s,
                  std::span<const float>, std::string_view rendered) override {
    const std::size_t progress = progress_length_;
    std::ostream& con = frame_.progress();
    con << rendered.substr(0, progress);
    // The console sees the progress lines as they come, a few times a second at most.
    const auto now = std::chrono::steady_clock::now();
    if (now - flushed_ >= std::chrono::milliseconds(50)) {
      con << std::flush;
      flushed_ = now;
    }
    rendered.remove_prefix(progress);
    if (sd_sims_) {
      const std::size_t row = sd_row_length_;
      sd_sims_->write_row(rendered.substr(0, row));
      rendered.remove_prefix(row);
    }
    if (records_) records_->write(lines_of(number).record, s.isim, rendered);
  }
  void end(int, const TdResults& results) override {
    frame_.progress() << '\n' << std::flush;
    if (sd_sims_) sd_sims_->end_case();
    std::unique_ptr<TdCaseLines> l;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      l = std::move(cases_.front());
      cases_.pop_front();
      ++front_number_;
    }
    const Model& model = frame_.model();
    write_td_case_lines(frame_.columns(), model, l->p, results, per_, c_.short_col);
    std::ostream& sum = frame_.summary();
    const MagDist& md = l->p.c.magdist;
    sum << '\n' << " damp, nper, amag, rjb, h4rjb2rrup, rrup, f_ff, rmod, stress = \n";
    write_free(sum, l->p.c.damp, c_.nper, md.amag, md.rjb, md.h4rjb2rrup, md.rrup, md.f_ff,
               md.rmod, l->stressc);
    const float time_stop = static_cast<float>(processor_seconds());
    write_fmt(sum, "A,1X,ES10.3", " Elapsed time (sec): ", time_stop - l->time_start);
  }

 private:
  const TdCaseLines& front() {
    std::lock_guard<std::mutex> lock(mutex_);
    return *cases_.front();
  }
  // The lines of case `number` of the sweep (handed on and not yet ended).
  const TdCaseLines& lines_of(int number) {
    std::lock_guard<std::mutex> lock(mutex_);
    return *cases_.at(static_cast<std::size_t>(number - front_number_));
  }

  Frame& frame_;
  const TracesweepControl& c_;
  std::span<const float> per_;
  // The lengths of a progress line and of a row of "SD_sims.out" (fields of fixed widths).
  std::size_t progress_length_ = 0, sd_row_length_ = 0;
  std::chrono::steady_clock::time_point flushed_{};  // the console's last flush
  std::optional<SdSimsWriter> sd_sims_;
  std::optional<RecordWriter> records_;
  std::mutex mutex_;
  std::deque<std::unique_ptr<TdCaseLines>> cases_;
  int front_number_ = 1;  // the sweep's number of cases_.front()
};

// The loop levels of a sweep: kappa outermost, then stress, magnitude and distance; every
// distance is one case.
LoopNest td_loop_nest(const TracesweepControl& c) {
  return LoopNest("KSMR", [&c](char level) {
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
}

// The case and run state of the loops, and what each level and case does to them.
class TdLoops {
 public:
  TdLoops(Frame& frame, const TracesweepControl& c, std::span<const float> per,
          TracesweepLines& lines, TdSweepRun& sweep)
      : frame_(frame), model_(frame.model()), c_(c), per_(per), lines_(lines), sweep_(sweep),
        cs_(make_case(model_)), run_(start_run(model_)) {
    // Every simulated record is of ground acceleration; the oscillators take the damping.
    cs_.iaorins = Response::ground;
    cs_.idva = Motion::acceleration;
    cs_.damp = c.damp;
  }

  void level(char letter, int i) {
    const auto at = static_cast<std::size_t>(i);
    switch (letter) {
      case 'K':
        // Kappa as given, without the magnitude dependence of the params file.
        cs_.akappa = c_.kappas.k0_in[at];
        cs_.dkappadmag = 0.0f;
        cs_.amagkref = 0.0f;
        break;
      case 'S':
        if (!c_.stresses.from_params()) set_stress(run_, c_.stresses.stress_in[at]);
        break;
      case 'M':
        set_magnitude(cs_, c_.amag_in[at]);
        break;
      default:
        break;
    }
  }

  // A stop in a case: the cases before it are written first, then what it wrote before.
  void one_case(const NestCase& at) {
    ++case_number_;
    const auto shard_case = frame_.shard().enter_case();  // to the end of the case
    if (!shard_case && !shard_case.carry_state()) return;
    auto l = std::make_unique<TdCaseLines>();
    try {
      l->time_start = static_cast<float>(processor_seconds());
      MagDist& md = cs_.magdist;
      md.rjb = c_.r_in[static_cast<std::size_t>(at['R'])];
      set_rrup(md, c_.depth);
      set_finite_fault(model_, cs_);
      if (shard_case.carry_state()) {
        const PreparedCase p = prepare(model_, cs_, run_);
        get_npts_for_td_calcs(model_, p, run_);
        carry_forward(model_, p, run_);
        return;
      }
      hand_on(std::move(l));
    } catch (const ProgramStop&) {
      sweep_.finish();
      if (l) lines_.write_unfinished(*l);
      throw;
    }
  }

 private:
  // The case line, the layout (raising tshift), the run state carried forward, then the
  // case's simulations to the sweep and its lines to the writer. `l` stays the caller's until
  // the case is ready.
  void hand_on(std::unique_ptr<TdCaseLines>&& l) {
    const MagDist& md = cs_.magdist;
    StringStream text;
    write_free(text, " damp, amag, rjb, rrup, f_ff, rmod, stress, k0 = ", cs_.damp, md.amag,
               md.rjb, md.rrup, md.f_ff, md.rmod, run_.stress.stressc, cs_.akappa);
    l->console = text.text();
    l->p = prepare(model_, cs_, run_);
    const PreparedCase& p = l->p;
    const TdLayout layout = get_npts_for_td_calcs(model_, p, run_);
    carry_forward(model_, p, run_);
    l->stressc = run_.stress.stressc;  // as the source scaling left it
    const TdsimParams& td = model_.tdsim_params;
    l->record = {case_number_, md.amag,  md.rjb,   md.rrup, p.source.stress.stress,
                 cs_.akappa,   td.nsims, td.seed};
    StringStream notices;
    auto simulations = std::make_unique<TdCaseRun>(model_, p, layout, per_, &notices);
    l->notices = notices.text();
    lines_.add(std::move(l));
    sweep_.submit(std::move(simulations));
  }

  Frame& frame_;
  const Model& model_;
  const TracesweepControl& c_;
  std::span<const float> per_;
  TracesweepLines& lines_;
  TdSweepRun& sweep_;
  Case cs_;
  RunState run_;
  int case_number_ = 0;  // in the loops of the whole run (a shard's too), from 1
};

}  // namespace

void run_td_loops(Frame& frame, const TracesweepControl& c) {
  const std::span<const float> per =
      std::span<const float>(c.per).first(static_cast<std::size_t>(std::max(c.nper, 0)));
  const LoopNest nest = td_loop_nest(c);
  begin_td_cases(frame, c, nest.size());
  TracesweepLines lines(frame, c, per);
  lines.warn_of_other_records(nest.size());
  // The cases and the simulations of each are shared among the threads; a shard's cases go one
  // at a time (its files mark where each case ends).
  TdSweepRun sweep(frame.threads(), frame.model().tdsim_params.nsims, lines,
                   lines.keeps_series(), frame.shard().active());
  TdLoops loops(frame, c, per, lines, sweep);
  nest.run([&](char letter, int i) { loops.level(letter, i); },
           [&](const NestCase& at) { loops.one_case(at); });
  sweep.finish();
}

void run_tracesweep(Console& con, const RunOptions& options) {
  run_frame_program<TracesweepSteps>(con, kTracesweepFrame, options);
}

}  // namespace tremo
