#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <vector>

#include "util/random.h"

namespace tremo {
namespace {

bool same_state(int seed_a, const RandomState& a, int seed_b, const RandomState& b) {
  return seed_a == seed_b && a.iv == b.iv && a.iy == b.iy && a.have_spare == b.have_spare &&
         (!a.have_spare || std::bit_cast<std::uint32_t>(a.spare) ==
                               std::bit_cast<std::uint32_t>(b.spare));
}

// The deviates of a GaussianDraw, taken in pieces of every size and parity, are those of as many
// gasdev calls, bit for bit, and the generator is left as those calls leave it: from a fresh
// (negative) seed, and from a generator that holds a spare (after an odd number of calls) or
// none (after an even number).
TEST(GaussianDraw, TheDeviatesAndTheStateOfAsManyGasdevCalls) {
  for (int calls_before : {0, 1, 2, 5}) {
    for (std::size_t count : {0u, 1u, 2u, 3u, 8u, 1001u}) {
      SCOPED_TRACE(::testing::Message() << calls_before << " calls before, " << count);
      int seed_a = -123, seed_b = -123;
      RandomState a, b;
      for (int i = 0; i < calls_before; ++i) {
        gasdev(seed_a, a);
        gasdev(seed_b, b);
      }
      std::vector<float> expected(count);
      for (float& v : expected) v = gasdev(seed_a, a);

      GaussianDraw draw;
      draw.draw(seed_b, b, count);
      EXPECT_TRUE(same_state(seed_a, a, seed_b, b));
      ASSERT_EQ(draw.size(), count);
      for (std::size_t piece : {1u, 2u, 3u, 1001u}) {
        std::vector<float> got(count);
        for (std::size_t first = 0; first < count; first += piece) {
          const std::size_t n = std::min(piece, count - first);
          draw.deviates(first, n, got.data() + first);
        }
        for (std::size_t k = 0; k < count; ++k) {
          ASSERT_EQ(std::bit_cast<std::uint32_t>(got[k]), std::bit_cast<std::uint32_t>(expected[k]))
              << "deviate " << k << " in pieces of " << piece;
        }
      }
      // The calls after the draw continue the sequence.
      EXPECT_EQ(std::bit_cast<std::uint32_t>(gasdev(seed_a, a)),
                std::bit_cast<std::uint32_t>(gasdev(seed_b, b)));
    }
  }
}

}  // namespace
}  // namespace tremo
