#pragma once
// Free-format (Fortran list-directed) reading and writing.
//
// Reading: one read statement takes a list of items; values are separated by blanks, tabs or
// commas, the read starts on a new record, continues over as many records as it needs (empty ones
// included) and ignores the rest of its last record; "r*c" repeats c r times, "r*" is r null
// values, a null value (nothing but blanks between two commas, or before a first comma) leaves
// its item unchanged, and "/" ends the read leaving the remaining items unchanged.
// Integers are a sign and digits only: an integer item given "2.5" or "abc" is an input error.
// Reals take the Fortran forms 1, 1., .5, 1e3, 1.5D-2, +2, 1.5-3 (and inf, nan); logicals T, F,
// .TRUE., .f and the like. A read with an empty list consumes one record.
#include <array>
#include <cstddef>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <span>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "textio/records.h"

namespace tremo {

// One item of a read list: a scalar, an array (each element one value) or a character item
// (one token, quotes removed).
class ListItem {
 public:
  ListItem(float& v) : ref_(&v) {}
  ListItem(double& v) : ref_(&v) {}
  ListItem(int& v) : ref_(&v) {}
  ListItem(bool& v) : ref_(&v) {}
  ListItem(std::string& v) : ref_(&v) {}
  ListItem(std::span<float> v) : ref_(v) {}
  ListItem(std::span<int> v) : ref_(v) {}
  template <std::size_t N>
  ListItem(std::array<float, N>& v) : ref_(std::span<float>(v)) {}
  template <std::size_t N>
  ListItem(std::array<int, N>& v) : ref_(std::span<int>(v)) {}
  ListItem(std::vector<float>& v) : ref_(std::span<float>(v)) {}
  ListItem(std::vector<int>& v) : ref_(std::span<int>(v)) {}

  using Ref = std::variant<float*, double*, int*, bool*, std::string*, std::span<float>,
                           std::span<int>>;
  const Ref& ref() const { return ref_; }

 private:
  Ref ref_;
};

enum class ReadStatus { ok, end_of_file, error };

struct ReadOutcome {
  ReadStatus status = ReadStatus::ok;
  int line = 0;         // record at which the read ended or failed (end of file: last record + 1)
  std::string detail;   // what was found, e.g. "\"2.5\" is not an integer", or "end of file"
};

// One list-directed read statement. Never stops the program: reports how it ended. Items filled
// before an error or the end of file keep their new values.
ReadOutcome try_read_list(RecordReader& reader, std::initializer_list<ListItem> items);

// One list-directed read statement whose items are given in steps, for lists whose length is
// read first ("nper followed by nper periods"):
//   ListStatement read(ctl);
//   read.read(expected, {n});
//   values.resize(n);
//   read.read(expected, {std::span<float>(values)});
// The statement begins with the first read() and ends when the object goes.
class ListStatement {
 public:
  explicit ListStatement(RecordReader& reader);
  ~ListStatement();
  ListStatement(const ListStatement&) = delete;
  ListStatement& operator=(const ListStatement&) = delete;

  ReadOutcome read(std::initializer_list<ListItem> items);
  // Same, stopping the program on a failure (message as read_list's).
  void read(std::string_view expected, std::initializer_list<ListItem> items);

  // Numbers left unread on the record the statement has reached (those a read of a whole
  // statement would ignore): the rest of a repeat count "r*c", then each number up to a slash,
  // the end of the record or the first text that is no number (a comment). 0 after a slash.
  int values_left() const;

 private:
  struct Impl;
  RecordReader& reader_;
  std::unique_ptr<Impl> impl_;
};

// After the last read of a counted list ("nmag followed by nmag magnitudes", its count given as
// `count_name` = `count`): when the record the read ended on holds more numbers, one warning line
// on reader.warnings(), as a Fortran read ignores them:
//   " Warning: file "NAME", line N: nmag is 5, but the line holds 1 more value, which was ignored"
void warn_values_left(const RecordReader& reader, const ListStatement& read,
                      std::string_view count_name, int count);

// One list-directed read statement; any failure stops the program with a message naming the
// file, the line and `expected` (e.g. "5 numbers: rho, beta, prtitn, rtp, fs").
void read_list(RecordReader& reader, std::string_view expected,
               std::initializer_list<ListItem> items);

// The console text of an input failure, shared by every reader of the suite:
//   " Error reading file "NAME", line N: expected EXPECTED (DETAIL); QUITTING"
std::string input_error_text(const RecordReader& reader, int line, std::string_view expected,
                             std::string_view detail);
[[noreturn]] void stop_input_error(const RecordReader& reader, int line,
                                   std::string_view expected, std::string_view detail);

// Reads the next record whole as a text value into a blank-padded buffer of `capacity`
// characters (longer lines are cut). End of file stops with a message naming `expected`.
void read_text_line(RecordReader& reader, std::string& buf, std::size_t capacity,
                    std::string_view expected);
// The same for a file name: a name longer than `capacity` once trimmed stops (it was cut), as a
// line holding a NUL byte does (for every text line).
void read_name_line(RecordReader& reader, std::string& buf, std::size_t capacity,
                    std::string_view expected);
// A line of a control file after the label lines ahead of it (skipcmnt), as text of `capacity`
// characters, trimmed; with `name`, read as a file name (read_name_line).
std::string read_labelled_line(RecordReader& reader, std::size_t capacity,
                               std::string_view expected, bool name);
bool try_read_text_line(RecordReader& reader, std::string& buf, std::size_t capacity);

// Free-format output: each value preceded by one blank; integers unpadded, logicals T/F, reals in
// their shortest round-trip single-precision form, text as it stands.
void write_free_value(std::ostream& out, int v);
void write_free_value(std::ostream& out, float v);
void write_free_value(std::ostream& out, double v);  // rendered as the float it rounds to
void write_free_value(std::ostream& out, bool v);
void write_free_value(std::ostream& out, std::string_view v);
inline void write_free_value(std::ostream& out, const char* v) {
  write_free_value(out, std::string_view(v));
}
inline void write_free_value(std::ostream& out, const std::string& v) {
  write_free_value(out, std::string_view(v));
}
template <class T>
void write_free_value(std::ostream& out, std::span<T> values) {
  for (const auto& v : values) write_free_value(out, v);
}

// One free-format line (values, then a line end).
template <class... Ts>
void write_free(std::ostream& out, const Ts&... values) {
  (write_free_value(out, values), ...);
  out << '\n';
}

// One free-format line as text, without its line end (a message).
template <class... Ts>
std::string free_line(const Ts&... values) {
  std::ostringstream s;
  (write_free_value(s, values), ...);
  return s.str();
}

// Shortest text that reads back as the same float ("0.1", "1.5E+10" style is not used:
// plain decimal or an exponent "1.0E-05" whichever the shortest round-trip form gives).
std::string shortest_float(float v);

}  // namespace tremo
