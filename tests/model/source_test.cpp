#include "model/source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "model/model_test_support.h"

namespace tremo {
namespace {

using testing::near_rel;
using testing::stop_text;

// A source with beta 3.7 km/s and stress model 1 (80 bars at M 6, slope 0.1), Joyner ratio 4, and
// the two-corner coefficients of models 11 and 12.
ParameterSet source_fixture() {
  ParameterSet ps;
  ps.const_params.beta = 3.7f;
  auto& st = ps.stress_specification_params;
  st.istress_model = 1;
  st.stressc = 80.0f;
  st.stress_slope = 0.1f;
  auto& ss = ps.source_scale_params;
  ss.amagc = 6.0f;
  ss.fbdfa = 4.0f;
  ss.c1_fa = -1.0f;
  ss.c2_fa = -0.5f;
  ss.amagc4fa = 6.0f;
  ss.c1_eps = 0.0f;
  ss.c2_eps = -0.3f;
  ss.amagc4eps = 5.0f;
  ss.mag4eps1 = 5.0f;
  auto& sh = ps.source_shape_params;
  sh.pf_a = 2.0f;
  sh.pd_a = 0.6f;
  sh.pf_b = 2.0f;
  sh.pd_b = 0.4f;
  return ps;
}

TEST(SpectScale, SingleCornerExample) {
  // 100 bars, beta 3.5, M 6: fa = fb = 4906000*3.5*(100/10^25.05)^(1/3).
  ParameterSet ps = source_fixture();
  ps.const_params.beta = 3.5f;
  ps.source_shape_params.numsource = 1;
  ps.stress_specification_params.stressc = 100.0f;
  ps.stress_specification_params.stress_slope = 0.0f;
  ps.magdist.amag = 6.0f;
  spect_scale(ps);
  EXPECT_TRUE(near_rel(ps.source_scale_params.am0, 1.12201652e+25));
  EXPECT_TRUE(near_rel(ps.source_scale_params.fa, 0.356010258));
  EXPECT_EQ(ps.source_scale_params.fb, ps.source_scale_params.fa);
  EXPECT_EQ(ps.source_scale_params.eps_b, 0.0f);
  EXPECT_FLOAT_EQ(ps.stress_specification_params.stress, 100.0f);
  EXPECT_FLOAT_EQ(ps.const_params.pi, 3.14159274f);
}

struct CornerCase {
  int numsource;
  float amag;
  double fa, fb, eps;
};

// Each model at a magnitude on each side of its branch point (and at the branch itself for A93).
const CornerCase kCornerCases[] = {
    {1, 5.0f, 1.19013488, 1.19013488, 0},  // stress model 1 at the magnitude
    {1, 7.0f, 0.119013496, 0.119013496, 0},
    {2, 5.0f, 0.723509967, 2.89403987, 0},  // M0 below M0c (amagc 6): fa = fb/fbdfa
    {2, 7.0f, 0.0474363416, 1.0670166, 0},  // M0 above M0c
    {3, 3.5f, 8.47227383, 8.47227383, 1},
    {3, 4.0f, 4.76430941, 4.76430941, 1},  // the branch point takes the single corner
    {3, 5.0f, 0.555904388, 3.09029531, 0.216271788},
    {4, 4.0f, 4.88652229, 4.88652229, 1},
    {4, 4.6f, 2.44906282, 2.44906282, 1},  // branch point: single corner
    {4, 5.5f, 0.283791929, 1.30918217, 0.217270166},
    {5, 5.0f, 0.630957365, 7.94328213, 0},
    {5, 7.0f, 0.0630957335, 0.794328213, 0},
    {6, 4.5f, 2.32809186, 2.32809186, 1},
    {6, 4.8f, 1.64816236, 1.64816236, 1},  // branch point: single corner
    {6, 6.0f, 0.160324559, 0.883079886, 0.15958789},
    {7, 5.0f, 0.895548999, 0.895548999, 0},
    {7, 5.3f, 0.634000003, 0.634000003, 0},  // branch point: fa = fb = 0.634
    {7, 6.5f, 0.0960505754, 0.263936818, 0},
    {8, 5.0f, 0.648634493, 12.8528652, 0},
    {8, 7.0f, 0.0648634508, 1.28528655, 0},
    {9, 2.0f, 42.7562943, 42.7562943, 1},
    {9, 2.4f, 26.9773941, 26.9773941, 1},  // branch point: single corner
    {9, 5.0f, 0.502342641, 2.34422946, 0.213796228},
    {10, 5.0f, 0.555904388, 2.1627183, 0.501187205},
    {10, 7.0f, 0.0477529429, 0.441570401, 0.125892535},
    {11, 5.0f, 0.316227764, 5.95523453, 0},
    {11, 7.0f, 0.0316227749, 0.874109089, 0},
    {12, 4.5f, 1.75102699, 1.75102699, 1},  // below mag4eps1: fa = fb = fc
    {12, 5.0f, 0.316227764, 1.02319765, 1},  // at mag4eps1: two corners (eps 1, fb = fc)
    {12, 6.0f, 0.100000001, 0.483317703, 0.501187205},
    {13, 5.0f, 0.250610948, 5.62341309, 0},
    {13, 6.5f, 0.0373680256, 1, 0},
};

TEST(SpectScale, CornerFrequenciesOfEveryModel) {
  for (const auto& c : kCornerCases) {
    SCOPED_TRACE(::testing::Message() << "numsource " << c.numsource << " M " << c.amag);
    ParameterSet ps = source_fixture();
    ps.source_shape_params.numsource = c.numsource;
    if (c.numsource == 1) {
      ps.stress_specification_params.stressc = 100.0f;
      ps.stress_specification_params.stress_slope = 0.0f;
    }
    ps.magdist.amag = c.amag;
    spect_scale(ps);
    const auto& ss = ps.source_scale_params;
    EXPECT_TRUE(near_rel(ss.fa, c.fa));
    EXPECT_TRUE(near_rel(ss.fb, c.fb));
    EXPECT_TRUE(near_rel(ss.eps_b, c.eps));
    if (c.numsource >= 3 && c.numsource <= 10) {
      EXPECT_EQ(ps.stress_specification_params.stressc, 0.0f);
      EXPECT_EQ(ps.stress_specification_params.stress_slope, 0.0f);
    }
  }
}

TEST(SpectScale, StressModels) {
  struct Case {
    int istress_model;
    float amag;
    double stress;
  };
  const Case cases[] = {
      {1, 5.0f, 63.546257},  {1, 7.0f, 100.714035}, {2, 5.0f, 110.599586},
      {2, 7.0f, 159.83667},  {3, 4.0f, 60.3402824}, {3, 6.0f, 99.4843063},
      {4, 5.0f, 99.245697},  {4, 5.3f, 108.383133}, {4, 6.0f, 88.2493591},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "istress_model " << c.istress_model << " M " << c.amag);
    ParameterSet ps = source_fixture();
    auto& st = ps.stress_specification_params;
    st.istress_model = c.istress_model;
    st.scoeff01 = c.istress_model == 3 ? 4.6f : 30.0f;
    st.scoeff02 = 0.5f;
    st.scoeff03 = 0.1f;
    ps.source_shape_params.numsource = 1;
    ps.magdist.amag = c.amag;
    spect_scale(ps);
    EXPECT_TRUE(near_rel(st.stress, c.stress));
    if (c.istress_model >= 3) {
      EXPECT_EQ(st.stressc, st.stress);
    }
  }
}

TEST(SpectScale, StressModelOutsideRangeKeepsPreviousStress) {
  ParameterSet ps = source_fixture();
  ps.source_shape_params.numsource = 1;
  ps.stress_specification_params.istress_model = 0;
  ps.stress_specification_params.stress = 42.0f;
  ps.magdist.amag = 6.0f;
  spect_scale(ps);
  EXPECT_EQ(ps.stress_specification_params.stress, 42.0f);
  // Models 2, 11 and 12 recompute it from stressc and stress_slope all the same.
  ps.source_shape_params.numsource = 11;
  ps.magdist.amag = 7.0f;
  spect_scale(ps);
  EXPECT_TRUE(near_rel(ps.stress_specification_params.stress, 100.714035));
}

TEST(SpectScale, Model13ForcesStressModel4) {
  ParameterSet ps = source_fixture();
  ps.source_shape_params.numsource = 13;
  ps.magdist.amag = 6.0f;
  spect_scale(ps);
  EXPECT_EQ(ps.stress_specification_params.istress_model, 4);
  EXPECT_TRUE(near_rel(ps.stress_specification_params.stress, 88.2493591));
}

TEST(SpectScale, InvalidNumsourceStops) {
  for (int ns : {0, 14}) {
    ParameterSet ps = source_fixture();
    ps.source_shape_params.numsource = ns;
    ps.magdist.amag = 6.0f;
    const std::string expected = std::string(" !!!!!! numsource = ") + (ns == 0 ? "    0" : "   14") +
                                 ", .ne. legal value; quitting !!!!!!";
    EXPECT_EQ(stop_text([&] { spect_scale(ps); }), expected);
    float p1 = 2, p2 = 1, p3 = 2, p4 = 1;
    EXPECT_EQ(stop_text([&] { spect_shape(1.0f, 1.0f, 2.0f, p1, p2, p3, p4, 0.0f, ns); }),
              expected);
  }
}

TEST(SpectScale, StressNotPositiveStopsModelsThatUseIt) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    int numsource, istress_model;
    float stressc, stress;
    const char* text;
  };
  const Case cases[] = {
      {1, 1, 0.0f, 0.0f, "numsource = 1, istress_model = 1, stress = 0.0"},
      {1, 0, 0.0f, -5.0f, "numsource = 1, istress_model = 0, stress = -5.0"},
      {1, 0, 0.0f, nan, "numsource = 1, istress_model = 0, stress = NaN"},
      {2, 2, 0.0f, 0.0f, "numsource = 2, istress_model = 2, stress = 0.0"},
      {11, 2, 0.0f, 0.0f, "numsource = 11, istress_model = 2, stress = 0.0"},
      {12, 2, 0.0f, 0.0f, "numsource = 12, istress_model = 2, stress = 0.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ParameterSet ps = source_fixture();
    ps.source_shape_params.numsource = c.numsource;
    auto& st = ps.stress_specification_params;
    st.istress_model = c.istress_model;
    st.scoeff01 = 30.0f;  // stress model 2 gives a positive stress, which 2, 11, 12 replace
    st.stressc = c.stressc;
    st.stress = c.stress;
    ps.magdist.amag = 6.0f;
    const std::string text = stop_text([&] { spect_scale(ps); });
    EXPECT_EQ(text, std::string(" ERROR: ") + c.text +
                        ": the corner frequencies need a stress > 0; QUITTING");
  }
  // Models 3..10 take their corners from magnitude alone and run with any stress.
  for (int ns = 3; ns <= 10; ++ns) {
    ParameterSet ps = source_fixture();
    ps.source_shape_params.numsource = ns;
    ps.stress_specification_params.istress_model = 0;
    ps.stress_specification_params.stress = 0.0f;
    ps.magdist.amag = 6.0f;
    EXPECT_EQ(stop_text([&] { spect_scale(ps); }), "(no stop)") << "numsource " << ns;
    EXPECT_GT(ps.source_scale_params.fa, 0.0f);
  }
}

