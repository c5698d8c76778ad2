#pragma once
// Fixed line layouts written as Fortran edit-descriptor lists, e.g.
//   write_fmt(out, "1X,F5.3,1X,ES11.5,1X,F6.3", damp, perosc, amag);
// Descriptors: nX, A, Aw, Iw, Iw.m, Fw.d, ESw.d, Ew.d, Lw, 'literal', "/", repeat counts (3F7.2)
// and k(...) groups, nested. Output follows gfortran: rounding of the exact binary value to
// nearest, asterisks across a field a value does not fit, and format reversion: when values
// remain after the last descriptor, a new line starts with the last top-level parenthesised
// group (or the whole list when it has none).
#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tremo {

// A value for an edit descriptor. Reals keep their type: a float is rendered as single precision,
// a double as double precision.
using FmtValue = std::variant<int, float, double, bool, std::string_view>;

// The text of one write statement: its lines joined by '\n', with a final '\n'.
std::string format_fmt(std::string_view descriptors, std::span<const FmtValue> values);

namespace fmt_detail {
inline void push(std::vector<FmtValue>& v, int x) { v.emplace_back(x); }
inline void push(std::vector<FmtValue>& v, float x) { v.emplace_back(x); }
inline void push(std::vector<FmtValue>& v, double x) { v.emplace_back(x); }
inline void push(std::vector<FmtValue>& v, bool x) { v.emplace_back(x); }
inline void push(std::vector<FmtValue>& v, const char* x) { v.emplace_back(std::string_view(x)); }
inline void push(std::vector<FmtValue>& v, std::string_view x) { v.emplace_back(x); }
inline void push(std::vector<FmtValue>& v, const std::string& x) {
  v.emplace_back(std::string_view(x));
}
template <class T>
void push(std::vector<FmtValue>& v, std::span<T> xs) {
  for (const auto& x : xs) push(v, x);
}
template <class T>
void push(std::vector<FmtValue>& v, const std::vector<T>& xs) {
  for (const auto& x : xs) push(v, x);
}
}  // namespace fmt_detail

template <class... Ts>
std::string format_line(std::string_view descriptors, const Ts&... values) {
  std::vector<FmtValue> v;
  (fmt_detail::push(v, values), ...);
  return format_fmt(descriptors, v);
}

// Writes one formatted write statement (one or more lines) to `out`.
template <class... Ts>
void write_fmt(std::ostream& out, std::string_view descriptors, const Ts&... values) {
  out << format_line(descriptors, values...);
}

}  // namespace tremo
