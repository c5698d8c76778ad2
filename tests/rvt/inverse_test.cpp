// Inverse RV: targets made by the forward engine from spectra the inverse does not see.
#include "rvt/inverse.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace tremo::rvt {
namespace {

constexpr double kPi = std::numbers::pi;

std::vector<double> log_grid(double lo, double hi, int n) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = lo * std::pow(hi / lo, double(i) / (n - 1));
  return v;
}

// A single-corner source spectrum with kappa, optionally times a broad site resonance.
double true_fas(double f, double corner, double kappa, double site_peak, double site_f) {
  const double src = 60 * f * f / (1 + (f / corner) * (f / corner)) * std::exp(-kPi * kappa * f);
  if (site_peak == 0) return src;
  const double x = f / site_f;
  return src * (1 + site_peak / std::sqrt((1 - x * x) * (1 - x * x) + (x / 1.5) * (x / 1.5)));
}

struct Case {
  const char* name;
  double corner, kappa, site_peak, site_f, duration, damping;
  int count;
};

TEST(RvtInverse, RoundTripsUnseenSmoothAndResonantTargets) {
  const Case cases[] = {
      {"smooth", 0.45, 0.03, 0, 0, 9.0, 0.05, 30},
      {"smooth, 2 % damping", 1.3, 0.05, 0, 0, 4.0, 0.02, 24},
      {"resonant", 0.25, 0.025, 2.5, 4.0, 14.0, 0.05, 30},
  };
  for (const Case& c : cases) {
    const std::vector<double> f = log_grid(0.003, 300, 1500);
    std::vector<double> a;
    for (double x : f) a.push_back(true_fas(x, c.corner, c.kappa, c.site_peak, c.site_f));
    const SampledSpectrum truth(f, a);
    const std::vector<double> periods = log_grid(0.02, 5.0, c.count);
    std::vector<double> psa;
    for (double t : periods)
      psa.push_back(rv_value(truth, c.duration, Response::oscillator(t, c.damping)).value);
    InverseSettings s;
    s.damping = c.damping;
    const InverseResult r = inverse_rvt(periods, psa, c.duration, s);
    EXPECT_TRUE(r.converged) << c.name << ": largest misfit " << r.max_misfit;
    EXPECT_LE(r.max_misfit, 5e-3) << c.name;
    // the achieved PSA is the forward value of the spectrum returned
    const SampledSpectrum back(r.freqs, r.fas);
    for (std::size_t i = 0; i < periods.size(); ++i) {
      const double v = rv_value(back, c.duration, Response::oscillator(periods[i], c.damping)).value;
      EXPECT_NEAR(v / psa[i], 1, 5e-3) << c.name << " T " << periods[i];
      EXPECT_NEAR(r.achieved[i] / v, 1, 1e-5) << c.name << " T " << periods[i];
    }
    // the spectrum at the control points over the middle half of the band (in ln f)
    std::vector<double> dev;
    const std::size_t n = r.control_freqs.size();
    for (std::size_t k = n / 4; k < n - n / 4; ++k)
      dev.push_back(std::abs(r.control_fas[k] / truth.amplitude(r.control_freqs[k]) - 1));
    std::nth_element(dev.begin(), dev.begin() + dev.size() / 2, dev.end());
    EXPECT_LE(dev[dev.size() / 2], 0.01) << c.name;
    // monotone edges: rising up to the first control point, not rising after the last
    for (std::size_t i = 1; i < r.freqs.size(); ++i) {
      if (r.freqs[i] <= r.control_freqs.front()) {
        EXPECT_GE(r.fas[i], r.fas[i - 1]) << c.name << " " << r.freqs[i];
      }
      if (r.freqs[i - 1] >= r.control_freqs.back()) {
        EXPECT_LE(r.fas[i], r.fas[i - 1]) << c.name << " " << r.freqs[i];
      }
      EXPECT_TRUE(std::isfinite(r.fas[i]) && r.fas[i] >= 0);
    }
  }
}

