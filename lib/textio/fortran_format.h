#pragma once
// Fixed line layouts written as Fortran edit-descriptor lists, e.g.
//   write_fmt(out, "1X,F5.3,1X,ES11.5,1X,F6.3", damp, perosc, amag);
//
// Descriptors (upper or lower case, blanks allowed anywhere outside literals, an optional
// enclosing pair of parentheses):
//   nX       n blanks (X alone is 1X); blanks not followed by anything on the line are not written
//   A, Aw    text as it stands; in w characters (blanks in front, or its first w characters)
//   Iw, Iw.m integer right-aligned, at least m digits (I0: as many characters as it needs)
//   Fw.d     fixed point; the zero before the point is written when it fits (F0.d: never,
//            unless d is 0)
//   Ew.d     0.ddddE+xx (the leading zero when it fits)
//   ESw.d    d.dddE+xx
//   Lw       T or F right-aligned
//   'text', "text"  literals (a doubled quote stands for one)
//   /        ends the line;   :  ends the write when no values remain
//   r(...)   a group repeated r times, nested; rD repeats a data descriptor (3F7.2)
//
// Output follows gfortran: the exact binary value is rounded to the nearest decimal (ties to
// even); a value that does not fit fills its field with asterisks; exponents beyond two digits
// drop the E (1.000-100); NaN and infinities are written as NaN, Inf/-Inf or Infinity/-Infinity
// as the width allows; a negative value that rounds to zero keeps its sign (-0.000).
// When values remain after the last descriptor, a new line starts with the last top-level
// parenthesised group, with its repeat count (or with the whole list when it has none). The write
// ends at the first data descriptor for which no value remains; literals, blanks and new lines
// before it are still written.
//
// A malformed list (as far as the write reads it), a value of the wrong kind for its descriptor,
// or values left over for a list without data descriptors throws std::invalid_argument: these
// are faults of the calling code.
#include <array>
#include <concepts>
#include <cstddef>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace tremo {

// A value for an edit descriptor. Reals keep their type: a float is rendered as single precision,
// a double as double precision.
using FmtValue = std::variant<int, float, double, bool, std::string_view>;

// Appends the text of one write statement to `out`: its lines each ended by '\n'.
void append_fmt(std::string& out, std::string_view descriptors, std::span<const FmtValue> values);

// The text of one write statement: its lines joined by '\n', with a final '\n'.
std::string format_fmt(std::string_view descriptors, std::span<const FmtValue> values);

namespace fmt_detail {

inline FmtValue to_value(int x) { return FmtValue(std::in_place_type<int>, x); }
inline FmtValue to_value(float x) { return FmtValue(std::in_place_type<float>, x); }
inline FmtValue to_value(double x) { return FmtValue(std::in_place_type<double>, x); }
inline FmtValue to_value(bool x) { return FmtValue(std::in_place_type<bool>, x); }
inline FmtValue to_value(const char* x) {
  return FmtValue(std::in_place_type<std::string_view>, std::string_view(x));
}
inline FmtValue to_value(std::string_view x) {
  return FmtValue(std::in_place_type<std::string_view>, x);
}
inline FmtValue to_value(const std::string& x) {
  return FmtValue(std::in_place_type<std::string_view>, std::string_view(x));
}

// Other integer types (counts held as std::size_t, long) are written as int.
template <class T>
concept OtherInteger = std::integral<T> && !std::same_as<T, int> && !std::same_as<T, bool> &&
                       !std::same_as<T, char> && !std::same_as<T, signed char> &&
                       !std::same_as<T, unsigned char>;

template <OtherInteger T>
FmtValue to_value(T x) {
  if (!std::in_range<int>(x)) throw std::out_of_range("formatted write: integer beyond int range");
  return FmtValue(std::in_place_type<int>, static_cast<int>(x));
}

template <class T>
concept Scalar = requires(const T& x) { to_value(x); };

template <Scalar T>
void push(std::vector<FmtValue>& v, const T& x) {
  v.push_back(to_value(x));
}
template <class T>
void push(std::vector<FmtValue>& v, std::span<T> xs) {
  for (const auto& x : xs) v.push_back(to_value(x));
}
template <class T>
void push(std::vector<FmtValue>& v, const std::vector<T>& xs) {
  for (const auto& x : xs) v.push_back(to_value(x));
}
template <class T, std::size_t N>
void push(std::vector<FmtValue>& v, const std::array<T, N>& xs) {
  for (const auto& x : xs) v.push_back(to_value(x));
}

}  // namespace fmt_detail

template <class... Ts>
std::string format_line(std::string_view descriptors, const Ts&... values) {
  if constexpr ((fmt_detail::Scalar<Ts> && ...)) {
    // Scalars only: the values live on the stack.
    const std::array<FmtValue, sizeof...(Ts)> v{fmt_detail::to_value(values)...};
    return format_fmt(descriptors, v);
  } else {
    std::vector<FmtValue> v;
    (fmt_detail::push(v, values), ...);
    return format_fmt(descriptors, v);
  }
}

// The text of a one-line formatted write without its line end: a message, or a field placed
// within a longer line.
template <class... Ts>
std::string format_text(std::string_view descriptors, const Ts&... values) {
  std::string text = format_line(descriptors, values...);
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// Writes one formatted write statement (one or more lines) to `out`.
template <class... Ts>
void write_fmt(std::ostream& out, std::string_view descriptors, const Ts&... values) {
  const std::string text = format_line(descriptors, values...);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace tremo
