// Moments of the any-spectrum RV engine against closed forms and against each other.
#include "rvt/moments.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

namespace tremo::rvt {
namespace {

constexpr double kPi = std::numbers::pi;

// A flat spectrum of amplitude a on [f1, f2], given on n log-spaced points.
SampledSpectrum flat(double a, double f1, double f2, int n) {
  std::vector<double> f(n), v(n, a);
  for (int i = 0; i < n; ++i) f[i] = f1 * std::pow(f2 / f1, double(i) / (n - 1));
  f.back() = f2;
  return SampledSpectrum(f, v);
}

TEST(RvtMoments, FlatSpectrumGroundMotionHasAnalyticMoments) {
  const double a = 3.0, f1 = 0.2, f2 = 40.0;
  for (int n : {2, 7, 300}) {
    const SampledSpectrum s = flat(a, f1, f2, n);
    const Moments acc = moments(s, Response::pga(), 1e-9);
    // m_k = 2 a^2 (2 pi)^k (f2^(k+1) - f1^(k+1)) / (k + 1)
    auto mk = [&](int k, double p) {
      return 2 * a * a * std::pow(2 * kPi, p) * (std::pow(f2, k + 1) - std::pow(f1, k + 1)) /
             (k + 1);
    };
    EXPECT_NEAR(acc.m0 / mk(0, 0), 1, 1e-9) << n;
    EXPECT_NEAR(acc.m1 / mk(1, 1), 1, 1e-9) << n;
    EXPECT_NEAR(acc.m2 / mk(2, 2), 1, 1e-9) << n;
    EXPECT_NEAR(acc.m4 / mk(4, 4), 1, 1e-9) << n;
    const Moments vel = moments(s, Response::pgv(), 1e-9);
    // velocity: m1 = 2 a^2 (2 pi)^-1 ln(f2/f1), m0 = 2 a^2 (2 pi)^-2 (1/f1 - 1/f2)
    EXPECT_NEAR(vel.m0 / (2 * a * a / (4 * kPi * kPi) * (1 / f1 - 1 / f2)), 1, 1e-9) << n;
    EXPECT_NEAR(vel.m1 / (2 * a * a / (2 * kPi) * std::log(f2 / f1)), 1, 1e-9) << n;
    EXPECT_NEAR(vel.m2 / mk(0, 0), 1, 1e-9) << n;
  }
}

// Over a band much wider than the oscillator, int |H|^2 df = pi fn / (4 zeta) and
// int |H|^2 (2 pi f)^2 df = (2 pi fn)^3 / (8 zeta), less the small tails outside the band.
TEST(RvtMoments, WhiteNoiseOscillatorMatchesInfiniteBandIntegrals) {
  struct Case {
    double period, zeta;
    int points;
  };
  for (const Case c : {Case{1.0, 0.05, 2}, Case{0.02, 0.02, 40}, Case{5.0, 0.01, 5},
                       Case{0.3, 0.3, 1000}, Case{0.7, 0.01, 60000}}) {
    const double fn = 1 / c.period, f1 = 1e-4 * fn, f2 = 1e4 * fn, a = 1.0;
    const SampledSpectrum s = flat(a, f1, f2, c.points);
    const Moments m = moments(s, Response::oscillator(c.period, c.zeta), 1e-9);
    const double w = 2 * kPi * fn;
    // tails: below f1 |H|^2 ~ 1 + (2 - 4 zeta^2) (f/fn)^2, above ~ (fn/f)^4
    const double r = f1 / fn;
    const double m0 = 2 * (kPi * fn / (4 * c.zeta) - f1 * (1 + (2 - 4 * c.zeta * c.zeta) * r * r / 3) -
                           fn * fn * fn * fn / (3 * f2 * f2 * f2));
    const double m2 = 2 * (w * w * w / (8 * c.zeta) - 4 * kPi * kPi * fn * fn * fn * fn / f2 -
                           4 * kPi * kPi * f1 * f1 * f1 / 3);
    EXPECT_NEAR(m.m0 / m0, 1, 1e-8) << c.period << " " << c.points;
    EXPECT_NEAR(m.m2 / m2, 1, 1e-8) << c.period << " " << c.points;
  }
}

// The sampled spectrum's power laws and the same spectrum as a function give the same moments:
// two integration paths, one resolving each interval, one adaptive over the band.
TEST(RvtMoments, SampledAndFunctionPathsAgreeOnResonantAndRoughSpectra) {
  std::vector<double> f, a;
  for (int i = 0; i < 31; ++i) {  // coarse: 10 points a decade, 0.1 to 100 Hz, with a bump
    const double fi = 0.1 * std::pow(10.0, i / 10.0);
    f.push_back(fi);
    a.push_back(fi * fi / (1 + fi * fi) * std::exp(-0.03 * fi) * (1 + 0.8 * (i % 3 == 0)));
  }
  const SampledSpectrum s(f, a);
  auto fn = [&](double x) { return s.amplitude(x); };
  for (double period : {0.013, 0.1, 0.77, 3.0, 9.5}) {
    for (double zeta : {0.01, 0.05}) {
      const Response r = Response::oscillator(period, zeta);
      const Moments m1 = moments(s, r, 1e-8);
      // the function path with the points as breakpoints
      const Moments m2 = moments(fn, f.front(), f.back(), r, 1e-10, f);
      EXPECT_NEAR(m1.m0 / m2.m0, 1, 1e-7) << period << " " << zeta;
      EXPECT_NEAR(m1.m1 / m2.m1, 1, 1e-7) << period << " " << zeta;
      EXPECT_NEAR(m1.m2 / m2.m2, 1, 1e-7) << period << " " << zeta;
      EXPECT_NEAR(m1.m4 / m2.m4, 1, 1e-7) << period << " " << zeta;
    }
  }
}

// The stated accuracy over grids from 4 to 600 points a decade, rough and smooth, damping 1-50 %:
// the product integration against the adaptive path, interval by interval and much tighter.
TEST(RvtMoments, SampledMomentsMeetTheStatedAccuracy) {
  std::mt19937 rng(7);
  std::normal_distribution<double> noise(0.0, 0.6);
  for (int per_decade : {4, 25, 600, 2500}) {  // 2500: leaves of several intervals
    for (bool rough : {false, true}) {
      std::vector<double> f, a;
      for (int i = 0; i <= 4 * per_decade; ++i) {
        const double fi = 0.03 * std::pow(10.0, double(i) / per_decade);
        f.push_back(fi);
        a.push_back(fi * fi / (1 + fi * fi / 0.25) * std::exp(-0.1 * fi) *
                    (rough ? std::exp(noise(rng)) : 1.0));
      }
      const SampledSpectrum s(f, a);
      auto fn = [&](double x) { return s.amplitude(x); };
      for (double zeta : {0.01, 0.05, 0.2, 0.5}) {
        for (double period : {0.012, 0.07, 0.31, 1.7, 9.0}) {
          const Response r = Response::oscillator(period, zeta);
          // the adaptive path interval by interval (the kinks at the points as breakpoints)
          Moments ref;
          for (std::size_t i = 0; i + 1 < f.size(); ++i) {
            const Moments p = moments(fn, f[i], f[i + 1], r, 1e-12);
            ref.m0 += p.m0;
            ref.m1 += p.m1;
            ref.m2 += p.m2;
            ref.m4 += p.m4;
          }
          for (double tol : {1e-6, 1e-9}) {
            const Moments m = moments(s, r, tol);
            const double d0 = std::abs(m.m0 / ref.m0 - 1), d1 = std::abs(m.m1 / ref.m1 - 1),
                         d2 = std::abs(m.m2 / ref.m2 - 1), d4 = std::abs(m.m4 / ref.m4 - 1);
            EXPECT_LE(std::max({d0, d1, d2, d4}), tol)
                << per_decade << (rough ? " rough" : " smooth") << " zeta " << zeta << " T "
                << period << " tol " << tol;
          }
        }
      }
    }
  }
}

TEST(RvtMoments, LogLogInterpolationAndZeroOutside) {
  const std::vector<double> f = {1, 10, 100}, a = {2, 20, 0};
  const SampledSpectrum s(f, a);
  EXPECT_DOUBLE_EQ(s.amplitude(0.5), 0);
  EXPECT_NEAR(s.amplitude(std::sqrt(10.0)), 2 * std::sqrt(10.0), 1e-12);
  EXPECT_DOUBLE_EQ(s.amplitude(10), 20);
  EXPECT_DOUBLE_EQ(s.amplitude(50), 0);  // an interval with a zero end is zero
  EXPECT_DOUBLE_EQ(s.amplitude(101), 0);
  const Moments m = moments(s, Response::pga());
  EXPECT_NEAR(m.m0 / (2 * 4.0 * (1000.0 - 1.0) / 3.0), 1, 1e-6);  // A = 2 f on [1, 10]
}

TEST(RvtMoments, BadInputIsNamed) {
  struct Case {
    std::vector<double> f, a;
    const char* word;
  };
  const std::vector<Case> cases = {
      {{1, 2}, {1}, "same length"},         {{1}, {1}, "at least two"},
      {{0, 2}, {1, 1}, "freqs[0]"},          {{1, 1}, {1, 1}, "strictly increasing"},
      {{1, 2}, {1, -1}, "fas[1]"},           {{1, 2}, {NAN, 1}, "fas[0]"},
      {{1, INFINITY}, {1, 1}, "freqs[1]"},
  };
  for (const Case& c : cases) {
    try {
      SampledSpectrum s(c.f, c.a);
      ADD_FAILURE() << c.word;
    } catch (const ArgumentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.word), std::string::npos) << e.what();
    }
  }
  EXPECT_THROW(Response::oscillator(0, 0.05), ArgumentError);
  EXPECT_THROW(Response::oscillator(1, 1), ArgumentError);
  EXPECT_THROW(Response::oscillator(1, 0), ArgumentError);
  const SampledSpectrum zero(std::vector<double>{1, 2}, std::vector<double>{0, 0});
  EXPECT_TRUE(zero.is_zero());
  EXPECT_EQ(moments(zero, Response::pga()).m0, 0);
}

}  // namespace
}  // namespace tremo::rvt
