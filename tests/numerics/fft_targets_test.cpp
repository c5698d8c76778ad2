// The vector butterflies and real-transform separation give the scalar values to the last bit,
// for every instruction set compiled in and supported here, at every power-of-two size from 4
// to 131072 (well past the sizes whose stages go block by block), both directions, with and
// without the precomputed tables; and the bit-reversal reordering against its definition.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "support/simd_targets.h"
#include "numerics/fft.h"

namespace tremo {
namespace {

// A series of mixed signs and magnitudes from a fixed integer sequence.
std::vector<float> mixed_series(int n) {
  std::vector<float> x(static_cast<std::size_t>(n));
  uint32_t state = 12345u;
  for (float& v : x) {
    state = state * 1664525u + 1013904223u;
    const float unit = static_cast<float>(state >> 8) / 16777216.0f - 0.5f;
    v = unit * static_cast<float>(1 + (state & 7) * 100);
  }
  return x;
}

// The four transforms of one direction, concatenated.
std::vector<float> transforms(int n, int sign) {
  const std::vector<float> orig = mixed_series(n);
  const FftTables tables(n);
  std::vector<float> out;
  std::vector<float> x = orig;
  realft(x.data(), n, sign);
  out.insert(out.end(), x.begin(), x.end());
  x = orig;
  realft(x.data(), n, sign, tables);
  out.insert(out.end(), x.begin(), x.end());
  x = orig;
  four1(x.data(), n / 2, sign);
  out.insert(out.end(), x.begin(), x.end());
  x = orig;
  four1(x.data(), n / 2, sign, tables);
  out.insert(out.end(), x.begin(), x.end());
  return out;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(FftTargets, EveryInstructionSetGivesTheScalarBits) {
  const int64_t scalar = test::scalar_target();
  if (scalar == 0) GTEST_SKIP() << "no scalar kernels compiled in";
  const std::vector<int64_t> targets = test::vector_targets();
  if (targets.empty()) GTEST_SKIP() << "no vector instruction set supported here";
  for (int n = 4; n <= 131072; n *= 2) {
    for (int sign : {1, -1}) {
      std::vector<float> expected;
      {
        const test::ForcedTarget forced(scalar);
        expected = transforms(n, sign);
      }
      for (int64_t target : targets) {
        const test::ForcedTarget forced(target);
        const std::vector<float> got = transforms(n, sign);
        ASSERT_EQ(got.size(), expected.size());
        int differ = 0;
        std::size_t first = 0;
        for (std::size_t k = 0; k < got.size(); ++k) {
          if (!same_bits(got[k], expected[k]) && differ++ == 0) first = k;
        }
        EXPECT_EQ(differ, 0) << test::target_name(target) << " n " << n << " sign " << sign
                             << ": first at " << first % n << " of transform " << first / n;
      }
    }
  }
}

// The reordering moves every entry, unchanged, to the index of its bits reversed: checked
// against the reversed indices computed bit by bit, up to 2^17 entries (tiles of 64 entries
// from 64 entries on).
TEST(BitReverseEntries, EachEntryGoesToItsBitReversedIndex) {
  for (int bits = 0; bits <= 17; ++bits) {
    const int nn = 1 << bits;
    std::vector<float> x(2 * static_cast<std::size_t>(nn));
    for (int j = 0; j < nn; ++j) {
      x[2 * static_cast<std::size_t>(j)] = static_cast<float>(j);
      x[2 * static_cast<std::size_t>(j) + 1] = -static_cast<float>(j) - 0.5f;
    }
    bit_reverse_entries(x.data(), nn);
    int wrong = 0;
    for (int j = 0; j < nn; ++j) {
      int r = 0;
      for (int b = 0; b < bits; ++b) r |= ((j >> b) & 1) << (bits - 1 - b);
      const auto k = 2 * static_cast<std::size_t>(r);
      if (x[k] != static_cast<float>(j) || x[k + 1] != -static_cast<float>(j) - 0.5f) ++wrong;
    }
    EXPECT_EQ(wrong, 0) << nn << " entries";
  }
}

}  // namespace
}  // namespace tremo
