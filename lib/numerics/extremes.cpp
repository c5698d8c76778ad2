#include "numerics/extremes.h"

#ifndef TREMO_UTIL_EXTREMES_ONCE
#define TREMO_UTIL_EXTREMES_ONCE

namespace tremo {
namespace extremes_scalar {
namespace {

// The search from a[first] on, with vmin and vmax as found so far.
inline void fold(const float* a, int first, int n, float& vmin, float& vmax) {
  for (int i = first; i < n; ++i) {
    const float v = a[i];
    if (v < vmin) vmin = v;
    if (v > vmax) vmax = v;
  }
}

// An extreme equal to zero takes the sign of the first zero of the run: no later zero replaces
// an earlier one, and a zero extreme was never preceded by a value beyond it.
inline void first_zero_sign(const float* a, int n, float& extreme) {
  if (extreme != 0.0f) return;
  for (int i = 0; i < n; ++i) {
    if (a[i] == 0.0f) {
      extreme = a[i];
      return;
    }
  }
}

}  // namespace
}  // namespace extremes_scalar
}  // namespace tremo

#endif  // TREMO_UTIL_EXTREMES_ONCE

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "numerics/extremes.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace tremo {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// Each lane searches its share of the elements from a[0] with the scalar comparisons; the lanes
// are then searched in turn. The values found are those of the scalar search; only the sign
// of a zero extreme can depend on the order, and it is taken from the first zero of the run.
void MinMaxRun(const float* HWY_RESTRICT a, int n, float* vmin_out, float* vmax_out) {
  float vmin = a[0];
  float vmax = a[0];
  int i = 0;
#if HWY_TARGET != HWY_EMU128 && HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<float> df;
  const int nf = static_cast<int>(hn::Lanes(df));
  if (n >= 2 * nf) {
    auto lo = hn::Set(df, a[0]);
    auto hi = lo;
    for (; i + nf <= n; i += nf) {
      const auto v = hn::LoadU(df, a + i);
      lo = hn::IfThenElse(hn::Lt(v, lo), v, lo);
      hi = hn::IfThenElse(hn::Gt(v, hi), v, hi);
    }
    HWY_ALIGN float lanes_lo[HWY_MAX_BYTES / sizeof(float)];
    HWY_ALIGN float lanes_hi[HWY_MAX_BYTES / sizeof(float)];
    hn::Store(lo, df, lanes_lo);
    hn::Store(hi, df, lanes_hi);
    for (int k = 0; k < nf; ++k) {
      if (lanes_lo[k] < vmin) vmin = lanes_lo[k];
      if (lanes_hi[k] > vmax) vmax = lanes_hi[k];
    }
  }
#endif
  extremes_scalar::fold(a, i, n, vmin, vmax);
  if (i > 0) {
    extremes_scalar::first_zero_sign(a, n, vmin);
    extremes_scalar::first_zero_sign(a, n, vmax);
  }
  *vmin_out = vmin;
  *vmax_out = vmax;
}

}  // namespace
}  // namespace HWY_NAMESPACE
}  // namespace tremo
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace tremo {

HWY_EXPORT(MinMaxRun);

void min_max_run(const float* a, int n, float& vmin, float& vmax) {
  HWY_DYNAMIC_DISPATCH(MinMaxRun)(a, n, &vmin, &vmax);
}

}  // namespace tremo

#endif  // HWY_ONCE
