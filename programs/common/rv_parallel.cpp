#include "common/rv_parallel.h"

#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "common/rv_core.h"
#include "model/model_math.h"
#include "model/source.h"
#include "util/ordered_runner.h"
#include "util/stop.h"
#include "util/string_stream.h"

namespace tremo {
namespace {

// A value no evaluation computes: a signalling NaN with a payload of its own.
constexpr std::uint32_t kUnreachedBits = 0x7fbadbadu;
constexpr int kUnreachedInt = std::numeric_limits<int>::min();

bool unreached(float v) { return std::bit_cast<std::uint32_t>(v) == kUnreachedBits; }

// The results of an RV evaluation that one which ends early leaves as they were.
constexpr float RvParams::*kRvResults[] = {
    &RvParams::amom0,     &RvParams::amom1,     &RvParams::amom2,          &RvParams::amom4,
    &RvParams::deltay,    &RvParams::xi_rv,     &RvParams::ane,            &RvParams::anz,
    &RvParams::zup_cl68,  &RvParams::y_rms,     &RvParams::avib_used,      &RvParams::avib_qv84,
    &RvParams::avib_lp99, &RvParams::pk_rms_cl_eq68, &RvParams::pk_rms_v76, &RvParams::gmim};
constexpr float Misc::*kMiscResults[] = {&Misc::fz, &Misc::dur_source, &Misc::dur_path,
                                         &Misc::durex, &Misc::durrms};

void mark_unreached(RvParams& rv, Misc& misc) {
  const float mark = std::bit_cast<float>(kUnreachedBits);
  for (auto f : kRvResults) rv.*f = mark;
  for (auto f : kMiscResults) misc.*f = mark;
  rv.n_v76 = kUnreachedInt;
}

bool any_unreached(const RvParams& rv, const Misc& misc) {
  for (auto f : kRvResults) {
    if (unreached(rv.*f)) return true;
  }
  for (auto f : kMiscResults) {
    if (unreached(misc.*f)) return true;
  }
  return rv.n_v76 == kUnreachedInt;
}

// The values an evaluation did not reach, from the evaluation before.
void take_unreached(RvParams& rv, Misc& misc, const RvParams& before_rv, const Misc& before_misc) {
  for (auto f : kRvResults) {
    if (unreached(rv.*f)) rv.*f = before_rv.*f;
  }
  for (auto f : kMiscResults) {
    if (unreached(misc.*f)) misc.*f = before_misc.*f;
  }
  if (rv.n_v76 == kUnreachedInt) rv.n_v76 = before_rv.n_v76;
}

// One evaluation's column line and the results it hands to the next.
struct LineRecord {
  RvParams rv;
  Misc misc;
  StringStream text;
  // A long line that shows unreached values: what the writer formats it from.
  bool deferred = false;
  RvCaseValues values;
  MagDist magdist;
  RsParams rs;
  SiteDiminParams site;
  SourceScaleParams scale;
  QParams q;
  float gsprd = 0, gsprd_exponent = 0;
};

struct CaseSlot {
  // The loop's lines before the case (and, in the last slot, after the last case).
  StringStream sum_before, con_before, err_before;
  bool has_case = false;
  bool evaluated = false;  // by the loop (the first case) or a worker
  // The case as the loops set it.
  MagDist magdist;
  RsParams rs;
  SiteDiminParams site;
  StressSpecificationParams stress;
  SourceScaleParams scale;
  float fup = 0;
  // What the evaluations wrote.
  StringStream con, err, sum;
  std::vector<LineRecord> lines;
  int nlines = 0;

  void clear() {
    for (StringStream* s : {&sum_before, &con_before, &err_before, &con, &err, &sum}) {
      s->clear_text();
    }
    has_case = evaluated = false;
    nlines = 0;
  }
};

// Evaluates the case set in `ps` into the slot. `mark`: the results the first evaluation does
// not reach are marked, for the writer to take from the case before.
void evaluate_case(ParameterSet& ps, CaseSlot& s, const RvCaseCore& core, bool short_col,
                   bool mark) {
  std::ostream* const out = ps.out;
  std::ostream* const err = ps.err;
  ps.out = &s.con;
  ps.err = &s.err;
  struct Restore {
    ParameterSet& ps;
    std::ostream* out;
    std::ostream* err;
    ~Restore() {
      ps.out = out;
      ps.err = err;
    }
  } restore{ps, out, err};
  s.evaluated = true;
  if (mark) mark_unreached(ps.rv, ps.misc);
  if (s.lines.size() < static_cast<std::size_t>(core.evaluations)) {
    s.lines.resize(static_cast<std::size_t>(core.evaluations));
  }
  ColumnLine line;
  for (int i = 0; i < core.evaluations; ++i) {
    if (core.before) core.before(ps, i);
    const RvCaseValues v = evaluate_rv_case(ps, core.shown);
    LineRecord& r = s.lines[static_cast<std::size_t>(i)];
    s.nlines = i + 1;
    r.rv = ps.rv;
    r.misc = ps.misc;
    r.text.clear_text();
    r.deferred = !short_col && any_unreached(ps.rv, ps.misc);
    if (r.deferred) {
      r.values = v;
      r.magdist = ps.magdist;
      r.rs = ps.rs;
      r.site = ps.site_dimin_params;
      r.scale = ps.source_scale_params;
      r.q = ps.q_params;
      r.gsprd = ps.gsprd_params.gsprd;
      r.gsprd_exponent = ps.gsprd_params.gsprd_exponent;
    } else {
      line.clear();
      core.line(line, ps, v, i);
      line.write(r.text);
    }
  }
  write_rv_core_lines(s.sum, ps);
}

// Points the frame's summary and console streams at a slot's buffers while the loop fills it;
// puts the files and the console back at the end.
class Redirect {
 public:
  explicit Redirect(Frame& frame)
      : frame_(frame), sum_(frame.sum.rdbuf()), out_(frame.con.out.rdbuf()),
        err_(frame.con.err.rdbuf()) {}
  ~Redirect() {
    static_cast<std::ostream&>(frame_.sum).rdbuf(sum_);
    frame_.con.out.rdbuf(out_);
    frame_.con.err.rdbuf(err_);
  }
  void to(CaseSlot& s) {
    static_cast<std::ostream&>(frame_.sum).rdbuf(s.sum_before.rdbuf());
    frame_.con.out.rdbuf(s.con_before.rdbuf());
    frame_.con.err.rdbuf(s.err_before.rdbuf());
  }

