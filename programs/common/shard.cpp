/*
 * Decides for each case of a sweep whether a shard evaluates it, only carries its state or skips
 * it, and keeps just the slice's output. begin_cases fixes the slice and the replay plan; after
 * that each case asks work() what to do and ends in end_case, which advances index_ and switches
 * the summary, column and console streams between their own buffers and discard_ at the slice's
 * edges. The byte offsets noted at those edges go into the manifest. The order is begin_cases, the
 * loops, end_cases, mark_elapsed, then write_manifest once the output files are closed, because it
 * reads them back from disk.
 */
#include "common/shard.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "common/frame.h"
#include "common/loop_nest.h"
#include "model/banner.h"
#include "run/sha256.h"
#include "run/stop.h"

#ifndef TREMO_VERSION
#define TREMO_VERSION "unknown"
#endif

namespace tremo {
namespace {

bool parse_int(std::string_view s, int& v) {
  // from_chars takes no leading blank or plus sign and reports overflow through ec. The
  // end-pointer test rejects trailing text such as "2x". A negative number passes here and is left
  // to the caller's range check.
  if (s.empty()) return false;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size();
}

// Position of the extension dot in the last path component, or npos.
std::size_t extension_dot(const std::string& name) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = name.find_last_of('.');
  // A dot that starts the last component (".sum") or sits in a directory name ("out.d/run": dot at
  // 3, component from 6) is no extension.
  if (dot == std::string::npos || dot <= start) return std::string::npos;
  return dot;
}

// `ext` brings its own dot; an empty `ext` strips the extension.
std::string with_extension(const std::string& name, const std::string& ext) {
  const std::size_t dot = extension_dot(name);
  return (dot == std::string::npos ? name : name.substr(0, dot)) + ext;
}

std::string digest_of(const std::string& path) {
  const auto d = sha256_file_hex(path);
  return d ? "sha256:" + *d : "unreadable";
}

// A shard file as the manifest describes it: its size, digest and the lines of its case part.
struct FileFacts {
  std::int64_t size = -1;
  std::string digest = "unreadable";
  std::int64_t case_lines = -1;
};

// The file is read in binary so that its size and the offsets count the same bytes. When it cannot
// be opened or read, the defaults (-1 and "unreadable") stand and end up in the manifest.
FileFacts facts_of(const std::string& path, std::int64_t begin, std::int64_t end) {
  FileFacts f;
  std::ifstream in(path, std::ios::binary);
  if (!in) return f;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return f;
  f.size = static_cast<std::int64_t>(bytes.size());
  f.digest = "sha256:" + sha256_hex(bytes);
  // Offsets that were never marked (-1) or lie beyond the file leave case_lines at -1, which keeps
  // them apart from an empty case part, whose count is 0.
  if (begin >= 0 && begin <= end && end <= f.size) {
    f.case_lines = std::count(bytes.begin() + begin, bytes.begin() + end, '\n');
  }
  return f;
}

}  // namespace

bool parse_shard_choice(std::string_view text, ShardChoice& choice, std::string& error) {
  const std::size_t slash = text.find('/');
  int k = 0, n = 0;
  if (slash == std::string_view::npos || !parse_int(text.substr(0, slash), k) ||
      !parse_int(text.substr(slash + 1), n)) {
    error = "--shard takes K/N, two whole numbers (for example 2/8), not \"" +
            std::string(text) + "\"";
    return false;
  }
  if (n < 1 || k < 1 || k > n) {
    error = "--shard " + std::string(text) + ": K must be 1 to N and N at least 1";
    return false;
  }
  // `choice` is written only after both checks pass, so a rejected text leaves it as it was.
  choice.k = k;
  choice.n = n;
  return true;
}

std::string shard_file_name(const std::string& name, const ShardChoice& s) {
  const std::string infix = ".shard-" + std::to_string(s.k) + "-of-" + std::to_string(s.n);
  const std::size_t dot = extension_dot(name);
  if (dot == std::string::npos) return name + infix;
  return name.substr(0, dot) + infix + name.substr(dot);
}

