#include "model/path.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "support/model_test_support.h"

namespace tremo {
namespace {

using testing::near_rel;
using testing::stop_text;

TEST(GsprdSub, SegmentsAndTheirExponents) {
  // Segments from 1, 40 and 80 km with exponents -1, 0 + 0.1 (M - 6.5) and -0.5, at M 6.
  const std::array<float, 3> rlow = {1.0f, 40.0f, 80.0f};
  const std::array<float, 3> a_s = {-1.0f, 0.0f, -0.5f};
  const std::array<float, 3> b_s = {0.0f, 0.1f, 0.0f};
  const std::array<float, 3> m_s = {6.5f, 6.5f, 6.5f};
  struct Case {
    float r, r_ref;
    double exponent, gsprd;
  };
  const Case cases[] = {
      {0.5f, 1.0f, -1, 2},  // below rlow(1): first segment, (r_ref/rlow(1)) (r/rlow(1))^s1
      {0.5f, 2.0f, -1, 4},
      {20.0f, 1.0f, -1, 0.0500000007},
      {40.0f, 1.0f, -0.0500000007, 0.0250000004},  // exactly at rlow(2): second segment
      {60.0f, 1.0f, -0.0500000007, 0.0244982727},
      {80.0f, 1.0f, -0.5, 0.0241484083},  // at the last start: last segment
      {120.0f, 1.0f, -0.5, 0.0197170936},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "r " << c.r << " r_ref " << c.r_ref);
    float exponent = 0, gsprd = 0;
    gsprd_sub(c.r, c.r_ref, 3, rlow, a_s, b_s, m_s, 6.0f, exponent, gsprd);
    EXPECT_TRUE(near_rel(exponent, c.exponent));
    EXPECT_TRUE(near_rel(gsprd, c.gsprd));
  }
  float exponent = 5, gsprd = 5;
  gsprd_sub(30.0f, 1.0f, 0, rlow, a_s, b_s, m_s, 6.0f, exponent, gsprd);  // no segments
  EXPECT_EQ(exponent, 0.0f);
  EXPECT_EQ(gsprd, 1.0f);
}

TEST(GsprdStafford, GeneralizedAndOptimal) {
  // g1 -1, rt 50, g2 -0.5; xi = 0.5 ln 2 / ln 1.5.
  float g = 0;
  gsprd_generalized_stafford(10.0f, 1.0f, -1.0f, 50.0f, -0.5f, 0.85475564f, g);
  EXPECT_TRUE(near_rel(g, 0.1117936));
  gsprd_generalized_stafford(100.0f, 1.0f, -1.0f, 50.0f, -0.5f, 0.85475564f, g);
  EXPECT_TRUE(near_rel(g, 0.017927628));
  // The first factor uses rmod itself; the second rrup and r_ref.
  gsprd_optimal_stafford(20.0f, 18.0f, 1.0f, -1.0f, 50.0f, -0.5f, g);
  EXPECT_TRUE(near_rel(g, 0.0515415817));
  gsprd_optimal_stafford(20.0f, 18.0f, 2.0f, -1.0f, 50.0f, -0.5f, g);
  EXPECT_TRUE(near_rel(g, 0.0515261367));
}

// r1 15 km (options 4, 5) or 40 km (option 2); exponents -1 up to 1 Hz, -1.3 from 5 Hz, -0.5
// beyond r1.
KztGsprdParams kzt_fixture(float r1) {
  KztGsprdParams k;
  k.r1_kzt_gsprd = r1;
  k.pgsprd_r_le_r1_lf = -1.0f;
  k.pgsprd_r_le_r1_hf = -1.3f;
  k.pgsprd_r_gt_r1 = -0.5f;
  k.ft1_kzt_gsprd = 1.0f;
  k.ft2_kzt_gsprd = 5.0f;
  return k;
}

TEST(GsprdFreq, FrequencyDependentOptions) {
  struct Case {
    int option;
    float f, r, r1;
    double gsprd;
  };
  const Case cases[] = {
      {1, 0.5f, 30.0f, 15, 0.0217073075},
      {1, 2.0f, 30.0f, 15, 0.0217013024},
      {1, 5.0f, 100.0f, 15, 0.00554623734},
      {1, 2.0f, 0.5f, 15, 3.03143311},
      {2, 2.0f, 1.0f, 40, 1},  // 1/r at r = 1
      {2, 2.0f, 0.5f, 40, 2},
      {2, 2.0f, 40.0f, 40, 0.0155220516},  // r = r1, exponent interpolated in ln f
      {2, 0.5f, 40.0f, 40, 0.0250000004},
      {2, 8.0f, 20.0f, 40, 0.0203545261},
      {2, 2.0f, 100.0f, 40, 0.009817007},
      {3, 2.0f, 60.0f, 15, 0.00487981597},  // rc = 70 at 2 Hz
      {3, 2.0f, 80.0f, 15, 0.0037357402},
      {3, 1.0f, 80.0f, 15, 0.0037357402},
      {3, 20.0f, 25.0f, 15, 0.0152292335},  // rc = 30 at 20 Hz
      {3, 20.0f, 40.0f, 15, 0.0104057426},
      {3, 5.0f, 50.0f, 15, 0.00647266489},  // rc = 47.24 at 5 Hz
      {4, 5.02f, 20.0f, 15, 0.0203545298},  // no bump from 5.02 Hz: (1/r)^1.3
      {4, 10.0f, 20.0f, 15, 0.0203545298},
      {4, 1.0f, 15.0f, 15, 0.0468901284},  // largest bump, 10^0.2, at r1
      {4, 1.0f, 30.0f, 15, 0.0172229987},
      {4, 1.0f, 5.0f, 15, 0.150700897},
      {4, 1.0f, 70.0f, 15, 0.00522727147},
      {4, 2.0f, 1.0f, 15, 1.0},
      {5, 10.0f, 10.0f, 15, 0.100000016},  // continuous at 10 km: 10^0.3 10^-1.3 = 0.1
      {5, 10.0f, 9.999f, 15, 0.100010008},
      {5, 1.0f, 5.0f, 15, 0.244234368},
      {5, 1.0f, 30.0f, 15, 0.0343643986},
      {5, 10.0f, 60.0f, 15, 0.0112654483},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "option " << c.option << " f " << c.f << " r " << c.r);
    KztGsprdParams k = kzt_fixture(c.r1);
    EXPECT_TRUE(near_rel(gsprd_freq(c.f, c.r, 1.0f, c.option, k), c.gsprd));
  }
}

