#include "run/non_finite_scan.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace tremo {

namespace {

bool word_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

// The first 'N' or 'I' in [p, end), or end: every field of a value that is not finite starts
// with one of the two, and the digits and exponents of finite values hold neither.
const char* next_candidate(const char* p, const char* end) {
  const void* n = std::memchr(p, 'N', static_cast<std::size_t>(end - p));
  const char* limit = n ? static_cast<const char*>(n) : end;
  const void* i = std::memchr(p, 'I', static_cast<std::size_t>(limit - p));
  return i ? static_cast<const char*>(i) : limit;
}

}  // namespace

bool NonFiniteScan::word_is_value() const {
  const std::string_view w(word_, std::min(word_n_, sizeof word_));
  return word_n_ <= sizeof word_ && (w == "NaN" || w == "Inf" || w == "Infinity");
}

void NonFiniteScan::check_word() {
  if (word_is_value()) current_bad_ = true;
  word_n_ = 0;
  in_word_ = false;
}

void NonFiniteScan::end_line() {
  if (current_bad_) {
    ++bad_lines_;
    if (first_line_ == 0) {
      first_line_ = line_;
      first_text_ = line_start_;
    }
  }
  current_bad_ = false;
  line_start_.clear();
  ++line_;
}

void NonFiniteScan::feed(const char* p, std::size_t n) {
  const char* const end = p + n;
  while (p < end) {
    const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
    const char* line_end = nl ? static_cast<const char*>(nl) : end;
    if (line_start_.size() < kShown) {
      line_start_.append(p, std::min<std::size_t>(kShown - line_start_.size(),
                                                  static_cast<std::size_t>(line_end - p)));
    }
    const char* q = p;
    // A word cut by the end of the last piece: its rest first.
    if (in_word_) {
      while (q < line_end && word_char(*q)) {
        if (word_n_ < sizeof word_) word_[word_n_] = *q;
        ++word_n_;
        ++q;
      }
      if (q == line_end && !nl) {
        prev_word_char_ = true;
        return;
      }
      check_word();
    }
    // Then each field that starts with N or I at a word start.
    for (q = next_candidate(q, line_end); q < line_end; q = next_candidate(q, line_end)) {
      const bool starts_word = q > p ? !word_char(q[-1]) : !prev_word_char_;
      if (!starts_word) {
        ++q;
        continue;
      }
      in_word_ = true;
      word_n_ = 0;
      while (q < line_end && word_char(*q)) {
        if (word_n_ < sizeof word_) word_[word_n_] = *q;
        ++word_n_;
        ++q;
      }
      if (q == line_end && !nl) {  // the word goes on in the next piece
        prev_word_char_ = true;
        return;
      }
      check_word();
    }
    prev_word_char_ = line_end > p && word_char(line_end[-1]);
    if (!nl) return;
    end_line();
    prev_word_char_ = false;
    p = line_end + 1;
  }
}

}  // namespace tremo
