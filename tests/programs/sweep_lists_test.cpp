#include "common/sweep_lists.h"

#include <gtest/gtest.h>

#include <cmath>

#include "run/stop.h"

namespace tremo {
namespace {

TEST(LogSpaced, EndsAndMiddle) {
  // 0.1 to 1.0 in three steps: d = 0.5, values 0.1, 0.1*10^0.5 = 0.316228, 1.0.
  const std::vector<float> v = log_spaced(3, 0.1f, 1.0f);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_FLOAT_EQ(v[0], 0.1f);
  EXPECT_NEAR(v[1], 0.3162278f, 1e-6);
  EXPECT_NEAR(v[2], 1.0f, 1e-6);
  EXPECT_EQ(log_spaced(1, 5.0f, 50.0f), std::vector<float>{5.0f});
  EXPECT_TRUE(log_spaced(0, 1.0f, 2.0f).empty());
}

TEST(LogSpaced, ExponentRoundedToSinglePrecision) {
  // 0.01 to 10 in 21 values: d = 0.15f. Rounded, the exponents 1.5 and 3 are exact, giving the
  // floats nearest to 0.01*10^1.5 = sqrt(10)/10 and to 10; in double the exponents carry the
  // error of 0.15f (1.50000006, 3.00000012) and the values are a few ulps off.
  const std::vector<float> rounded = log_spaced(21, 0.01f, 10.0f, true);
  ASSERT_EQ(rounded.size(), 21u);
  EXPECT_EQ(rounded[10], static_cast<float>(std::sqrt(10.0) / 10.0));
  EXPECT_EQ(rounded[20], 10.0f);
  const std::vector<float> kept = log_spaced(21, 0.01f, 10.0f);
  EXPECT_EQ(kept[10], 0x1.43d138p-2f);  // 0.316227794
  EXPECT_EQ(kept[20], 0x1.400006p+3f);  // 10.0000029
}

TEST(MagnitudeRange, CountsAndValues) {
  struct Case {
    float start, step, stop;
    int n;
  };
  const Case cases[] = {
      {5.0f, 0.5f, 7.0f, 5},   // 5.0 5.5 6.0 6.5 7.0
      {5.0f, 0.3f, 6.0f, 4},   // 3.33 rounds to 3
      {5.0f, 0.4f, 6.0f, 4},   // 2.5 rounds away from zero to 3
      {6.5f, 0.0f, 8.0f, 1},   // a zero step runs the single magnitude
      {7.0f, -0.5f, 6.0f, 3},  // a negative step runs downwards
  };
  for (const Case& c : cases) {
    EXPECT_EQ(nmag_in_range(c.start, c.step, c.stop), c.n) << c.start << " " << c.step;
  }
  EXPECT_EQ(magnitude_range(5.0f, 0.5f, 7.0f),
            (std::vector<float>{5.0f, 5.5f, 6.0f, 6.5f, 7.0f}));
  EXPECT_EQ(magnitude_range(6.5f, 0.0f, 8.0f), std::vector<float>{6.5f});
}

TEST(YesFlag, FirstCharacterUpperCased) {
  EXPECT_TRUE(yes_flag("  y  "));
  EXPECT_TRUE(yes_flag("Yes"));
  EXPECT_FALSE(yes_flag("N"));
  EXPECT_FALSE(yes_flag("   "));
  EXPECT_FALSE(yes_flag("no, Y"));
}

TEST(ReadCountedList, CountAboveCapacityStopsBeforeReadingValues) {
  RecordReader r = RecordReader::from_text("4 1 2 3 4\n", "x.ctl");
  int n = 0;
  try {
    read_counted_list(r, n, 3, "periods", "nper followed by nper periods");
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.text(), " The number of periods (4) exceeds the capacity of 3; QUITTING");
  }
  RecordReader ok = RecordReader::from_text("3 1 2\n 3 9\n", "x.ctl");
  EXPECT_EQ(read_counted_list(ok, n, 3, "periods", "nper followed by nper periods"),
            (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(n, 3);
}

}  // namespace
}  // namespace tremo
