#include "rv/osc_tables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace tremo {
namespace {

constexpr float kMissing = -9.99f;
constexpr float kTwoPi = 6.2831855f;

TEST(Kw12OscEvalEq, HandValues) {
  // c1 2, c2 0.5, c3 2, c4 0.1, c5 1, c6 1, c7 2, damping 5 %: c4/(2 pi damp) = 0.3183099.
  // x = 1: [2 + 0] [1 + 0.3183099 * 0.5^2] = 2.1591549.
  // x = 2: [2 + 0.5 (1 - 4)/(1 + 4)] [1 + 0.3183099 (2/3)^2] = 1.7 * 1.1414711 = 1.9405009.
  EXPECT_NEAR(kw12osc_eval_eq(1.0f, 0.05f, 2, 0.5f, 2, 0.1f, 1, 1, 2, kTwoPi), 2.1591549, 2e-6);
  EXPECT_NEAR(kw12osc_eval_eq(2.0f, 0.05f, 2, 0.5f, 2, 0.1f, 1, 1, 2, kTwoPi), 1.9405009, 2e-6);
  // Without c2 and c4 the ratio is c1 at any x.
  for (float x : {0.01f, 0.7f, 30.0f})
    EXPECT_FLOAT_EQ(kw12osc_eval_eq(x, 0.05f, 1.7f, 0, 1.3f, 0, 2, 3, 0.5f, kTwoPi), 1.7f);
}

// A 3 x 3 table: magnitudes 5, 6, 7 and distances 1, 10, 100 km (log10 0, 1, 2).
class Trms4oscTable : public ::testing::Test {
 protected:
  Trms4oscTable() {
    t.nm4kw12osc = 3;
    t.nr4kw12osc = 3;
    t.m4kw12osc = {5, 6, 7};
    t.logr4kw12osc = {0, 1, 2};
    // Duration ratio c1 alone (c2 = c4 = 0) at every point: 10^(j-1 + 2(k-1)) for magnitude
    // index j, distance index k, so log10 of it is bilinear in the cell.
    for (int j = 0; j < 3; ++j)
      for (int k = 0; k < 3; ++k) {
        t.c[0][j][k] = static_cast<float>(std::pow(10.0, j + 2 * k));
        t.c[2][j][k] = 1;
        t.c[4][j][k] = 1;
        t.c[5][j][k] = 1;
        t.c[6][j][k] = 1;
        t.c[7][j][k] = 1.0f + 0.1f * j + 0.2f * k;  // PGA ratio, linear in both indices
        t.c[8][j][k] = 0.9f;                        // PGV ratio
      }
  }
  float drms(float amag, float rmod) {
    return drms_dex_f(1.0f, amag, rmod, 0.05f, kTwoPi, kMissing, t, out);
  }
  float pga_ratio(float amag, float rmod) {
    return kw12_td_rv_for_pga_or_pgv_f(amag, rmod, kMissing, t, t.c[7], out);
  }
  Kw12OscPars t;
  std::ostringstream out;
};

TEST_F(Trms4oscTable, DurationRatioInterpolatesLogRatioBilinearly) {
  struct {
    float amag, rmod;
    double expect;  // 10^(L + 2 M) in the first cell (j and k measured from the table start)
  } const cases[] = {
      {5.0f, 1.0f, 1.0},                                 // node, L = M = 0
      {5.5f, std::sqrt(10.0f), std::pow(10.0, 1.5)},     // cell centre
      {5.25f, std::pow(10.0f, 0.75f), std::pow(10.0, 1.75)},
      {6.0f, 10.0f, 1000.0},                             // a node inside the table
      {7.0f, 100.0f, 1e6},                               // last entries: last cell, L = M = 1
      {7.0f, 1.0f, 100.0},
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(drms(c.amag, c.rmod), c.expect, 2e-5 * c.expect)
        << "M " << c.amag << " R " << c.rmod;
  }
  EXPECT_EQ(out.str(), "");
}

TEST_F(Trms4oscTable, DurationRatioAtANodeIsTheEquationValue) {
  const float c[7] = {2, 0.5f, 2, 0.1f, 1, 1, 2};
  for (int i = 0; i < 7; ++i) t.c[i][1][1] = c[i];
  EXPECT_NEAR(drms(6.0f, 10.0f), 2.1591549, 1e-5);
}

TEST_F(Trms4oscTable, DurationRatioOutOfRangeWritesTheTableAndGivesMissing) {
  EXPECT_EQ(drms(4.9f, 10.0f), kMissing);
  EXPECT_EQ(out.str(),
            " In drms_dex_f, m is out of range: m, j,  m4kw12osc = \n"
            " 4.9 0 5.0 6.0 7.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n");
  out.str("");
  EXPECT_EQ(drms(7.01f, 10.0f), kMissing);
  EXPECT_NE(out.str().find(" 7.01 3 5.0"), std::string::npos);
  out.str("");
  EXPECT_EQ(drms(6.0f, 0.5f), kMissing);
  EXPECT_EQ(out.str(),
            " In drms_dex_f, logr is out of range: r, logr, k,  logr4kw12osc = \n"
            " 0.5 -0.30103 0 0.0 1.0 2.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0 0.0\n");
  out.str("");
  EXPECT_EQ(drms(6.0f, 200.0f), kMissing);
  EXPECT_NE(out.str().find("logr is out of range"), std::string::npos);
}

TEST_F(Trms4oscTable, PointWithoutCoefficientsGivesMissingSilently) {
  t.c[0][1][0] = 0;  // (j, k) = (2, 1): c1 = c2 = 0
  EXPECT_EQ(drms(6.5f, 5.0f), kMissing);
  EXPECT_EQ(out.str(), "");
  // The same point as another corner of a cell is used with its zero coefficients: ratio 0,
  // log10 -inf, and the cell (1, 1) interpolates to 0 wherever that corner has weight.
  EXPECT_EQ(drms(5.5f, 5.0f), 0.0f);
}

TEST_F(Trms4oscTable, TdRvRatioInterpolatesTheValuesThemselves) {
  // Ratio 1 + 0.1 (j-1) + 0.2 (k-1) is linear, so bilinear interpolation reproduces it.
  struct {
    float amag, rmod;
    double expect;
  } const cases[] = {
      {5.0f, 1.0f, 1.0}, {5.5f, std::sqrt(10.0f), 1.15}, {6.25f, std::pow(10.0f, 1.5f), 1.425},
      {7.0f, 100.0f, 1.6},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(pga_ratio(c.amag, c.rmod), c.expect, 2e-6) << "M " << c.amag << " R " << c.rmod;
  EXPECT_NEAR(kw12_td_rv_for_pga_or_pgv_f(6.3f, 40.0f, kMissing, t, t.c[8], out), 0.9, 1e-6);
  EXPECT_EQ(out.str(), "");
}

TEST_F(Trms4oscTable, TdRvRatioOutOfRangeIsSilentAndAZeroRatioIsReported) {
  EXPECT_EQ(pga_ratio(6.0f, 0.5f), kMissing);
  EXPECT_EQ(pga_ratio(4.0f, 10.0f), kMissing);
  EXPECT_EQ(out.str(), "");
  t.c[7][1][1] = 0;
  EXPECT_EQ(pga_ratio(6.5f, 20.0f), kMissing);
  EXPECT_EQ(out.str(),
            " For M, R, j, k, kw12_td_rv(j,k), kw12_td_rv_for_pga_or_pgv_f = \n"
            " 6.5 20.0 2 2 0.0 -9.99\n");
}

}  // namespace
}  // namespace tremo
