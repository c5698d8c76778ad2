#include "common/rv_parallel.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <deque>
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

// Evaluations of one case per part: a case of many (the Q samples) is cut into parts of at
// most this many, so that the lines in flight stay few however many samples there are.
constexpr int kEvaluationsPerPart = 16;

// Evaluations per work item: consecutive cases are handed on together until they hold this
// many, so that the threads meet at the runner's lock once every few cases, not at every one
// (a case of peaksweep takes some 50 us, and with 15 threads a lock taken at each case was
// taken every few microseconds).
constexpr int kEvaluationsPerItem = 8;

// Cases in flight per thread, and in all. The lines leave in loop order, so a case that is late
// (one that costs many times the mean, or one whose thread the system has preempted, as it does
// for milliseconds at a time on a busy machine) keeps every later one from being written: with
// few in flight the other threads soon have nothing to take and sleep, and give their share of
// the machine away. On 15 threads of a machine loaded three times over, 256 a thread took the
// 100 000-value sweep from 2.5 s to 1.3 s (medians) against 64. A part holds a few short lines
// (about 5.5 KB): 256 a thread are some 25 MB on 15 threads, and the total keeps a run on many
// cores near 50 MB.
constexpr std::size_t kCasesInFlightPerThread = 256;
constexpr std::size_t kMaxCasesInFlight = 8192;

// Part of an item: evaluations first .. first+count-1 of a case (all of them for
// one-evaluation cases), after the loop's lines before it.
struct CasePart {
  // The loop's lines before the part (and, in an item's last part, after the last case).
  StringStream sum_before, con_before, err_before;
  bool has_case = false;
  int first = 0, count = 0;
  bool last = false;  // the case's last part: it writes the core lines
  // The case as the loops left it, and the run state before evaluation `first`.
  Case cs;
  RvRunState run;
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

// A work item: consecutive parts in loop order. The parts are kept from item to item (a deque,
// so that a part never moves), cleared as they are opened again.
struct CaseSlot {
  std::deque<CasePart> parts;
  std::size_t nparts = 0;  // parts in use
  int evaluations = 0;     // evaluations of the parts in use (at least one a part with a case)
  // The part an evaluation stopped the run in (its lines so far are written, no later part's);
  // nparts when none did.
  std::size_t stopped_in = 0;

  CasePart& open_part() {
    if (nparts == parts.size()) parts.emplace_back();
    CasePart& p = parts[nparts++];
    p.clear();
    return p;
  }
  CasePart& open() { return parts[nparts - 1]; }
  void clear() {
    nparts = 0;
    evaluations = 0;
  }
};

}  // namespace

RvCaseCore peaksweep_case_core(bool short_col) {
  RvCaseCore core;
  core.line = [short_col](ColumnLine& line, const Model& model, const RvEvaluation& e,
                          const Case&, int) { add_rv_columns(line, model, e, short_col); };
  return core;
}

namespace {

using Loops = std::function<void(const std::function<void()>& core)>;

// One threaded run of a sweep's cases: the loop (on the calling thread) hands the cases on in
// items of parts, the workers evaluate them, and the writer takes the items in loop order.
class RvCasesRun {
 public:
  RvCasesRun(Frame& frame, RvSweep& sweep, int threads, bool short_col, const RvCaseCore& core)
      : frame_(frame), sweep_(sweep), model_(sweep.model), threads_(threads),
        short_col_(short_col), core_(core), sum_file_(*frame.summary().rdbuf()),
        col_file_(*frame.columns().rdbuf()), con_out_(*frame.con.out.rdbuf()),
        con_err_(*frame.con.err.rdbuf()), warnings_out_(&con_err_),
        retarget_{frame.warnings(), frame.warnings().retarget(warnings_out_)},
        warnings_in_(*frame.warnings().stream().rdbuf()),
        scratch_(static_cast<std::size_t>(threads)), frame_sink_(frame.sink()),
        before_(sweep.run.rv) {}

  void run(const Loops& loops) {
    feed_in_order<CaseSlot>(
        threads_,
        std::min(kCasesInFlightPerThread * static_cast<std::size_t>(threads_), kMaxCasesInFlight) /
            static_cast<std::size_t>(kEvaluationsPerItem),
        [&](Feed<CaseSlot>& feed) { loop(feed, loops); },
        [this](CaseSlot& s, int w) { evaluate(s, w); }, [this](CaseSlot& s) { emit(s); });
    sweep_.run.rv = before_;
  }

 private:
  // Puts the run's warning sink back on the stream it wrote to before the run.
  struct Retarget {
    WarningSink& sink;
    std::ostream& before;
    ~Retarget() { sink.retarget(before); }
  };

  // On a worker: the evaluations of a part, from the run state before its first one.
  void evaluate_part(CasePart& s, RvScratch& sc) const {
    sc.sink = MessageSink(s.con, s.err);
    RvRunState& run = s.run;
    run.rv = marked_results();
    const auto n = static_cast<std::size_t>(s.count);
    if (s.lines.size() < n) s.lines.resize(n);
    ColumnLine line;
    for (int k = 0; k < s.count; ++k) {
      const int i = s.first + k;
      LineRecord& r = s.lines[static_cast<std::size_t>(k)];
      r.c = s.cs;
      if (core_.vary) core_.vary(r.c, i);
      r.e = evaluate_rv_case(model_, r.c, run, sc, core_.shown, sweep_.method);
      s.nlines = k + 1;
      r.text.clear_text();
      r.deferred = !short_col_ && any_unreached(r.e.rv);
      if (!r.deferred) {
        line.clear();
        core_.line(line, model_, r.e, r.c, i);
        line.write(r.text);
      }
    }
    if (s.last) write_rv_core_lines(s.sum, s.cs, run);
  }

