#include "common/rv_parallel.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "common/frame_redirect.h"
#include "parallel/ordered_runner.h"
#include "run/stop.h"
#include "textio/string_stream.h"

namespace tremo {
namespace {

// A value no evaluation computes: a signalling NaN with a payload of its own.
constexpr std::uint32_t kUnreachedBits = 0x7fbadbadu;
constexpr int kUnreachedInt = std::numeric_limits<int>::min();

bool unreached(float v) { return std::bit_cast<std::uint32_t>(v) == kUnreachedBits; }

// The random-vibration results an evaluation that ends early leaves as they were.
constexpr float RvResult::*kResults[] = {
    &RvResult::amom0,     &RvResult::amom1,          &RvResult::amom2,
    &RvResult::amom4,     &RvResult::deltay,         &RvResult::xi_rv,
    &RvResult::ane,       &RvResult::anz,            &RvResult::zup_cl68,
    &RvResult::y_rms,     &RvResult::avib_used,      &RvResult::avib_qv84,
    &RvResult::avib_lp99, &RvResult::pk_rms_cl_eq68, &RvResult::pk_rms_v76,
    &RvResult::fz,        &RvResult::dur_source,     &RvResult::dur_path,
    &RvResult::durex,     &RvResult::durrms,         &RvResult::gmim};

RvResult marked_results() {
  RvResult r;
  for (auto f : kResults) r.*f = std::bit_cast<float>(kUnreachedBits);
  r.n_v76 = kUnreachedInt;
  return r;
}

bool any_unreached(const RvResult& r) {
  for (auto f : kResults) {
    if (unreached(r.*f)) return true;
  }
  return r.n_v76 == kUnreachedInt;
}

// The values r did not reach, from the evaluation before.
void take_unreached(RvResult& r, const RvResult& before) {
  for (auto f : kResults) {
    if (unreached(r.*f)) r.*f = before.*f;
  }
  if (r.n_v76 == kUnreachedInt) r.n_v76 = before.n_v76;
}

// One evaluation's column line: its text, or (deferred) what the writer formats it from.
struct LineRecord {
  RvEvaluation e;
  Case c;
  StringStream text;
  bool deferred = false;
};

// Evaluations of one case per item: a case of many (the Q samples) is cut into items of at
// most this many, so that the lines in flight stay few however many samples there are.
constexpr int kEvaluationsPerItem = 16;

// Cases in flight per thread. A sweep's cases cost from a few to many times the mean (long
// durations, long periods), and the lines leave in loop order: with few in flight, one slow case
// would leave the other threads idle until it is written. A slot holds a few short lines, so a
// deep window costs little memory (about 5 KB a slot).
constexpr std::size_t kCasesInFlightPerThread = 64;

// An item: evaluations first .. first+count-1 of a case (all of them for one-evaluation cases).
struct CaseSlot {
  // The loop's lines before the item (and, in the last slot, after the last case).
  StringStream sum_before, con_before, err_before;
  bool has_case = false;
  int first = 0, count = 0;
  bool last = false;  // the case's last item: it writes the core lines
  // The case as the loops left it, and the run state before evaluation `first`.
  Case cs;
  RunState run;
  // What the evaluations wrote.
  StringStream con, err, sum;
  std::vector<LineRecord> lines;
  int nlines = 0;

