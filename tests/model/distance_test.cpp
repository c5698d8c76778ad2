#include "model/distance.h"

#include <gtest/gtest.h>

#include <cmath>

#include "support/model_test_support.h"

namespace tremo {
namespace {

using testing::near_rel;
using testing::stop_text;

TEST(H4rjb2rrup, DepthTermCases) {
  // Case 1: h1 4 up to m1 5, h2 6 from m2 7, cubic 4 + x - 0.2 x^2 + 0.05 x^3 in between.
  struct Case {
    int kase;
    float amag, fault_code;
    double h;
  };
  const Case cases[] = {
      {0, 6.0f, 1.0f, 0.0},
      {1, 4.0f, 1.0f, 4.0},
      {1, 5.0f, 1.0f, 4.0},  // at m1: h1
      {1, 6.2f, 1.0f, 4.99840021},
      {1, 7.0f, 1.0f, 6.0},  // at m2: h2
      {1, 7.5f, 1.0f, 6.0},
      {2, 5.0f, 1.0f, 6.96389818},
      {2, 5.0f, 3.0f, 7.31161594},
      {2, 8.0f, 1.0f, 0.0},  // the Ztor line is clipped at 0 before squaring
      {2, 8.0f, 3.0f, 0.00447214162},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "case " << c.kase << " M " << c.amag);
    float h = -1.0f;
    h4rjb2rrup_f(10.0f, c.amag, c.kase, c.fault_code, 5.0f, 4.0f, 7.0f, 6.0f, 1.0f, -0.2f, 0.05f,
                 h);
    EXPECT_TRUE(near_rel(h, c.h));
  }
}

TEST(H4rjb2rrup, InvalidCaseStops) {
  float h = 0;
  EXPECT_EQ(stop_text([&] {
              h4rjb2rrup_f(10.0f, 6.0f, 3, 1.0f, 5, 4, 7, 6, 1, 0, 0, h);
            }),
            " Could not find case for iflag; QUITTING");
}

// Finite-fault lines log10 f_ff = -1.72 + 0.43 M and -0.405 + 0.127 M; r = 10 km.
FffParams fff_fixture(int iflag, int nlines) {
  FffParams p;
  p.iflag_f_ff = iflag;
  p.nlines_f_ff = nlines;
  p.c1_f_ff = -1.72f, p.c2_f_ff = 0.43f, p.c3_f_ff = -0.405f, p.c4_f_ff = 0.127f;
  p.mh_f_ff = 5.744f;
  p.m1t_f_ff = 5.5f, p.m2t_f_ff = 6.5f;
  // Cubic matching value and slope of the two lines at m1t and m2t.
  p.c0t_f_ff = 0.645000011f, p.c1t_f_ff = 0.430000007f;
  p.c2t_f_ff = -1.66049998f, p.c3t_f_ff = 1.00599998f;
  return p;
}

TEST(RmodCalc, FiniteFaultFactors) {
  struct Case {
    int nlines;
    float amag;
    double f_ff;
  };
  const Case cases[] = {
      {1, 5.0f, 2.69153476}, {1, 7.0f, 19.4984474},
      {2, 5.744f, 5.6223774},  // at mh: the first line
      {2, 7.0f, 3.04789519},
      {3, 5.0f, 2.69153476},  // first line below m1t
      {3, 5.5f, 4.41570473}, {3, 6.0f, 3.72070312}, {3, 6.5f, 2.63329816},
      {3, 7.0f, 3.04789519},  // second line above m2t
      {1000, 5.0f, 1.52953112}, {1000, 7.0f, 4.23963737},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "nlines " << c.nlines << " M " << c.amag);
    FffParams p = fff_fixture(1, c.nlines);
    if (c.nlines == 1000) {  // h_a, h_b, h_g, h_d in c1..c4, h_e in mh
      p.c1_f_ff = -0.3f, p.c2_f_ff = 0.25f, p.c3_f_ff = 0.6f, p.c4_f_ff = 5.0f;
      p.mh_f_ff = 6.5f;
    }
    float f_ff = 0;
    const float rmod = rmod_calc(10.0f, c.amag, p, f_ff);
    EXPECT_TRUE(near_rel(f_ff, c.f_ff));
    EXPECT_TRUE(near_rel(rmod, std::sqrt(100.0 + static_cast<double>(f_ff) * f_ff)));
  }
}