TEST(SpectScale, Model12BelowMinimumStressStops) {
  // M 6: fa 0.1, eps 0.501; minimum stress M0 (fa sqrt(1 - eps)/C)^3 = 0.6609 bars.
  ParameterSet ps = source_fixture();
  ps.source_shape_params.numsource = 12;
  ps.stress_specification_params.stressc = 0.5f;
  ps.stress_specification_params.stress_slope = 0.0f;
  ps.magdist.amag = 6.0f;
  const std::string text = stop_text([&] { spect_scale(ps); });
  EXPECT_EQ(text,
            " WARNING: for source 12, stress =  0.5\n"
            " is less than the minimum stress of  0.6608727\n"
            " for fa and eps =  0.1 0.5011872\n"
            " QUITTING because fb is undefined!!!");
  // Just above the minimum the model runs.
  ps.stress_specification_params.stressc = 0.6609f;
  EXPECT_EQ(stop_text([&] { spect_scale(ps); }), "(no stop)");
}

TEST(SpectShape, EveryModelShape) {
  // fa 0.3, fb 2.5, eps 0.2, pf_a 2, pd_a 1, pf_b 2.5, pd_b 0.4 at f 1.7 Hz.
  struct Case {
    int numsource;
    float f;
    double s;
  };
  const Case cases[] = {{1, 1.7f, 0.0302013438},  {2, 1.7f, 0.0658799335},
                        {8, 1.7f, 0.0658799335},  {3, 1.7f, 0.160922557},
                        {10, 1.7f, 0.160922557},  {5, 1.7f, 0.17548725},
                        {7, 1.7f, 0.145928204},   {7, 0.2f, 0.996815264},
                        {11, 1.7f, 0.026540583},  {12, 1.7f, 0.199918702},
                        {13, 1.7f, 0.168085054}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "numsource " << c.numsource << " f " << c.f);
    float pf_a = 2.0f, pd_a = 1.0f, pf_b = 2.5f, pd_b = 0.4f;
    EXPECT_TRUE(near_rel(spect_shape(c.f, 0.3f, 2.5f, pf_a, pd_a, pf_b, pd_b, 0.2f, c.numsource),
                         c.s));
    EXPECT_FLOAT_EQ(spect_shape(0.0f, 0.3f, 2.5f, pf_a, pd_a, pf_b, pd_b, 0.2f, c.numsource), 1.0f);
  }
}

