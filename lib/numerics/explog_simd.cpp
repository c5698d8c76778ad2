// Batch forms of the table-driven exp and log, compiled once per instruction set and dispatched
// at run time to the best one the processor has. Built without floating-point contraction.
#include <cstddef>

#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file named here again for each instruction set to be compiled,
// with HWY_NAMESPACE and HWY_TARGET changed each time, so the name must keep resolving to this
// very file.
#define HWY_TARGET_INCLUDE "numerics/explog_simd.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "numerics/explog-inl.h"
#include "numerics/near_float-inl.h"

// Functions from here to HWY_AFTER_NAMESPACE are compiled with the instructions of the current
// target. Ordinary headers stay above it so that their code is not built for a processor that may
// not be present.
HWY_BEFORE_NAMESPACE();
namespace tremo::elem::HWY_NAMESPACE {

// out[i] = op(in[i]) for i < n, whole vectors first, the rest in one vector padded with pad.
template <class Op>
HWY_INLINE void Batch1(const double* in, double* out, std::size_t n, double pad,
                       Op op) {
  const hn::ScalableTag<double> d;
  const std::size_t lanes = hn::Lanes(d);
  std::size_t i = 0;
  // Each vector is loaded before its results are stored, so out may be the same array as in; an
  // out that starts a little after in would overwrite inputs not yet read.
  for (; i + lanes <= n; i += lanes) hn::StoreU(op(d, hn::LoadU(d, in + i)), d, out + i);
  if (i == n) return;
  // The lane count may be known only at run time, so the buffer takes the compile-time upper
  // bound.
  constexpr std::size_t kMax = HWY_MAX_BYTES / sizeof(double);
  HWY_ALIGN double buf[kMax];
  // With n = 10 and 4 lanes, i is 8 here and buf becomes in[8], in[9], pad, pad, so nothing past
  // the end of in is read.
  for (std::size_t k = 0; k < lanes; ++k) buf[k] = i + k < n ? in[i + k] : pad;
  hn::Store(op(d, hn::Load(d, buf)), d, buf);
  // Only the n - i real results are copied; those of the padding are dropped.
  for (std::size_t k = 0; i + k < n; ++k) out[i + k] = buf[k];
}

void ExpN(const double* x, double* y, std::size_t n) {
  Batch1(x, y, n, 0.0, [](auto d, auto v) { return Exp(d, v); });
}

// The padding is 1.0 because the logarithm is finite there, unlike at zero.
void LogN(const double* x, double* y, std::size_t n) {
  Batch1(x, y, n, 1.0, [](auto d, auto v) { return Log(d, v); });
}

void ExpNearN(const double* x, double* y, std::size_t n) {
  Batch1(x, y, n, 0.0, [](auto d, auto v) { return ExpNear(d, v); });
}

void LogNearN(const double* x, double* y, std::size_t n) {
  Batch1(x, y, n, 1.0, [](auto d, auto v) { return LogNear(d, v); });
}

// out[i] = float of the Near value op(d, lane inputs), decided[i] its ok, for i < n.
template <class Op>
HWY_INLINE void NearFloat2(const double* a, const double* b, float* out, unsigned char* decided,
                           std::size_t n, Op op) {
  const hn::ScalableTag<double> d;
  const std::size_t lanes = hn::Lanes(d);
  constexpr std::size_t kMax = HWY_MAX_BYTES / sizeof(double);
  HWY_ALIGN double ba[kMax];
  HWY_ALIGN double bb[kMax];
  HWY_ALIGN double bo[kMax];
  HWY_ALIGN double bk[kMax];
  // Full and partial vectors alike go through the buffers, so no separate tail is needed, and n =
  // 0 writes nothing.
  for (std::size_t i = 0; i < n; i += lanes) {
    for (std::size_t k = 0; k < lanes; ++k) {
      ba[k] = i + k < n ? a[i + k] : 1.0;
      bb[k] = i + k < n ? b[i + k] : 0.0;
    }
    // An all-false mask gives ok the mask type of this target and a defined value before
    // NearRoundF receives it.
    auto ok = hn::FirstN(d, 0);
    hn::Store(NearRoundF(d, op(d, hn::Load(d, ba), hn::Load(d, bb)), ok), d, bo);
    // Mask layout differs between targets, so the mask is turned into 1.0 or 0.0 per lane for the
    // scalar loop to read.
    hn::Store(hn::IfThenElseZero(ok, hn::Set(d, 1.0)), d, bk);
    for (std::size_t k = 0; k < lanes && i + k < n; ++k) {
      // The float is written even where decided becomes 0, so callers must look at the flag before
      // relying on it.
      out[i + k] = static_cast<float>(bo[k]);
      decided[i + k] = bk[k] != 0.0 ? 1 : 0;
    }
  }
}

void NearRoundFloatN(const double* v, const double* e, float* out, unsigned char* decided,
                     std::size_t n) {
  // No function is evaluated here: v and e are paired as the two members of a Near and go straight
  // to the rounding.
  NearFloat2(v, e, out, decided, n, [](auto d, auto a, auto b) { return Near<decltype(d)>{a, b}; });
}

void NearRpowFloatN(const double* x, const double* y, float* out, unsigned char* decided,
                    std::size_t n) {
  // Only x is wrapped by NearExact; y is passed as a plain vector.
  NearFloat2(x, y, out, decided, n,
             [](auto d, auto a, auto b) { return NearRpow(d, NearExact(d, a), b); });
}

void RpowN(const double* x, const double* y, double* out, std::size_t n) {
  const hn::ScalableTag<double> d;
  const std::size_t lanes = hn::Lanes(d);
  std::size_t i = 0;
  for (; i + lanes <= n; i += lanes) {
    hn::StoreU(Rpow(d, hn::LoadU(d, x + i), hn::LoadU(d, y + i)), d, out + i);
  }
  if (i == n) return;
  constexpr std::size_t kMax = HWY_MAX_BYTES / sizeof(double);
  HWY_ALIGN double bx[kMax];
  HWY_ALIGN double by[kMax];
  for (std::size_t k = 0; k < lanes; ++k) {
    bx[k] = i + k < n ? x[i + k] : 1.0;
    by[k] = i + k < n ? y[i + k] : 1.0;
  }
  // Both buffers are loaded before the store, so bx can be reused for the results.
  hn::Store(Rpow(d, hn::Load(d, bx), hn::Load(d, by)), d, bx);
  for (std::size_t k = 0; i + k < n; ++k) out[i + k] = bx[k];
}

// HWY_TARGET is fixed in each compiled copy, so the copy chosen by dispatch reports its own
// instruction set.
const char* TargetName() { return hwy::TargetName(HWY_TARGET); }

}  // namespace tremo::elem::HWY_NAMESPACE
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tremo::elem {

// Each export defines a table of pointers to the per-target copies, which is why it stands under
// HWY_ONCE, where it is compiled a single time.
HWY_EXPORT(ExpN);
HWY_EXPORT(LogN);
HWY_EXPORT(RpowN);
HWY_EXPORT(ExpNearN);
HWY_EXPORT(LogNearN);
HWY_EXPORT(NearRoundFloatN);
HWY_EXPORT(NearRpowFloatN);
HWY_EXPORT(TargetName);

// The target is selected once per call, not per element, so long arrays spread that cost best.
void exp_n(const double* x, double* y, std::size_t n) { HWY_DYNAMIC_DISPATCH(ExpN)(x, y, n); }
void log_n(const double* x, double* y, std::size_t n) { HWY_DYNAMIC_DISPATCH(LogN)(x, y, n); }
void rpow_n(const double* x, const double* y, double* out, std::size_t n) {
  HWY_DYNAMIC_DISPATCH(RpowN)(x, y, out, n);
}
void exp_near_n(const double* x, double* y, std::size_t n) {
  HWY_DYNAMIC_DISPATCH(ExpNearN)(x, y, n);
}
void log_near_n(const double* x, double* y, std::size_t n) {
  HWY_DYNAMIC_DISPATCH(LogNearN)(x, y, n);
}
void near_round_float_n(const double* v, const double* e, float* out, unsigned char* decided,
                        std::size_t n) {
  HWY_DYNAMIC_DISPATCH(NearRoundFloatN)(v, e, out, decided, n);
}
void near_rpow_float_n(const double* x, const double* y, float* out, unsigned char* decided,
                       std::size_t n) {
  HWY_DYNAMIC_DISPATCH(NearRpowFloatN)(x, y, out, decided, n);
}
const char* simd_target_name() { return HWY_DYNAMIC_DISPATCH(TargetName)(); }

}  // namespace tremo::elem
#endif