TEST(GsprdFreq, Option2WorksWithOneKilometreAndRunsOnIt) {
  // Option 2 does not use r_ref; once the spectrum has been evaluated the run's reference
  // distance is 1 km, so the amplitude constant of every later case uses 1 km.
  KztGsprdParams k = kzt_fixture(15.0f);
  EXPECT_EQ(gsprd_freq(1.0f, 30.0f, 2.0f, 2, k), gsprd_freq(1.0f, 30.0f, 1.0f, 2, k));
  Model m;
  m.const_params = {2.8f, 3.5f, 0.707f, 0.55f, 2.0f};
  m.source_shape_params.numsource = 5;
  m.gsprd_params.i_gsprd_option = 2;
  m.gsprd_params.r_ref = 2.0f;
  RunState run = start_run(m);
  Case c = make_case(m);
  c.magdist.amag = 6.0f;
  c.magdist.rmod = 30.0f;
  const PreparedCase first = prepare(m, c, run);
  EXPECT_EQ(first.r_ref, 2.0f);
  carry_forward(m, first, run);
  const PreparedCase second = prepare(m, c, run);
  EXPECT_EQ(second.r_ref, 1.0f);
  EXPECT_EQ(second.amp_const, 2.0f * first.amp_const);
  // No other option changes it.
  m.gsprd_params.i_gsprd_option = 1;
  RunState run1 = start_run(m);
  carry_forward(m, prepare(m, c, run1), run1);
  EXPECT_EQ(run1.r_ref, 2.0f);
}

TEST(GsprdFreq, InvalidOptionsStop) {
  KztGsprdParams k = kzt_fixture(15.0f);
  const float r_ref = 1.0f;
  EXPECT_EQ(stop_text([&] { gsprd_freq(1.0f, 10.0f, r_ref, 0, k); }),
            " i_gsprd_option = 0 in call to gsprd_freq, which is not supposed to occur; QUITTING!");
  EXPECT_EQ(stop_text([&] { gsprd_freq(1.0f, 10.0f, r_ref, 6, k); }),
            " i_gsprd_option =  6 in call to gsprd_freq, for which there is no CASE; QUITTING!");
}

TEST(GsprdPwrKzt, ExponentBranches) {
  EXPECT_EQ(gsprd_pwr_kzt(2.0f, 41.0f, 40.0f, -1.0f, -1.3f, -0.5f, 1.0f, 5.0f), -0.5f);
  EXPECT_EQ(gsprd_pwr_kzt(1.0f, 40.0f, 40.0f, -1.0f, -1.3f, -0.5f, 1.0f, 5.0f), -1.0f);
  EXPECT_EQ(gsprd_pwr_kzt(5.0f, 40.0f, 40.0f, -1.0f, -1.3f, -0.5f, 1.0f, 5.0f), -1.3f);
  EXPECT_EQ(gsprd_pwr_kzt(5.1f, 40.0f, 40.0f, -1.0f, -1.3f, -0.5f, 1.0f, 5.0f), -1.3f);
  EXPECT_TRUE(near_rel(gsprd_pwr_kzt(2.0f, 40.0f, 40.0f, -1.0f, -1.3f, -0.5f, 1.0f, 5.0f),
                       -1.12920296));
}