// The curve between control points: through every point, between the two points of each
// interval (no overshoot, so no spike), the power laws beyond the ends, zero a decade out; and on
// a kappa roll-off sampled 0.18 decade apart, as a ground-motion model's periods are, far closer
// to exp(-pi kappa f) than straight lines in log-log (whose midpoint error is the curvature
// pi kappa f times (0.18 ln 10)^2 / 8: 2.7 % at 10 Hz for kappa 0.04 s).
TEST(RvtInverse, ControlCurveKeepsTheShapeOfItsPoints) {
  struct Points {
    const char* name;
    std::vector<double> f, a;
  };
  const double kappa = 0.04;
  Points roll{"kappa roll-off", {}, {}};
  for (double u = std::log10(2.0); u < std::log10(40.0); u += 0.18) {
    roll.f.push_back(std::pow(10.0, u));
    roll.a.push_back(std::exp(-kPi * kappa * roll.f.back()));
  }
  const Points cases[] = {
      {"a narrow peak", {0.5, 0.7, 1.0, 1.4, 2.0, 2.8}, {10, 12, 80, 12, 11, 9}},
      {"a trough and a rise", {1, 2, 3, 5, 8}, {5, 1, 0.2, 3, 2.5}},
      {"steep rise, plateau", {0.1, 0.2, 0.4, 0.8, 1.6}, {0.01, 1, 1.02, 1.0, 1.01}},
      roll,
  };
  for (const Points& c : cases) {
    const std::size_t n = c.f.size();
    std::vector<double> probe;
    for (std::size_t k = 0; k + 1 < n; ++k)
      for (int j = 0; j <= 16; ++j) probe.push_back(c.f[k] * std::pow(c.f[k + 1] / c.f[k], j / 16.0));
    const std::vector<double> a = spectrum_from_control(c.f, c.a, probe);
    for (std::size_t k = 0; k + 1 < n; ++k) {
      const double lo = std::min(c.a[k], c.a[k + 1]), hi = std::max(c.a[k], c.a[k + 1]);
      EXPECT_NEAR(a[17 * k] / c.a[k], 1, 1e-12) << c.name;
      EXPECT_NEAR(a[17 * k + 16] / c.a[k + 1], 1, 1e-12) << c.name;
      for (int j = 1; j < 16; ++j) {
        EXPECT_GE(a[17 * k + j], lo * (1 - 1e-12)) << c.name << " at " << probe[17 * k + j];
        EXPECT_LE(a[17 * k + j], hi * (1 + 1e-12)) << c.name << " at " << probe[17 * k + j];
        // monotone within the interval
        const double step = (a[17 * k + j] - a[17 * k + j - 1]) * (c.a[k + 1] - c.a[k]);
        EXPECT_GE(step, -1e-12 * hi * hi) << c.name << " at " << probe[17 * k + j];
      }
    }
    // beyond the ends: the outermost secants' power laws (held to [0, 2] below, <= 0 above)
    const double s_lo = std::clamp(std::log(c.a[1] / c.a[0]) / std::log(c.f[1] / c.f[0]), 0.0, 2.0);
    const double s_hi =
        std::min(std::log(c.a[n - 1] / c.a[n - 2]) / std::log(c.f[n - 1] / c.f[n - 2]), 0.0);
    const std::vector<double> out = {c.f[0] / 3, c.f[0] / 9.99, c.f[0] / 10.5,
                                     c.f[n - 1] * 3, c.f[n - 1] * 9.99, c.f[n - 1] * 10.5};
    const std::vector<double> e = spectrum_from_control(c.f, c.a, out);
    EXPECT_NEAR(e[0] / (c.a[0] * std::pow(3.0, -s_lo)), 1, 1e-12) << c.name;
    EXPECT_NEAR(e[1] / (c.a[0] * std::pow(9.99, -s_lo)), 1, 1e-12) << c.name;
    EXPECT_EQ(e[2], 0.0) << c.name;
    EXPECT_NEAR(e[3] / (c.a[n - 1] * std::pow(3.0, s_hi)), 1, 1e-12) << c.name;
    EXPECT_NEAR(e[4] / (c.a[n - 1] * std::pow(9.99, s_hi)), 1, 1e-12) << c.name;
    EXPECT_EQ(e[5], 0.0) << c.name;
  }
  // the roll-off at the inner intervals' midpoints (the outer two have one-sided slopes)
  std::vector<double> mids;
  for (std::size_t k = 1; k + 2 < roll.f.size(); ++k) mids.push_back(std::sqrt(roll.f[k] * roll.f[k + 1]));
  const std::vector<double> got = spectrum_from_control(roll.f, roll.a, mids);
  for (std::size_t i = 0; i < mids.size(); ++i)
    EXPECT_NEAR(got[i] / std::exp(-kPi * kappa * mids[i]), 1, 2e-3) << mids[i] << " Hz";
}

// A target no spectrum can meet: a spike at one period twenty times its neighbours, which a
// 5 %-damped oscillator cannot separate from them. The fit is the best there is, the periods it
// misses are named, and nothing is NaN.
TEST(RvtInverse, UnmeetableTargetsAreNamedNotHidden) {
  const std::vector<double> periods = log_grid(0.05, 2.0, 20);
  std::vector<double> psa(periods.size(), 300.0);
  psa[10] = 6000.0;
  const InverseResult r = inverse_rvt(periods, psa, 8.0);
  EXPECT_FALSE(r.converged);
  EXPECT_NE(std::find(r.unmet.begin(), r.unmet.end(), 10u), r.unmet.end());
  for (double m : r.misfit) EXPECT_TRUE(std::isfinite(m));
  for (double v : r.fas) EXPECT_TRUE(std::isfinite(v) && v >= 0);
  EXPECT_GT(r.max_misfit, 0.05);
}

TEST(RvtInverse, BadInputIsNamed) {
  const std::vector<double> t = {0.1, 1.0}, p = {100.0, 50.0};
  EXPECT_THROW(inverse_rvt(t, std::vector<double>{100.0}, 5.0), ArgumentError);
  EXPECT_THROW(inverse_rvt(t, p, 0.0), ArgumentError);
  EXPECT_THROW(inverse_rvt(std::vector<double>{0.1, 0.1}, p, 5.0), ArgumentError);
  EXPECT_THROW(inverse_rvt(t, std::vector<double>{100.0, -1.0}, 5.0), ArgumentError);
  EXPECT_THROW(inverse_rvt(std::vector<double>{0.1, 0.0}, p, 5.0), ArgumentError);
  InverseSettings s;
  s.damping = 1.5;
  EXPECT_THROW(inverse_rvt(t, p, 5.0, s), ArgumentError);
  try {
    inverse_rvt(std::vector<double>{0.5, 0.2, 0.5}, std::vector<double>{1.0, 2.0, 3.0}, 5.0);
    ADD_FAILURE();
  } catch (const ArgumentError& e) {
    EXPECT_EQ(std::string(e.what()), "periods must not repeat, but 0.5 s is given twice.");
  }
}

}  // namespace
}  // namespace tremo::rvt
