// Scalar table-driven exp and log. Built without floating-point contraction (see CMakeLists.txt):
// each line below is one IEEE operation sequence that the vector forms in explog-inl.h repeat in
// the same order, so both give the same bits.
#include "numerics/explog.h"

#include <bit>
#include <cstdint>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "numerics/explog_tables.h"

namespace tremo::elem {
namespace {

using namespace detail;

inline double as_double(std::uint64_t b) { return std::bit_cast<double>(b); }
inline std::uint64_t as_bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// x with the bits outside mask cleared (in a vector register where the processor has them).
inline double and_bits(double x, std::uint64_t mask) {
#if defined(__SSE2__)
  return _mm_cvtsd_f64(_mm_and_pd(_mm_set_sd(x), _mm_castsi128_pd(_mm_cvtsi64_si128(
                                                     static_cast<long long>(mask)))));
#else
  return as_double(as_bits(x) & mask);
#endif
}

// The reduction of exp: x = k ln2/256 + r + rlo, k = 256 e + j. sbits are the bits of
// s = 2^e hi_j (hi_j = 2^(j/256) to 26 bits; the exponent bits are taken modulo 2^64, so an
// exponent out of range wraps), tail = 2^(j/256)/hi_j - 1, rh the head of r with 27 significant
// bits (so that s rh is exact) and a = rl + rlo + tail (1 + r) the small linear terms.
struct ExpParts {
  std::uint64_t sbits;
  double r, rh, a, tail;
};

[[gnu::always_inline]] inline ExpParts exp_parts(double x) {
  const double kds = x * kExpInvLn2N + kExpShift;
  const std::uint64_t ki = as_bits(kds);
  const double kd = kds - kExpShift;
  const double t = x - kd * kExpLn2NHi;  // exact
  const double kl = kd * kExpLn2NLo;
  const double r = t - kl;
  const double rlo = (t - r) - kl;
  const double rh = and_bits(r, ~std::uint64_t{0x3ffffff});
  const double rl = r - rh;
  const std::uint64_t j = ki & 255u;
  const std::uint64_t sbits = kExpTableBits[j] + (ki << 44);
  const double tail = kExpTableTail[j];
  const double a = (rl + rlo) + (tail + tail * r);
  return {sbits, r, rh, a, tail};
}

// exp(x) = s (1 + tail) (1 + r + rlo + q(r)), q(r) = exp(r) - 1 - r = r^2 P(r), as the head
// y1 = s + s rh and the rest, small terms first and the polynomial last (in two halves).
struct ExpSum {
  double y1, rest;
};

[[gnu::always_inline]] inline ExpSum exp_sum(double s, const ExpParts& p) {
  const double sq = s + s * p.tail;
  const double srh = s * p.rh;  // exact
  const double y1 = s + srh;
  const double e1 = (s - y1) + srh;
  const double early = e1 + s * p.a;
  const double r2 = p.r * p.r;
  const double sqr2 = sq * r2;
  const double late = sqr2 * (kExpC2 + p.r * kExpC3) + (sqr2 * r2) * (kExpC4 + p.r * kExpC5);
  return {y1, early + late};
}

// exp outside |x| <= kExpFastLimit: overflow, results near or below the smallest normal, NaN.
double exp_special(double x) {
  if (x != x) return x + x;
  if (x > 710.0) return std::numeric_limits<double>::infinity();
  if (x < -746.0) return 0.0;
  const ExpParts p = exp_parts(x);
  if (x > 0.0) {
    // 2^(e-1) hi_j is finite; doubling the result is exact or overflows.
    const ExpSum y = exp_sum(as_double(p.sbits - (std::uint64_t{1} << 52)), p);
    return 2.0 * (y.y1 + y.rest);
  }
  // Scaled by 2^1022, every intermediate value is normal; the result is rounded once, to the
  // precision of a subnormal when it is one.
  const ExpSum y = exp_sum(as_double(p.sbits + (std::uint64_t{1022} << 52)), p);
  const double v = y.y1 + y.rest;
  if (v >= 1.0) return v * 0x1p-1022;
  const double h = 1.0 + y.y1;
  const double lo = ((1.0 - h) + y.y1) + y.rest;
  const double w = (h + lo) - 1.0;  // v rounded to a multiple of 2^-52
  return w * 0x1p-1022;
}

// log of a positive normal number with bit pattern ix, plus kadd to the exponent.
[[gnu::always_inline]] inline double log_core(std::uint64_t ix, std::int64_t kadd) {
  const std::uint64_t tmp = ix - kLogOff;
  const std::uint64_t i = (tmp >> 44) & 255u;
  const double kd = static_cast<double>((static_cast<std::int64_t>(tmp) >> 52) + kadd);
  const std::uint64_t iz = ix - (tmp & (std::uint64_t{0xfff} << 52));
  const double z = as_double(iz);
  const double zh = and_bits(z, ~std::uint64_t{0xffffff});
  const double zl = z - zh;
  const double invc = kLogInvc[i];
  const double t = zh * invc - 1.0;  // exact
  const double u = zl * invc;        // exact
  const double r = t + u;
  const double rlo = u - (r - t);  // exact where it matters: |u| < 2^-27 <= |t|
  const double hi = kd * kLogLn2Hi + kLogLogcHi[i];  // exact
  const double lo = kd * kLogLn2Lo + kLogLogcLo[i];
  // log(1 + r + rlo) = r + rlo - r^2/2 - r rlo + r^3 P(r); r^2/2 = rh^2/2 + m, with rh the
  // head of r with 26 significant bits, so that t2 = -rh^2/2 is exact.
  const double rh = and_bits(r, ~std::uint64_t{0x7ffffff});
  const double rl = r - rh;
  const double t2 = (rh * rh) * kLogA2;
  const double m = rl * (rh + 0.5 * rl);
  const double s1 = hi + r;
  const double e1 = (hi - s1) + r;
  const double s2 = s1 + t2;
  const double e2 = (s1 - s2) + t2;
  const double early = ((e1 + e2) + (lo + rlo)) - (m + r * rlo);
  const double r2 = r * r;
  const double r3 = r2 * r;
  const double late =
      r3 * (kLogA3 + r * kLogA4) + (r3 * r2) * ((kLogA5 + r * kLogA6) + r2 * kLogA7);
  return s2 + (early + late);
}

double log_special(double x) {
  if (x != x) return x + x;
  if (x == 0.0) return -std::numeric_limits<double>::infinity();
  if (x == std::numeric_limits<double>::infinity()) return x;
  if (x < 0.0) {
    const double z = x - x;  // NaN for -inf
    return z / z;            // the invalid-operation NaN
  }
  // Subnormal: scaled into the normal range.
  return log_core(as_bits(x * 0x1p52), -52);
}

}  // namespace

double exp(double x) {
  if (!(x <= kExpFastLimit && x >= -kExpFastLimit)) return exp_special(x);
  const ExpParts p = exp_parts(x);
  const ExpSum y = exp_sum(as_double(p.sbits), p);
  return y.y1 + y.rest;
}

double log(double x) {
  const std::uint64_t ix = as_bits(x);
  if (ix - 0x0010000000000000ULL >= 0x7ff0000000000000ULL - 0x0010000000000000ULL)
    return log_special(x);
  return log_core(ix, 0);
}

}  // namespace tremo::elem
