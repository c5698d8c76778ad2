#include "numerics/stats.h"

#include <gtest/gtest.h>

#include <cmath>

#include "run/clock.h"

namespace tremo {
namespace {

TEST(Mnmax, StridedRanges) {
  const float a[] = {5, 1, 9, -2, 7, 3, -8};
  struct Case {
    int nstart, nstop, stride;
    float vmin, vmax;
  };
  const Case cases[] = {
      {1, 7, 1, -8, 9},
      {2, 6, 2, -2, 3},   // a(2), a(4), a(6)
      {2, 7, 2, -2, 3},   // a(8) lies beyond nstop
      {3, 7, 4, -8, 9},   // a(3), a(7)
      {2, 4, 5, 1, 1},    // stride beyond the range: only a(nstart)
      {4, 4, 1, -2, -2},
  };
  for (const auto& c : cases) {
    float vmin = 0, vmax = 0;
    mnmax(a, c.nstart, c.nstop, c.stride, vmin, vmax);
    EXPECT_EQ(vmin, c.vmin) << c.nstart << ".." << c.nstop << " by " << c.stride;
    EXPECT_EQ(vmax, c.vmax) << c.nstart << ".." << c.nstop << " by " << c.stride;
  }
}

TEST(AvgStd, ArithmeticAndGeometric) {
  struct Case {
    std::vector<float> y;
    int kind;
    float avg, sd;
  };
  const Case cases[] = {
      // Mean 5, sum of squared deviations 32 over 7 degrees of freedom.
      {{2, 4, 4, 4, 5, 5, 7, 9}, 1, 5.0f, 2.138089935f},
      {{3}, 1, 3.0f, 0.0f},
      // log10 values 0, 1, 2: mean 1, variance 1 -> 10 and a factor of 10.
      {{1, 10, 100}, 2, 10.0f, 10.0f},
      // log10 values 0 and log10 4: geometric mean 2, factor 10^(log10(4)/sqrt 2).
      {{1, 4}, 0, 2.0f, 2.665144143f},
      {{3}, 2, 3.0f, 1.0f},
  };
  for (const auto& c : cases) {
    float avg = -1, sd = -1;
    avg_std(c.y.data(), static_cast<int>(c.y.size()), avg, sd, c.kind);
    EXPECT_NEAR(avg, c.avg, 2e-6f * c.avg) << "kind " << c.kind << " n " << c.y.size();
    EXPECT_NEAR(sd, c.sd, 2e-6f * std::fmax(c.sd, 1.0f)) << "kind " << c.kind << " n " << c.y.size();
  }
}

// Values from an independent script that rounds to single precision only where a value is
// stored: the logarithms, the running sums, the mean, each deviation, the variance, and the
// results (10^x as exp(x ln 10) in double). Single-precision arithmetic inside the expressions
// changes the last bit of these.
TEST(AvgStd, RoundsOncePerStoredValue) {
  struct Case {
    std::vector<int> thirteenths;  // y = k/13
    int kind;
    float avg, sd;
  };
  const Case cases[] = {
      {{66, 22, 75, 31, 84, 40, 93}, 2, 4.0147480964660645f, 1.7385460138320923f},
      {{71, 27, 80, 36, 89, 45, 1}, 1, 3.835165023803711f, 2.435126304626465f},
  };
  for (const auto& c : cases) {
    std::vector<float> y;
    for (int k : c.thirteenths) y.push_back(static_cast<float>(k / 13.0));
    float avg = -1, sd = -1;
    avg_std(y.data(), static_cast<int>(y.size()), avg, sd, c.kind);
    EXPECT_EQ(avg, c.avg) << "kind " << c.kind;
    EXPECT_EQ(sd, c.sd) << "kind " << c.kind;
  }
}

TEST(TimeDiff, ClockTexts) {
  struct Case {
    const char *start, *stop;
    float seconds;
  };
  const Case cases[] = {
      {"235959.000", "000001.000", -86398.0f},  // across midnight: no wrap
      {"120000.000", "120130.250", 90.25f},
      {"101010.500", "111111.000", 3660.5f},
      {"083015.125", "083015.125", 0.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(time_diff(c.start, c.stop), c.seconds) << c.start;
  // One rounding of 3600 + (34.468 - 1.994), the seconds fields stored in single precision.
  EXPECT_EQ(time_diff("000001.994", "010034.468"), 3632.473876953125f);
}

TEST(Clock, TimeOfDayTextReadsBackThroughTimeDiff) {
  EXPECT_EQ(time_hhmmss(ClockReading{2024, 1, 2, 3, 4, 5, 6}), "030405.006");
  EXPECT_EQ(time_hhmmss(ClockReading{2024, 12, 31, 23, 59, 59, 999}), "235959.999");
  EXPECT_FLOAT_EQ(time_diff("000000.000", time_hhmmss(ClockReading{2024, 1, 2, 3, 4, 5, 6})),
                  3.0f * 3600 + 4 * 60 + 5.006f);
  const ClockReading now = clock_now();
  EXPECT_GE(now.year, 2024);
  EXPECT_TRUE(now.month >= 1 && now.month <= 12 && now.day >= 1 && now.day <= 31);
  EXPECT_TRUE(now.millisecond >= 0 && now.millisecond <= 999);
}

TEST(Clock, ProcessorTimeAdvancesWithWork) {
  const double t0 = processor_seconds();
  volatile double sink = 0;
  for (int i = 0; i < 20000000; ++i) sink = sink + 1e-9 * i;
  const double t1 = processor_seconds();
  EXPECT_GE(t0, 0.0);
  EXPECT_GT(t1, t0);
}

}  // namespace
}  // namespace tremo
