#include "rv/peak_factors.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <sstream>

namespace tremo {
namespace {

// Der Kiureghian (1980) eq. 2 distribution of the normalised peak, in double precision.
double dk80_cdf(double x, double deltay, double anz) {
  if (x == 0.0) return 0.0;
  const double c = std::sqrt(M_PI / 2.0) * std::pow(deltay, 1.2);
  return -std::expm1(-x * x / 2.0) * std::exp(-anz * -std::expm1(-c * x) / std::expm1(x * x / 2.0));
}

// Mean of x over [0, 6] without the density: integral of x dF = 6 F(6) - integral of F (composite
// parabolic rule).
double dk80_mean_reference(double deltay, double anz) {
  const int n = 60000;
  const double h = 6.0 / n;
  double s = dk80_cdf(0.0, deltay, anz) + dk80_cdf(6.0, deltay, anz);
  for (int i = 1; i < n; ++i) s += (i % 2 ? 4.0 : 2.0) * dk80_cdf(i * h, deltay, anz);
  return 6.0 * dk80_cdf(6.0, deltay, anz) - s * h / 3.0;
}

class PeakFactors : public ::testing::Test {
 protected:
  std::ostringstream err;
  std::array<float, 10000> abscissae{};
  std::array<float, 10000> densities{};
};

struct DkCase {
  float anz, deltay;
};

TEST_F(PeakFactors, VanmarckeFactorIsTheMeanOfTheDk80DensityOverZeroToSix) {
  // eps = -1 is never met (the estimates are positive): every pass that fits the abscissa table
  // is made, the bound is reported and the finest estimate is kept.
  const DkCase cases[] = {{1.33f, 0.5f}, {5.0f, 0.3f}, {30.0f, 0.1f}, {100.0f, 0.8f},
                          {1000.0f, 0.5f}, {5000.0f, 1.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "anz " << c.anz << " deltay " << c.deltay);
    int n = 0;
    float pk = 0;
    err.str("");
    pf_dk80eq2pdf(abscissae, densities, c.anz, c.deltay, -1.0f, n, pk, err);
    EXPECT_NEAR(pk, dk80_mean_reference(c.deltay, c.anz), 2e-5 * pk);
    EXPECT_EQ(n, 5120);
    EXPECT_NE(err.str().find("did not reach the relative accuracy"), std::string::npos);
    EXPECT_NE(err.str().find("5120"), std::string::npos);
  }
}

TEST_F(PeakFactors, ZeroBandwidthGivesTheNarrowBandPeakMean) {
  // c = 0 makes F the narrow-band peak distribution 1 - e^(-x^2/2): mean over [0, 6] is
  // sqrt(pi/2) erf(6/sqrt 2) - 6 e^-18, whatever the number of zero crossings.
  const double narrow_band = std::sqrt(M_PI / 2.0) * std::erf(6.0 / std::sqrt(2.0)) -
                          6.0 * std::exp(-18.0);
  for (float anz : {2.0f, 500.0f}) {
    int n = 0;
    float pk = 0;
    pf_dk80eq2pdf(abscissae, densities, anz, 0.0f, 1e-6f, n, pk, err);
    EXPECT_NEAR(pk, narrow_band, 1e-5 * narrow_band);
    EXPECT_GT(n, 20);
  }
}

TEST_F(PeakFactors, VanmarckeFactorToTheUsualAccuracy) {
  // With eps 1e-3 the refinement stops early, sometimes on a shrinking estimate, but stays close.
  const DkCase cases[] = {{10.0f, 0.3f}, {300.0f, 0.5f}, {1000.0f, 0.1f}, {5000.0f, 0.8f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "anz " << c.anz << " deltay " << c.deltay);
    int n = 0;
    float pk = 0;
    pf_dk80eq2pdf(abscissae, densities, c.anz, c.deltay, 1e-3f, n, pk, err);
    EXPECT_NEAR(pk, dk80_mean_reference(c.deltay, c.anz), 1e-3 * pk);
    EXPECT_EQ(err.str(), "");
  }
}

TEST_F(PeakFactors, LargeEpsStopsAfterTheFirstRefinement) {
  int n = 0;
  float pk = 0;
  pf_dk80eq2pdf(abscissae, densities, 50.0f, 0.4f, 10.0f, n, pk, err);
  EXPECT_EQ(n, 20);
  double sum = 0;
  for (int k = 2; k <= 18; ++k) sum += 0.3 * k * dk80eq2pdf(0.3f * k, 0.4f, 50.0f);
  EXPECT_NEAR(pk, 0.3 * sum, 1e-6 * pk);
  // The abscissae of that pass are k h, h = 6/20.
  EXPECT_FLOAT_EQ(abscissae[0], 0.3f);
  EXPECT_FLOAT_EQ(abscissae[19], 6.0f);
}

// The first estimate, 0.6 times the sum over x = 1.2 .. 4.8 in steps of 0.6.
double first_estimate(float anz, float deltay) {
  double sum = 0;
  for (int k = 2; k <= 8; ++k) sum += 0.6 * k * dk80eq2pdf(0.6f * k, deltay, anz);
  return 0.6 * sum;
}

TEST_F(PeakFactors, ShrinkingSecondEstimateEndsTheRefinement) {
  // At anz 10, deltay 0.5 the n = 20 estimate is below the n = 10 one: the signed test stops
  // there even for a tiny eps. At deltay 0.3 it grows, and refinement goes on.
  int n = 0;
  float pk = 0;
  pf_dk80eq2pdf(abscissae, densities, 10.0f, 0.5f, 1e-9f, n, pk, err);
  EXPECT_EQ(n, 20);
  EXPECT_LT(pk, first_estimate(10.0f, 0.5f));

  pf_dk80eq2pdf(abscissae, densities, 10.0f, 0.3f, 1e-9f, n, pk, err);
  EXPECT_GT(n, 20);
}

TEST_F(PeakFactors, Dk80DensityIsTheDerivativeOfItsDistribution) {
  for (double x : {0.5, 1.5, 2.5, 3.7, 5.0}) {
    const double h = 1e-5;
    const double fd = (dk80_cdf(x + h, 0.6, 40.0) - dk80_cdf(x - h, 0.6, 40.0)) / (2 * h);
    EXPECT_NEAR(dk80eq2pdf(static_cast<float>(x), 0.6f, 40.0f), fd, 1e-5 + 1e-5 * std::fabs(fd))
        << "x " << x;
  }
}

TEST_F(PeakFactors, Dk80DensityHoldsItsTermsInSinglePrecision) {
  // The density's terms c = sqrt(pi/2) deltay^1.2, m, o, r and t are single-precision values
  // (pi/2 = 2 atan 1 and the exponent 1.2 in single precision too); only the final expression is
  // evaluated in double. Kept in double, c moves the factor of a case by a unit in its seventh
  // digit, which the gmim columns show.
  for (float deltay : {0.13f, 0.37f, 0.61f, 0.83f, 0.999f}) {
    const double c = static_cast<float>(std::sqrt(static_cast<double>(1.57079637f)) *
                                        std::exp(static_cast<double>(1.2f) * std::log(double(deltay))));
    for (float x : {0.9f, 2.1f, 3.3f, 4.5f}) {
      const float anz = 37.0f;
      const float m = static_cast<float>(std::exp(-double(x) * x / 2.0));
      const float o = static_cast<float>(std::exp(-c * x));
      const float r = static_cast<float>((1.0 - m) / m);
      const float t = static_cast<float>(std::exp(-double(anz) * (1.0 - o) / r));
      const float want = static_cast<float>(double(t) * m * x - (1.0 - m) * anz * t *
                                                (c * o * r - (1.0 - o) * x / m) / (double(r) * r));
      EXPECT_EQ(dk80eq2pdf(x, deltay, anz), want) << "x " << x << " deltay " << deltay;
    }
  }
}

// Integral over [0, inf) of 1 - (1 - xi e^(-z^2))^N for integer N, by the binomial expansion:
// sqrt(pi)/2 * sum_k C(N,k) (-1)^(k+1) xi^k / sqrt(k).
double clh_integral_integer_ne(int ne, double xi) {
  double sum = 0, binom = 1;
  for (int k = 1; k <= ne; ++k) {
    binom = binom * (ne - k + 1) / k;
    sum += (k % 2 ? 1.0 : -1.0) * binom * std::pow(xi, k) / std::sqrt(static_cast<double>(k));
  }
  return std::sqrt(M_PI) / 2.0 * sum;
}

TEST_F(PeakFactors, ClhFactorForOneExtremumIsAnErrorFunction) {
  // Ne = 1: the integrand is 2 xi e^(-z^2), so the factor is sqrt(2) xi (sqrt(pi)/2) erf(zup).
  // Started at 10, zup comes down to just above the point where e^(-z^2) is lost beside 1.
  float zup = 10.0f;
  const float pk = cl68_numrcl_int(1.0f, 0.6f, zup, err);
  EXPECT_GT(zup, 5.5f);
  EXPECT_LT(zup, 6.5f);
  EXPECT_NE(cl68_integrand(Clint{0.6f, 1.0f}, zup - 0.1f), 0.0f);
  EXPECT_NEAR(pk, std::sqrt(2.0) * 0.6 * std::sqrt(M_PI) / 2.0 * std::erf(zup), 2e-6);

  // A limit where the integrand is still non-zero is only raised by one step.
  zup = 1.5f;
  const float pk_short = cl68_numrcl_int(1.0f, 0.6f, zup, err);
  EXPECT_FLOAT_EQ(zup, 1.6f);
  EXPECT_NEAR(pk_short, std::sqrt(2.0) * 0.6 * std::sqrt(M_PI) / 2.0 * std::erf(1.6), 2e-6);
}

TEST_F(PeakFactors, ClhFactorForIntegerNeMatchesTheBinomialSum) {
  struct {
    int ne;
    float xi;
  } const cases[] = {{2, 0.9f}, {5, 0.7f}, {10, 1.0f}, {20, 0.3f}};
  for (const auto& c : cases) {
    float zup = 8.0f;
    const float pk = cl68_numrcl_int(static_cast<float>(c.ne), c.xi, zup, err);
    const double expect = std::sqrt(2.0) * clh_integral_integer_ne(c.ne, c.xi);
    EXPECT_NEAR(pk, expect, 1e-5 * expect) << "Ne " << c.ne << " xi " << c.xi;
  }
  EXPECT_EQ(err.str(), "");
}

TEST_F(PeakFactors, ClhFactorVanishesWithTheRegularity) {
  // For xi -> 0, 1 - (1 - xi e^(-z^2))^Ne -> Ne xi e^(-z^2): the factor tends to Ne xi sqrt(pi/2).
  float zup = 8.0f;
  const float pk = cl68_numrcl_int(20.0f, 1e-5f, zup, err);
  EXPECT_NEAR(pk / (20.0 * 1e-5 * std::sqrt(M_PI / 2.0)), 1.0, 2e-4);
  EXPECT_NEAR(cl68_integrand(Clint{1e-5f, 20.0f}, 0.0f), 2.0 * 20.0 * 1e-5, 2e-4 * 4e-4);

  // xi = 0 exactly: an integrand that is 0 everywhere ends the descent of zup at 0.
  zup = 8.0f;
  EXPECT_EQ(cl68_numrcl_int(20.0f, 0.0f, zup, err), 0.0f);
  EXPECT_LT(zup, 0.11f);
}

// A limit so large that a step of 0.1 no longer changes it (about 2.1e6 and beyond, infinity
// too) ends the descent where it stands instead of looping for ever; the integral over the
// vanishing tail is the same.
TEST_F(PeakFactors, ClhDescentEndsWhenAStepNoLongerChangesTheLimit) {
  for (const float start : {3.0e6f, 1.0e30f, std::numeric_limits<float>::infinity()}) {
    float zup = start;
    const float pk = cl68_numrcl_int(1.0f, 0.6f, zup, err);
    EXPECT_EQ(zup, start) << start;  // the descent could not move it
    if (std::isfinite(start)) {
      EXPECT_TRUE(std::isfinite(pk)) << start;
    }
  }
  // Where steps still change it, a large limit comes all the way down.
  float zup = 1000.0f;
  cl68_numrcl_int(1.0f, 0.6f, zup, err);
  EXPECT_LT(zup, 6.5f);
}


// Each pass takes over the densities of the pass before at the abscissae both have: the factor
// and the number of intervals are those of passes that evaluate every density anew, to the bit.
TEST_F(PeakFactors, DensitiesTakenOverGiveTheBitsOfFreshPasses) {
  auto fresh = [](float anz, float deltay, float eps, int& n) {
    auto pass = [&](int intervals, float h) {
      float sum = 0.0f;
      for (int k = 2; k <= intervals - 2; ++k) {
        const float x = static_cast<float>(static_cast<double>(k) * h);
        sum = static_cast<float>(sum + static_cast<double>(x) * dk80eq2pdf(x, deltay, anz));
      }
      return static_cast<float>(static_cast<double>(h) * sum);
    };
    n = 10;
    float b = pass(n, 0.6f);
    for (;;) {
      if (2 * n > 10000) return b;
      n *= 2;
      const float g = pass(n, static_cast<float>(6.0 / n));
      if ((static_cast<double>(g) - b) / b < eps) return g;
      b = g;
    }
  };
  const struct {
    float anz, deltay, eps;
  } cases[] = {{1.33f, 0.5f, 1e-5f}, {5.0f, 0.3f, 1e-7f}, {30.0f, 0.1f, 1e-3f},
               {1000.0f, 0.8f, 1e-6f}, {5000.0f, 1.0f, -1.0f}, {2.0f, 0.0f, 1e-6f}};
  for (const auto& c : cases) {
    int n = 0, n_fresh = 0;
    float pk = 0;
    pf_dk80eq2pdf(abscissae, densities, c.anz, c.deltay, c.eps, n, pk, err);
    const float want = fresh(c.anz, c.deltay, c.eps, n_fresh);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(pk), std::bit_cast<std::uint32_t>(want))
        << "anz " << c.anz << " deltay " << c.deltay << ": " << pk << " against " << want;
    EXPECT_EQ(n, n_fresh);
  }
}

}  // namespace
}  // namespace tremo
