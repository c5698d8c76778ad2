#pragma once
// Finds the lines of a text that hold a value that is not finite, as the edit-descriptor layer
// renders one: a field "NaN", "Inf" or "Infinity", with or without a sign, standing alone (no
// letter, digit or underscore touching it, so a column tag such as "Info" is not one). The text
// is fed in pieces of any size, as a file is written; a field split between two pieces is found.
#include <cstddef>
#include <string>

namespace tremo {

class NonFiniteScan {
 public:
  void feed(const char* p, std::size_t n);

  // The lines holding such a field (a last line without its line end counts once it is found).
  long long lines() const { return bad_lines_ + (open_line_bad() ? 1 : 0); }
  // 1-based number of the first such line, and its first characters (at most kShown); 0 and ""
  // when there is none.
  long long first_line() const { return first_line_ != 0 || !open_line_bad() ? first_line_ : line_; }
  const std::string& first_text() const {
    return first_line_ != 0 || !open_line_bad() ? first_text_ : line_start_;
  }
  static constexpr std::size_t kShown = 72;

 private:
  void end_line();
  void check_word();
  bool word_is_value() const;
  // The line being fed holds such a field (its last word included, though it may go on).
  bool open_line_bad() const { return current_bad_ || (in_word_ && word_is_value()); }

  long long line_ = 1;  // the line being fed
  long long bad_lines_ = 0, first_line_ = 0;
  bool current_bad_ = false;
  std::string line_start_;  // the first kShown characters of the line being fed
  std::string first_text_;
  // A word that starts with N or I: its first 9 characters (a longer word is not such a field).
  char word_[9] = {};
  std::size_t word_n_ = 0;
  bool in_word_ = false;         // a word that may be such a field was cut by the last piece
  bool prev_word_char_ = false;  // the last character fed was a letter, digit or underscore
};

}  // namespace tremo
