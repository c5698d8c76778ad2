#include "util/explog.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <hwy/targets.h>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace tremo {
namespace {

using elem::exp;
using elem::log;

std::uint64_t bits(double x) { return std::bit_cast<std::uint64_t>(x); }

// Error of y in ulp of the double binade of the reference value t (long double: 11 bits more
// than double, so the measured error is good to about 0.001 ulp).
double ulp_error(double y, long double t) {
  const long double a = std::fabs(t);
  const long double ulp = a < 0x1p-1022L ? 0x1p-1074L : std::ldexp(1.0L, std::ilogb(a) - 52);
  return static_cast<double>(std::fabs(static_cast<long double>(y) - t) / ulp);
}

// Correctly rounded values of well-known constants.
TEST(ExpLog, KnownValues) {
  EXPECT_EQ(exp(0.0), 1.0);
  EXPECT_EQ(exp(-0.0), 1.0);
  EXPECT_EQ(exp(1.0), 0x1.5bf0a8b145769p+1);   // e
  EXPECT_EQ(exp(-1.0), 0x1.78b56362cef38p-2);  // 1/e
  EXPECT_EQ(log(1.0), 0.0);
  EXPECT_FALSE(std::signbit(log(1.0)));
  EXPECT_EQ(log(2.0), 0x1.62e42fefa39efp-1);   // ln 2
  EXPECT_EQ(log(10.0), 0x1.26bb1bbb55516p+1);  // ln 10
  EXPECT_EQ(log(0.5), -0x1.62e42fefa39efp-1);
  for (int k = -1074; k <= 1023; k += 37) {
    const long double t = k * 0.693147180559945309417232121458176568L;
    EXPECT_LE(ulp_error(log(std::ldexp(1.0, k)), t), 0.5) << "2^" << k;
  }
}

// Special arguments give the C library's results, bit for bit (NaN payloads and signs included).
TEST(ExpLog, SpecialArgumentsAsTheCLibrary) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double dmin = std::numeric_limits<double>::min();
  const double dmax = std::numeric_limits<double>::max();
  const double tiny = std::numeric_limits<double>::denorm_min();
  const std::vector<double> exp_args = {
      inf, -inf, nan, -nan, 0x1p-1074, -0x1p-60, 0x1p-60, 709.782712893384,
      std::nextafter(709.782712893384, inf), 709.7, 710.0, 1e10, -708.39, -708.4, -720.0,
      -744.44007192138122, -745.13321910194110, -745.13321910194122, -745.2, -1e10, 700.0,
      std::nextafter(700.0, inf), -700.0, std::nextafter(-700.0, -inf)};
  for (const double x : exp_args) {
    EXPECT_EQ(bits(exp(x)), bits(std::exp(x))) << "exp(" << x << ")";
  }
  const std::vector<double> log_args = {
      inf, -inf, nan, -nan, 0.0, -0.0, -1.0, -tiny, tiny, 3 * tiny, dmin, dmin / 3,
      std::nextafter(dmin, 0.0), dmax, 1.0, std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0)};
  for (const double x : log_args) {
    EXPECT_EQ(bits(log(x)), bits(std::log(x))) << "log(" << x << ")";
  }
}

// Errors below 0.501 ulp over the ranges the engine uses, the full ranges, subnormal results of
// exp, subnormal arguments of log and arguments near 1.
TEST(ExpLog, AccuracyOverSamples) {
  std::mt19937_64 rng(15);
  struct Range {
    bool is_exp;
    double lo, hi;
    bool log_spaced;
  };
  const std::vector<Range> ranges = {
      {true, -40.0, 40.0, false},        {true, -745.1, 709.78, false},
      {true, -745.1, -708.0, false},     {true, -1e-6, 1e-6, false},
      {false, 1e-6, 1e8, true},          {false, 0x1p-1074, 0x1p-1022, true},
      {false, 1e-300, 1e300, true},      {false, 1.0 - 0x1p-6, 1.0 + 0x1p-6, false}};
  for (const Range& rg : ranges) {
    std::uniform_real_distribution<double> u(rg.log_spaced ? std::log(rg.lo) : rg.lo,
                                             rg.log_spaced ? std::log(rg.hi) : rg.hi);
    double worst = 0.0, worst_x = 0.0;
    for (int i = 0; i < 100000; ++i) {
      const double v = u(rng);
      const double x = rg.log_spaced ? std::exp(v) : v;
      const double err = rg.is_exp ? ulp_error(exp(x), std::exp(static_cast<long double>(x)))
                                   : ulp_error(log(x), std::log(static_cast<long double>(x)));
      if (err > worst) {
        worst = err;
        worst_x = x;
      }
    }
    EXPECT_LT(worst, 0.501) << (rg.is_exp ? "exp" : "log") << " over [" << rg.lo << ", "
                            << rg.hi << "], worst at " << worst_x;
  }
}