TEST(SpectShape, Model13SetsItsExponents) {
  float pf_a = 2.0f, pd_a = 1.0f, pf_b = 2.5f, pd_b = 0.4f;
  spect_shape(1.0f, 0.3f, 2.5f, pf_a, pd_a, pf_b, pd_b, 0.0f, 13);
  EXPECT_EQ(pf_a, 4.0f);
  EXPECT_EQ(pd_a, 0.25f);
  EXPECT_EQ(pf_b, 4.0f);
  EXPECT_EQ(pd_b, 0.25f);
}

TEST(SpectShape, Model12BelowMag4eps1IsSingleCorner) {
  // Below mag4eps1: fa = fb = fc and eps = 1, so only the second-corner term remains; with equal
  // exponents of the two corners that is 1/(1 + xa^pf_a)^pd_a.
  ParameterSet ps = source_fixture();
  ps.source_shape_params.numsource = 12;
  ps.magdist.amag = 4.5f;
  spect_scale(ps);
  auto& sh = ps.source_shape_params;
  const auto& ss = ps.source_scale_params;
  ASSERT_EQ(ss.fa, ss.fb);
  ASSERT_EQ(ss.eps_b, 1.0f);
  const float f = 3.0f;
  const double x = static_cast<float>(f / ss.fa);
  EXPECT_TRUE(near_rel(spect_shape(f, ss.fa, ss.fb, sh.pf_a, sh.pd_a, sh.pf_b, sh.pd_b, ss.eps_b, 12),
                       1.0 / std::pow(1.0 + x * x, 0.4f)));  // pf_b 2, pd_b 0.4
}

