// Per-vector table-driven exp and log for code compiled once per instruction set (Highway's
// foreach_target): Exp(d, v), Log(d, v) and Rpow(d, x, y) give, lane by lane, the bits of the
// scalar elem::exp, elem::log and elem::rpow (util/explog.h). Each operation below is the one of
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

#include "util/explog.h"
#include "util/explog_tables.h"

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

}  // namespace tremo::elem::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // include guard toggle
