// Free-format (list-directed) output: the default rendering of integers, reals, logicals and text.
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

#include "textio/list_directed.h"

namespace tremo {

namespace {

// The shortest digits that read back as the same float, laid out as plain decimal for magnitudes
// from 1E-04 up to below 1E+07 and with an exponent outside that range. The text always holds a
// '.' so that it reads back as a real: "0.05", "1500.0", "-0.0", "1.5E-07", "1.0E+25".
// Writes at most 16 characters to `o`; returns their number.
int shortest_float_chars(float v, char* o) {
  char* const start = o;
  auto put = [&o](std::string_view s) {
    std::memcpy(o, s.data(), s.size());
    o += s.size();
  };
  if (std::isnan(v)) {
    put("NaN");
    return static_cast<int>(o - start);
  }
  if (std::isinf(v)) {
    put(v < 0 ? "-Infinity" : "Infinity");
    return static_cast<int>(o - start);
  }

  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  // buf: "[-]D[.DDDDDDDD]e[+-]XX"
  const char* p = buf;
  if (*p == '-') {
    *o++ = '-';
    ++p;
  }
  char digits[16];
  int nd = 0;
  while (*p != 'e') {
    if (*p != '.') digits[nd++] = *p;
    ++p;
  }
  ++p;
  const bool exp_neg = *p == '-';
  int e = 0;
  for (++p; p < r.ptr; ++p) e = e * 10 + (*p - '0');
  if (exp_neg) e = -e;

  if (e >= -4 && e < 7) {
    if (e < 0) {
      put("0.");
      for (int i = 0; i < -e - 1; ++i) *o++ = '0';
      put({digits, static_cast<std::size_t>(nd)});
    } else {
      const int int_digits = e + 1;
      for (int i = 0; i < int_digits; ++i) *o++ = i < nd ? digits[i] : '0';
      *o++ = '.';
      if (nd > int_digits) {
        put({digits + int_digits, static_cast<std::size_t>(nd - int_digits)});
      } else {
        *o++ = '0';
      }
    }
    return static_cast<int>(o - start);
  }
  *o++ = digits[0];
  *o++ = '.';
  if (nd > 1) {
    put({digits + 1, static_cast<std::size_t>(nd - 1)});
  } else {
    *o++ = '0';
  }
  *o++ = 'E';
  *o++ = e < 0 ? '-' : '+';
  const int ae = e < 0 ? -e : e;
  *o++ = static_cast<char>('0' + ae / 10);
  *o++ = static_cast<char>('0' + ae % 10);
  return static_cast<int>(o - start);
}

}  // namespace

std::string shortest_float(float v) {
  char buf[24];
  return std::string(buf, static_cast<std::size_t>(shortest_float_chars(v, buf)));
}

void write_free_value(std::ostream& out, int v) {
  char buf[16];
  buf[0] = ' ';
  const auto r = std::to_chars(buf + 1, buf + sizeof buf, v);
  out.write(buf, r.ptr - buf);
}

void write_free_value(std::ostream& out, float v) {
  char buf[24];
  buf[0] = ' ';
  out.write(buf, 1 + shortest_float_chars(v, buf + 1));
}

void write_free_value(std::ostream& out, double v) { write_free_value(out, static_cast<float>(v)); }

void write_free_value(std::ostream& out, bool v) { out.write(v ? " T" : " F", 2); }

// Text carries its own spacing: the messages of the suite begin with the blank that separates
// them from what precedes them.
void write_free_value(std::ostream& out, std::string_view v) {
  out.write(v.data(), static_cast<std::streamsize>(v.size()));
}

}  // namespace tremo
