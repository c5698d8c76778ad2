// Doubles to float in vector lanes as static_cast<float> converts them, on every instruction set:
// Highway's portable targets (EMU128, SCALAR) clamp values beyond the float range, and infinities,
// to the largest float, where the conversion rounds them to infinity.
//
// Include it after <hwy/highway.h> inside a file that foreach_target re-includes; the guard below
// lets it be included once per target.
#if defined(TREMO_UTIL_FLOAT_DEMOTE_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef TREMO_UTIL_FLOAT_DEMOTE_INL_H_
#undef TREMO_UTIL_FLOAT_DEMOTE_INL_H_
#else
#define TREMO_UTIL_FLOAT_DEMOTE_INL_H_
#endif

#include <cstddef>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace tremo::HWY_NAMESPACE {

template <class DF, class V>
HWY_INLINE hwy::HWY_NAMESPACE::Vec<DF> DemoteToFloat(DF df, V v) {
  namespace hn = hwy::HWY_NAMESPACE;
#if HWY_TARGET == HWY_EMU128 || HWY_TARGET == HWY_SCALAR
  const hn::Rebind<double, DF> d;
  constexpr std::size_t kMax = hn::MaxLanes(hn::Rebind<double, DF>());
  HWY_ALIGN double in[kMax];
  HWY_ALIGN float out[kMax];
  hn::Store(v, d, in);
  for (std::size_t k = 0; k < hn::Lanes(d); ++k) out[k] = static_cast<float>(in[k]);
  return hn::Load(df, out);
#else
  return hn::DemoteTo(df, v);
#endif
}

}  // namespace tremo::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#endif  // include guard toggle