  void clear() {
    for (StringStream* s : {&sum_before, &con_before, &err_before, &con, &err, &sum}) {
      s->clear_text();
    }
    has_case = false;
    nlines = 0;
  }
};

}  // namespace

RvCaseCore peaksweep_case_core(bool short_col) {
  RvCaseCore core;
  core.line = [short_col](ColumnLine& line, const Model& model, const RvEvaluation& e,
                          const Case&, int) { add_rv_columns(line, model, e, short_col); };
  return core;
}

void run_rv_cases(Frame& frame, RvSweep& sweep, int threads, bool short_col,
                  const RvCaseCore& core,
                  const std::function<void(const std::function<void()>& core)>& loops) {
  const Model& model = sweep.model;
  std::streambuf& sum_file = *frame.sum.rdbuf();
  std::streambuf& col_file = *frame.col.rdbuf();
  std::streambuf& con_out = *frame.con.out.rdbuf();
  std::streambuf& con_err = *frame.con.err.rdbuf();
  // The warnings of each case pass through the run's counting sink in loop order, as in the
  // one-thread run; what the sink shows goes to the console's own error buffer, since the loop
  // redirects the console's streams while the writer works.
  std::ostream warnings_out(&con_err);
  struct Retarget {
    WarningSink& sink;
    std::ostream& before;
    ~Retarget() { sink.retarget(before); }
  } retarget{frame.warnings(), frame.warnings().retarget(warnings_out)};
  std::streambuf& warnings_in = *frame.warnings().stream().rdbuf();

  // The scratch space of each thread; its sink is pointed at the case in hand.
  std::vector<std::unique_ptr<RvScratch>> scratch;
  for (int w = 0; w < threads; ++w) scratch.push_back(std::make_unique<RvScratch>(frame.sink()));

  auto evaluate = [&](CaseSlot& s, int w) {
    if (!s.has_case) return;
    RvScratch& sc = *scratch[static_cast<std::size_t>(w)];
    sc.sink = MessageSink(s.con, s.err);
    RunState& run = s.run;
    run.rv = marked_results();
    const auto n = static_cast<std::size_t>(s.count);
    if (s.lines.size() < n) s.lines.resize(n);
    ColumnLine line;
    for (int k = 0; k < s.count; ++k) {
      const int i = s.first + k;
      LineRecord& r = s.lines[static_cast<std::size_t>(k)];
      r.c = s.cs;
      if (core.vary) core.vary(r.c, i);
      r.e = evaluate_rv_case(model, r.c, run, sc, core.shown, sweep.method);
      s.nlines = k + 1;
      r.text.clear_text();
      r.deferred = !short_col && any_unreached(r.e.rv);
      if (!r.deferred) {
        line.clear();
        core.line(line, model, r.e, r.c, i);
        line.write(r.text);
      }
    }
    if (s.last) write_rv_core_lines(s.sum, s.cs, run);
  };

  // The results of the evaluation before, in loop order.
  RvResult before = sweep.run.rv;
  ColumnLine line;
  auto emit = [&](CaseSlot& s) {
    s.sum_before.copy_to(sum_file);
    s.con_before.copy_to(con_out);
    s.err_before.copy_to(con_err);
    if (!s.has_case) return;
    s.con.copy_to(con_out);
    s.err.copy_to(warnings_in);
    for (int k = 0; k < s.nlines; ++k) {
      LineRecord& r = s.lines[static_cast<std::size_t>(k)];
      take_unreached(r.e.rv, before);
      before = r.e.rv;
      if (r.deferred) {
        line.clear();
        core.line(line, model, r.e, r.c, s.first + k);
        line.write(r.text);
      }
      r.text.copy_to(col_file);
    }
    s.sum.copy_to(sum_file);
  };

  auto loop = [&](Feed<CaseSlot>& feed) {
    FrameRedirect redirect(frame);
    auto redirect_to = [&](CaseSlot& s) { redirect.to(s.sum_before, s.con_before, s.err_before); };
    redirect_to(feed.current());
    auto at_case = [&] {
      bool stopped = false;
      int first = 0;
      do {
        CaseSlot& s = feed.current();
        s.has_case = true;
        s.first = first;
        s.count = std::min(kEvaluationsPerItem, core.evaluations - first);
        s.last = first + s.count == core.evaluations;
        s.cs = sweep.cs;
        s.run = sweep.run;
        // The run state as the item's evaluations leave it. An evaluation that stops the run
        // stops it in its worker too, in its turn; nothing after it is handed on.
        try {
          for (int i = first; i < first + s.count; ++i) {
            Case c = sweep.cs;
            if (core.vary) core.vary(c, i);
            carry_rv_state(model, c, sweep.run);
          }
        } catch (const ProgramStop&) {
          stopped = true;
        }
        first += s.count;
        feed.submit();
        redirect_to(feed.current());
      } while (first < core.evaluations && !stopped);
    };
    loops(at_case);
  };

  feed_in_order<CaseSlot>(threads, default_window(threads, kCasesInFlightPerThread), loop,
                          evaluate, emit);
  sweep.run.rv = before;
}

}  // namespace tremo
