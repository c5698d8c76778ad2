// Peak-factor methods of the any-spectrum RV engine: closed forms, Gumbel limits, conventions.
#include "rvt/peak_factors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "rvt/rvt.h"

namespace tremo::rvt {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kGamma = 0.57721566490153286;

// Mean of a Gumbel-distributed peak: with x^2/2 - ln N Gumbel, E[x] = x0 + gamma/x0 -
// (gamma^2 + pi^2/6)/(2 x0^3) + O(x0^-5), x0 = sqrt(2 ln N).
double gumbel_mean(double n) {
  const double x0 = std::sqrt(2 * std::log(n));
  return x0 + kGamma / x0 - (kGamma * kGamma + kPi * kPi / 6) / (2 * x0 * x0 * x0);
}

TEST(RvtPeakFactors, ClosedForms) {
  // Rayleigh envelope: delta = 0 gives c = 0 and 1 - F = e^(-x^2/2), the mean sqrt(pi/2).
  EXPECT_NEAR(vanmarcke_peak_factor(50, 0), std::sqrt(kPi / 2), 1e-9);
  // CLH with one and two extrema: sqrt(2) int xi e^(-z^2) and sqrt(2) int 2 xi e - xi^2 e^2.
  for (double xi : {0.3, 0.9, 1.0}) {
    EXPECT_NEAR(clh_peak_factor(1, xi), xi * std::sqrt(kPi / 2), 1e-9) << xi;
    EXPECT_NEAR(clh_peak_factor(2, xi), std::sqrt(2 * kPi) * xi - xi * xi * std::sqrt(kPi) / 2,
                1e-9)
        << xi;
  }
  // Davenport by hand: N = 100, x = sqrt(2 ln 100) = 3.034854, x + 0.5772/x = 3.225045.
  EXPECT_NEAR(davenport_peak_factor(100), 3.225045, 1e-6);
}

TEST(RvtPeakFactors, LargeCountsMeetTheGumbelAsymptote) {
  for (double n : {1e6, 1e9, 1e12}) {
    const double x0 = std::sqrt(2 * std::log(n));
    // Vanmarcke at full bandwidth: the count is n (1 - e^(-c x)), c = sqrt(pi/2).
    const double neff = n * (1 - std::exp(-std::sqrt(kPi / 2) * x0));
    EXPECT_NEAR(vanmarcke_peak_factor(n, 1.0) / gumbel_mean(neff), 1, 2.0 / std::pow(x0, 5)) << n;
    // CLH: 1 - (1 - xi e^(-z^2))^N -> 1 - exp(-N xi e^(-z^2)): Gumbel at N xi, in z sqrt(2).
    EXPECT_NEAR(clh_peak_factor(n, 0.7) / gumbel_mean(0.7 * n), 1, 2.0 / std::pow(x0, 5)) << n;
    // Davenport is the two-term form (with 0.5772 for gamma).
    EXPECT_NEAR(davenport_peak_factor(n), x0 + 0.5772 / x0, 1e-12);
  }
}

// The fixed rule for single-precision callers: against the closed forms, and against the
// converged integrals over the counts and bandwidths of ground motions (N 1.33 to 1e6, the
// whole range of delta and xi, small counts and narrow bands where the survival turns on
// steeply near 0 included).
TEST(RvtPeakFactors, SinglePrecisionRuleMatchesTheConvergedIntegrals) {
  EXPECT_NEAR(vanmarcke_peak_factor_single(50, 0), std::sqrt(kPi / 2), 2e-7 * std::sqrt(kPi / 2));
  for (double xi : {0.3, 0.9, 1.0}) {
    const double two = std::sqrt(2 * kPi) * xi - xi * xi * std::sqrt(kPi) / 2;
    EXPECT_NEAR(clh_peak_factor_single(2, xi), two, 2e-7 * two) << xi;
  }
  double worst_vanmarcke = 0, worst_clh = 0;
  for (double ln = std::log(1.33); ln <= std::log(1e6); ln += 0.1) {
    for (int i = 0; i <= 50; ++i) {
      const double n = std::exp(ln), b = i / 50.0;
      worst_vanmarcke = std::max(
          worst_vanmarcke,
          std::abs(vanmarcke_peak_factor_single(n, b) / vanmarcke_peak_factor(n, b) - 1));
      const double ne = std::max(n, 2.0);
      worst_clh = std::max(worst_clh,
                           std::abs(clh_peak_factor_single(ne, b) / clh_peak_factor(ne, b) - 1));
    }
  }
  EXPECT_LT(worst_vanmarcke, 2e-7);
  EXPECT_LT(worst_clh, 2e-7);
  // The methods' evaluate_single is the rule at the floored counts; the closed-form methods'
  // is their evaluate.
  const Moments m{1.0, 2.0 * kPi * 3.0, 4.0 * kPi * kPi * 10.0, 16.0 * kPi * kPi * kPi * kPi * 120.0};
  const Response r = Response::pga();
  for (std::string_view name : peak_factor_names()) {
    const PeakFactorMethod& method = peak_factor_method(name);
    const double full = method.evaluate(m, 10.0, r).peak_factor;
    EXPECT_NEAR(method.evaluate_single(m, 10.0, r).peak_factor, full, 2e-7 * full) << name;
  }
}

// The clh rule cut at z_limit: sqrt(2) int_0^L xi e^(-z^2) = xi sqrt(pi/2) erf(L) for one
// extremum, and for two sqrt(2) int_0^L (2 xi e^(-z^2) - xi^2 e^(-2 z^2)) = xi sqrt(2 pi) erf(L)
// - xi^2 sqrt(pi)/2 erf(sqrt(2) L); a limit beyond the tail's end, or none, is the whole integral.
TEST(RvtPeakFactors, SinglePrecisionRuleCutAtALimit) {
  for (double xi : {0.3, 1.0}) {
    for (double limit : {0.4, 1.5, 3.0}) {
      const double one = xi * std::sqrt(kPi / 2) * std::erf(limit);
      const double two = xi * std::sqrt(2 * kPi) * std::erf(limit) -
                         xi * xi * std::sqrt(kPi) / 2 * std::erf(std::sqrt(2.0) * limit);
      EXPECT_NEAR(clh_peak_factor_single(1, xi, limit), one, 2e-7 * one) << xi << " " << limit;
      EXPECT_NEAR(clh_peak_factor_single(2, xi, limit), two, 2e-7 * two) << xi << " " << limit;
    }
    for (double ne : {2.0, 40.0, 3e4}) {
      const double end = clh_tail_end(ne, xi);
      EXPECT_GT(end, 6.5);
      EXPECT_EQ(clh_peak_factor_single(ne, xi, end + 1), clh_peak_factor_single(ne, xi));
      const double whole = clh_peak_factor(ne, xi);
      EXPECT_NEAR(clh_peak_factor_single(ne, xi, 6.0), whole, 2e-7 * whole) << ne;
    }
  }
  EXPECT_EQ(clh_peak_factor_single(20, 0.5, 0.0), 0.0);
  EXPECT_EQ(clh_peak_factor_single(20, 0.5, -1.0), 0.0);
}

TEST(RvtPeakFactors, EquivalentCountsAndNonstationarity) {
  struct Case {
    double nz, delta, dk85, tm;
  };
  const Case cases[] = {
      {100, 0.05, 10.0, 100 * (1.63 * std::pow(0.05, 0.45) - 0.38)},
      {10, 0.05, 2.1, 10 * (1.63 * std::pow(0.05, 0.45) - 0.38)},  // floor 2.1
      {100, 0.1, 20.0, 100 * (1.63 * std::pow(0.1, 0.45) - 0.38)},
      {100, 0.4, 100 * (1.63 * std::pow(0.4, 0.45) - 0.38), 100 * (1.63 * std::pow(0.4, 0.45) - 0.38)},
      {100, 0.69, 100 * (1.63 * std::pow(0.69, 0.45) - 0.38), 100 * (1.63 * std::pow(0.69, 0.45) - 0.38)},
      {100, 0.7, 100, 100 * (1.63 * std::pow(0.7, 0.45) - 0.38)},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(dk85_equivalent_count(c.nz, c.delta), c.dk85) << c.delta;
    EXPECT_DOUBLE_EQ(toro_mcguire_equivalent_count(c.nz, c.delta), c.tm) << c.delta;
  }
  // sqrt(1 - exp(-4 pi zeta fn D)), 1 once the exponent is below -10
  EXPECT_NEAR(toro_mcguire_nonstationarity(0.5, 0.05, 2.0), std::sqrt(1 - std::exp(-0.2 * kPi)),
              1e-15);
  EXPECT_EQ(toro_mcguire_nonstationarity(10, 0.05, 2.0), 1.0);
}

TEST(RvtPeakFactors, MethodsUseTheirCountsFloorsAndBandwidths) {
  // moments with N_z = D sqrt(m2/m0)/pi = 10 D / pi, N_e = 20 D / pi, delta^2 = 1 - 0.64
  const Moments m{1.0, 8.0, 100.0, 40000.0};
  const double d = 5.0, nz = 50 / kPi, ne = 100 / kPi, delta = 0.6, xi = 100 / 200.0;
  const Counts c = counts(m, d);
  EXPECT_NEAR(c.n_zero, nz, 1e-12);
  EXPECT_NEAR(c.n_extrema, ne, 1e-12);
  EXPECT_NEAR(c.delta, delta, 1e-12);
  EXPECT_NEAR(c.xi, xi, 1e-12);
  const Response osc = Response::oscillator(2.0, 0.05);
  struct Case {
    const char* name;
    double expected;
  };
  const Case cases[] = {
      {"vanmarcke", vanmarcke_peak_factor(nz, delta)},
      {"clh", clh_peak_factor(ne, xi)},
      {"davenport", davenport_peak_factor(nz)},
      {"dk85", davenport_peak_factor((1.63 * std::pow(delta, 0.45) - 0.38) * nz)},
      {"toro-mcguire", davenport_peak_factor((1.63 * std::pow(delta, 0.45) - 0.38) * nz) *
                           std::sqrt(1 - std::exp(-4 * kPi * 0.05 * 0.5 * d))},
  };
  for (const Case& k : cases)
    EXPECT_NEAR(peak_factor_method(k.name).evaluate(m, d, osc).peak_factor, k.expected, 1e-12)
        << k.name;
  // Short motions: N_z floored at 1.33 (counts fed to Davenport's form too), N_e at 2 for clh.
  const double short_d = 0.1;
  EXPECT_NEAR(peak_factor_method("davenport").evaluate(m, short_d, osc).n_zero, 1.33, 1e-15);
  EXPECT_NEAR(peak_factor_method("davenport").evaluate(m, short_d, osc).peak_factor,
              davenport_peak_factor(1.33), 1e-15);
  const PeakFactorResult clh = peak_factor_method("clh").evaluate(m, short_d, osc);
  EXPECT_EQ(clh.n_extrema, 2.0);
  EXPECT_EQ(clh.bandwidth, xi);
  for (std::string_view name : peak_factor_names()) {
    const double pf = peak_factor_method(name).evaluate(m, short_d, osc).peak_factor;
    EXPECT_TRUE(std::isfinite(pf) && pf > 0) << name << " " << pf;
    EXPECT_EQ(peak_factor_method(name).evaluate(Moments{}, d, osc).peak_factor, 0) << name;
  }
}

TEST(RvtPeakFactors, LookupByName) {
  EXPECT_EQ(peak_factor_names().front(), "vanmarcke");
  for (std::string_view name : peak_factor_names()) EXPECT_EQ(peak_factor_method(name).name(), name);
  try {
    peak_factor_method("V76");
    ADD_FAILURE();
  } catch (const ArgumentError& e) {
    EXPECT_EQ(std::string(e.what()),
              "peak_factor must be one of vanmarcke, clh, davenport, dk85, toro-mcguire, not 'V76'.");
  }
  EXPECT_THROW(counts(Moments{1, 1, 1, 1}, 0), ArgumentError);
}

}  // namespace
}  // namespace tremo::rvt
