// List-directed (free-format) reading, with the rules of a Fortran list-directed READ.
#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <type_traits>

#include "textio/list_directed.h"
#include "run/stop.h"
#include "textio/text.h"

namespace tremo {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }
bool ends_token(char c) { return is_blank(c) || c == ',' || c == '/'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

bool equals_nocase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string quoted(std::string_view token) { return quote_token(token); }

// What the scanner hands to the next item of the list.
enum class Kind { value, null, slash, end_of_file, error };

// Splits the records of one read into values, null values and the slash. Blanks, tabs and the
// end of a record separate values; a comma separates them too, and a comma with nothing but blanks
// (or record ends) since the last comma or the start of the read gives a null value.
class Scanner {
 public:
  explicit Scanner(RecordReader& reader) : reader_(reader) {}

  // Every read starts with a new record, even one with nothing to fill.
  bool start() { return fetch(); }

  Kind next() {
    if (repeat_left_ > 0) {
      --repeat_left_;
      return repeat_kind_;
    }
    for (;;) {
      while (pos_ < rec_.size() && is_blank(rec_[pos_])) ++pos_;
      if (pos_ >= rec_.size()) {
        if (!fetch()) return Kind::end_of_file;
        continue;
      }
      const char c = rec_[pos_];
      if (c == ',') {
        ++pos_;
        if (after_comma_) return Kind::null;
        after_comma_ = true;
        continue;
      }
      if (c == '/') return Kind::slash;
      after_comma_ = false;
      return constant();
    }
  }

  const std::string& token() const { return token_; }
  bool token_quoted() const { return quoted_; }
  const std::string& error() const { return error_; }

  // Values left on the record the read ended on, after the last one it took: the rest of a
  // repeat count, then each number up to a slash, the end of the record or the first text that
  // is no number (a comment such as "! magnitudes").
  int values_left() const;

 private:
  bool fetch() {
    pos_ = 0;
    if (!reader_.next(rec_)) {
      rec_.clear();
      return false;
    }
    return true;
  }

  // A value at pos_, possibly with a repeat count: "r*c" is c r times, "r*" is r null values.
  Kind constant() {
    std::size_t j = pos_;
    while (j < rec_.size() && is_digit(rec_[j])) ++j;
    if (j > pos_ && j < rec_.size() && rec_[j] == '*') {
      const std::string_view digits(rec_.data() + pos_, j - pos_);
      long long count = 0;
      for (char d : digits) {
        count = count * 10 + (d - '0');
        if (count > std::numeric_limits<int>::max()) break;
      }
      if (count == 0 || count > std::numeric_limits<int>::max()) {
        std::size_t end = j;
        while (end < rec_.size() && !ends_token(rec_[end])) ++end;
        error_ = quoted(std::string_view(rec_.data() + pos_, end - pos_)) +
                 (count == 0 ? " has a zero repeat count" : " has too large a repeat count");
        return Kind::error;
      }
      pos_ = j + 1;
      Kind kind = Kind::null;
      if (pos_ < rec_.size() && !ends_token(rec_[pos_])) {
        kind = single();
        if (kind != Kind::value) return kind;
      }
      repeat_kind_ = kind;
      repeat_left_ = static_cast<int>(count) - 1;
      return kind;
    }
    return single();
  }

  // One value without a repeat count: a quoted text (which may go on over records, a doubled
  // quote standing for one) or a run of characters up to the next separator.
  Kind single() {
    token_.clear();
    quoted_ = false;
    const char q = rec_[pos_];
    if (q == '\'' || q == '"') {
      quoted_ = true;
      ++pos_;
      for (;;) {
        if (pos_ >= rec_.size()) {
          if (!fetch()) return Kind::end_of_file;
          continue;
        }
        const char c = rec_[pos_++];
        if (c != q) {
          token_ += c;
        } else if (pos_ < rec_.size() && rec_[pos_] == q) {
          token_ += q;
          ++pos_;
        } else {
          return Kind::value;
        }
      }
    }
    const std::size_t start = pos_;
    while (pos_ < rec_.size() && !ends_token(rec_[pos_])) ++pos_;
    token_.assign(rec_, start, pos_ - start);
    return Kind::value;
  }

  RecordReader& reader_;
  std::string rec_;
  std::size_t pos_ = 0;
  bool after_comma_ = true;  // the start of a read counts as just after a comma
  int repeat_left_ = 0;
  Kind repeat_kind_ = Kind::null;
  std::string token_;
  bool quoted_ = false;
  std::string error_;
};

// An integer constant: an optional sign and digits, nothing else.
bool parse_integer(std::string_view s, int& out, std::string& error) {
  std::size_t k = 0;
  bool negative = false;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) negative = s[k++] == '-';
  if (k == s.size()) {
    error = quoted(s) + " is not an integer";
    return false;
  }
  long long value = 0;
  const long long limit = negative ? -static_cast<long long>(std::numeric_limits<int>::min())
                                   : std::numeric_limits<int>::max();
  bool overflow = false;
  for (; k < s.size(); ++k) {
    if (!is_digit(s[k])) {
      error = quoted(s) + " is not an integer";
      return false;
    }
    if (!overflow) {
      value = value * 10 + (s[k] - '0');
      overflow = value > limit;
    }
  }
  if (overflow) {
    error = quoted(s) + " is out of the range of an integer";
    return false;
  }
  out = static_cast<int>(negative ? -value : value);
  return true;
}

