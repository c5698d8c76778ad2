#pragma once
// Shards of a sweep: `--shard K/N` runs the K-th of N contiguous slices of the cases in loop
// order and writes its summary and column files under names that carry the shard
// ("name.shard-K-of-N.ext"), with a manifest beside them that tremo-merge reads. A run without
// the option is not touched by anything here.
//
// The files of a shard are those of the whole run with only the lines of its own cases in the
// case part: everything written between the end of case i-1 and the end of case i (the lines
// of the loop levels that open case i included) belongs to case i; what is written after the
// last case belongs to the end of the file. The manifest gives the byte offsets where the case
// part begins and ends, so the merge joins the pieces without knowing any layout.
#include <cstdint>
#include <functional>
#include <ostream>
#include <span>
#include <streambuf>
#include <string>
#include <string_view>
#include <vector>


namespace tremo {

class Frame;

// The first line of a manifest. Format 2 adds the digests of the shard files and the line
// counts of their case parts to the offsets of format 1.
inline constexpr const char* kShardFormat = "tremo-shard 2";

struct ShardChoice {
  int k = 0;  // 1..n
  int n = 0;  // 0: not a shard run
  bool active() const { return n > 0; }
};

// "K/N" with 1 <= K <= N; false (with the reason in `error`) otherwise.
bool parse_shard_choice(std::string_view text, ShardChoice& choice, std::string& error);

// The name of a shard's file: ".shard-K-of-N" before the extension of the last path component
// ("peaksweep.sum" -> "peaksweep.shard-2-of-3.sum"), or appended when it has none.
std::string shard_file_name(const std::string& name, const ShardChoice& choice);

// Cases [first, last) of `total`, 0-based: first = (K-1)*total/N, last = K*total/N, so the
// slices differ by at most one case and shards beyond the case count are empty.
struct CaseRange {
  std::int64_t first = 0, last = 0;
};
CaseRange shard_cases(std::int64_t total, const ShardChoice& choice);

// Which cases before the slice a shard evaluates again (outputs discarded) so that the values a
// case leaves in the parameter set for the next one are those of the whole run.
struct ReplayPlan {
  bool all = false;                 // every case before the slice
  std::int64_t at[2] = {-1, -1};    // otherwise these (−1: none)
};

// The plan of the RV programs. Every evaluation rewrites all it leaves behind except the three
// avib values, which only an oscillator or instrument evaluation writes (PGA and PGV rows show
// those of the latest one), and except where a Trms4osc table has no value for a case, when the
// evaluation ends early and leaves the values of the one before. Without tables (osc_crrctn 0,
// 1 or 2) the case before the slice and the latest oscillator or instrument case before it
// carry all; with tables every earlier case is evaluated again.
// `writes_avib(i)`: case i is an oscillator or instrument case (a period other than 0 and −1).
ReplayPlan rv_replay_plan(std::int64_t first, int osc_crrctn,
                          const std::function<bool(std::int64_t)>& writes_avib);

// The digit of `level` in case i of nested loops: `order` names the levels outermost first,
// `count(c)` gives each level's count.
int nested_index(std::int64_t i, std::string_view order, char level,
                 const std::function<int(char)>& count);

// A stream buffer that takes every character and keeps none.
class DiscardBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// The shard state of a run: the slice, the case cursor the loops advance, the offsets of the
// case parts and the files a shard writes in place of the run's own.
class ShardRun {
 public:
  ShardChoice choice;

  bool active() const { return choice.active(); }
  // The name a file of the run is written under.
  std::string file(const std::string& name) const {
    return active() ? shard_file_name(name, choice) : name;
  }

  // Before the loops: the case count and the replay plan. The output of the cases before the
  // slice is discarded from here on.
  void begin_cases(Frame& frame, std::int64_t total, const ReplayPlan& plan = {});
  // The first case of the slice (0 when not sharding).
  std::int64_t first() const { return range_.first; }

  // What the run does with a case: evaluate it (in the slice, or evaluated again before it),
  // only pass on its run state (before the slice: prepare the case and carry its values
  // forward, without evaluating it), or nothing (after the slice).
  enum class Work { evaluate, carry_state, none };

  // One case in loop order: `body` (the evaluation and lines) or `carry` (the run-state
  // replay) as the case asks; then the cursor moves on. Without a shard it just runs `body`.
  template <class F, class G>
  void run_case(F&& body, G&& carry) {
    if (!active()) {
      body();
      return;
    }
    switch (work(index_)) {
      case Work::evaluate: body(); break;
      case Work::carry_state: carry(); break;
      case Work::none: break;
    }
    end_case();
  }

  // The same for a loop body, at its top:
  //   const auto shard_case = frame.shard().enter_case();
  //   if (shard_case.carry_state()) { ...replay...; continue; }
  //   if (!shard_case) continue;
  // The cursor moves on when the guard goes out of scope at the end of the body (so it must be
  // a variable of the body, not of an if statement).
  class Case {
   public:
    Case(ShardRun* run, Work w) : run_(run), work_(w) {}
    Case(const Case&) = delete;
    Case& operator=(const Case&) = delete;
    ~Case() {
      if (run_) run_->end_case();
    }
    explicit operator bool() const { return work_ == Work::evaluate; }
    bool carry_state() const { return work_ == Work::carry_state; }

   private:
    ShardRun* run_;
    Work work_;
  };
  Case enter_case() {
    return active() ? Case(this, work(index_)) : Case(nullptr, Work::evaluate);
  }

  // After the loops: output goes to the files again.
  void end_cases();

  // A file the run rewrites for every case ("SD_sims.out"): the shard writes `shard_name`, and
  // the merge keeps the one of the shard that holds the last case.
  void add_last_case_file(const std::string& name, const std::string& shard_name);

  // The manifest, after the files were closed.
  struct Clock {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    double elapsed = 0;
    bool wall_clock = false;
  };
  void write_manifest(const Frame& frame, const Clock& clock) const;

  // The summary offset of the elapsed-time line of the end of the run.
  void mark_elapsed(std::ostream& sum);

 private:
  Work work(std::int64_t i) const;
  void end_case();
  void set_discard(bool on);
  void mark_begin();
  void mark_end();

  Frame* frame_ = nullptr;
  std::int64_t total_ = 0, index_ = 0;
  bool cases_begun_ = false;
  CaseRange range_;
  ReplayPlan plan_;
  bool discarding_ = false;
  std::streambuf* saved_[3] = {nullptr, nullptr, nullptr};
  DiscardBuffer discard_;
  std::int64_t sum_begin_ = -1, sum_end_ = -1, col_begin_ = -1, col_end_ = -1, elapsed_at_ = -1;
  std::vector<std::pair<std::string, std::string>> last_case_files_;
};

}  // namespace tremo