CaseRange shard_cases(std::int64_t total, const ShardChoice& s) {
  if (!s.active()) return {0, total};
  // Multiplying before dividing lets the end of shard K equal the start of shard K+1, with no gap
  // or overlap. Ten cases in three shards give [0,3), [3,6) and [6,10).
  return {total * (s.k - 1) / s.n, total * s.k / s.n};
}

ReplayPlan rv_replay_plan(std::int64_t first, int osc_crrctn,
                          const std::function<bool(std::int64_t)>& writes_avib) {
  ReplayPlan plan;
  if (first <= 0) return plan;
  if (osc_crrctn < 0 || osc_crrctn > 2) {
    plan.all = true;
    return plan;
  }
  // at[1] is the case just before the slice, and at[0] the nearest earlier one that writes the
  // avib values; both may be the same case. With first = 6 and case 3 the latest to write them,
  // the plan is {3, 5}. If none does, at[0] stays -1.
  plan.at[1] = first - 1;
  for (std::int64_t j = first - 1; j >= 0; --j) {
    if (writes_avib(j)) {
      plan.at[0] = j;
      break;
    }
  }
  return plan;
}

int nested_index(std::int64_t i, std::string_view order, char level,
                 const std::function<int(char)>& count) {
  return LoopNest(order, count).at(i)[level];
}

ShardRun::Work ShardRun::work(std::int64_t i) const {
  if (i >= range_.first && i < range_.last) return Work::evaluate;
  if (i >= range_.first) return Work::none;
  // Only cases before the slice get this far. Indexes start at 0, so a plan entry of -1 matches no
  // case.
  return plan_.all || i == plan_.at[0] || i == plan_.at[1] ? Work::evaluate : Work::carry_state;
}

void ShardRun::set_discard(bool on) {
  // A second switch-on would store discard_ itself in saved_ and lose the real buffers, so a
  // repeated request returns here.
  if (on == discarding_) return;
  std::ostream* streams[3] = {&frame_->summary(), &frame_->columns(), &frame_->con.out};
  for (int s = 0; s < 3; ++s) {
    if (on) {
      saved_[s] = streams[s]->rdbuf(&discard_);
    } else {
      streams[s]->rdbuf(saved_[s]);
    }
  }
  discarding_ = on;
}

// Offsets have to be taken while the real buffers are attached: on discard_ tellp gives -1, as
// that buffer does not support seeking.
void ShardRun::mark_begin() {
  sum_begin_ = static_cast<std::int64_t>(frame_->summary().tellp());
  col_begin_ = static_cast<std::int64_t>(frame_->columns().tellp());
}

void ShardRun::mark_end() {
  sum_end_ = static_cast<std::int64_t>(frame_->summary().tellp());
  col_end_ = static_cast<std::int64_t>(frame_->columns().tellp());
}

void ShardRun::begin_cases(Frame& frame, std::int64_t total, const ReplayPlan& plan) {
  if (!active()) return;
  frame_ = &frame;
  total_ = total;
  index_ = 0;
  cases_begun_ = true;
  range_ = shard_cases(total, choice);
  plan_ = plan;
  // An empty slice gets both marks at the current position, giving a case part of zero length, and
  // then discards the output of all cases. Two cases in three shards leave shard 1 with [0,0).
  // With no cases at all there is nothing to discard.
  if (range_.first == range_.last) {
    mark_begin();
    mark_end();
    if (range_.last < total_) set_discard(true);
  } else if (range_.first > 0) {
    set_discard(true);
  } else {
    mark_begin();
  }
}

void ShardRun::end_case() {
  ++index_;
  // The marks of an empty slice were set in begin_cases; going on would switch its output back on
  // when index_ reaches range_.first.
  if (range_.first == range_.last) return;
  // index_ now counts finished cases, so output resumes as soon as the case before the slice ends,
  // in time for the loop-level lines that open the first case. For [3,6) that is after the third
  // case. A slice starting at 0 never matches here and is marked in begin_cases.
  if (index_ == range_.first) {
    set_discard(false);
    mark_begin();
  }
  if (index_ == range_.last) {
    // The end is marked before the buffers are swapped. The shard holding the last case keeps its
    // output on.
    mark_end();
    if (range_.last < total_) set_discard(true);
  }
}