// How a real constant was read: a finite value, not a number at all, or the forms of a number
// that no model value may take (infinity, not-a-number, beyond the range of T).
enum class RealForm { finite, not_a_number, non_finite, out_of_range };

// A real constant: optional sign; digits with an optional decimal point (at least one digit);
// an optional exponent "e", "d" or "q" (either case) with optional sign and digits, or a signed
// exponent without a letter ("1.5-3"). "inf", "infinity" and "nan" (either case) are recognised
// and refused, as are values beyond the range of T; values below its smallest become zero.
template <class T>
RealForm parse_real(std::string_view s, T& out) {
  std::size_t k = 0;
  bool negative = false;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) negative = s[k++] == '-';

  const std::string_view rest = s.substr(k);
  if (equals_nocase(rest, "inf") || equals_nocase(rest, "infinity")) return RealForm::non_finite;
  if (equals_nocase(rest.substr(0, 3), "nan") &&
      (rest.size() == 3 || (rest[3] == '(' && rest.back() == ')'))) {
    return RealForm::non_finite;
  }

  const std::size_t int_begin = k;
  while (k < s.size() && is_digit(s[k])) ++k;
  const std::string_view int_digits = s.substr(int_begin, k - int_begin);
  std::string_view frac_digits;
  if (k < s.size() && s[k] == '.') {
    const std::size_t frac_begin = ++k;
    while (k < s.size() && is_digit(s[k])) ++k;
    frac_digits = s.substr(frac_begin, k - frac_begin);
  }
  if (int_digits.empty() && frac_digits.empty()) return RealForm::not_a_number;

  bool exp_negative = false;
  std::string_view exp_digits;
  if (k < s.size()) {
    const char c = lower(s[k]);
    if (c == 'e' || c == 'd' || c == 'q') ++k;
    else if (c != '+' && c != '-') return RealForm::not_a_number;
    if (k < s.size() && (s[k] == '+' || s[k] == '-')) exp_negative = s[k++] == '-';
    const std::size_t exp_begin = k;
    while (k < s.size() && is_digit(s[k])) ++k;
    exp_digits = s.substr(exp_begin, k - exp_begin);
    if (exp_digits.empty() || k != s.size()) return RealForm::not_a_number;
  }

  // The exponent, capped far beyond any range so that it cannot overflow.
  long long exponent = 0;
  for (char d : exp_digits) exponent = std::min(exponent * 10 + (d - '0'), 1000000LL);
  if (exp_negative) exponent = -exponent;

  std::string text;
  text.reserve(int_digits.size() + frac_digits.size() + 16);
  if (negative) text += '-';
  text += int_digits.empty() ? std::string_view("0") : int_digits;
  text += '.';
  text += frac_digits;
  text += 'e';
  text += std::to_string(exponent);

  T value{};
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  if (result.ec == std::errc::result_out_of_range) {
    // Decimal exponent of the leading digit decides between overflow and underflow.
    const std::size_t lead = int_digits.find_first_not_of('0');
    long long magnitude = exponent;
    if (lead != std::string_view::npos) {
      magnitude += static_cast<long long>(int_digits.size() - lead);
    } else {
      const std::size_t frac_lead = frac_digits.find_first_not_of('0');
      magnitude -= static_cast<long long>(frac_lead == std::string_view::npos ? 0 : frac_lead);
    }
    if (magnitude > 0) return RealForm::out_of_range;
    value = negative ? -T(0) : T(0);
  } else if (result.ec != std::errc() || result.ptr != text.data() + text.size()) {
    return RealForm::not_a_number;
  }
  out = value;
  return RealForm::finite;
}