TEST(DeltaGma, ZeroNearTheSourceGrowingTowards07) {
  EXPECT_EQ(delta_gma_nov2011(2.0f, 1.0f), 0.0f);
  EXPECT_EQ(delta_gma_nov2011(0.5f, 0.5f), 0.0f);
  EXPECT_TRUE(near_rel(delta_gma_nov2011(2.0f, 30.0f), 0.699879825));
  // c = -0.1 from 3.162 Hz: 0.7 (1 - e^(-0.1 (r - 1))).
  EXPECT_TRUE(near_rel(delta_gma_nov2011(10.0f, 11.0f), 0.7 * (1 - std::exp(-0.1 * 10)), 1e-5));
}

// Three segments: Q = 180 (f/1)^0.45 up to 2 Hz, 700 (f/10)^0.5 from 5 Hz.
QParams three_segment_q(float ft1, float ft2) {
  QParams q;
  q.fr1 = 1.0f, q.Qr1 = 180.0f, q.s1 = 0.45f, q.ft1 = ft1, q.ft2 = ft2;
  q.fr2 = 10.0f, q.qr2 = 700.0f, q.s2 = 0.5f;
  return q;
}

// A model with Q `q` and a source that needs no stress.
Model q_model(const QParams& q) {
  Model m;
  m.source_shape_params.numsource = 5;
  m.q_params = q;
  return m;
}

// The case of the model at magnitude amag, prepared in the run.
PreparedCase q_case(const Model& m, float amag, const RunState& run) {
  Case c = make_case(m);
  c.magdist.amag = amag;
  c.magdist.rmod = 10.0f;  // any distance above 0: spreading has no value at 0
  return prepare(m, c, run);
}

TEST(Q, ThreeSegmentsWithFirstCallValuesKept) {
  const Model m = q_model(three_segment_q(2.0f, 5.0f));
  RunState run = start_run(m);
  const PreparedCase p = q_case(m, 6.0f, run);
  const std::pair<float, double> cases[] = {
      {1.5f, 216.029755}, {2.0f, 245.887238}, {3.0f, 335.112366}, {5.0f, 494.974762},
      {8.0f, 626.09906}};
  for (const auto& [f, q] : cases) EXPECT_TRUE(near_rel(q_(p, f), q)) << "f " << f;
  EXPECT_FALSE(run.q_first_call.done);
  carry_forward(m, p, run);
  EXPECT_TRUE(run.q_first_call.done);
  EXPECT_TRUE(near_rel(run.q_first_call.qt1, 245.887238));
  EXPECT_TRUE(near_rel(run.q_first_call.qt2, 494.974762));
  EXPECT_TRUE(near_rel(run.q_first_call.st, 0.763549924));
  // A later case with another Q keeps the transition segment of the run.
  const Model other = q_model([] {
    QParams q = three_segment_q(2.0f, 5.0f);
    q.Qr1 = 1000.0f;
    return q;
  }());
  const PreparedCase later = q_case(other, 6.0f, run);
  EXPECT_TRUE(near_rel(q_(later, 3.0f), 335.112366));
  EXPECT_TRUE(near_rel(q_(later, 1.5f), 1200.16528));
  carry_forward(other, later, run);
  EXPECT_TRUE(near_rel(run.q_first_call.qt1, 245.887238));
}

TEST(Q, EqualTransitionFrequenciesGiveZeroSlope) {
  const Model m = q_model(three_segment_q(3.0f, 3.0f));
  const PreparedCase p = q_case(m, 6.0f, start_run(m));
  EXPECT_TRUE(near_rel(q_(p, 3.0f), 295.105347));  // f <= ft1: the low segment
  EXPECT_EQ(p.q_first_call.st, 0.0f);
  EXPECT_TRUE(near_rel(p.q_first_call.qt1, 295.105347));
  EXPECT_TRUE(near_rel(p.q_first_call.qt2, 383.405792));
  EXPECT_TRUE(near_rel(q_(p, 4.0f), 700.0 * std::sqrt(0.4)));  // f > ft2: the high segment
  EXPECT_TRUE(near_rel(q_(p, 2.0f), 245.887238));
}

TEST(Q, MagnitudeDependentForm) {
  // fr1 < 0: Q = 170 f^(0.4 + 0.1 tanh(M - 6)).
  QParams q;
  q.fr1 = -1.0f, q.Qr1 = 170.0f, q.s1 = 0.4f, q.ft1 = 0.1f, q.ft2 = 6.0f;
  const Model m = q_model(q);
  RunState run = start_run(m);
  EXPECT_TRUE(near_rel(q_(q_case(m, 5.0f, run), 2.0f), 212.781891));
  const PreparedCase p = q_case(m, 7.0f, run);
  EXPECT_TRUE(near_rel(q_(p, 2.0f), 236.476059));
  carry_forward(m, p, run);
  EXPECT_FALSE(run.q_first_call.done);
}

TEST(Q, ZeroFrequency) {
  const Model m = q_model(three_segment_q(2.0f, 5.0f));
  EXPECT_EQ(q_(q_case(m, 6.0f, start_run(m)), 0.0f), 9999.0f);
}

}  // namespace
}  // namespace tremo
