#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/simd_targets.h"
#include "numerics/random.h"

namespace tremo {
namespace {

bool same_state(int seed_a, const RandomState& a, int seed_b, const RandomState& b) {
  return seed_a == seed_b && a.iv == b.iv && a.iy == b.iy && a.have_spare == b.have_spare &&
         (!a.have_spare || std::bit_cast<std::uint32_t>(a.spare) ==
                               std::bit_cast<std::uint32_t>(b.spare));
}

// A generator as a run may hand it to a draw: its seed and its state.
struct Generator {
  int seed = 0;
  RandomState state;
};

Generator after_gasdev_calls(int seed, int calls) {
  Generator g{seed, {}};
  for (int i = 0; i < calls; ++i) gasdev(g.seed, g.state);
  return g;
}

Generator after_ran1_calls(int seed, int calls) {
  Generator g{seed, {}};
  for (int i = 0; i < calls; ++i) ran1(g.seed, g.state);
  return g;
}

struct DrawCase {
  std::string name;
  std::function<Generator()> start;
};

// The states a draw may start from: fresh seeds (negative, zero, the largest, and a positive
// seed with a fresh table), generators run on by gasdev (a spare held after an odd number of
// calls, none after an even one) or by ran1 alone (the uniform sequence at an odd position), a
// held spare with a negative seed (dropped), and states no run of the generator reaches but the
// step-by-step rules cover: the seed 2^31-1 (its next step is 0, which restarts the sequence),
// as a fresh seed and within a running table, and a table holding zeros.
std::vector<DrawCase> draw_cases() {
  std::vector<DrawCase> cases;
  for (int seed : {-1, -123, 0, -2147483646, 77}) {
    cases.push_back({"fresh seed " + std::to_string(seed), [seed] { return Generator{seed, {}}; }});
  }
  for (int calls : {1, 2, 5, 1000}) {
    cases.push_back({std::to_string(calls) + " gasdev calls before",
                     [calls] { return after_gasdev_calls(-123, calls); }});
  }
  cases.push_back({"3 ran1 calls before", [] { return after_ran1_calls(-5, 3); }});
  cases.push_back({"a spare and a negative seed", [] {
                     Generator g = after_gasdev_calls(-9, 3);
                     g.seed = -31;
                     return g;
                   }});
  cases.push_back({"fresh seed -(2^31-1)", [] { return Generator{-2147483647, {}}; }});
  cases.push_back({"seed 2^31-1 in a running table", [] {
                     Generator g = after_gasdev_calls(-4, 2);
                     g.seed = 2147483647;
                     return g;
                   }});
  cases.push_back({"a table of zeros", [] {
                     Generator g;
                     g.seed = 42;
                     g.state.iy = 1 << 30;
                     return g;
                   }});
  return cases;
}

// The deviates of a GaussianDraw, taken in pieces of every size and parity, are those of as many
// gasdev calls, bit for bit, and the generator is left as those calls leave it (seed, table, its
// last output, the spare), so that the calls after the draw continue the sequence. The counts:
// none, one, odd and even, and around the 2048 uniforms draw() takes its seeds in (1024
// attempts: 2047 and 2048 deviates end with the 1024th point, 2049 and 2050 need one more), and
// a large one of many blocks.
TEST(GaussianDraw, TheDeviatesAndTheStateOfAsManyGasdevCalls) {
  for (const DrawCase& c : draw_cases()) {
    for (std::size_t count : {0u, 1u, 2u, 3u, 8u, 1000u, 1001u, 2047u, 2048u, 2049u, 2050u,
                              100001u}) {
      SCOPED_TRACE(::testing::Message() << c.name << ", " << count << " deviates");
      Generator a = c.start();
      Generator b = c.start();
      std::vector<float> expected(count);
      for (float& v : expected) v = gasdev(a.seed, a.state);

      GaussianDraw draw;
      draw.draw(b.seed, b.state, count);
      EXPECT_TRUE(same_state(a.seed, a.state, b.seed, b.state));
      ASSERT_EQ(draw.size(), count);
      for (std::size_t piece : {1u, 2u, 3u, 1001u}) {
        if (count > 10000 && piece < 1001) continue;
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
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(std::bit_cast<std::uint32_t>(gasdev(a.seed, a.state)),
                  std::bit_cast<std::uint32_t>(gasdev(b.seed, b.state)));
      }
    }
  }
}

// Draws one after the other, as the simulations of a run take them, leave the generator where
// the gasdev calls of all of them leave it.
TEST(GaussianDraw, ConsecutiveDrawsContinueTheSequence) {
  Generator a{-17, {}}, b{-17, {}};
  GaussianDraw draw;
  std::vector<float> got;
  for (std::size_t count : {16384u, 1u, 5001u, 2u, 16383u}) {
    draw.draw(b.seed, b.state, count);
    got.resize(count);
    draw.deviates(0, count, got.data());
    for (std::size_t k = 0; k < count; ++k) {
      ASSERT_EQ(std::bit_cast<std::uint32_t>(got[k]),
                std::bit_cast<std::uint32_t>(gasdev(a.seed, a.state)))
          << "deviate " << k << " of " << count;
    }
    EXPECT_TRUE(same_state(a.seed, a.state, b.seed, b.state)) << "after " << count;
  }
}

// The seeds in bulk are the products 16807^k seed mod 2^31-1, here in exact 64-bit arithmetic
// (not the modulus split of the generator's own step), on every instruction set: lengths around
// whole vectors and the vector stride, from small, large and arbitrary seeds.
TEST(MinimalStandardRun, TheExactProductsOnEveryInstructionSet) {
  std::vector<int64_t> targets = test::vector_targets();
  if (const int64_t scalar = test::scalar_target(); scalar != 0) targets.push_back(scalar);
  for (int64_t target : targets) {
    const test::ForcedTarget forced(target);
    for (int seed : {1, 16807, 2147483646, 123456789}) {
      for (std::size_t n : {0u, 1u, 7u, 8u, 15u, 16u, 17u, 31u, 32u, 33u, 63u, 64u, 65u, 127u,
                            128u, 129u, 1000u, 2048u}) {
        std::vector<int> out(n + 1, -1);
        minimal_standard_run(seed, out.data(), n);
        std::uint64_t x = static_cast<std::uint64_t>(seed);
        for (std::size_t k = 0; k < n; ++k) {
          x = x * 16807u % 2147483647u;
          ASSERT_EQ(out[k], static_cast<int>(x))
              << test::target_name(target) << " seed " << seed << " n " << n << " k " << k;
        }
        EXPECT_EQ(out[n], -1) << "written past the end";
      }
    }
  }
}

}  // namespace
}  // namespace tremo