// A logical constant: an optional period, then T or F (either case), then anything.
bool parse_logical(std::string_view s, bool& out) {
  std::size_t k = (!s.empty() && s[0] == '.') ? 1 : 0;
  if (k >= s.size()) return false;
  const char c = lower(s[k]);
  if (c != 't' && c != 'f') return false;
  out = c == 't';
  return true;
}

int Scanner::values_left() const {
  int n = repeat_kind_ == Kind::value ? repeat_left_ : 0;
  std::size_t pos = pos_;
  for (;;) {
    while (pos < rec_.size() && (is_blank(rec_[pos]) || rec_[pos] == ',')) ++pos;
    if (pos >= rec_.size() || rec_[pos] == '/') return n;
    const std::size_t start = pos;
    while (pos < rec_.size() && !ends_token(rec_[pos])) ++pos;
    std::string_view token(rec_.data() + start, pos - start);
    int count = 1;
    const std::size_t star = token.find('*');
    if (star != std::string_view::npos && star > 0) {
      int r = 0;
      std::string error;
      if (!parse_integer(token.substr(0, star), r, error) || r < 1) return n;
      count = r;
      token = token.substr(star + 1);
    }
    float value = 0;
    if (parse_real(token, value) == RealForm::not_a_number) return n;  // inf, 1e39: numbers too
    n += count;
  }
}

enum class Step { more, done, failed };

class ListReader {
 public:
  explicit ListReader(RecordReader& reader) : reader_(reader), scan_(reader) {}

  ReadOutcome run(std::initializer_list<ListItem> items) {
    if (!scan_.start()) return end_of_file();
    started_ = true;
    return more(items);
  }

  int values_left() const { return started_ && !ended_ ? scan_.values_left() : 0; }

  // Further items of the same read statement (the first call starts the statement). After a
  // slash the items are left unchanged; after a failure the outcome stays the failure.
  ReadOutcome more(std::initializer_list<ListItem> items) {
    if (!started_) return run(items);
    if (outcome_.status != ReadStatus::ok || ended_) return outcome_;
    for (const ListItem& item : items) {
      const Step step = std::visit([this](auto ref) { return fill(ref); }, item.ref());
      if (step == Step::failed) return outcome_;
      if (step == Step::done) {
        ended_ = true;
        break;
      }
    }
    outcome_.line = reader_.line_number();
    return outcome_;
  }

 private:
  template <class T>
  Step fill(T* target) {
    return fill_one(*target);
  }
  template <class T>
  Step fill(std::span<T> targets) {
    for (T& target : targets) {
      const Step step = fill_one(target);
      if (step != Step::more) return step;
    }
    return Step::more;
  }

  template <class T>
  Step fill_one(T& target) {
    switch (scan_.next()) {
      case Kind::null:
        return Step::more;
      case Kind::slash:
        return Step::done;
      case Kind::end_of_file:
        outcome_ = end_of_file();
        return Step::failed;
      case Kind::error:
        return fail(scan_.error());
      case Kind::value:
        break;
    }
    const std::string& token = scan_.token();
    if constexpr (std::is_same_v<T, std::string>) {
      target = token;
    } else if constexpr (std::is_same_v<T, int>) {
      std::string error;
      if (scan_.token_quoted() || !parse_integer(token, target, error)) {
        return fail(error.empty() ? quoted(token) + " is not an integer" : error);
      }
    } else if constexpr (std::is_same_v<T, bool>) {
      if (scan_.token_quoted() || !parse_logical(token, target)) {
        return fail(quoted(token) + " is not a logical value (T or F)");
      }
    } else {
      const RealForm form =
          scan_.token_quoted() ? RealForm::not_a_number : parse_real(token, target);
      switch (form) {
        case RealForm::finite:
          break;
        case RealForm::not_a_number:
          return fail(quoted(token) + " is not a number");
        case RealForm::non_finite:
          return fail(quoted(token) + " is not a finite number");
        case RealForm::out_of_range:
          return fail(quoted(token) + " is beyond the range of a " +
                      (std::is_same_v<T, float> ? "single" : "double") + "-precision number");
      }
    }
    return Step::more;
  }

  Step fail(std::string detail) {
    outcome_.status = ReadStatus::error;
    outcome_.line = reader_.line_number();
    outcome_.detail = std::move(detail);
    return Step::failed;
  }