TEST(RmodCalc, CubicJoinsTheLinesSmoothly) {
  FffParams p = fff_fixture(2, 3);
  auto log_fff = [&](float m) {
    float f_ff = 0;
    rmod_calc(10.0f, m, p, f_ff);
    return std::log10(static_cast<double>(f_ff));
  };
  const double h = 1e-3;
  // Value and slope continuous at m1t (slope 0.43) and at m2t (slope 0.127).
  EXPECT_NEAR(log_fff(5.5f - 1e-3f), log_fff(5.5f) - 0.43 * h, 1e-5);
  EXPECT_NEAR((log_fff(5.5f + 1e-3f) - log_fff(5.5f)) / h, 0.43, 2e-3);
  EXPECT_NEAR(log_fff(6.5f + 1e-3f), log_fff(6.5f) + 0.127 * h, 1e-5);
  EXPECT_NEAR((log_fff(6.5f) - log_fff(6.5f - 1e-3f)) / h, 0.127, 2e-3);
}

TEST(RmodCalc, SmoothSingleEquation) {
  // 999: hinge mh = (c1 - c3)/(c4 - c2) = 4.3399, D = 1.5 in m1t; at mh f_ff = D 10^(c1 + c2 mh).
  FffParams p = fff_fixture(2, 999);
  p.m1t_f_ff = 1.5f;
  struct Case {
    float amag;
    double f_ff;
  };
  const Case cases[] = {{4.33993387f, 2.10021043}, {5.0f, 3.35184956}, {7.0f, 19.9721909}};
  for (const auto& c : cases) {
    float f_ff = 0;
    const float rmod = rmod_calc(10.0f, c.amag, p, f_ff);
    EXPECT_TRUE(near_rel(f_ff, c.f_ff, 2e-6)) << "M " << c.amag;
    EXPECT_FLOAT_EQ(rmod, 10.0f + f_ff);  // iflag 2 adds the factor
  }
}

TEST(RmodCalc, CombinationsAndNoFactor) {
  float f_ff = -1.0f;
  FffParams p = fff_fixture(0, 0);  // iflag 0: no factor whatever nlines holds
  EXPECT_EQ(rmod_calc(12.5f, 7.0f, p, f_ff), 12.5f);
  EXPECT_EQ(f_ff, 0.0f);
  p = fff_fixture(1, 1);
  EXPECT_TRUE(near_rel(rmod_calc(10.0f, 7.0f, p, f_ff), 21.9132252));
  p = fff_fixture(2, 1);
  EXPECT_TRUE(near_rel(rmod_calc(10.0f, 7.0f, p, f_ff), 29.4984474));
}

TEST(RmodCalc, InvalidFlagsStop) {
  float f_ff = 0;
  FffParams p = fff_fixture(1, 4);
  EXPECT_EQ(stop_text([&] { rmod_calc(10.0f, 6.0f, p, f_ff); }),
            " within rmod_calc, nlines has an invalid value; nlines =  4\n STOP the program!");
  p = fff_fixture(1, 0);
  EXPECT_EQ(stop_text([&] { rmod_calc(10.0f, 6.0f, p, f_ff); }),
            " within rmod_calc, nlines has an invalid value; nlines =  0\n STOP the program!");
  p = fff_fixture(3, 1);
  EXPECT_EQ(stop_text([&] { rmod_calc(10.0f, 6.0f, p, f_ff); }),
            " In rmod_calc, iflag =  3 is not valid; QUITTING");
}

}  // namespace
}  // namespace tremo
