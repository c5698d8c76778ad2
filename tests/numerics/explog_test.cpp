#include "numerics/explog.h"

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


// The cheaper forms stay well within their bounds (a sixteenth of them) on every instruction
// set: random arguments over the whole range, and those at the edges of the reductions (half
// steps of ln 2 for exp; binade and slice boundaries, arguments next to 1, the smallest and
// largest normal numbers for log).
TEST(ExpLog, NearFormsWithinASixteenthOfTheirBoundsOnEveryTarget) {
  std::mt19937_64 rng(4242);
  std::uniform_real_distribution<double> ue(-elem::kNearExpLimit, elem::kNearExpLimit),
      us(-1.0, 1.0), ul(-700.0, 700.0);
  std::vector<double> xe, xl;
  for (int i = 0; i < 40000; ++i) {
    xe.push_back(i % 2 ? ue(rng) : us(rng));
    xl.push_back(i % 2 ? std::exp(ul(rng)) : 1.0 + 0.4 * us(rng));
  }
  const double ln2 = std::log(2.0);
  for (int k = -1010; k <= 1010; k += 7) {
    for (const double off : {-1e-12, 0.0, 1e-12}) xe.push_back((k + 0.5) * ln2 + off);
  }
  xe.insert(xe.end(), {0.0, -0.0, 1e-300, -1e-300, elem::kNearExpLimit, -elem::kNearExpLimit});
  for (int e = -1021; e <= 1023; e += 3) {
    for (std::uint64_t slice = 0; slice < 16; ++slice) {
      // Bit patterns at the slice boundaries of the reduction, and one step beside them.
      const std::uint64_t base = std::bit_cast<std::uint64_t>(std::ldexp(0.6865234375, e));
      for (const std::int64_t step : {-1, 0, 1}) {
        const std::uint64_t at = base + (slice << 49) + static_cast<std::uint64_t>(step);
        xl.push_back(std::bit_cast<double>(at));
      }
    }
  }
  xl.insert(xl.end(), {1.0, std::nextafter(1.0, 0.0), std::nextafter(1.0, 2.0),
                       std::numeric_limits<double>::min(), std::numeric_limits<double>::max()});
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    const std::string name = hwy::TargetName(target);
    std::vector<double> y(std::max(xe.size(), xl.size()));
    elem::exp_near_n(xe.data(), y.data(), xe.size());
    double worst_exp = 0.0;
    for (std::size_t i = 0; i < xe.size(); ++i) {
      worst_exp = std::max(worst_exp, std::fabs(y[i] / exp(xe[i]) - 1.0));
    }
    EXPECT_LE(worst_exp, elem::kNearExpDiff / 16) << name;
    elem::log_near_n(xl.data(), y.data(), xl.size());
    double worst_log = 0.0;
    for (std::size_t i = 0; i < xl.size(); ++i) {
      const double t = log(xl[i]);
      worst_log = std::max(worst_log, std::fabs(y[i] - t) / (1.0 + std::fabs(t)));
    }
    EXPECT_LE(worst_log, elem::kNearLogDiff / 16) << name;
  }
  hwy::SetSupportedTargetsForTest(0);
}


