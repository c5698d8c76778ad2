// Per-vector table-driven exp and log for code compiled once per instruction set (Highway's
// foreach_target): Exp(d, v), Log(d, v) and Rpow(d, x, y) give, lane by lane, the bits of the
// scalar elem::exp, elem::log and elem::rpow (numerics/explog.h). Each operation below is the one of
// the scalar form, in the same order; the including file must be built without floating-point
// contraction (-ffp-contract=off). Lanes with special arguments are handed to the scalar form.
//
// Include it after <hwy/highway.h> inside a file that foreach_target re-includes; the guard below
// lets it be included once per target.
#if defined(TREMO_UTIL_EXPLOG_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef TREMO_UTIL_EXPLOG_INL_H_
#undef TREMO_UTIL_EXPLOG_INL_H_
#else
#define TREMO_UTIL_EXPLOG_INL_H_
#endif

#include <cstddef>
#include <cstdint>
#include <limits>
#include <hwy/highway.h>

#include "numerics/explog.h"
#include "numerics/explog_tables.h"

HWY_BEFORE_NAMESPACE();
namespace tremo::elem::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// exp for |x| <= kExpFastLimit (other lanes give meaningless values, from in-range table entries).
template <class D>
HWY_INLINE hn::Vec<D> ExpFast(D d, hn::Vec<D> x) {
  using namespace detail;
  const hn::RebindToUnsigned<D> du;
  const hn::RebindToSigned<D> di;
  const auto shift = hn::Set(d, kExpShift);
  const auto kds = hn::Add(hn::Mul(x, hn::Set(d, kExpInvLn2N)), shift);
  const auto ki = hn::BitCast(du, kds);
  const auto kd = hn::Sub(kds, shift);
  const auto t = hn::Sub(x, hn::Mul(kd, hn::Set(d, kExpLn2NHi)));
  const auto kl = hn::Mul(kd, hn::Set(d, kExpLn2NLo));
  const auto r = hn::Sub(t, kl);
  const auto rlo = hn::Sub(hn::Sub(t, r), kl);
  const auto rh = hn::And(r, hn::BitCast(d, hn::Set(du, ~std::uint64_t{0x3ffffff})));
  const auto rl = hn::Sub(r, rh);
  const auto j = hn::BitCast(di, hn::And(ki, hn::Set(du, 255u)));
  const auto sbits = hn::Add(hn::GatherIndex(du, kExpTableBits, j), hn::ShiftLeft<44>(ki));
  const auto tail = hn::GatherIndex(d, kExpTableTail, j);
  const auto a = hn::Add(hn::Add(rl, rlo), hn::Add(tail, hn::Mul(tail, r)));
  const auto s = hn::BitCast(d, sbits);
  const auto sq = hn::Add(s, hn::Mul(s, tail));
  const auto srh = hn::Mul(s, rh);
  const auto y1 = hn::Add(s, srh);
  const auto e1 = hn::Add(hn::Sub(s, y1), srh);
  const auto early = hn::Add(e1, hn::Mul(s, a));
  const auto r2 = hn::Mul(r, r);
  const auto sqr2 = hn::Mul(sq, r2);
  const auto late =
      hn::Add(hn::Mul(sqr2, hn::Add(hn::Set(d, kExpC2), hn::Mul(r, hn::Set(d, kExpC3)))),
              hn::Mul(hn::Mul(sqr2, r2),
                      hn::Add(hn::Set(d, kExpC4), hn::Mul(r, hn::Set(d, kExpC5)))));
  return hn::Add(y1, hn::Add(early, late));
}

