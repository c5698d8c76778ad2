// The seeds of the minimal standard generator in bulk: x(k+S) = a^S x(k) mod (2^31 - 1) on
// several lanes at once, compiled once per instruction set and chosen at run time. The products
// are exact in 64 bits and reduced by the Mersenne folding (2^31 = 1 mod 2^31 - 1), so every
// value is the exact integer the Schrage step gives.
#include <cstddef>
#include <cstdint>

#include "util/random.h"

#ifndef TREMO_UTIL_RANDOM_RUN_ONCE
#define TREMO_UTIL_RANDOM_RUN_ONCE

namespace tremo {
namespace random_run_scalar {

constexpr std::uint64_t kModulus = 2147483647;  // 2^31 - 1
constexpr std::uint64_t kMultiplier = 16807;

// x a mod (2^31 - 1) for 1 <= x, a < 2^31 - 1. The product p < 2^62 folds to r = (p mod 2^31) +
// p / 2^31 <= 2^32 - 2, congruent to p and, as p is no multiple of the prime modulus, neither
// 2^31 - 1 nor twice it; a second fold takes r into 1 .. 2^31 - 2.
inline std::uint32_t mul_mod(std::uint32_t x, std::uint32_t a) {
  const std::uint64_t p = static_cast<std::uint64_t>(x) * a;
  const auto r = static_cast<std::uint32_t>((p & kModulus) + (p >> 31));
  return (r & static_cast<std::uint32_t>(kModulus)) + (r >> 31);
}

// a^k mod (2^31 - 1).
inline std::uint32_t multiplier_power(std::size_t k) {
  std::uint32_t m = 1;
  for (std::size_t i = 0; i < k; ++i) m = mul_mod(m, static_cast<std::uint32_t>(kMultiplier));
  return m;
}

}  // namespace random_run_scalar
}  // namespace tremo

#endif  // TREMO_UTIL_RANDOM_RUN_ONCE

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "util/random_run.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace tremo {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// out[k] = a^(k+1) seed mod (2^31 - 1), k < n. The first `stride` values by single steps, then
// each from the one `stride` before it, a whole vector at a time: stride is eight vectors, so
// that eight independent products are in flight.
void MinimalStandardRun(std::uint32_t seed, std::uint32_t* HWY_RESTRICT out, std::size_t n) {
  using random_run_scalar::mul_mod;
  const auto a = static_cast<std::uint32_t>(random_run_scalar::kMultiplier);
#if HWY_TARGET == HWY_SCALAR
  // One lane: the single steps throughout.
  std::uint32_t x = seed;
  for (std::size_t k = 0; k < n; ++k) out[k] = x = mul_mod(x, a);
#else
  const hn::ScalableTag<std::uint64_t> d64;
  const hn::Repartition<std::uint32_t, decltype(d64)> d32;  // the same bits as 32-bit lanes
  const hn::Rebind<std::uint32_t, decltype(d64)> d32n;      // one 32-bit lane per 64-bit lane
  const std::size_t lanes = hn::Lanes(d64);
  const std::size_t stride = 8 * lanes;
  std::size_t k = 0;
  std::uint32_t x = seed;
  const std::size_t head = n < stride ? n : stride;
  for (; k < head; ++k) out[k] = x = mul_mod(x, a);
  if (k == n) return;
  const auto m = hn::Set(d64, random_run_scalar::kModulus);
  const auto jump = hn::BitCast(d32, hn::Set(d64, random_run_scalar::multiplier_power(stride)));
  for (; k + lanes <= n; k += lanes) {
    const auto prev = hn::PromoteTo(d64, hn::LoadU(d32n, out + k - stride));
    const auto p = hn::MulEven(hn::BitCast(d32, prev), jump);
    const auto r = hn::Add(hn::And(p, m), hn::ShiftRight<31>(p));
    const auto s = hn::Add(hn::And(r, m), hn::ShiftRight<31>(r));
    hn::StoreU(hn::TruncateTo(d32n, s), d32n, out + k);
  }
  for (; k < n; ++k) out[k] = mul_mod(out[k - 1], a);
#endif
}

}  // namespace
}  // namespace HWY_NAMESPACE
}  // namespace tremo
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace tremo {

HWY_EXPORT(MinimalStandardRun);

void minimal_standard_run(int seed, int* out, std::size_t n) {
  static_assert(sizeof(int) == sizeof(std::uint32_t));
  HWY_DYNAMIC_DISPATCH(MinimalStandardRun)
  (static_cast<std::uint32_t>(seed), reinterpret_cast<std::uint32_t*>(out), n);
}

}  // namespace tremo

#endif  // HWY_ONCE