  // On worker w: the parts of an item.
  void evaluate(CaseSlot& s, int w) {
    s.stopped_in = s.nparts;
    std::unique_ptr<RvScratch>& own = scratch_[static_cast<std::size_t>(w)];
    for (std::size_t k = 0; k < s.nparts; ++k) {
      CasePart& part = s.parts[k];
      if (!part.has_case) continue;
      if (!own) own = std::make_unique<RvScratch>(frame_sink_);
      try {
        evaluate_part(part, *own);
      } catch (...) {
        s.stopped_in = k;
        throw;
      }
    }
  }

  // In loop order: a part's lines, with the results its evaluations did not reach taken from
  // the evaluation before.
  void emit_part(CasePart& s) {
    s.sum_before.copy_to(sum_file_);
    s.con_before.copy_to(con_out_);
    s.err_before.copy_to(con_err_);
    if (!s.has_case) return;
    s.con.copy_to(con_out_);
    s.err.copy_to(warnings_in_);
    for (int k = 0; k < s.nlines; ++k) {
      LineRecord& r = s.lines[static_cast<std::size_t>(k)];
      take_unreached(r.e.rv, before_);
      before_ = r.e.rv;
      if (r.deferred) {
        line_.clear();
        core_.line(line_, model_, r.e, r.c, s.first + k);
        line_.write(r.text);
      }
      r.text.copy_to(col_file_);
    }
    s.sum.copy_to(sum_file_);
  }

  void emit(CaseSlot& s) {
    // An item never evaluated (the loop's lines after the last case, or of the case it
    // failed in) has no stop of its own.
    const std::size_t end = s.stopped_in < s.nparts ? s.stopped_in + 1 : s.nparts;
    for (std::size_t k = 0; k < end; ++k) emit_part(s.parts[k]);
  }

  // On the calling thread: the program's loops, a case at a time handed on in its parts.
  void loop(Feed<CaseSlot>& feed, const Loops& loops) {
    FrameRedirect redirect(frame_);
    // The part the loop writes its lines into: a new one after each case, in the same item
    // until the item holds kEvaluationsPerItem evaluations.
    auto open_part = [&] {
      CaseSlot& s = feed.current();
      CasePart& p = s.open_part();
      s.stopped_in = s.nparts;
      redirect.to(p.sum_before, p.con_before, p.err_before);
    };
    open_part();
    auto at_case = [&] {
      bool stopped = false;
      int first = 0;
      do {
        CaseSlot& item = feed.current();
        CasePart& s = item.open();
        s.has_case = true;
        s.first = first;
        s.count = std::min(kEvaluationsPerPart, core_.evaluations - first);
        s.last = first + s.count == core_.evaluations;
        s.cs = sweep_.cs;
        s.run = sweep_.run;
        stopped = !carry_part(s);
        first += s.count;
        item.evaluations += std::max(s.count, 1);  // a case of no samples writes lines too
        if (item.evaluations >= kEvaluationsPerItem || stopped) feed.submit();
        open_part();
      } while (first < core_.evaluations && !stopped);
    };
    // The cases of an item not yet full are evaluated at the end, or when the loop stops: the
    // item is handed on with the lines written after its last case.
    auto hand_on_open_cases = [&] {
      CaseSlot& s = feed.current();
      if (s.evaluations > 0) feed.submit();
    };
    try {
      loops(at_case);
    } catch (...) {
      try {
        hand_on_open_cases();
      } catch (...) {
        // The run had already ended (a failure the loop was told of): it is what reaches the
        // caller.
      }
      throw;
    }
    hand_on_open_cases();
  }

  // The run state as the part's evaluations leave it; false when one of them stops the run
  // (it stops it in its worker too, in its turn; nothing after it is handed on).
  bool carry_part(const CasePart& s) {
    try {
      for (int i = s.first; i < s.first + s.count; ++i) {
        Case c = sweep_.cs;
        if (core_.vary) core_.vary(c, i);
        carry_rv_state(model_, c, sweep_.run);
      }
    } catch (const ProgramStop&) {
      return false;
    }
    return true;
  }

  Frame& frame_;
  RvSweep& sweep_;
  const Model& model_;
  const int threads_;
  const bool short_col_;
  const RvCaseCore& core_;
  std::streambuf& sum_file_;
  std::streambuf& col_file_;
  std::streambuf& con_out_;
  std::streambuf& con_err_;
  // The warnings of each case pass through the run's counting sink in loop order, as in the
  // one-thread run; what the sink shows goes to the console's own error buffer, since the loop
  // redirects the console's streams while the writer works.
  std::ostream warnings_out_;
  Retarget retarget_;
  std::streambuf& warnings_in_;
  // The scratch space of each thread, built at its first case (a short run on many threads
  // builds the few it uses); its sink is pointed at the case in hand.
  std::vector<std::unique_ptr<RvScratch>> scratch_;
  const MessageSink frame_sink_;
  // The results of the evaluation before, in loop order (the writer's).
  RvResult before_;
  ColumnLine line_;  // the writer's line of a deferred evaluation
};

}  // namespace

void run_rv_cases(Frame& frame, RvSweep& sweep, int threads, bool short_col,
                  const RvCaseCore& core, const Loops& loops) {
  RvCasesRun(frame, sweep, threads, short_col, core).run(loops);
}

}  // namespace tremo
