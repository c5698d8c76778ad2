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
