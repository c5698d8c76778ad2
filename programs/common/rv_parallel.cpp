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

struct CaseSlot {
  // The loop's lines before the case (and, in the last slot, after the last case).
  StringStream sum_before, con_before, err_before;
  bool has_case = false;
  bool evaluated_by_loop = false;
  // The case as the loops set it.
  MagDist magdist;
  RsParams rs;
  SiteDiminParams site;
  StressSpecificationParams stress;
  SourceScaleParams scale;
  float fup = 0;
  // What the evaluation wrote.
  StringStream con, err, col, sum;
  RvParams rv;
  Misc misc;
  // A long column line that shows unreached values: what the writer formats it from.
  bool deferred = false;
  RvCaseValues values;
  RsParams rs_after;
  SourceScaleParams scale_after;
  float gsprd = 0, gsprd_exponent = 0;

  void clear() {
    for (StringStream* s : {&sum_before, &con_before, &err_before, &con, &err, &col, &sum}) {
      s->clear_text();
    }
    has_case = evaluated_by_loop = deferred = false;
  }
};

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

void run_rv_cases(Frame& frame, int threads, bool short_col,
                  const std::function<void(const std::function<void()>& core)>& loops) {
  ParameterSet& ps = frame.ps;
  std::streambuf& sum_file = *frame.sum.rdbuf();
  std::streambuf& con_out = *frame.con.out.rdbuf();
  std::streambuf& con_err = *frame.con.err.rdbuf();
  std::ostream* const ps_out = ps.out;
  std::ostream* const ps_err = ps.err;

  // The workers' parameter sets and the writer's, copied from the frame's after the first case.
  std::vector<std::unique_ptr<ParameterSet>> workers;
  std::unique_ptr<ParameterSet> writer;

  auto evaluate = [&](CaseSlot& s, int w) {
    if (!s.has_case || s.evaluated_by_loop) return;
    ParameterSet& wp = *workers[static_cast<std::size_t>(w)];
    wp.magdist = s.magdist;
    wp.rs = s.rs;
    wp.site_dimin_params = s.site;
    wp.stress_specification_params = s.stress;
    wp.source_scale_params = s.scale;
    wp.rv.fup = s.fup;
    mark_unreached(wp.rv, wp.misc);
    wp.out = &s.con;
    wp.err = &s.err;
    const RvCaseValues v = evaluate_rv_case(wp);
    s.rv = wp.rv;
    s.misc = wp.misc;
    if (!short_col && any_unreached(wp.rv, wp.misc)) {
      s.deferred = true;
      s.values = v;
      s.rs_after = wp.rs;
      s.scale_after = wp.source_scale_params;
      s.gsprd = wp.gsprd_params.gsprd;
      s.gsprd_exponent = wp.gsprd_params.gsprd_exponent;
    } else {
      ColumnLine line;
      add_rv_columns(line, wp, v, short_col);
      line.write(s.col);
    }
    write_rv_core_lines(s.sum, wp);
  };

  auto emit = [&](CaseSlot& s) {
    s.sum_before.copy_to(sum_file);
    s.con_before.copy_to(con_out);
    s.err_before.copy_to(con_err);
    if (!s.has_case) return;
    s.con.copy_to(con_out);
    s.err.copy_to(con_err);
    if (writer) {
      ParameterSet& e = *writer;
      if (!s.evaluated_by_loop) take_unreached(s.rv, s.misc, e.rv, e.misc);
      e.rv = s.rv;
      e.misc = s.misc;
      if (s.deferred) {
        e.magdist = s.magdist;
        e.rs = s.rs_after;
        e.site_dimin_params = s.site;
        e.source_scale_params = s.scale_after;
        e.gsprd_params.gsprd = s.gsprd;
        e.gsprd_params.gsprd_exponent = s.gsprd_exponent;
        ColumnLine line;
        add_rv_columns(line, e, s.values, short_col);
        s.col.clear_text();
        line.write(s.col);
      }
    }
    s.col.copy_to(*frame.col.rdbuf());
    s.sum.copy_to(sum_file);
  };

  auto loop = [&](Feed<CaseSlot>& feed) {
    Redirect redirect(frame);
    redirect.to(feed.current());
    bool first = true;
    auto core = [&] {
      CaseSlot& s = feed.current();
      s.has_case = true;
      if (first) {
        // The first case on the frame's own parameter set, then the copies for the threads.
        s.evaluated_by_loop = true;
        ps.out = &s.con;
        ps.err = &s.err;
        try {
          peaksweep_core(ps, s.col, s.sum, short_col);
        } catch (...) {
          ps.out = ps_out;
          ps.err = ps_err;
          throw;
        }
        ps.out = ps_out;
        ps.err = ps_err;
        s.rv = ps.rv;
        s.misc = ps.misc;
        for (int w = 0; w < threads; ++w) workers.push_back(std::make_unique<ParameterSet>(ps));
        writer = std::make_unique<ParameterSet>(ps);
        first = false;
      } else {
        s.magdist = ps.magdist;
        s.rs = ps.rs;
        s.site = ps.site_dimin_params;
        s.stress = ps.stress_specification_params;
        s.scale = ps.source_scale_params;
        s.fup = ps.rv.fup;
        // The stress specification as the evaluation's source scaling leaves it. A scaling that
        // stops the run stops it in the evaluation too, in its turn.
        try {
          set_angle_constants(ps);
          spect_scale(ps);
        } catch (const ProgramStop&) {
        }
      }
      feed.submit();
      redirect.to(feed.current());
    };
    loops(core);
  };

  feed_in_order<CaseSlot>(threads, default_window(threads), loop, evaluate, emit);
}

}  // namespace tremo
