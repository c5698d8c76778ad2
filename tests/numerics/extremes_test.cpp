// The vector search for the smallest and largest value finds what the scalar search finds,
// the sign of a zero extreme and the passing over of NaN included, on every instruction set.
#include "numerics/extremes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "support/simd_targets.h"
#include "numerics/stats.h"

namespace tremo {
namespace {

// The search as defined: both from a[0]; replace vmin by a smaller value, else vmax by a larger.
void defined_search(const std::vector<float>& a, float& vmin, float& vmax) {
  vmin = vmax = a[0];
  for (float v : a) {
    if (v < vmin) {
      vmin = v;
    } else if (v > vmax) {
      vmax = v;
    }
  }
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

std::vector<float> varied(int n, uint32_t seed) {
  std::vector<float> a(static_cast<std::size_t>(n));
  for (float& v : a) {
    seed = seed * 1664525u + 1013904223u;
    v = static_cast<float>(seed >> 8) / 16777216.0f * 200.0f - 100.0f;
  }
  return a;
}

TEST(MinMaxRun, EqualsTheScalarSearchOnEveryInstructionSet) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<std::vector<float>> runs;
  for (int n : {1, 2, 3, 7, 8, 15, 16, 17, 31, 32, 33, 63, 64, 65, 100, 1000, 32768}) {
    runs.push_back(varied(n, static_cast<uint32_t>(n)));
    std::vector<float> a = varied(n, 7u * n);
    a.back() = 1e6f;  // the extreme in the last element (the scalar tail)
    if (n > 1) a[n / 2] = -1e6f;
    runs.push_back(a);
  }
  // Zeros as extremes: the first zero met decides the sign.
  std::vector<float> zeros(40, 5.0f);
  zeros[3] = -0.0f;
  zeros[30] = 0.0f;
  runs.push_back(zeros);
  zeros[3] = 0.0f;
  zeros[30] = -0.0f;
  runs.push_back(zeros);
  std::vector<float> negative(40, -5.0f);
  negative[0] = -0.0f;
  negative[35] = 0.0f;
  runs.push_back(negative);
  // NaN: passed over inside the run, kept when first.
  std::vector<float> with_nan = varied(50, 3u);
  with_nan[20] = nan;
  runs.push_back(with_nan);
  with_nan[0] = nan;
  runs.push_back(with_nan);

  std::vector<int64_t> targets = test::vector_targets();
  if (test::scalar_target() != 0) targets.push_back(test::scalar_target());
  for (int64_t target : targets) {
    const test::ForcedTarget forced(target);
    for (std::size_t r = 0; r < runs.size(); ++r) {
      const std::vector<float>& a = runs[r];
      float emin = 0, emax = 0, vmin = 0, vmax = 0;
      defined_search(a, emin, emax);
      min_max_run(a.data(), static_cast<int>(a.size()), vmin, vmax);
      EXPECT_TRUE(same_bits(vmin, emin)) << test::target_name(target) << " run " << r << ": "
                                         << vmin << " for " << emin;
      EXPECT_TRUE(same_bits(vmax, emax)) << test::target_name(target) << " run " << r << ": "
                                         << vmax << " for " << emax;
      // mnmax over a 1-based range of the run with stride 1 takes the same search.
      if (a.size() > 4) {
        const std::vector<float> part(a.begin() + 2, a.end() - 1);
        defined_search(part, emin, emax);
        mnmax(a.data(), 3, static_cast<int>(a.size()) - 1, 1, vmin, vmax);
        EXPECT_TRUE(same_bits(vmin, emin)) << test::target_name(target) << " mnmax run " << r;
        EXPECT_TRUE(same_bits(vmax, emax)) << test::target_name(target) << " mnmax run " << r;
      }
    }
  }
}

}  // namespace
}  // namespace tremo