// Rounded to float, the results are those of the C library over the ranges the engine uses
// (both are within about half an ulp in double).
TEST(ExpLog, FloatRoundedAsTheCLibrary) {
  std::mt19937_64 rng(1515);
  std::uniform_real_distribution<double> ue(-40.0, 40.0), ul(std::log(1e-6), std::log(1e8));
  int differ = 0;
  for (int i = 0; i < 200000; ++i) {
    const double a = ue(rng), b = std::exp(ul(rng));
    if (static_cast<float>(exp(a)) != static_cast<float>(std::exp(a))) ++differ;
    if (static_cast<float>(log(b)) != static_cast<float>(std::log(b))) ++differ;
  }
  EXPECT_EQ(differ, 0);
}

// The batch forms give the scalar bits lane by lane on every instruction set this processor can
// run, for every count (whole vectors and a rest) and with special arguments in any lane.
TEST(ExpLog, BatchFormsGiveTheScalarBitsOnEveryTarget) {
  std::mt19937_64 rng(77);
  std::uniform_real_distribution<double> ue(-50.0, 50.0), ul(std::log(1e-8), std::log(1e8)),
      uy(-3.0, 3.0);
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<double> specials = {
      inf, -inf, std::numeric_limits<double>::quiet_NaN(), 0.0, -0.0, -1.0, 800.0, -800.0,
      709.9, -730.0, 0x1p-1070, 1e-310, 705.0};
  const std::size_t n = 4099;
  std::vector<double> xe(n), xl(n), yp(n);
  for (std::size_t i = 0; i < n; ++i) {
    xe[i] = ue(rng);
    xl[i] = std::exp(ul(rng));
    yp[i] = uy(rng);
  }
  for (std::size_t i = 0; i < n; i += 7 + i % 11) {
    xe[i] = specials[i % specials.size()];
    xl[i] = specials[(i / 3) % specials.size()];
  }
  std::vector<std::int64_t> targets = hwy::SupportedAndGeneratedTargets();
  ASSERT_FALSE(targets.empty());
  for (const std::int64_t target : targets) {
    hwy::SetSupportedTargetsForTest(target);
    const std::string name = hwy::TargetName(target);
    EXPECT_EQ(elem::simd_target_name(), name);
    std::vector<double> out(n);
    for (const std::size_t count : {n, std::size_t{0}, std::size_t{1}, std::size_t{3},
                                    std::size_t{5}, std::size_t{24}, std::size_t{37}}) {
      elem::exp_n(xe.data(), out.data(), count);
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(bits(out[i]), bits(exp(xe[i]))) << name << " exp(" << xe[i] << ")";
      elem::log_n(xl.data(), out.data(), count);
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(bits(out[i]), bits(log(xl[i]))) << name << " log(" << xl[i] << ")";
      elem::rpow_n(xl.data(), yp.data(), out.data(), count);
      for (std::size_t i = 0; i < count; ++i)
        ASSERT_EQ(bits(out[i]), bits(elem::rpow(xl[i], yp[i])))
            << name << " rpow(" << xl[i] << ", " << yp[i] << ")";
    }
    // In place.
    std::vector<double> io = xe;
    elem::exp_n(io.data(), io.data(), n);
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(bits(io[i]), bits(exp(xe[i]))) << name;
  }
  hwy::SetSupportedTargetsForTest(0);
}

}  // namespace
}  // namespace tremo
