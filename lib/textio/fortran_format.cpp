#include "textio/fortran_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace tremo {
namespace {

// ---------------------------------------------------------------------------------------------
// Errors of the calling code.

[[noreturn]] void fail(std::string_view list, std::string_view what) {
  std::string msg = "formatted write \"";
  msg.append(list);
  msg.append("\": ");
  msg.append(what);
  throw std::invalid_argument(msg);
}

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// ---------------------------------------------------------------------------------------------
// Rendering of one field. Every routine appends exactly the field's characters, with one
// enlargement of the output per field.

// Appends `lead` blanks (the X blanks before the field) and room for a field of w characters,
// of which the first `pad` are blanks; returns where the rest of the field goes.
char* open_field(std::string& out, int lead, int w, int pad) {
  const std::size_t at = out.size();
  out.resize(at + static_cast<std::size_t>(lead + w));
  char* o = out.data() + at;
  std::memset(o, ' ', static_cast<std::size_t>(lead + pad));
  return o + lead + pad;
}

void put_stars(std::string& out, int lead, int w) {
  std::memset(open_field(out, lead, w, 0), '*', static_cast<std::size_t>(w));
}

// `text` right-aligned in w characters (w no less than its length).
void put_right(std::string& out, int lead, int w, std::string_view text) {
  std::memcpy(open_field(out, lead, w, w - static_cast<int>(text.size())), text.data(), text.size());
}

// NaN and the infinities, in a field of width w (0: as narrow as the text).
void put_nonfinite(std::string& out, int lead, double x, int w) {
  if (std::isnan(x)) {
    if (w == 0) w = 3;
    if (w < 3) return put_stars(out, lead, w);
    return put_right(out, lead, w, "NaN");
  }
  const bool neg = std::signbit(x);
  if (w == 0) w = neg ? 4 : 3;
  if (neg) {
    if (w < 4) return put_stars(out, lead, w);
    return put_right(out, lead, w, w >= 9 ? "-Infinity" : "-Inf");
  }
  if (w < 3) return put_stars(out, lead, w);
  put_right(out, lead, w, w >= 8 ? "Infinity" : "Inf");
}

// Iw.m (m < 0: no minimum number of digits; w == 0: as many characters as needed).
void put_integer(std::string& out, int lead, int v, int w, int m) {
  char digits[16];
  const long long a = v < 0 ? -static_cast<long long>(v) : v;
  int n = 0;
  if (!(a == 0 && m == 0)) {  // Iw.0 writes zero as an all-blank field
    const auto r = std::to_chars(digits, digits + sizeof digits, a);
    n = static_cast<int>(r.ptr - digits);
  }
  const int zeros = m > n ? m - n : 0;
  const int len = (v < 0 ? 1 : 0) + zeros + n;
  if (w == 0) w = len;
  if (len > w) return put_stars(out, lead, w);
  char* o = open_field(out, lead, w, w - len);
  if (v < 0) *o++ = '-';
  std::memset(o, '0', static_cast<std::size_t>(zeros));
  std::memcpy(o + zeros, digits, static_cast<std::size_t>(n));
}

// 10^k for the early test of fields far too narrow for a value.
constexpr std::array<double, 309> kPow10 = [] {
  std::array<double, 309> p{};
  p[0] = 1.0;
  for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10.0;
  return p;
}();

// --- Decimal digits of a binary value ---------------------------------------------------------
// Fields show the exact binary value rounded to nearest, ties to even. For the usual fields the
// rounding is done here in integer arithmetic; the rest go through std::to_chars with a
// precision, which rounds the same way.

__extension__ typedef unsigned __int128 u128;

int bit_width_u128(u128 v) {
  const auto hi = static_cast<std::uint64_t>(v >> 64);
  return hi ? 64 + std::bit_width(hi) : std::bit_width(static_cast<std::uint64_t>(v));
}

constexpr std::array<u128, 39> kPow10Int = [] {
  std::array<u128, 39> p{};
  p[0] = 1;
  for (std::size_t k = 1; k < p.size(); ++k) p[k] = p[k - 1] * 10;
  return p;
}();

// q = |x|·10^t rounded to an integer (ties to even), for finite x. False when the exact product
// does not fit the integer arithmetic or q would not fit 64 bits; the caller then takes the
// general path.
bool scaled_round(double x, int t, std::uint64_t& q) {
  const auto bits = std::bit_cast<std::uint64_t>(x);
  const int biased = static_cast<int>((bits >> 52) & 0x7ff);
  std::uint64_t m = bits & ((std::uint64_t{1} << 52) - 1);
  int e = -1074;
  if (biased != 0) {
    m |= std::uint64_t{1} << 52;
    e = biased - 1075;
  }
  if (m == 0) {
    q = 0;
    return true;
  }
  const int tz = std::countr_zero(m);  // |x| = m·2^e with m odd
  m >>= tz;
  e += tz;
  if (t > 38 || t < -38) return false;

  u128 n = m;  // |x|·10^t = n·2^e / den
  u128 den = 1;
  if (t >= 0) {
    if (std::bit_width(m) + 4 * t > 126) return false;
    n *= kPow10Int[static_cast<std::size_t>(t)];
  } else {
    den = kPow10Int[static_cast<std::size_t>(-t)];
  }
  u128 quot, rem, half;
  if (e >= 0) {
    if (bit_width_u128(n) + e > 126) return false;
    n <<= e;
    if (den == 1) {
      if (n >> 64) return false;
      q = static_cast<std::uint64_t>(n);
      return true;
    }
    quot = n / den;
    rem = n % den;
    half = den;  // compare 2·rem with den
    rem <<= 1;
  } else if (den == 1) {
    const int s = -e;
    if (s >= 127) {  // n < 2^127 <= half: rounds to zero
      q = 0;
      return true;
    }
    quot = n >> s;
    rem = n & ((u128{1} << s) - 1);
    half = u128{1} << (s - 1);
  } else {
    const int s = -e;
    if (bit_width_u128(den) + s > 126) return false;
    den <<= s;
    quot = n / den;
    rem = (n % den) << 1;
    half = den;
  }
  if (rem > half || (rem == half && (quot & 1))) ++quot;
  if (quot >> 64) return false;
  q = static_cast<std::uint64_t>(quot);
  return true;
}

// The digits of round(|x|·10^d) into buf, at least d + 1 of them (so that the last d are the
// decimals); returns their number. buf holds at least d + 330 characters.
int fixed_digits(double x, int d, char* buf, std::size_t size) {
  std::uint64_t q;
  if (d <= 18 && scaled_round(x, d, q) && q < 1000000000000000000ULL) {
    char tmp[24];
    const int n = static_cast<int>(std::to_chars(tmp, tmp + sizeof tmp, q).ptr - tmp);
    const int zeros = n < d + 1 ? d + 1 - n : 0;
    std::memset(buf, '0', static_cast<std::size_t>(zeros));
    std::memcpy(buf + zeros, tmp, static_cast<std::size_t>(n));
    return zeros + n;
  }
  const auto r = std::to_chars(buf, buf + size, std::fabs(x), std::chars_format::fixed, d);
  // "III.FFF" (or "III" when d is 0): close up the point.
  char* point = std::find(buf, r.ptr, '.');
  if (point == r.ptr) return static_cast<int>(r.ptr - buf);
  std::memmove(point, point + 1, static_cast<std::size_t>(r.ptr - point - 1));
  return static_cast<int>(r.ptr - buf - 1);
}

// The first `sig` significant digits of |x| > 0, rounded, into buf (sig + 1 characters at
// least); returns the decimal exponent of the first digit.
int scientific_digits(double x, int sig, char* buf, std::size_t size) {
  if (sig <= 18) {
    // 2^b <= |x| < 2^(b+1); k = floor(b·log10 2) is the exponent or one less than it.
    int b;
    std::frexp(x, &b);
    int k = ((b - 1) * 78913) >> 18;
    std::uint64_t q;
    for (int tries = 0; tries < 3; ++tries) {
      if (!scaled_round(x, sig - 1 - k, q)) break;
      if (q >= static_cast<std::uint64_t>(kPow10Int[static_cast<std::size_t>(sig)])) {
        ++k;  // a digit more than wanted: the estimate was low, or rounding carried over
        continue;
      }
      if (q < static_cast<std::uint64_t>(kPow10Int[static_cast<std::size_t>(sig - 1)])) {
        --k;
        continue;
      }
      std::to_chars(buf, buf + size, q);
      return k;
    }
  }
  const auto r = std::to_chars(buf, buf + size, std::fabs(x), std::chars_format::scientific,
                               sig - 1);
  // "D[.DDD]e[+-]XX[X]": the digits, then the exponent.
  char* o = buf + 1;
  const char* p = buf + 1;
  if (*p == '.') ++p;
  while (*p != 'e') *o++ = *p++;
  ++p;
  const bool neg = *p++ == '-';
  int k = 0;
  for (; p < r.ptr; ++p) k = k * 10 + (*p - '0');
  return neg ? -k : k;
}

// Fw.d.
void put_fixed(std::string& out, int lead, double x, int w, int d) {
  if (!std::isfinite(x)) return put_nonfinite(out, lead, x, w);
  if (w > 0) {
    // The shortest text is ".ddd" (d + 1 characters); a value of at least 10^w has w digits before
    // the point and needs w + 1.
    if (d + 1 > w) return put_stars(out, lead, w);
    if (w < static_cast<int>(kPow10.size()) && std::fabs(x) >= kPow10[static_cast<std::size_t>(w)]) {
      return put_stars(out, lead, w);
    }
  }
  // Up to 309 digits before the point and d after it.
  const std::size_t need = static_cast<std::size_t>(d) + 330;
  char local[400];
  std::string wide;
  char* buf = local;
  if (need > sizeof local) {
    wide.resize(need);
    buf = wide.data();
  }
  const int n = fixed_digits(x, d, buf, need);
  // A negative value keeps its sign even when it rounds to zero (-0.000), as does -0.
  const bool neg = std::signbit(x);
  int n_int = n - d;
  const char* p = buf;
  int len = (neg ? 1 : 0) + n_int + 1 + d;
  if (n_int == 1 && *p == '0' && d > 0 && (w == 0 || len > w)) {
    // The zero before the point is optional: dropped when the field is too narrow for it.
    n_int = 0;
    ++p;
    --len;
  }
  if (w == 0) w = len;
  if (len > w) return put_stars(out, lead, w);
  char* o = open_field(out, lead, w, w - len);
  if (neg) *o++ = '-';
  std::memcpy(o, p, static_cast<std::size_t>(n_int));
  o += n_int;
  *o++ = '.';
  std::memcpy(o, p + n_int, static_cast<std::size_t>(d));
}

// Ew.d (leading_zero_form: 0.ddddE+xx) and ESw.d (d.dddE+xx).
void put_exponent(std::string& out, int lead, double x, int w, int d, bool leading_zero_form) {
  if (!std::isfinite(x)) return put_nonfinite(out, lead, x, w);
  // Significant digits: d for E, d + 1 for ES.
  const int sig = leading_zero_form ? d : d + 1;
  char buf[400];
  if (sig + 16 > static_cast<int>(sizeof buf)) return put_stars(out, lead, w);
  int e = 0;  // exponent as written
  if (x == 0.0) {
    std::memset(buf, '0', static_cast<std::size_t>(sig));
  } else {
    e = scientific_digits(x, sig, buf, sizeof buf);
    if (leading_zero_form) ++e;
  }
  const bool neg = std::signbit(x);

  const int ae = e < 0 ? -e : e;
  if (ae > 999) return put_stars(out, lead, w);
  char expo[4];
  if (ae <= 99) {
    expo[0] = 'E';
    expo[1] = e < 0 ? '-' : '+';
    expo[2] = static_cast<char>('0' + ae / 10);
    expo[3] = static_cast<char>('0' + ae % 10);
  } else {
    expo[0] = e < 0 ? '-' : '+';
    expo[1] = static_cast<char>('0' + ae / 100);
    expo[2] = static_cast<char>('0' + ae / 10 % 10);
    expo[3] = static_cast<char>('0' + ae % 10);
  }

  // ES: sign, first digit, point, d digits, exponent. E: sign, [0], point, d digits, exponent.
  int len = (neg ? 1 : 0) + d + (leading_zero_form ? 5 : 6);
  const bool zero = leading_zero_form && len + 1 <= w;  // the optional zero, when it fits
  if (zero) ++len;
  if (len > w) return put_stars(out, lead, w);
  char* o = open_field(out, lead, w, w - len);
  if (neg) *o++ = '-';
  if (leading_zero_form) {
    if (zero) *o++ = '0';
    *o++ = '.';
    std::memcpy(o, buf, static_cast<std::size_t>(sig));
  } else {
    *o++ = buf[0];
    *o++ = '.';
    std::memcpy(o, buf + 1, static_cast<std::size_t>(d));
  }
  std::memcpy(o + d, expo, 4);
}

// ---------------------------------------------------------------------------------------------
// The descriptor list.

enum class Kind { A, I, F, E, ES, L };

struct DataDesc {
  Kind kind = Kind::A;
  int w = -1;  // -1: no width given (A only)
  int d = -1;  // decimals (F, E, ES) or minimum digits (I, -1 when not given)
};

const char* kind_name(Kind k) {
  switch (k) {
    case Kind::A: return "A";
    case Kind::I: return "I";
    case Kind::F: return "F";
    case Kind::E: return "E";
    case Kind::ES: return "ES";
    case Kind::L: return "L";
  }
  return "?";
}

const char* value_name(const FmtValue& v) {
  switch (v.index()) {
    case 0: return "an integer";
    case 1: return "a float";
    case 2: return "a double";
    case 3: return "a logical";
    default: return "a text";
  }
}

std::string_view trim_blanks(std::string_view s) {
  std::size_t b = 0, e = s.size();
  while (b < e && is_blank(s[b])) ++b;
  while (e > b && is_blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

// Index of the closing quote of the literal opening at i (doubled quotes are part of it), and
// whether it holds a doubled quote.
std::size_t literal_end(std::string_view list, std::size_t i, bool* doubled = nullptr) {
  const char q = list[i];
  for (std::size_t j = i + 1; j < list.size(); ++j) {
    if (list[j] != q) continue;
    if (j + 1 < list.size() && list[j + 1] == q) {
      if (doubled) *doubled = true;
      ++j;
      continue;
    }
    return j;
  }
  fail(list, "a literal without its closing quote");
}

// Where a new line starts when values remain at the end of the list: the repeat count (or the
// parenthesis) of the last top-level group, or the start of the list. When the whole list is one
// parenthesised group, the top level is inside it; `inside` then tells that reversion re-enters
// that group.
std::size_t reversion_point(std::string_view list, bool& inside) {
  std::size_t last_at_depth[2] = {std::string_view::npos, std::string_view::npos};
  bool enclosed = false;
  int depth = 0;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const char c = list[i];
    if (c == '\'' || c == '"') {
      i = literal_end(list, i);
    } else if (c == '(') {
      if (depth < 2) {
        std::size_t j = i;
        while (j > 0 && (is_digit(list[j - 1]) || is_blank(list[j - 1]))) --j;
        last_at_depth[depth] = j;
      }
      ++depth;
    } else if (c == ')') {
      if (--depth == 0) enclosed = (i + 1 == list.size() && last_at_depth[0] == 0 && list[0] == '(');
    }
  }
  inside = false;
  if (enclosed) {
    inside = last_at_depth[1] != std::string_view::npos;
    return inside ? last_at_depth[1] : 0;
  }
  return last_at_depth[0] != std::string_view::npos ? last_at_depth[0] : 0;
}

// Carries out one write statement. The list is read as it is interpreted: a write that ends early
// looks no further than the descriptor at which it ends.
class Interpreter {
 public:
  Interpreter(std::string& out, std::string_view list, std::span<const FmtValue> values)
      : out_(out), list_(trim_blanks(list)), values_(values) {}

  void run() {
    const std::size_t n = list_.size();
    for (;;) {
      while (p_ < n && (is_blank(list_[p_]) || list_[p_] == ',')) ++p_;
      if (p_ >= n) {
        if (depth_ != 0) fail(list_, "a '(' without its ')'");
        // End of the list: done, or a new line from the reversion point.
        if (next_ == values_.size()) break;
        if (!data_since_revert_) {
          fail(list_, "values remain but the list has no data descriptor to take them");
        }
        end_line();
        revert();
        continue;
      }
      const char c = list_[p_];
      if (c == ')') {
        if (depth_ == 0) fail(list_, "a ')' without its '('");
        ++p_;
        Group& g = groups_[depth_ - 1];
        if (--g.left > 0) {
          p_ = g.body;
        } else {
          --depth_;
        }
        continue;
      }
      if (c == '\'' || c == '"') {
        put_literal();
        continue;
      }
      if (c == '/') {
        ++p_;
        end_line();
        continue;
      }
      if (c == ':') {
        ++p_;
        if (next_ == values_.size()) break;
        continue;
      }
      const int count = read_number();
      const char k = peek();
      if (k == '(') {
        if (count == 0) fail(list_, "a group repeated 0 times");
        ++p_;
        push_group(p_, count < 0 ? 1 : count);
        continue;
      }
      if (k == 'X') {
        ++p_;
        pending_blanks_ += count < 0 ? 1 : count;
        continue;
      }
      if (k == '/') {
        ++p_;
        for (int i = 0; i < (count < 0 ? 1 : count); ++i) end_line();
        continue;
      }
      const DataDesc dd = read_data_descriptor();
      const int reps = count < 0 ? 1 : count;
      for (int i = 0; i < reps; ++i) {
        if (next_ == values_.size()) {
          out_.push_back('\n');
          return;
        }
        put_field(dd, values_[next_++]);
        data_since_revert_ = true;
      }
    }
    out_.push_back('\n');
  }

 private:
  static constexpr int kMaxDepth = 16;
  struct Group {
    std::size_t body;  // first character inside the parenthesis
    int left;          // repetitions still to run, this one included
  };

  void push_group(std::size_t body, int count) {
    if (depth_ == kMaxDepth) fail(list_, "groups nested too deeply");
    groups_[depth_++] = Group{body, count};
  }

  void revert() {
    if (!revert_known_) {
      revert_at_ = reversion_point(list_, revert_inside_);
      revert_known_ = true;
    }
    depth_ = 0;
    // Re-entering the group that encloses the whole list: its closing parenthesis ends the list.
    if (revert_inside_) push_group(1, 1);
    p_ = revert_at_;
    data_since_revert_ = false;
  }

  // --- scanning -----------------------------------------------------------------------------

  void skip_blanks() {
    while (p_ < list_.size() && is_blank(list_[p_])) ++p_;
  }
  char peek() {
    skip_blanks();
    return p_ < list_.size() ? upper(list_[p_]) : '\0';
  }
  // An unsigned number (blanks between its digits are ignored); -1 when there is none.
  int read_number() {
    skip_blanks();
    if (p_ >= list_.size() || !is_digit(list_[p_])) return -1;
    int n = 0;
    for (; p_ < list_.size(); ++p_) {
      const char c = list_[p_];
      if (is_digit(c)) {
        n = n * 10 + (c - '0');
        if (n > 100000) fail(list_, "a number too large");
      } else if (!is_blank(c)) {
        break;
      }
    }
    return n;
  }
  int require_number(const char* what) {
    const int n = read_number();
    if (n < 0) fail(list_, what);
    return n;
  }

  DataDesc read_data_descriptor() {
    const char k = peek();
    if (k == '\0') fail(list_, "a repeat count without a descriptor");
    ++p_;
    DataDesc dd;
    switch (k) {
      case 'A':
        dd.w = read_number();
        if (dd.w == 0) fail(list_, "A with width 0");
        return dd;
      case 'L':
        dd.kind = Kind::L;
        dd.w = require_number("L without its width");
        if (dd.w == 0) fail(list_, "L with width 0");
        return dd;
      case 'I':
        dd.kind = Kind::I;
        dd.w = require_number("I without its width");
        if (peek() == '.') {
          ++p_;
          dd.d = require_number("I without its minimum digits after the '.'");
          if (dd.w > 0 && dd.d > dd.w) fail(list_, "I with more minimum digits than its width");
        }
        return dd;
      case 'F':
        dd.kind = Kind::F;
        break;
      case 'E':
        dd.kind = Kind::E;
        if (peek() == 'S') {
          ++p_;
          dd.kind = Kind::ES;
        }
        break;
      default: {
        std::string what = "unknown edit descriptor '";
        what.push_back(k);
        what.push_back('\'');
        fail(list_, what);
      }
    }
    dd.w = require_number("a real descriptor without its width");
    if (peek() != '.') fail(list_, "a real descriptor without '.d'");
    ++p_;
    dd.d = require_number("a real descriptor without its decimals");
    if (dd.kind != Kind::F && dd.w == 0) fail(list_, "E or ES with width 0");
    if (dd.kind == Kind::E && dd.d == 0) fail(list_, "E with 0 digits");
    return dd;
  }

  // --- writing -----------------------------------------------------------------------------

  // Blanks from X are written only when something follows them on the same line.
  int take_blanks() {
    const int n = pending_blanks_;
    pending_blanks_ = 0;
    return n;
  }
  void end_line() {
    out_.push_back('\n');
    pending_blanks_ = 0;
  }

  void put_literal() {
    bool doubled = false;
    const std::size_t close = literal_end(list_, p_, &doubled);
    const char q = list_[p_];
    const std::string_view text = list_.substr(p_ + 1, close - p_ - 1);
    out_.append(static_cast<std::size_t>(take_blanks()), ' ');
    if (!doubled) {
      out_.append(text);
    } else {
      for (std::size_t j = 0; j < text.size(); ++j) {
        out_.push_back(text[j]);
        if (text[j] == q) ++j;  // a doubled quote stands for one
      }
    }
    p_ = close + 1;
  }

  [[noreturn]] void wrong_kind(const DataDesc& dd, const FmtValue& v) const {
    std::string what = kind_name(dd.kind);
    what += " descriptor given ";
    what += value_name(v);
    what += " (value ";
    what += std::to_string(next_);
    what += ")";
    fail(list_, what);
  }

  void put_field(const DataDesc& dd, const FmtValue& v) {
    switch (dd.kind) {
      case Kind::A: {
        const auto* s = std::get_if<std::string_view>(&v);
        if (!s) wrong_kind(dd, v);
        const int lead = take_blanks();
        if (dd.w < 0) {
          out_.append(static_cast<std::size_t>(lead), ' ');
          out_.append(*s);
        } else if (s->size() >= static_cast<std::size_t>(dd.w)) {
          put_right(out_, lead, dd.w, s->substr(0, static_cast<std::size_t>(dd.w)));
        } else {
          put_right(out_, lead, dd.w, *s);
        }
        return;
      }
      case Kind::L: {
        const auto* b = std::get_if<bool>(&v);
        if (!b) wrong_kind(dd, v);
        put_right(out_, take_blanks(), dd.w, *b ? "T" : "F");
        return;
      }
      case Kind::I: {
        const auto* i = std::get_if<int>(&v);
        if (!i) wrong_kind(dd, v);
        put_integer(out_, take_blanks(), *i, dd.w, dd.d);
        return;
      }
      case Kind::F:
      case Kind::E:
      case Kind::ES: {
        double x;
        if (const auto* f = std::get_if<float>(&v)) {
          x = *f;  // exact: the digits are those of the float's binary value
        } else if (const auto* g = std::get_if<double>(&v)) {
          x = *g;
        } else {
          wrong_kind(dd, v);
        }
        if (dd.kind == Kind::F) {
          put_fixed(out_, take_blanks(), x, dd.w, dd.d);
        } else {
          put_exponent(out_, take_blanks(), x, dd.w, dd.d, dd.kind == Kind::E);
        }
        return;
      }
    }
  }

  std::string& out_;
  std::string_view list_;
  std::span<const FmtValue> values_;
  std::size_t p_ = 0;
  std::size_t next_ = 0;
  Group groups_[kMaxDepth];
  int depth_ = 0;
  int pending_blanks_ = 0;
  bool data_since_revert_ = false;
  bool revert_known_ = false;
  bool revert_inside_ = false;
  std::size_t revert_at_ = 0;
};

}  // namespace

void append_fmt(std::string& out, std::string_view descriptors, std::span<const FmtValue> values) {
  Interpreter(out, descriptors, values).run();
}

std::string format_fmt(std::string_view descriptors, std::span<const FmtValue> values) {
  std::string out;
  out.reserve(16 * values.size() + 32);
  append_fmt(out, descriptors, values);
  return out;
}

}  // namespace tremo