void ShardRun::end_cases() {
  if (!active() || !cases_begun_) return;
  // The buffers are restored before the count is checked, so the streams are whole again even when
  // the run stops here.
  set_discard(false);
  if (index_ != total_) {
    stop_program(" The sweep ran " + std::to_string(index_) + " cases where " +
                 std::to_string(total_) + " were counted; the shard files are incomplete; QUITTING");
  }
}

void ShardRun::add_last_case_file(const std::string& name, const std::string& shard_name) {
  last_case_files_.emplace_back(name, shard_name);
}

void ShardRun::mark_elapsed(std::ostream& sum) {
  // Records the position at the moment of the call, so it belongs directly before the elapsed-time
  // line is written.
  if (active()) elapsed_at_ = static_cast<std::int64_t>(sum.tellp());
}

void ShardRun::write_manifest(const Frame& frame, const Clock& clock) const {
  if (!active()) return;
  // The extension is replaced first and the shard infix added second: "a.sum" becomes
  // "a.shard-2-of-3.manifest".
  const std::string manifest = file(with_extension(frame.names().sum, ".manifest"));
  // "peaksweep_qdraw.ctl" -> the program
  const std::string program = with_extension(std::string(frame.config.default_ctl), "");
  std::ofstream out(manifest, std::ios::out | std::ios::trunc);
  if (!out) stop_program(" Cannot create the shard manifest \"" + manifest + "\"; QUITTING");
  char start[64];
  std::snprintf(start, sizeof start, "%04d-%02d-%02d %02d:%02d:%06.3f", clock.year, clock.month,
                clock.day, clock.hour, clock.minute, clock.second);
  char elapsed[64];
  std::snprintf(elapsed, sizeof elapsed, "%.9g", clock.elapsed);
  const std::string sum_file = file(frame.names().sum), col_file = file(frame.names().col);
  const FileFacts sum = facts_of(sum_file, sum_begin_, sum_end_);
  const FileFacts col = facts_of(col_file, col_begin_, col_end_);
  // Case numbers are written 1-based and inclusive: [3,6) gives first_case 4 and last_case 6. An
  // empty slice shows a first_case one above its last_case.
  out << "format = " << kShardFormat << '\n'
      << "program = " << program << '\n'
      << "version = " << TREMO_VERSION << " (" << kTremoVersion << ")\n"
      << "control_file = " << frame.names().ctl << '\n'
      << "control_digest = " << digest_of(frame.names().ctl) << '\n'
      << "params_file = " << frame.names().params << '\n'
      << "params_digest = " << digest_of(frame.names().params) << '\n'
      << "shard = " << choice.k << '\n'
      << "shards = " << choice.n << '\n'
      << "first_case = " << range_.first + 1 << '\n'
      << "last_case = " << range_.last << '\n'
      << "total_cases = " << total_ << '\n'
      << "manifest_file = " << manifest << '\n'
      << "summary = " << frame.names().sum << '\n'
      << "summary_file = " << sum_file << '\n'
      << "summary_size = " << sum.size << '\n'
      << "summary_digest = " << sum.digest << '\n'
      << "summary_cases_begin = " << sum_begin_ << '\n'
      << "summary_cases_end = " << sum_end_ << '\n'
      << "summary_cases_lines = " << sum.case_lines << '\n'
      << "summary_elapsed_at = " << elapsed_at_ << '\n'
      << "column = " << frame.names().col << '\n'
      << "column_file = " << col_file << '\n'
      << "column_size = " << col.size << '\n'
      << "column_digest = " << col.digest << '\n'
      << "column_cases_begin = " << col_begin_ << '\n'
      << "column_cases_end = " << col_end_ << '\n'
      << "column_cases_lines = " << col.case_lines << '\n';
  for (const auto& [name, shard_name] : last_case_files_) {
    out << "last_case_file = " << name << " <- " << shard_name << '\n'
        << "last_case_digest = " << digest_of(shard_name) << '\n';
  }
  out << "start = " << start << '\n'
      << "elapsed = " << elapsed << '\n'
      << "timing = " << (clock.wall_clock ? "wall_clock" : "processor") << '\n';
  // Closing flushes what is still buffered, so a failed write may show only in the test after it.
  out.close();
  if (!out) stop_program(" Cannot write the shard manifest \"" + manifest + "\"; QUITTING");
}

}  // namespace tremo