// log for positive normal finite x (other lanes give meaningless values).
template <class D>
HWY_INLINE hn::Vec<D> LogFast(D d, hn::Vec<D> x) {
  using namespace detail;
  const hn::RebindToUnsigned<D> du;
  const hn::RebindToSigned<D> di;
  const auto ix = hn::BitCast(du, x);
  const auto tmp = hn::Sub(ix, hn::Set(du, kLogOff));
  const auto i = hn::BitCast(di, hn::And(hn::ShiftRight<44>(tmp), hn::Set(du, 255u)));
  // k + 2048 in the low bits of 2^52 gives k exactly as a double.
  const auto kb = hn::ShiftRight<52>(hn::Add(tmp, hn::Set(du, std::uint64_t{2048} << 52)));
  const auto kd = hn::Sub(hn::BitCast(d, hn::Or(kb, hn::Set(du, 0x4330000000000000ULL))),
                          hn::Set(d, 0x1p52 + 2048.0));
  const auto iz = hn::Sub(ix, hn::And(tmp, hn::Set(du, std::uint64_t{0xfff} << 52)));
  const auto z = hn::BitCast(d, iz);
  const auto zh = hn::And(z, hn::BitCast(d, hn::Set(du, ~std::uint64_t{0xffffff})));
  const auto zl = hn::Sub(z, zh);
  const auto invc = hn::GatherIndex(d, kLogInvc, i);
  const auto t = hn::Sub(hn::Mul(zh, invc), hn::Set(d, 1.0));
  const auto u = hn::Mul(zl, invc);
  const auto r = hn::Add(t, u);
  const auto rlo = hn::Sub(u, hn::Sub(r, t));
  const auto hi = hn::Add(hn::Mul(kd, hn::Set(d, kLogLn2Hi)), hn::GatherIndex(d, kLogLogcHi, i));
  const auto lo = hn::Add(hn::Mul(kd, hn::Set(d, kLogLn2Lo)), hn::GatherIndex(d, kLogLogcLo, i));
  const auto rh = hn::And(r, hn::BitCast(d, hn::Set(du, ~std::uint64_t{0x7ffffff})));
  const auto rl = hn::Sub(r, rh);
  const auto t2 = hn::Mul(hn::Mul(rh, rh), hn::Set(d, kLogA2));
  const auto m = hn::Mul(rl, hn::Add(rh, hn::Mul(hn::Set(d, 0.5), rl)));
  const auto s1 = hn::Add(hi, r);
  const auto e1 = hn::Add(hn::Sub(hi, s1), r);
  const auto s2 = hn::Add(s1, t2);
  const auto e2 = hn::Add(hn::Sub(s1, s2), t2);
  const auto early =
      hn::Sub(hn::Add(hn::Add(e1, e2), hn::Add(lo, rlo)), hn::Add(m, hn::Mul(r, rlo)));
  const auto r2 = hn::Mul(r, r);
  const auto r3 = hn::Mul(r2, r);
  const auto late = hn::Add(
      hn::Mul(r3, hn::Add(hn::Set(d, kLogA3), hn::Mul(r, hn::Set(d, kLogA4)))),
      hn::Mul(hn::Mul(r3, r2),
              hn::Add(hn::Add(hn::Set(d, kLogA5), hn::Mul(r, hn::Set(d, kLogA6))),
                      hn::Mul(r2, hn::Set(d, kLogA7)))));
  return hn::Add(s2, hn::Add(early, late));
}

// Lanes of x where ok is false get f(x) of the scalar form.
template <class D, class M, class F>
HWY_NOINLINE hn::Vec<D> ScalarLanes(D d, hn::Vec<D> x, hn::Vec<D> y, M ok, F f) {
  constexpr std::size_t kMax = HWY_MAX_BYTES / sizeof(double);
  HWY_ALIGN double xs[kMax];
  HWY_ALIGN double ys[kMax];
  HWY_ALIGN double oks[kMax];
  hn::Store(x, d, xs);
  hn::Store(y, d, ys);
  hn::Store(hn::IfThenElseZero(ok, hn::Set(d, 1.0)), d, oks);
  for (std::size_t k = 0; k < hn::Lanes(d); ++k) {
    if (oks[k] == 0.0) ys[k] = f(xs[k]);
  }
  return hn::Load(d, ys);
}

template <class D>
HWY_INLINE hn::Vec<D> Exp(D d, hn::Vec<D> x) {
  const auto y = ExpFast(d, x);
  const auto ok = hn::Le(hn::Abs(x), hn::Set(d, detail::kExpFastLimit));
  if (HWY_LIKELY(hn::AllTrue(d, ok))) return y;
  return ScalarLanes(d, x, y, ok, [](double v) { return elem::exp(v); });
}

template <class D>
HWY_INLINE hn::Vec<D> Log(D d, hn::Vec<D> x) {
  const auto y = LogFast(d, x);
  const auto ok = hn::And(hn::Ge(x, hn::Set(d, 0x1p-1022)),
                          hn::Lt(x, hn::Set(d, std::numeric_limits<double>::infinity())));
  if (HWY_LIKELY(hn::AllTrue(d, ok))) return y;
  return ScalarLanes(d, x, y, ok, [](double v) { return elem::log(v); });
}