// The rounding of a value with a bound is taken only where every double within the bound rounds
// to the same float: values at and near midpoints between floats (normal, subnormal, at the
// overflow threshold, negative), bounds above the largest taken, and values that are not numbers.
TEST(ExpLog, NearRoundingTakenOnlyWhereTheBoundDecidesIt) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double flt_max = std::numeric_limits<float>::max();
  struct Case {
    double v, e;
    bool decided;
    float out;  // when decided
  };
  const Case cases[] = {
      {1.0, 0.0, true, 1.0f},
      {3.0, 0x1p-27, true, 3.0f},
      {-2.5, 1e-20, true, -2.5f},
      {0.0, 0.0, true, 0.0f},
      {1.0 + 0x1p-24, 0.0, false, 0},                          // the midpoint itself
      {1.0 + 0x1p-24 + 0x1p-45, 0x1p-50, true, 1.0f + 0x1p-23f},  // near it, a tight bound
      {1.0 + 0x1p-24 + 0x1p-45, 0x1p-44, false, 0},              // the bound reaches it
      {-(1.0 + 0x1p-24), 0.0, false, 0},
      {1.0, 0x1p-25, false, 0},  // a bound above the largest taken
      {1.0, inf, false, 0},
      {1.0, nan, false, 0},
      {nan, 0.0, false, 0},
      {inf, 0.0, false, 0},
      {flt_max + 0x1p103, 0.0, false, 0},  // where float rounding overflows
      {flt_max + 0x1p102, 0x1p-30, true, std::numeric_limits<float>::max()},
      {1e39, 0x1p-30, true, std::numeric_limits<float>::infinity()},
      {1.5 * 0x1p-149, 0.0, false, 0},  // between the two smallest subnormal floats
      {0x1p-149, 0x1p-30, true, 0x1p-149f},
  };
  std::vector<double> v, e;
  for (const Case& c : cases) v.push_back(c.v), e.push_back(c.e);
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    const std::string name = hwy::TargetName(target);
    std::vector<float> out(v.size());
    std::vector<unsigned char> decided(v.size());
    elem::near_round_float_n(v.data(), e.data(), out.data(), decided.data(), v.size());
    for (std::size_t i = 0; i < v.size(); ++i) {
      EXPECT_EQ(decided[i] != 0, cases[i].decided) << name << " v " << v[i] << " e " << e[i];
      if (cases[i].decided && decided[i] != 0) {
        EXPECT_EQ(out[i], cases[i].out) << name << " v " << v[i];
      }
    }
  }
  hwy::SetSupportedTargetsForTest(0);
}

// Powers by the cheaper forms, rounded to float: where the rounding is taken it is the float of
// rpow; it is taken for nearly all ordinary arguments, never for arguments outside the cheaper
// forms' ranges, and not for powers that fall within the bound of a midpoint between floats.
TEST(ExpLog, NearPowersRoundLikeRpow) {
  std::mt19937_64 rng(2718);
  std::uniform_real_distribution<double> ul(std::log(1e-6), std::log(1e8)), uy(-3.0, 3.0),
      ub(-1.0, 1.0);
  std::vector<double> x, y;
  for (int i = 0; i < 60000; ++i) {
    x.push_back(std::exp(ul(rng)));
    y.push_back(i % 3 == 0 ? 650.0 / std::log(x.back()) * ub(rng) : uy(rng));
  }
  const std::size_t ordinary = x.size();
  const double inf = std::numeric_limits<double>::infinity();
  for (const double bad : {0.0, -1.0, 1e-310, inf, std::numeric_limits<double>::quiet_NaN()}) {
    x.push_back(bad), y.push_back(0.5);
  }
  x.push_back(1e300), y.push_back(3.0);  // y log x beyond the cheaper exp's range
  const std::size_t outside = x.size() - ordinary;
  // 2^y at the midpoints 1 + (2k + 1) 2^-24 between floats.
  for (int k = 0; k < 400; ++k) {
    x.push_back(2.0), y.push_back(std::log2(1.0 + (2 * k + 1) * 0x1p-24));
  }
  for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
    hwy::SetSupportedTargetsForTest(target);
    const std::string name = hwy::TargetName(target);
    std::vector<float> out(x.size());
    std::vector<unsigned char> decided(x.size());
    elem::near_rpow_float_n(x.data(), y.data(), out.data(), decided.data(), x.size());
    std::size_t taken = 0, at_midpoints = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      if (decided[i] == 0) continue;
      ASSERT_EQ(out[i], static_cast<float>(elem::rpow(x[i], y[i])))
          << name << " rpow(" << x[i] << ", " << y[i] << ")";
      if (i < ordinary) ++taken;
      if (i >= ordinary + outside) ++at_midpoints;
      EXPECT_TRUE(i < ordinary || i >= ordinary + outside) << name << " x " << x[i];
    }
    EXPECT_GE(taken, ordinary - ordinary / 1000) << name;
    EXPECT_EQ(at_midpoints, 0u) << name;
  }
  hwy::SetSupportedTargetsForTest(0);
}

}  // namespace
}  // namespace tremo
