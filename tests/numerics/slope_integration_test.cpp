// The externally driven integration of a slope g(x) gives odeint's result with one equation to the
// last bit, and odeint's warnings in its order, for smooth, sharply peaked, oscillating and
// discontinuous slopes, both directions, an empty interval, a slope that is not a number, a
// tolerance no float step meets (steps shrinking to underflow) and a run out of steps.
#include "numerics/slope_integration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>

#include "support/runge_kutta_oracle.h"

namespace tremo {
namespace {

using Slope = std::function<float(float)>;

struct Outcome {
  float y = 0;
  std::string warnings;
  int calls = 0;
};

Outcome by_odeint(const Slope& g, float y0, float x1, float x2, float eps, float h1, float hmin) {
  Outcome o;
  float y[1] = {y0};
  int nok = 0, nbad = 0;
  OdePath path;
  std::ostringstream warn;
  odeint<1>(
      y, 1, x1, x2, eps, h1, hmin, nok, nbad,
      [&](float x, const float*, float* dydx) {
        ++o.calls;
        dydx[0] = g(x);
      },
      path, warn);
  o.y = y[0];
  o.warnings = warn.str();
  return o;
}

// Driven point by point; with `counted`, the warnings are counted and written afterwards.
Outcome driven(const Slope& g, float y0, float x1, float x2, float eps, float h1, float hmin,
               bool counted) {
  Outcome o;
  std::ostringstream warn;
  SlopeIntegration s;
  s.start(y0, x1, x2, eps, h1, hmin, counted ? nullptr : &warn);
  while (!s.done()) {
    float x[SlopeIntegration::kMaxPoints], v[SlopeIntegration::kMaxPoints];
    const int n = s.needs(x);
    EXPECT_TRUE(n == 5 || n == 6);
    for (int k = 0; k < n; ++k) v[k] = g(x[k]);
    o.calls += n;
    s.take(v);
  }
  if (counted) {
    for (int k = 0; k < s.stepsize_underflows(); ++k) warn << " stepsize underflow in rkqs\n";
    if (s.too_many_steps()) warn << " too many steps in odeint\n";
  }
  o.y = s.result();
  o.warnings = warn.str();
  return o;
}

bool same_bits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(SlopeIntegration, OdeintsResultAndWarnings) {
  struct Row {
    const char* name;
    Slope g;
    float y0, x1, x2, eps, h1;
  };
  const Row rows[] = {
      {"decaying", [](float x) { return std::exp(-0.3f * x); }, 0.0f, 0.0f, 30.0f, 1e-5f, 0.1f},
      {"peaked", [](float x) { return 1.0f / (1e-4f + (x - 3.0f) * (x - 3.0f)); }, 0.0f, 0.0f,
       10.0f, 1e-5f, 0.1f},
      {"oscillating", [](float x) { return std::sin(7.0f * x) * std::exp(-0.1f * x); }, 1.0f,
       0.0f, 25.0f, 1e-6f, 0.1f},
      {"a step", [](float x) { return x < 2.5f ? 1.0f : 3.0f; }, 0.0f, 0.0f, 5.0f, 1e-5f, 0.1f},
      {"backwards", [](float x) { return x * x; }, 2.0f, 4.0f, -1.0f, 1e-5f, 0.5f},
      {"empty interval", [](float x) { return x; }, 0.5f, 1.0f, 1.0f, 1e-5f, 0.1f},
      {"first step past the end", [](float x) { return std::cos(x); }, 0.0f, 0.0f, 0.05f,
       1e-5f, 0.1f},
      {"not a number", [](float x) { return x > 1.0f ? NAN : x; }, 0.0f, 0.0f, 3.0f, 1e-5f,
       0.1f},
      // No float step meets this tolerance: the steps shrink until x + h == x.
      {"underflow", [](float x) { return 1.0f / (1e-6f + std::fabs(x - 0.7f)); }, 0.0f, 0.0f,
       1.0f, 1e-12f, 0.1f},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    const Outcome want = by_odeint(r.g, r.y0, r.x1, r.x2, r.eps, r.h1, 0.0f);
    if (std::string(r.name) == "underflow") {
      ASSERT_NE(want.warnings, "");
    }
    for (bool counted : {false, true}) {
      const Outcome got = driven(r.g, r.y0, r.x1, r.x2, r.eps, r.h1, 0.0f, counted);
      EXPECT_TRUE(same_bits(got.y, want.y)) << got.y << " against " << want.y;
      EXPECT_EQ(got.warnings, want.warnings);
      // One slope fewer per step than odeint asks for (the end of a step is the next start).
      EXPECT_LE(got.calls, want.calls);
    }
  }
}

TEST(SlopeIntegration, RunOutOfStepsAndSmallestStep) {
  // A fast oscillation over a long interval: 10000 steps do not reach the end; y(x1) is left
  // as it was.
  const Slope fast = [](float x) { return std::sin(2000.0f * x); };
  const Outcome want = by_odeint(fast, 0.25f, 0.0f, 100.0f, 1e-6f, 1e-3f, 0.0f);
  ASSERT_NE(want.warnings.find("too many steps"), std::string::npos);
  for (bool counted : {false, true}) {
    const Outcome got = driven(fast, 0.25f, 0.0f, 100.0f, 1e-6f, 1e-3f, 0.0f, counted);
    EXPECT_TRUE(same_bits(got.y, want.y));
    EXPECT_EQ(got.y, 0.25f);
    EXPECT_EQ(got.warnings, want.warnings);
  }
  // A smallest step larger than the steps taken: a warning after each of them.
  const Slope peaked = [](float x) { return 1.0f / (1e-3f + (x - 1.0f) * (x - 1.0f)); };
  const Outcome small = by_odeint(peaked, 0.0f, 0.0f, 2.0f, 1e-5f, 0.1f, 0.05f);
  ASSERT_NE(small.warnings.find("smaller than minimum"), std::string::npos);
  const Outcome got = driven(peaked, 0.0f, 0.0f, 2.0f, 1e-5f, 0.1f, 0.05f, false);
  EXPECT_TRUE(same_bits(got.y, small.y));
  EXPECT_EQ(got.warnings, small.warnings);
}

}  // namespace
}  // namespace tremo