  // The read wanted the record after the last one.
  ReadOutcome end_of_file() const {
    return ReadOutcome{ReadStatus::end_of_file, reader_.line_number() + 1, "end of file"};
  }

  RecordReader& reader_;
  Scanner scan_;
  ReadOutcome outcome_;
  bool started_ = false;
  bool ended_ = false;
};

}  // namespace

struct ListStatement::Impl {
  explicit Impl(RecordReader& r) : reader(r) {}
  ListReader reader;
};

ListStatement::ListStatement(RecordReader& reader)
    : reader_(reader), impl_(std::make_unique<Impl>(reader)) {}
ListStatement::~ListStatement() = default;

ReadOutcome ListStatement::read(std::initializer_list<ListItem> items) {
  return impl_->reader.more(items);
}

void ListStatement::read(std::string_view expected, std::initializer_list<ListItem> items) {
  const ReadOutcome outcome = impl_->reader.more(items);
  if (outcome.status != ReadStatus::ok) {
    stop_input_error(reader_, outcome.line, expected, outcome.detail);
  }
}

int ListStatement::values_left() const { return impl_->reader.values_left(); }

void warn_values_left(const RecordReader& reader, const ListStatement& read,
                      std::string_view count_name, int count) {
  const int left = read.values_left();
  if (left == 0 || reader.warnings() == nullptr) return;
  std::ostream& out = *reader.warnings();
  out << " Warning: file \"" << reader.name() << "\", line " << reader.line_number() << ": "
      << count_name << " is " << count << ", but the line holds " << left
      << (left == 1 ? " more value, which was ignored" : " more values, which were ignored")
      << '\n';
}

ReadOutcome try_read_list(RecordReader& reader, std::initializer_list<ListItem> items) {
  return ListReader(reader).run(items);
}

void read_list(RecordReader& reader, std::string_view expected,
               std::initializer_list<ListItem> items) {
  const ReadOutcome outcome = try_read_list(reader, items);
  if (outcome.status != ReadStatus::ok) {
    stop_input_error(reader, outcome.line, expected, outcome.detail);
  }
}

std::string input_error_text(const RecordReader& reader, int line, std::string_view expected,
                             std::string_view detail) {
  std::string text = " Error reading file \"" + reader.name() + "\", line " +
                     std::to_string(line) + ": expected " + std::string(expected);
  if (!detail.empty()) text += " (" + std::string(detail) + ")";
  text += "; QUITTING";
  // One console line, whatever the file held.
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

void stop_input_error(const RecordReader& reader, int line, std::string_view expected,
                      std::string_view detail) {
  stop_program(input_error_text(reader, line, expected, detail));
}

bool try_read_text_line(RecordReader& reader, std::string& buf, std::size_t capacity) {
  std::string record;
  if (!reader.next(record)) return false;
  buf = make_buf(record, capacity);
  return true;
}

void read_text_line(RecordReader& reader, std::string& buf, std::size_t capacity,
                    std::string_view expected) {
  std::string record;
  if (!reader.next(record)) {
    stop_input_error(reader, reader.line_number() + 1, expected, "end of file");
  }
  // A NUL is no character of a text line: a name or a date holding one was once cut at it.
  if (const std::size_t nul = record.find('\0'); nul != std::string::npos) {
    stop_input_error(reader, reader.line_number(), std::string(expected) + " without a NUL byte",
                     "found " + quote_token(record.substr(nul > 20 ? nul - 20 : 0)));
  }
  buf = make_buf(record, capacity);
}

void read_name_line(RecordReader& reader, std::string& buf, std::size_t capacity,
                    std::string_view expected) {
  read_text_line(reader, buf, capacity, expected);
  reader.backspace();
  std::string record;
  reader.next(record);
  tabs_rmv(record, static_cast<int>(record.size()));
  const std::size_t end = record.find_last_not_of(' ');
  if (end != std::string::npos && end >= capacity) {
    stop_input_error(reader, reader.line_number(),
                     std::string(expected) + " within the first " + std::to_string(capacity) +
                         " characters of its line",
                     "it ends at character " + std::to_string(end + 1) + ": " +
                         quote_token(trimmed(record)));
  }
}

std::string read_labelled_line(RecordReader& reader, std::size_t capacity,
                               std::string_view expected, bool name) {
  skipcmnt(reader);
  std::string buf;
  (name ? read_name_line : read_text_line)(reader, buf, capacity, expected);
  const int n = trim_c(buf);
  return buf.substr(0, static_cast<std::size_t>(n));
}

}  // namespace tremo
