// The seeds of the minimal standard generator in bulk: x(k+S) = a^S x(k) mod (2^31 - 1) on
// several lanes at once, compiled once per instruction set and chosen at run time. The products
// are exact in 64 bits and reduced by the Mersenne folding (2^31 = 1 mod 2^31 - 1), so every
// value is the exact integer the Schrage step gives.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "numerics/random.h"

#ifndef TREMO_UTIL_RANDOM_RUN_ONCE
#define TREMO_UTIL_RANDOM_RUN_ONCE

namespace tremo {
namespace random_run_scalar {

constexpr std::uint64_t kModulus = 2147483647;  // 2^31 - 1
constexpr std::uint64_t kMultiplier = 16807;

// x a mod (2^31 - 1) for 1 <= x, a < 2^31 - 1. The product p < 2^62 folds to r = (p mod 2^31) +
// p / 2^31 <= 2^32 - 2, congruent to p and, as p is no multiple of the prime modulus, neither
// 2^31 - 1 nor twice it; a second fold takes r into 1 .. 2^31 - 2.
constexpr std::uint32_t mul_mod(std::uint32_t x, std::uint32_t a) {
  const std::uint64_t p = static_cast<std::uint64_t>(x) * a;
  const auto r = static_cast<std::uint32_t>((p & kModulus) + (p >> 31));
  return (r & static_cast<std::uint32_t>(kModulus)) + (r >> 31);
}

// a^1 .. a^kPowers mod (2^31 - 1): the first values of a run from its seed, and the jump.
constexpr std::size_t kPowers = 64;
constexpr std::array<std::uint32_t, kPowers> multiplier_powers() {
  std::array<std::uint32_t, kPowers> powers{};
  std::uint32_t m = 1;
  for (std::uint32_t& p : powers) p = m = mul_mod(m, static_cast<std::uint32_t>(kMultiplier));
  return powers;
}
constexpr std::array<std::uint32_t, kPowers> kMultiplierPowers = multiplier_powers();
static_assert(kMultiplierPowers[0] == 16807 && kMultiplierPowers[1] == 282475249 &&
              kMultiplierPowers[2] == 1622650073);

}  // namespace random_run_scalar
}  // namespace tremo

#endif  // TREMO_UTIL_RANDOM_RUN_ONCE

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "numerics/random_run.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace tremo {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

// x y mod (2^31 - 1) in every lane (values in the low halves of the 64-bit lanes).
template <class D64, class V>
HWY_INLINE V MulMod(D64 d64, V x, V y) {
  const hn::Repartition<std::uint32_t, D64> d32;  // the same bits as 32-bit lanes
  const auto m = hn::Set(d64, random_run_scalar::kModulus);
  const auto p = hn::MulEven(hn::BitCast(d32, x), hn::BitCast(d32, y));
  const auto r = hn::Add(hn::And(p, m), hn::ShiftRight<31>(p));
  return hn::Add(hn::And(r, m), hn::ShiftRight<31>(r));
}

// out[k] = a^(k+1) seed mod (2^31 - 1), k < n. The first `stride` values from the seed times
// the powers a^1 .. a^stride, then each from the one `stride` before it times a^stride, a whole
// vector at a time: stride is eight vectors, so that eight independent products are in flight.
// What is left over, less than a vector, by single steps.
void MinimalStandardRun(std::uint32_t seed, std::uint32_t* HWY_RESTRICT out, std::size_t n) {
  using random_run_scalar::kMultiplierPowers;
  std::size_t k = 0;
#if HWY_TARGET != HWY_SCALAR
  const hn::ScalableTag<std::uint64_t> d64;
  const hn::Rebind<std::uint32_t, decltype(d64)> d32n;  // one 32-bit lane per 64-bit lane
  const std::size_t lanes = hn::Lanes(d64);
  const std::size_t stride = std::min(8 * lanes, kMultiplierPowers.size());
  const auto from_seed = hn::Set(d64, seed);
  for (; k < stride && k + lanes <= n; k += lanes) {
    const auto power = hn::PromoteTo(d64, hn::LoadU(d32n, kMultiplierPowers.data() + k));
    hn::StoreU(hn::TruncateTo(d32n, MulMod(d64, from_seed, power)), d32n, out + k);
  }
  if (k == stride) {
    const auto jump = hn::Set(d64, kMultiplierPowers[stride - 1]);
    for (; k + lanes <= n; k += lanes) {
      const auto before = hn::PromoteTo(d64, hn::LoadU(d32n, out + k - stride));
      hn::StoreU(hn::TruncateTo(d32n, MulMod(d64, before, jump)), d32n, out + k);
    }
  }
#endif
  std::uint32_t x = k == 0 ? seed : out[k - 1];
  for (; k < n; ++k) {
    out[k] = x = random_run_scalar::mul_mod(x, static_cast<std::uint32_t>(random_run_scalar::kMultiplier));
  }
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
