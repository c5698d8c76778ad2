#include "model/source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "support/model_test_support.h"

namespace tremo {
namespace {

using testing::near_rel;
using testing::stop_text;

// A source with beta 3.7 km/s and stress model 1 (80 bars at M 6, slope 0.1), Joyner ratio 4, and
// the two-corner coefficients of models 11 and 12.
// The model, the stress settings the scaling starts from and the magnitude.
struct SourceCase {
  Model m;
  StressSpec st;
  float amag = 6.0f;
  SourceFactors scale() const { return spect_scale(m, amag, st); }
};

SourceCase source_fixture() {
  SourceCase ps;
  ps.m.const_params.beta = 3.7f;
  auto& st = ps.st;
  st.istress_model = 1;
  st.stressc = 80.0f;
  st.stress_slope = 0.1f;
  auto& ss = ps.m.source_scale_params;
  ss.amagc = 6.0f;
  ss.fbdfa = 4.0f;
  ss.c1_fa = -1.0f;
  ss.c2_fa = -0.5f;
  ss.amagc4fa = 6.0f;
  ss.c1_eps = 0.0f;
  ss.c2_eps = -0.3f;
  ss.amagc4eps = 5.0f;
  ss.mag4eps1 = 5.0f;
  auto& sh = ps.m.source_shape_params;
  sh.pf_a = 2.0f;
  sh.pd_a = 0.6f;
  sh.pf_b = 2.0f;
  sh.pd_b = 0.4f;
  return ps;
}

TEST(SpectScale, SingleCornerExample) {
  // 100 bars, beta 3.5, M 6: fa = fb = 4906000*3.5*(100/10^25.05)^(1/3).
  SourceCase ps = source_fixture();
  ps.m.const_params.beta = 3.5f;
  ps.m.source_shape_params.numsource = 1;
  ps.st.stressc = 100.0f;
  ps.st.stress_slope = 0.0f;
  ps.amag = 6.0f;
  const SourceFactors s = ps.scale();
  EXPECT_TRUE(near_rel(s.am0, 1.12201652e+25));
  EXPECT_TRUE(near_rel(s.fa, 0.356010258));
  EXPECT_EQ(s.fb, s.fa);
  EXPECT_EQ(s.eps_b, 0.0f);
  EXPECT_FLOAT_EQ(s.stress.stress, 100.0f);
  // The scaling leaves the settings it started from as it was.
  EXPECT_EQ(ps.st.stress, 0.0f);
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
    SourceCase ps = source_fixture();
    ps.m.source_shape_params.numsource = c.numsource;
    if (c.numsource == 1) {
      ps.st.stressc = 100.0f;
      ps.st.stress_slope = 0.0f;
    }
    ps.amag = c.amag;
    const SourceFactors ss = ps.scale();
    EXPECT_TRUE(near_rel(ss.fa, c.fa));
    EXPECT_TRUE(near_rel(ss.fb, c.fb));
    EXPECT_TRUE(near_rel(ss.eps_b, c.eps));
    if (c.numsource >= 3 && c.numsource <= 10) {
      EXPECT_EQ(ss.stress.stressc, 0.0f);
      EXPECT_EQ(ss.stress.stress_slope, 0.0f);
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
    SourceCase ps = source_fixture();
    ps.st.istress_model = c.istress_model;
    auto& sp = ps.m.stress_specification_params;
    sp.scoeff01 = c.istress_model == 3 ? 4.6f : 30.0f;
    sp.scoeff02 = 0.5f;
    sp.scoeff03 = 0.1f;
    ps.m.source_shape_params.numsource = 1;
    ps.amag = c.amag;
    const SourceFactors s = ps.scale();
    EXPECT_TRUE(near_rel(s.stress.stress, c.stress));
    if (c.istress_model >= 3) {
      EXPECT_EQ(s.stress.stressc, s.stress.stress);
    }
  }
}

TEST(SpectScale, StressModelOutsideRangeKeepsPreviousStress) {
  SourceCase ps = source_fixture();
  ps.m.source_shape_params.numsource = 1;
  ps.st.istress_model = 0;
  ps.st.stress = 42.0f;
  ps.amag = 6.0f;
  EXPECT_EQ(ps.scale().stress.stress, 42.0f);
  // Models 2, 11 and 12 recompute it from stressc and stress_slope all the same.
  ps.m.source_shape_params.numsource = 11;
  ps.amag = 7.0f;
  EXPECT_TRUE(near_rel(ps.scale().stress.stress, 100.714035));
}

TEST(SpectScale, Model13ForcesStressModel4) {
  SourceCase ps = source_fixture();
  ps.m.source_shape_params.numsource = 13;
  ps.amag = 6.0f;
  const SourceFactors s = ps.scale();
  EXPECT_EQ(s.stress.istress_model, 4);
  EXPECT_TRUE(near_rel(s.stress.stress, 88.2493591));
  // and its shape exponents.
  EXPECT_EQ(s.pf_a, 4.0f);
  EXPECT_EQ(s.pd_a, 0.25f);
  EXPECT_EQ(s.pf_b, 4.0f);
  EXPECT_EQ(s.pd_b, 0.25f);
}

TEST(SpectScale, InvalidNumsourceStops) {
  for (int ns : {0, 14}) {
    SourceCase ps = source_fixture();
    ps.m.source_shape_params.numsource = ns;
    ps.amag = 6.0f;
    const std::string expected = std::string(" !!!!!! numsource = ") + (ns == 0 ? "    0" : "   14") +
                                 ", .ne. legal value; quitting !!!!!!";
    EXPECT_EQ(stop_text([&] { ps.scale(); }), expected);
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
    SourceCase ps = source_fixture();
    ps.m.source_shape_params.numsource = c.numsource;
    auto& st = ps.st;
    st.istress_model = c.istress_model;
    // stress model 2 gives a positive stress, which 2, 11, 12 replace
    ps.m.stress_specification_params.scoeff01 = 30.0f;
    st.stressc = c.stressc;
    st.stress = c.stress;
    ps.amag = 6.0f;
    const std::string text = stop_text([&] { ps.scale(); });
    EXPECT_EQ(text, std::string(" ERROR: ") + c.text +
                        ": the corner frequencies need a stress > 0; QUITTING");
  }
  // Models 3..10 take their corners from magnitude alone and run with any stress.
  for (int ns = 3; ns <= 10; ++ns) {
    SourceCase ps = source_fixture();
    ps.m.source_shape_params.numsource = ns;
    ps.st.istress_model = 0;
    ps.st.stress = 0.0f;
    ps.amag = 6.0f;
    SourceFactors s;
    EXPECT_EQ(stop_text([&] { s = ps.scale(); }), "(no stop)") << "numsource " << ns;
    EXPECT_GT(s.fa, 0.0f);
  }
}

TEST(SpectScale, Model12BelowMinimumStressStops) {
  // M 6: fa 0.1, eps 0.501; minimum stress M0 (fa sqrt(1 - eps)/C)^3 = 0.6609 bars.
  SourceCase ps = source_fixture();
  ps.m.source_shape_params.numsource = 12;
  ps.st.stressc = 0.5f;
  ps.st.stress_slope = 0.0f;
  ps.amag = 6.0f;
  const std::string text = stop_text([&] { ps.scale(); });
  EXPECT_EQ(text,
            " WARNING: for source 12, stress =  0.5\n"
            " is less than the minimum stress of  0.6608727\n"
            " for fa and eps =  0.1 0.5011872\n"
            " QUITTING because fb is undefined!!!");
  // Just above the minimum the model runs.
  ps.st.stressc = 0.6609f;
  EXPECT_EQ(stop_text([&] { ps.scale(); }), "(no stop)");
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

TEST(SpectShape, Model13UsesItsOwnExponents) {
  // (1 + x^4)^-0.25 at each corner, whatever exponents are passed.
  const double xa = static_cast<float>(1.0f / 0.3f), xb = static_cast<float>(1.0f / 2.5f);
  EXPECT_TRUE(near_rel(spect_shape(1.0f, 0.3f, 2.5f, 2.0f, 1.0f, 2.5f, 0.4f, 0.0f, 13),
                       std::pow(1.0 + std::pow(xa, 4), -0.25) *
                           std::pow(1.0 + std::pow(xb, 4), -0.25)));
}

TEST(SpectShape, Model12BelowMag4eps1IsSingleCorner) {
  // Below mag4eps1: fa = fb = fc and eps = 1, so only the second-corner term remains; with equal
  // exponents of the two corners that is 1/(1 + xa^pf_a)^pd_a.
  SourceCase ps = source_fixture();
  ps.m.source_shape_params.numsource = 12;
  ps.amag = 4.5f;
  const SourceFactors ss = ps.scale();
  const auto& sh = ps.m.source_shape_params;
  ASSERT_EQ(ss.fa, ss.fb);
  ASSERT_EQ(ss.eps_b, 1.0f);
  const float f = 3.0f;
  const double x = static_cast<float>(f / ss.fa);
  EXPECT_TRUE(near_rel(spect_shape(f, ss.fa, ss.fb, sh.pf_a, sh.pd_a, sh.pf_b, sh.pd_b, ss.eps_b, 12),
                       1.0 / std::pow(1.0 + x * x, 0.4f)));  // pf_b 2, pd_b 0.4
}

// prtitn 0.707, rtp 0.55, fs 2, rho 2.8, beta 3.7, r_ref 1, M 6.
SourceCase amplitude_fixture(int option) {
  SourceCase ps = source_fixture();
  ps.m.const_params.prtitn = 0.707f;
  ps.m.const_params.rtp = 0.55f;
  ps.m.const_params.fs = 2.0f;
  ps.m.const_params.rho = 2.8f;
  ps.m.gsprd_params.r_ref = 1.0f;
  ps.m.gsprd_params.i_gsprd_option = option;
  ps.m.source_shape_params.numsource = 1;
  ps.amag = 6.0f;
  return ps;
}

AmplitudeConstant amplitude(const SourceCase& ps, float rmod, float rrup = 0.0f) {
  MagDist md;
  md.amag = ps.amag;
  md.rmod = rmod;
  md.rrup = rrup;
  return const_am0_gsprd(ps.m, ps.m.gsprd_params.r_ref, ps.scale().am0, md);
}

TEST(ConstAm0Gsprd, AmplitudeConstantAndSpreadingOptions) {
  {
    // A frequency-dependent option: the constant carries a spreading of 1.
    const AmplitudeConstant a = amplitude(amplitude_fixture(3), 10.0f);
    EXPECT_TRUE(near_rel(a.amp_const, 4.36354071e-24));
    EXPECT_EQ(a.gsprd, 1.0f);
    EXPECT_EQ(a.gsprd_exponent, 0.0f);
    EXPECT_TRUE(near_rel(a.amp_const_gsprd, 48.9596481));
  }
  {
    // Option 0 at rmod 60 in the second of three segments (see the gsprd_sub cases).
    SourceCase ps = amplitude_fixture(0);
    auto& g = ps.m.gsprd_params;
    g.nsegs = 3;
    g.rlow[0] = 1.0f, g.rlow[1] = 40.0f, g.rlow[2] = 80.0f;
    g.a_s[0] = -1.0f, g.a_s[1] = 0.0f, g.a_s[2] = -0.5f;
    g.b_s[1] = 0.1f;
    g.m_s[0] = g.m_s[1] = g.m_s[2] = 6.5f;
    const AmplitudeConstant a = amplitude(ps, 60.0f);
    EXPECT_TRUE(near_rel(a.gsprd, 0.0244982727));
    EXPECT_TRUE(near_rel(a.gsprd_exponent, -0.05));
    EXPECT_TRUE(near_rel(a.amp_const_gsprd, 48.9596481 * 0.0244982727, 2e-6));
  }
  {
    SourceCase ps = amplitude_fixture(6);
    auto& s = ps.m.stafford_gsprd_params;
    s.g1_gsprd = -1.0f, s.rt_gsprd = 50.0f, s.g2_gsprd = -0.5f, s.xi_gsprd = 0.85475564f;
    EXPECT_TRUE(near_rel(amplitude(ps, 10.0f).gsprd, 0.1117936));
  }
  {
    SourceCase ps = amplitude_fixture(7);
    auto& s = ps.m.stafford_gsprd_params;
    s.g1_gsprd = -1.0f, s.rt_gsprd = 50.0f, s.g2_gsprd = -0.5f;
    EXPECT_TRUE(near_rel(amplitude(ps, 20.0f, 18.0f).gsprd, 0.0515415817));
  }
}

}  // namespace
}  // namespace tremo