// exp(y log x), lane by lane.
template <class D>
HWY_INLINE hn::Vec<D> Rpow(D d, hn::Vec<D> x, hn::Vec<D> y) {
  return Exp(d, hn::Mul(y, Log(d, x)));
}


// The cheaper forms exp_near and log_near of numerics/explog.h, within kNearExpDiff and
// kNearLogDiff of Exp and Log.
// c[0] x^(N-1) + c[1] x^(N-2) + ... + c[N-1] by Horner's rule.
template <class D, std::size_t N>
HWY_INLINE hn::Vec<D> NearPolynomial(D d, hn::Vec<D> x, const double (&c)[N]) {
  auto p = hn::Set(d, c[0]);
  for (std::size_t i = 1; i < N; ++i) p = hn::MulAdd(p, x, hn::Set(d, c[i]));
  return p;
}

// exp: x = k ln2 + r, |r| <= ln2/2 (ln2 in two parts, the first with trailing zeros, so that
// k ln2_hi is exact), exp(r) by its Taylor polynomial of degree 13 (remainder below 2^-58), and
// 2^k added to the exponent.
template <class D>
HWY_INLINE hn::Vec<D> ExpNear(D d, hn::Vec<D> x) {
  const hn::RebindToUnsigned<D> du;
  const auto shift = hn::Set(d, 0x1.8p52);
  const auto kds = hn::Add(hn::Mul(x, hn::Set(d, 0x1.71547652b82fep0)), shift);
  const auto kd = hn::Sub(kds, shift);
  const auto r = hn::Sub(hn::Sub(x, hn::Mul(kd, hn::Set(d, 0x1.62e42fee00000p-1))),
                         hn::Mul(kd, hn::Set(d, 0x1.a39ef35793c76p-33)));
  // 1/n! (0 and 1 unused).
  static constexpr double kInvFact[] = {
      1.0, 1.0, 0x1p-1, 0x1.5555555555555p-3, 0x1.5555555555555p-5, 0x1.1111111111111p-7,
      0x1.6c16c16c16c17p-10, 0x1.a01a01a01a01ap-13, 0x1.a01a01a01a01ap-16, 0x1.71de3a556c734p-19,
      0x1.27e4fb7789f5cp-22, 0x1.ae64567f544e4p-26, 0x1.1eed8eff8d898p-29, 0x1.6124613a86d09p-33};
  // The polynomial by Estrin's scheme (a short chain of dependent operations): pairs of terms
  // with r, then pairs of those with r^2, r^4 and r^8.
  auto c = [&](int n) { return hn::Set(d, kInvFact[n]); };
  const auto r2 = hn::Mul(r, r);
  const auto r4 = hn::Mul(r2, r2);
  const auto r8 = hn::Mul(r4, r4);
  const auto one = hn::Set(d, 1.0);
  const auto q0 = hn::MulAdd(hn::MulAdd(c(3), r, c(2)), r2, hn::Add(one, r));
  const auto q1 = hn::MulAdd(hn::MulAdd(c(7), r, c(6)), r2, hn::MulAdd(c(5), r, c(4)));
  const auto q2 = hn::MulAdd(hn::MulAdd(c(11), r, c(10)), r2, hn::MulAdd(c(9), r, c(8)));
  const auto q3 = hn::MulAdd(c(13), r, c(12));
  const auto p = hn::MulAdd(hn::MulAdd(q3, r4, q2), r8, hn::MulAdd(q1, r4, q0));
  // The low bits of kds hold k: k << 52 added to the bits of p multiplies it by 2^k.
  const auto scaled = hn::Add(hn::BitCast(du, p), hn::ShiftLeft<52>(hn::BitCast(du, kds)));
  return hn::BitCast(d, scaled);
}