// prtitn 0.707, rtp 0.55, fs 2, rho 2.8, beta 3.7, r_ref 1, M 6.
ParameterSet amplitude_fixture(int option) {
  ParameterSet ps = source_fixture();
  ps.const_params.prtitn = 0.707f;
  ps.const_params.rtp = 0.55f;
  ps.const_params.fs = 2.0f;
  ps.const_params.rho = 2.8f;
  ps.gsprd_params.r_ref = 1.0f;
  ps.gsprd_params.i_gsprd_option = option;
  ps.source_shape_params.numsource = 1;
  ps.magdist.amag = 6.0f;
  spect_scale(ps);
  return ps;
}

TEST(ConstAm0Gsprd, AmplitudeConstantAndSpreadingOptions) {
  {
    // A frequency-dependent option: the constant carries a spreading of 1.
    ParameterSet ps = amplitude_fixture(3);
    ps.gsprd_params.gsprd_exponent = 7.0f;
    const_am0_gsprd(ps);
    EXPECT_TRUE(near_rel(ps.const_params.amp_const, 4.36354071e-24));
    EXPECT_EQ(ps.gsprd_params.gsprd, 1.0f);
    EXPECT_EQ(ps.gsprd_params.gsprd_exponent, 0.0f);
    EXPECT_TRUE(near_rel(ps.const_params.amp_const_gsprd, 48.9596481));
  }
  {
    // Option 0 at rmod 60 in the second of three segments (see the gsprd_sub cases).
    ParameterSet ps = amplitude_fixture(0);
    auto& g = ps.gsprd_params;
    g.nsegs = 3;
    g.rlow[0] = 1.0f, g.rlow[1] = 40.0f, g.rlow[2] = 80.0f;
    g.a_s[0] = -1.0f, g.a_s[1] = 0.0f, g.a_s[2] = -0.5f;
    g.b_s[1] = 0.1f;
    g.m_s[0] = g.m_s[1] = g.m_s[2] = 6.5f;
    ps.magdist.rmod = 60.0f;
    const_am0_gsprd(ps);
    EXPECT_TRUE(near_rel(g.gsprd, 0.0244982727));
    EXPECT_TRUE(near_rel(g.gsprd_exponent, -0.05));
    EXPECT_TRUE(near_rel(ps.const_params.amp_const_gsprd, 48.9596481 * 0.0244982727, 2e-6));
  }
  {
    ParameterSet ps = amplitude_fixture(6);
    auto& s = ps.stafford_gsprd_params;
    s.g1_gsprd = -1.0f, s.rt_gsprd = 50.0f, s.g2_gsprd = -0.5f, s.xi_gsprd = 0.85475564f;
    ps.magdist.rmod = 10.0f;
    const_am0_gsprd(ps);
    EXPECT_TRUE(near_rel(ps.gsprd_params.gsprd, 0.1117936));
  }
  {
    ParameterSet ps = amplitude_fixture(7);
    auto& s = ps.stafford_gsprd_params;
    s.g1_gsprd = -1.0f, s.rt_gsprd = 50.0f, s.g2_gsprd = -0.5f;
    ps.magdist.rmod = 20.0f;
    ps.magdist.rrup = 18.0f;
    const_am0_gsprd(ps);
    EXPECT_TRUE(near_rel(ps.gsprd_params.gsprd, 0.0515415817));
  }
}

}  // namespace
}  // namespace tremo
