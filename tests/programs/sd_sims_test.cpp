// "SD_sims.out": the head labels of the periods and one line a simulation, however many
// periods there are; every case rewrites the file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_fixture.h"
#include "tracesweep/sd_sims.h"

namespace tremo {
namespace {

using testing::ProgramFolder;

TEST(SdSimsLabel, PeriodInTheTailOfTheLabel) {
  struct Case {
    float per;
    const char* label;
  };
  const Case cases[] = {
      {0.1f, "SD__0.100"},   {0.0125f, "SD__0.013"}, {9.5f, "SD__9.500"},
      {10.0f, "SD_10.000"},  {99.5f, "SD_99.500"},   {100.0f, "SD100.000"},
      {999.5f, "SD999.500"}, {1000.0f, "SD*******"}, {2500.0f, "SD*******"},
  };
  for (const Case& c : cases) EXPECT_EQ(sd_sims_label(c.per), c.label) << c.per;
}

TEST(SdSimsWriter, EveryCaseRewritesTheFileOneLineASimulation) {
  ProgramFolder dir;
  const std::string path = (dir.path() / "SD_sims.out").string();
  // 415 periods: more than the 410 values a line of the layout's repeat count.
  std::vector<float> per;
  for (int j = 0; j < 415; ++j) per.push_back(0.01f * static_cast<float>(j + 1));
  SdSimsWriter w(path, per);
  std::vector<float> sd(per.size(), 0.5f);
  for (int c = 0; c < 2; ++c) {
    w.begin_case();
    for (int isim = 1; isim <= 2 + c; ++isim) {
      sd[0] = static_cast<float>(isim);
      w.simulation(isim, sd);
    }
    w.end_case();
  }
  const std::vector<std::string> lines = dir.lines("SD_sims.out");
  ASSERT_EQ(lines.size(), 4u) << "the head and the three simulations of the last case";
  for (const std::string& line : lines) EXPECT_EQ(line.size(), 5u + 13u * 415u);
  EXPECT_EQ(lines[0].substr(0, 18), " isim    SD__0.010");
  EXPECT_EQ(lines[0].substr(5 + 13 * 414), "    SD__4.150");
  EXPECT_EQ(lines[3].substr(0, 18), "    3  3.00000E+00");
  EXPECT_EQ(lines[3].substr(5 + 13 * 414), "  5.00000E-01");
}

}  // namespace
}  // namespace tremo
