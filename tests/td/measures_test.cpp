#include "td/measures.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace tremo {
namespace {

TEST(Integration, TrapezoidsOfPolynomials) {
  const float dt = 0.01f;
  const int n = 1001;
  const double h = dt;
  std::vector<float> linear(n), square(n), z(n);
  for (int k = 0; k < n; ++k) {
    const double t = h * k;
    linear[static_cast<std::size_t>(k)] = static_cast<float>(2.0 + 3.0 * t);
    square[static_cast<std::size_t>(k)] = static_cast<float>(t * t);
  }
  // Exact for a line: y0 + 2 t + 1.5 t^2.
  acc2vd(linear.data(), n, dt, 5.0f, z.data());
  for (int k = 0; k < n; ++k) {
    const double t = h * k;
    EXPECT_NEAR(z[static_cast<std::size_t>(k)], 5.0 + 2.0 * t + 1.5 * t * t,
                2e-7 * (5.0 + 2.0 * t + 1.5 * t * t)) << k;
  }
  // Trapezoids of t^2 sum to t^3/3 + dt^2 t/6.
  trapezoidal_integration(square.data(), n, dt, 0.0f, z.data());
  for (int k = 0; k < n; ++k) {
    const double t = h * k;
    EXPECT_NEAR(z[static_cast<std::size_t>(k)], t * t * t / 3.0 + h * h * t / 6.0,
                2e-7 * t * t * t / 3.0 + 1e-9) << k;
  }
}

TEST(Integration, SquaredAccelerationOfALineIsExact) {
  // integral of (a + b t)^2 = a^2 t + a b t^2 + b^2 t^3/3.
  const float dt = 0.005f;
  const int n = 2001;
  const double a = -3.0, b = 7.0, h = dt;
  std::vector<float> acc(n), sq(n);
  for (int k = 0; k < n; ++k) acc[static_cast<std::size_t>(k)] = static_cast<float>(a + b * h * k);
  accsqint(acc.data(), n, dt, sq.data());
  EXPECT_EQ(sq[0], 0.0f);
  for (int k = 1; k < n; ++k) {
    const double t = h * k;
    const double exact = a * a * t + a * b * t * t + b * b * t * t * t / 3.0;
    EXPECT_NEAR(sq[static_cast<std::size_t>(k)], exact, 2e-6 * std::fabs(exact) + 1e-6) << k;
  }
}

TEST(SignificantDurations, LevelsFallOnTheLastSampleBelowThem) {
  struct Case {
    int n;
    float dt, dur_75_05, dur_95_05;
  };
  // Constant record of n samples: the integral grows by dt per step over n - 1 steps. With 210
  // steps the levels fall at steps 10.5, 157.5 and 199.5: 147 and 189 steps apart; with 2110 at
  // 105.5, 1582.5 and 2004.5. Two samples: all three levels fall on the first sample.
  const Case cases[] = {
      {211, 0.01f, 1.47f, 1.89f}, {2111, 0.001f, 1.477f, 1.899f}, {2, 0.01f, 0.0f, 0.0f}};
  for (const Case& c : cases) {
    std::vector<float> acc(static_cast<std::size_t>(c.n), 1.0f), sq(acc.size());
    accsqint(acc.data(), c.n, c.dt, sq.data());
    const SignificantDurations d = significant_durations(sq.data(), c.n, c.dt);
    EXPECT_FLOAT_EQ(d.dur_75_05, c.dur_75_05) << c.n;
    EXPECT_FLOAT_EQ(d.dur_95_05, c.dur_95_05) << c.n;
  }
}

TEST(AriasIntensity, PiOverTwoG) {
  EXPECT_NEAR(arias_intensity(1962.0f, std::numbers::pi_v<float>), std::numbers::pi, 1e-6);
  EXPECT_NEAR(arias_intensity(1.0e4f, std::numbers::pi_v<float>), 1.0e4 * std::numbers::pi / 1962.0,
              1e-5);
}

}  // namespace
}  // namespace tremo
