#include "numerics/numerics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "support/runge_kutta_oracle.h"

namespace tremo {
namespace {

// Every line of `text` is exactly `message`, and there is at least one.
void expect_only_lines(const std::string& text, const std::string& message) {
  ASSERT_FALSE(text.empty());
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) EXPECT_EQ(line, message);
  EXPECT_EQ(text.back(), '\n');
}

struct LocateCase {
  std::vector<float> table;
  float x;
  int expected;
};

TEST(Locate, EndsInteriorAndBeyondInBothSenses) {
  const std::vector<float> up{1, 2, 3, 4, 5};
  const std::vector<float> down{5, 4, 3, 2, 1};
  const LocateCase cases[] = {
      {up, 0.5f, 0}, {up, 1.0f, 1}, {up, 1.5f, 1}, {up, 3.0f, 3}, {up, 4.99f, 4},
      {up, 5.0f, 4}, {up, 6.0f, 5},
      // Descending: xx(j) > x >= xx(j+1).
      {down, 6.0f, 0}, {down, 5.0f, 1}, {down, 4.5f, 1}, {down, 3.0f, 2}, {down, 1.5f, 4},
      {down, 1.0f, 4}, {down, 0.5f, 5},
      // Two-entry table: n - 1 = 1 at its top.
      {{10, 20}, 20.0f, 1}, {{10, 20}, 15.0f, 1}, {{10, 20}, 25.0f, 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(locate(c.table, static_cast<int>(c.table.size()), c.x), c.expected)
        << "x = " << c.x << ", first entry " << c.table.front();
  }
}

TEST(Polint, CubicThroughFourPointsIsExact) {
  auto p = [](float x) { return 2.0f * x * x * x - x * x + 3.0f; };
  const float xa[] = {0.0f, 1.0f, 2.0f, 4.0f};
  float ya[4];
  for (int i = 0; i < 4; ++i) ya[i] = p(xa[i]);
  std::ostringstream warn;
  for (float x : {0.5f, 1.7f, 3.0f, -1.0f}) {
    float y = 0, dy = 0;
    polint(xa, ya, 4, x, y, dy, warn);
    EXPECT_NEAR(y, p(x), 1e-5f * std::fabs(p(x))) << x;
  }
  EXPECT_TRUE(warn.str().empty());
}

TEST(Polint, EqualAbscissasWarnAndGoOn) {
  const float xa[] = {1.0f, 1.0f, 2.0f};
  const float ya[] = {1.0f, 2.0f, 3.0f};
  std::ostringstream warn;
  float y = 0, dy = 0;
  polint(xa, ya, 3, 1.5f, y, dy, warn);
  expect_only_lines(warn.str(), " denominator = 0 in polint");
}

TEST(Qromb, PolynomialAndExponentialAgainstClosedForms) {
  struct Case {
    const char* name;
    float (*f)(float);
    float a, b, exact;
  };
  const Case cases[] = {
      // Integral of 3x^4 - x + 1 over [0, 2] = 96/5 - 2 + 2.
      {"quartic", [](float x) { return 3.0f * x * x * x * x - x + 1.0f; }, 0.0f, 2.0f, 19.2f},
      {"exp", [](float x) { return std::exp(x); }, 0.0f, 1.0f, 1.718281828f},
      {"exp reversed", [](float x) { return std::exp(x); }, 1.0f, 0.0f, -1.718281828f},
  };
  for (const auto& c : cases) {
    std::ostringstream warn;
    float ss = 0;
    qromb(c.f, c.a, c.b, ss, warn);
    EXPECT_NEAR(ss, c.exact, 2e-6f * std::fabs(c.exact)) << c.name;
    EXPECT_TRUE(warn.str().empty()) << c.name;
  }
}

TEST(Qromb, FirstConvergenceTestAtTheFifthLevel) {
  // A constant's trapezoid sums are exact from level 1, yet levels 1..5 are all evaluated:
  // 2 + 1 + 2 + 4 + 8 = 17 integrand calls, and no more.
  int calls = 0;
  std::ostringstream warn;
  float ss = 0;
  qromb([&](float) { ++calls; return 2.5f; }, 1.0f, 3.0f, ss, warn);
  EXPECT_EQ(calls, 17);
  EXPECT_FLOAT_EQ(ss, 5.0f);
}

TEST(Qromb, NonConvergenceWarnsAfterTwentyLevels) {
  // A near-singular end point (1/sqrt(x + 1e-12) is 1e6 at x = 0) keeps the extrapolation
  // from settling: all 20 levels run and the last, still finite, estimate comes back.
  int calls = 0;
  std::ostringstream warn;
  float ss = 0;
  qromb([&](float x) { ++calls; return 1.0f / std::sqrt(x + 1.0e-12f); }, 0.0f, 1.0f, ss, warn);
  EXPECT_EQ(calls, 2 + (1 << 19) - 1);  // levels 1..20
  EXPECT_TRUE(std::isfinite(ss));
  EXPECT_GT(ss, 2.0f);  // the exact value is 2 - 2e-6; the end-point spike still inflates it
  expect_only_lines(warn.str(), " Too many steps in qromb");
}

TEST(Rkck, OneStepMatchesTheExactTableau) {
  // Reference values: the Cash-Karp step evaluated in rational arithmetic. The error
  // estimate is a small difference of terms whose coefficients (c - c*) are rounded to
  // single precision, so it agrees to about 1e-3 only; a wrong coefficient is far off.
  struct Case {
    const char* name;
    void (*derivs)(float, const float*, float*);
    float x, y, h, yout, yerr;
  };
  const Case cases[] = {
      {"y'=y", [](float, const float* y, float* d) { d[0] = y[0]; }, 0.0f, 1.0f, 0.5f,
       1.6487174479f, -4.402796427e-06f},
      {"y'=5x^4", [](float x, const float*, float* d) { d[0] = 5.0f * x * x * x * x; }, 1.0f,
       0.0f, 0.5f, 6.59375f, -1.056671143e-04f},
      {"y'=-2xy", [](float x, const float* y, float* d) { d[0] = -2.0f * x * y[0]; }, 0.25f,
       1.0f, 0.5f, 0.6065551237f, -2.782303174e-05f},
  };
  for (const auto& c : cases) {
    float dydx = 0, yout = 0, yerr = 0;
    c.derivs(c.x, &c.y, &dydx);
    rkck(&c.y, &dydx, 1, c.x, c.h, &yout, &yerr, c.derivs);
    EXPECT_NEAR(yout, c.yout, 2e-7f * std::fabs(c.yout)) << c.name;
    EXPECT_NEAR(yerr, c.yerr, 1e-2f * std::fabs(c.yerr)) << c.name;
  }
}

// Bit-exact values from an independent script of the same recurrences: the tableau
// coefficients as single-precision numbers, every stage abscissa, intermediate solution,
// yout and yerr evaluated in double and rounded once to single precision where stored.
// Single-precision arithmetic inside the expressions changes yout[0] and both error
// estimates in the last bits (0.927363157 and 2.22958633e-07, 4.48152434e-07).
TEST(Rkck, OneStepOnASystemRoundsOncePerStoredValue) {
  // y0' = y1, y1' = -x y0, the slope rounded to single precision.
  auto airy = [](float x, const float* y, float* d) {
    d[0] = y[1];
    d[1] = static_cast<float>(-static_cast<double>(x) * y[0]);
  };
  const float x = 0.7f, h = 0.3f;
  const float y[2] = {1.1f, -0.45f};
  float dydx[2], yout[2], yerr[2];
  airy(x, y, dydx);
  rkck(y, dydx, 2, x, h, yout, yerr, airy);
  EXPECT_EQ(yout[0], 0.927363098f);
  EXPECT_EQ(yout[1], -0.708851278f);
  EXPECT_EQ(yerr[0], 2.22977576e-07f);
  EXPECT_EQ(yerr[1], 4.4782135e-07f);
}

// The trapezoid stages and the Romberg result for 1/(1 + x^2) over [0.1, 1.3], bit-exact from
// the same independent script: each sum and each stage evaluated in double and rounded once,
// the abscissa advanced as a running single-precision x += del. Single-precision arithmetic
// inside the expressions changes stages 1, 3 and 4 in the last bit; abscissas computed afresh
// as a + (k + 1/2) del change stage 5 (0.815355599) and the result (0.815431893).
TEST(Qromb, TrapezoidStagesAndResultRoundOncePerStoredValue) {
  auto func = [](float x) {
    return static_cast<float>(1.0 / (1.0 + static_cast<double>(x) * x));
  };
  const float a = 0.1f, b = 1.3f;
  const float stages[] = {0.817107737f, 0.811238408f, 0.814239919f, 0.815127909f, 0.815355659f};
  float s = 0.0f;
  for (int n = 1; n <= 5; ++n) {
    trapzd(func, a, b, s, n);
    EXPECT_EQ(s, stages[n - 1]) << "stage " << n;
  }
  std::ostringstream warn;
  float ss = 0.0f;
  qromb(func, a, b, ss, warn);  // converges at the fifth stage
  EXPECT_EQ(ss, 0.815432072f);
  EXPECT_TRUE(warn.str().empty());
}

TEST(Rkqs, SmoothProblemGrowsTheStepFivefoldAtMost) {
  // y' = 1 is integrated exactly: the error estimate is rounding only (below ERRCON at this
  // tolerance) and the step grows by exactly 5.
  auto derivs = [](float, const float*, float* d) { d[0] = 1.0f; };
  float y = 0, x = 0, hdid = 0, hnext = 0;
  const float dydx = 1.0f, yscal = 1.0f;
  std::ostringstream warn;
  rkqs(&y, &dydx, 1, x, 0.01f, 1e-3f, &yscal, hdid, hnext, derivs, warn);
  EXPECT_EQ(hdid, 0.01f);
  EXPECT_EQ(hnext, 5.0f * 0.01f);
  EXPECT_FLOAT_EQ(x, 0.01f);
  EXPECT_FLOAT_EQ(y, 0.01f);
  // A smooth but curved problem: accepted as tried, next step below 5 times this one.
  auto decay = [](float, const float* yy, float* d) { d[0] = -yy[0]; };
  float y2 = 1, x2 = 0, d2 = -1, s2 = 1;
  rkqs(&y2, &d2, 1, x2, 0.05f, 1e-6f, &s2, hdid, hnext, decay, warn);
  EXPECT_EQ(hdid, 0.05f);
  EXPECT_GT(hnext, hdid);
  EXPECT_LE(hnext, 5.0f * hdid);
  EXPECT_TRUE(warn.str().empty());
}

TEST(Rkqs, StepBelowTheResolutionOfXWarnsOfUnderflow) {
  // At x = 1e7 the spacing of floats is 1; a stiff decay forces steps far below it.
  auto stiff = [](float, const float* y, float* d) { d[0] = -1.0e4f * y[0]; };
  float y = 1, x = 1.0e7f, hdid = 0, hnext = 0;
  const float dydx = -1.0e4f, yscal = 1.0f;
  std::ostringstream warn;
  rkqs(&y, &dydx, 1, x, 1.0f, 1e-6f, &yscal, hdid, hnext, stiff, warn);
  expect_only_lines(warn.str(), " stepsize underflow in rkqs");
  EXPECT_LT(hdid, 1e-3f);
  EXPECT_EQ(x, 1.0e7f);
}

struct OdeRun {
  std::vector<float> y;
  int nok = 0, nbad = 0;
  std::string warnings;
};

template <class D>
OdeRun run_odeint(std::vector<float> y0, float x1, float x2, float eps, float h1, float hmin,
                  D derivs) {
  OdeRun r;
  r.y = std::move(y0);
  OdePath path{7, 3, 0.5f};
  std::ostringstream warn;
  odeint(r.y.data(), static_cast<int>(r.y.size()), x1, x2, eps, h1, hmin, r.nok, r.nbad, derivs,
         path, warn);
  EXPECT_EQ(path.max_saved, 0);
  EXPECT_EQ(path.n_saved, 0);
  r.warnings = warn.str();
  return r;
}

TEST(Odeint, ExponentialGrowthAndDecay) {
  auto grow = [](float, const float* y, float* d) { d[0] = y[0]; };
  OdeRun r = run_odeint({1.0f}, 0.0f, 1.0f, 1e-6f, 0.1f, 0.0f, grow);
  EXPECT_NEAR(r.y[0], 2.718281828f, 1e-5f);
  EXPECT_GT(r.nok, 0);
  EXPECT_TRUE(r.warnings.empty());
  // Backwards in x: the sign of the step follows x2 - x1 whatever the sign of h1.
  OdeRun back = run_odeint({1.0f}, 1.0f, 0.0f, 1e-6f, 0.1f, 0.0f, grow);
  EXPECT_NEAR(back.y[0], 0.3678794412f, 1e-6f);
}

TEST(Odeint, HarmonicOscillatorSystem) {
  // y0'' = -y0 as a system: y(pi/2) = (1, 0) from (0, 1) at x = 0.
  auto osc = [](float, const float* y, float* d) {
    d[0] = y[1];
    d[1] = -y[0];
  };
  OdeRun r = run_odeint({0.0f, 1.0f}, 0.0f, 1.5707963f, 1e-6f, 0.01f, 0.0f, osc);
  EXPECT_NEAR(r.y[0], 1.0f, 1e-5f);
  EXPECT_NEAR(r.y[1], 0.0f, 1e-5f);
}

TEST(Odeint, PeakedIntegrandsAgainstClosedForms) {
  // Quadrature as an ODE, y' = f(x), the way spectral moments are integrated.
  struct Case {
    const char* name;
    void (*derivs)(float, const float*, float*);
    float exact;  // integral over [0, 1]
  };
  const Case cases[] = {
      // 1/((x - 0.5)^2 + 0.01^2): (atan(50) - atan(-50)) / 0.01.
      {"lorentzian",
       [](float x, const float*, float* d) {
         const float u = x - 0.5f;
         d[0] = 1.0f / (u * u + 1.0e-4f);
       },
       310.1597986f},
      // exp(-((x - 0.5)/0.05)^2): sqrt(pi) * 0.05 * erf(10).
      {"gaussian",
       [](float x, const float*, float* d) {
         const float u = (x - 0.5f) / 0.05f;
         d[0] = std::exp(-u * u);
       },
       0.08862269255f},
  };
  for (const auto& c : cases) {
    OdeRun r = run_odeint({0.0f}, 0.0f, 1.0f, 1e-5f, 0.1f, 0.0f, c.derivs);
    EXPECT_NEAR(r.y[0], c.exact, 1e-4f * c.exact) << c.name;
    EXPECT_GT(r.nbad, 0) << c.name;  // the peak forces retried steps
    EXPECT_TRUE(r.warnings.empty()) << c.name;
  }
}

TEST(Odeint, EqualEndsTakeOneEmptyStep) {
  int calls = 0;
  auto derivs = [&](float, const float* y, float* d) { ++calls; d[0] = y[0]; };
  OdeRun r = run_odeint({3.0f}, 2.0f, 2.0f, 1e-6f, 0.1f, 0.0f, derivs);
  EXPECT_EQ(r.y[0], 3.0f);
  EXPECT_EQ(r.nok, 1);
  EXPECT_EQ(r.nbad, 0);
  EXPECT_EQ(calls, 6);  // one slope evaluation and the five further stages of one step
}

TEST(Odeint, StepBelowMinimumWarnsAndGoesOn) {
  auto grow = [](float, const float* y, float* d) { d[0] = y[0]; };
  OdeRun r = run_odeint({1.0f}, 0.0f, 1.0f, 1e-6f, 0.1f, 10.0f, grow);
  expect_only_lines(r.warnings, " stepsize smaller than minimum in odeint");
  EXPECT_NEAR(r.y[0], 2.718281828f, 1e-5f);  // the integration still completes
}

TEST(Odeint, TooManyStepsWarnsAndLeavesTheStartValues) {
  auto osc = [](float, const float* y, float* d) {
    d[0] = y[1];
    d[1] = -y[0];
  };
  OdeRun r = run_odeint({0.0f, 1.0f}, 0.0f, 1.0e6f, 1e-6f, 0.01f, 0.0f, osc);
  EXPECT_EQ(r.warnings, " too many steps in odeint\n");
  EXPECT_EQ(r.nok + r.nbad, 10000);
  EXPECT_EQ(r.y[0], 0.0f);
  EXPECT_EQ(r.y[1], 1.0f);
}

// An error estimate that is not a number (eps 0 against a zero error, or eps not a number)
// never passes the accuracy test: the step shrinks to zero and is then taken, so the
// integration ends, with its warnings, instead of looping for ever.
TEST(Odeint, AccuracyTestThatCannotPassEndsTheIntegration) {
  auto grow = [](float, const float* y, float* d) { d[0] = y[0]; };
  for (const float eps : {0.0f, std::numeric_limits<float>::quiet_NaN()}) {
    OdeRun r = run_odeint({1.0f}, 0.0f, 1.0f, eps, 0.1f, 0.0f, grow);
    EXPECT_NE(r.warnings.find(" stepsize underflow in rkqs"), std::string::npos) << eps;
    EXPECT_NE(r.warnings.find(" too many steps in odeint"), std::string::npos) << eps;
    EXPECT_EQ(r.nok + r.nbad, 10000) << eps;
  }
}

}  // namespace
}  // namespace tremo
