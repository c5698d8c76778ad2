// Values computed by the cheaper exp and log forms (ExpNear, LogNear of numerics/explog-inl.h) with a
// bound on their relative distance from the value the exact forms (Exp, Log, Rpow) give by the
// same expression, for code that rounds such values to float: where every double within the
// bound rounds to the same float, that float is the exact forms' one (NearRoundF says where it
// is decided); a caller evaluates the other lanes again by the exact forms. The bounds are first
// order in the distances, which stay below kNearLargest wherever a rounding is taken, with a
// factor kNearSlack over them for the terms of higher order; each operation adds kNearOp for
// its rounding in either evaluation.
//
// Include it after <hwy/highway.h> inside a file that foreach_target re-includes (it includes
// numerics/explog-inl.h); the guard below lets it be included once per target. The including file
// is built without floating-point contraction.
#if defined(TREMO_UTIL_NEAR_FLOAT_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef TREMO_UTIL_NEAR_FLOAT_INL_H_
#undef TREMO_UTIL_NEAR_FLOAT_INL_H_
#else
#define TREMO_UTIL_NEAR_FLOAT_INL_H_
#endif

#include <limits>
#include <hwy/highway.h>

#include "numerics/explog-inl.h"
#include "numerics/float_demote-inl.h"
#include "numerics/explog.h"

HWY_BEFORE_NAMESPACE();
namespace tremo::elem::HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

inline constexpr double kNearOp = 0x1p-51;
inline constexpr double kNearLargest = 0x1p-26;
inline constexpr double kNearSlack = 1.0625;

template <class D>
struct Near {
  hn::Vec<D> v;  // the value
  hn::Vec<D> e;  // bound on |v / exact - 1|; infinite (or NaN) where the exact forms must be taken
};

template <class D>
HWY_INLINE hn::Vec<D> NearInfinite(D d) {
  return hn::Set(d, std::numeric_limits<double>::infinity());
}

// A value both evaluations compute alike.
template <class D>
HWY_INLINE Near<D> NearExact(D d, hn::Vec<D> v) {
  return {v, hn::Zero(d)};
}

// exp(x), x the same in both evaluations.
template <class D>
HWY_INLINE Near<D> NearExp(D d, hn::Vec<D> x) {
  const auto ok = hn::Le(hn::Abs(x), hn::Set(d, kNearExpLimit));
  return {ExpNear(d, x), hn::IfThenElse(ok, hn::Set(d, kNearExpDiff + kNearOp), NearInfinite(d))};
}

// exp(y log x), y the same in both evaluations.
template <class D>
HWY_INLINE Near<D> NearRpow(D d, const Near<D>& x, hn::Vec<D> y) {
  const auto l = LogNear(d, x.v);
  const auto p = hn::Mul(y, l);
  const auto r = ExpNear(d, p);
  const auto one = hn::Set(d, 1.0);
  // |l - exact log| <= x.e + 2 kNearLogDiff (1 + |l|) (the 2 covers |l| in place of the exact
  // log's size, and x.e the distance of x), |p - exact p| <= |y| times that plus the roundings
  // of p, and exp turns a difference in p into the same relative one.
  const auto dl = hn::Add(x.e, hn::Mul(hn::Set(d, 2.0 * kNearLogDiff), hn::Add(one, hn::Abs(l))));
  const auto dp = hn::Add(hn::Mul(hn::Abs(y), dl), hn::Mul(hn::Set(d, kNearOp), hn::Abs(p)));
  const auto e = hn::Add(hn::Mul(hn::Set(d, kNearSlack), dp), hn::Set(d, kNearExpDiff + kNearOp));
  const auto x_ok = hn::And(hn::Ge(x.v, hn::Set(d, 0x1p-1022)), hn::Lt(x.v, NearInfinite(d)));
  const auto ok = hn::And(x_ok, hn::And(hn::Le(hn::Abs(p), hn::Set(d, kNearExpLimit)),
                                        hn::Le(x.e, hn::Set(d, kNearLargest))));
  return {r, hn::IfThenElse(ok, e, NearInfinite(d))};
}

// a * b and a / b.
template <class D>
HWY_INLINE Near<D> NearMul(D d, const Near<D>& a, const Near<D>& b) {
  return {hn::Mul(a.v, b.v),
          hn::Add(hn::Mul(hn::Set(d, kNearSlack), hn::Add(a.e, b.e)), hn::Set(d, kNearOp))};
}
template <class D>
HWY_INLINE Near<D> NearDiv(D d, const Near<D>& a, const Near<D>& b) {
  return {hn::Div(a.v, b.v),
          hn::Add(hn::Mul(hn::Set(d, kNearSlack), hn::Add(a.e, b.e)), hn::Set(d, kNearOp))};
}

// a + b for a and b of the same sign (1 + u for u >= 0, for one).
template <class D>
HWY_INLINE Near<D> NearAddSameSign(D d, const Near<D>& a, const Near<D>& b) {
  return {hn::Add(a.v, b.v), hn::Add(hn::Max(a.e, b.e), hn::Set(d, kNearOp))};
}

// The value rounded to float (and back to double), and in ok whether that is the float of the
// exact forms' value: every double within the bound rounds to it. Where ok is false the value
// returned is only near it.
template <class D>
HWY_INLINE hn::Vec<D> NearRoundF(D d, const Near<D>& x, hn::Mask<D>& ok) {
  const hn::Rebind<float, D> df;
  auto round = [&](hn::Vec<D> v) {
    return hn::PromoteTo(d, tremo::HWY_NAMESPACE::DemoteToFloat(df, v));
  };
  // The width of the interval is at least kNearOp relative: more than the roundings of its ends.
  const auto b = hn::Add(hn::Mul(hn::Set(d, kNearSlack), x.e), hn::Set(d, kNearOp));
  const auto w = hn::Mul(hn::Abs(x.v), b);
  const auto lo = round(hn::Sub(x.v, w));
  const auto hi = round(hn::Add(x.v, w));
  ok = hn::And(hn::Eq(lo, hi), hn::Le(x.e, hn::Set(d, kNearLargest)));
  return lo;  // where ok, also the float of v
}

}  // namespace tremo::elem::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // include guard toggle