 private:
  Frame& frame_;
  std::streambuf* sum_;
  std::streambuf* out_;
  std::streambuf* err_;
};

}  // namespace

RvCaseCore peaksweep_case_core(bool short_col) {
  RvCaseCore core;
  core.line = [short_col](ColumnLine& line, const ParameterSet& ps, const RvCaseValues& v, int) {
    add_rv_columns(line, ps, v, short_col);
  };
  return core;
}

void run_rv_cases(Frame& frame, int threads, bool short_col, const RvCaseCore& core,
                  const std::function<void(const std::function<void()>& core)>& loops) {
  ParameterSet& ps = frame.ps;
  std::streambuf& sum_file = *frame.sum.rdbuf();
  std::streambuf& col_file = *frame.col.rdbuf();
  std::streambuf& con_out = *frame.con.out.rdbuf();
  std::streambuf& con_err = *frame.con.err.rdbuf();

  // The workers' parameter sets and the writer's, copied from the frame's after the first case.
  std::vector<std::unique_ptr<ParameterSet>> workers;
  std::unique_ptr<ParameterSet> writer;

  auto evaluate = [&](CaseSlot& s, int w) {
    if (!s.has_case || s.evaluated) return;  // none, or evaluated by the loop
    ParameterSet& wp = *workers[static_cast<std::size_t>(w)];
    wp.magdist = s.magdist;
    wp.rs = s.rs;
    wp.site_dimin_params = s.site;
    wp.stress_specification_params = s.stress;
    wp.source_scale_params = s.scale;
    wp.rv.fup = s.fup;
    evaluate_case(wp, s, core, short_col, true);
  };

  ColumnLine line;
  auto emit = [&](CaseSlot& s) {
    s.sum_before.copy_to(sum_file);
    s.con_before.copy_to(con_out);
    s.err_before.copy_to(con_err);
    if (!s.has_case) return;
    s.con.copy_to(con_out);
    s.err.copy_to(con_err);
    for (int i = 0; i < s.nlines; ++i) {
      LineRecord& r = s.lines[static_cast<std::size_t>(i)];
      if (writer == nullptr) {  // the first case, stopped before the copies were made
        r.text.copy_to(col_file);
        continue;
      }
      ParameterSet& e = *writer;
      take_unreached(r.rv, r.misc, e.rv, e.misc);
      e.rv = r.rv;
      e.misc = r.misc;
      if (r.deferred) {
        e.magdist = r.magdist;
        e.rs = r.rs;
        e.site_dimin_params = r.site;
        e.source_scale_params = r.scale;
        e.q_params = r.q;
        e.gsprd_params.gsprd = r.gsprd;
        e.gsprd_params.gsprd_exponent = r.gsprd_exponent;
        line.clear();
        core.line(line, e, r.values, i);
        line.write(r.text);
      }
      r.text.copy_to(col_file);
    }
    s.sum.copy_to(sum_file);
  };

  auto loop = [&](Feed<CaseSlot>& feed) {
    Redirect redirect(frame);
    redirect.to(feed.current());
    auto at_case = [&] {
      CaseSlot& s = feed.current();
      s.has_case = true;
      if (writer == nullptr) {
        // The first case on the frame's own parameter set, then the copies for the threads.
        evaluate_case(ps, s, core, short_col, false);
        for (int w = 0; w < threads; ++w) workers.push_back(std::make_unique<ParameterSet>(ps));
        writer = std::make_unique<ParameterSet>(ps);
      } else {
        s.magdist = ps.magdist;
        s.rs = ps.rs;
        s.site = ps.site_dimin_params;
        s.stress = ps.stress_specification_params;
        s.scale = ps.source_scale_params;
        s.fup = ps.rv.fup;
        // The stress specification as the evaluation's source scaling leaves it (a case of no
        // evaluations leaves it as it is). A scaling that stops the run stops it in the
        // evaluation too, in its turn.
        if (core.evaluations > 0) {
          try {
            set_angle_constants(ps);
            spect_scale(ps);
          } catch (const ProgramStop&) {
          }
        }
      }
      feed.submit();
      redirect.to(feed.current());
    };
    loops(at_case);
  };

  feed_in_order<CaseSlot>(threads, default_window(threads), loop, evaluate, emit);
}

}  // namespace tremo