// log: x = 2^k m, m in [0.6865, 1.373) as Log takes it. With vectors of eight lanes, m falls in
// one of eight slices of that range, each with a 1/c and log c held in a register: r = m/c - 1,
// |r| < 0.061, and log(1 + r) by its Taylor polynomial of degree 12 (remainder below 2^-56).
// Otherwise log m = 2 atanh(s), s = (m - 1)/(m + 1), |s| < 0.186, by its series to s^23
// (remainder below 2^-60).
template <class D>
HWY_INLINE hn::Vec<D> LogNear(D d, hn::Vec<D> x) {
  using namespace detail;
  const hn::RebindToUnsigned<D> du;
  const auto ix = hn::BitCast(du, x);
  const auto tmp = hn::Sub(ix, hn::Set(du, kLogOff));
  const auto kb = hn::ShiftRight<52>(hn::Add(tmp, hn::Set(du, std::uint64_t{2048} << 52)));
  const auto kd = hn::Sub(hn::BitCast(d, hn::Or(kb, hn::Set(du, 0x4330000000000000ULL))),
                          hn::Set(d, 0x1p52 + 2048.0));
  const auto m =
      hn::BitCast(d, hn::Sub(ix, hn::And(tmp, hn::Set(du, std::uint64_t{0xfff} << 52))));
  const auto one = hn::Set(d, 1.0);
  hn::Vec<D> logm;
  if constexpr (hn::MaxLanes(D()) == 8) {
    HWY_ALIGN static constexpr double kInvc[8] = {
        0x1.64ff3bfaba8a9p+0, 0x1.485a82d99dc3dp+0, 0x1.2ff7d00f2eddep+0, 0x1.1af4c4aae4d50p+0,
        0x1.08a9a9371ccbap+0, 0x1.e35fb6bac75aap-1, 0x1.b07836c99abe3p-1, 0x1.871f22eb10b2bp-1};
    HWY_ALIGN static constexpr double kLogc[8] = {
        -0x1.5487f9f8f1e00p-2, -0x1.fdc65d718d676p-3, -0x1.5fbbde46d1636p-3,
        -0x1.9a1191099bfd2p-4, -0x1.109ee1701e36ap-5, 0x1.d751f003243bdp-5,
        0x1.59ba6ea7f6862p-3,  0x1.13c4f6f409b47p-2};
    const hn::RebindToSigned<D> di;
    const auto slice = hn::IndicesFromVec(
        d, hn::BitCast(di, hn::And(hn::ShiftRight<49>(tmp), hn::Set(du, 7u))));
    const auto invc = hn::TableLookupLanes(hn::Load(d, kInvc), slice);
    const auto logc = hn::TableLookupLanes(hn::Load(d, kLogc), slice);
    const auto r = hn::MulAdd(m, invc, hn::Set(d, -1.0));
    // log(1 + r) = r + r^2 (a2 + a3 r + ... + a12 r^10), a_n = (-1)^(n+1)/n, by Estrin's scheme.
    auto a = [&](int n) { return hn::Set(d, (n % 2 == 0 ? -1.0 : 1.0) / n); };
    const auto r2 = hn::Mul(r, r);
    const auto r4 = hn::Mul(r2, r2);
    const auto r8 = hn::Mul(r4, r4);
    const auto f0 = hn::MulAdd(hn::MulAdd(a(5), r, a(4)), r2, hn::MulAdd(a(3), r, a(2)));
    const auto f1 = hn::MulAdd(hn::MulAdd(a(9), r, a(8)), r2, hn::MulAdd(a(7), r, a(6)));
    const auto f2 = hn::MulAdd(a(12), r2, hn::MulAdd(a(11), r, a(10)));
    const auto p = hn::MulAdd(f2, r8, hn::MulAdd(f1, r4, f0));
    logm = hn::Add(logc, hn::MulAdd(p, r2, r));
  } else {
    const auto s = hn::Div(hn::Sub(m, one), hn::Add(m, one));
    const auto s2 = hn::Mul(s, s);
    // 2/(2j + 1) for j = 11 down to 1.
    static constexpr double kSeries[] = {2.0 / 23, 2.0 / 21, 2.0 / 19, 2.0 / 17, 2.0 / 15, 2.0 / 13,
                                         2.0 / 11, 2.0 / 9,  2.0 / 7,  2.0 / 5,  2.0 / 3};
    const auto q = NearPolynomial(d, s2, kSeries);
    logm = hn::MulAdd(hn::Mul(s, s2), q, hn::Add(s, s));
  }
  return hn::Add(hn::Mul(kd, hn::Set(d, 0x1.62e42fee00000p-1)),
                 hn::MulAdd(kd, hn::Set(d, 0x1.a39ef35793c76p-33), logm));
}

}  // namespace tremo::elem::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // include guard toggle
