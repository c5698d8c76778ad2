#include "model/site.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "support/model_test_support.h"

namespace tremo {
namespace {

using testing::near_rel;
using testing::stop_text;

// The amplification at f with a fresh cursor: a search of the whole table.
float amp_at(float f, int n, std::span<const float> famp, std::span<const float> amp, int itype) {
  AmpTableCursor cursor;
  return crustal_amp_factor(f, n, famp, amp, static_cast<AmpInterpolation>(itype), cursor);
}

TEST(CrustalAmpFactor, EndsAndInterpolationTypes) {
  const std::array<float, 3> famp = {0.1f, 1.0f, 10.0f};
  const std::array<float, 3> amp = {1.0f, 2.0f, 4.0f};
  // At and beyond the table ends: the end values.
  for (int itype = 1; itype <= 4; ++itype) {
    EXPECT_EQ(amp_at(0.1f, 3, famp, amp, itype), 1.0f);
    EXPECT_EQ(amp_at(0.05f, 3, famp, amp, itype), 1.0f);
    EXPECT_EQ(amp_at(10.0f, 3, famp, amp, itype), 4.0f);
    EXPECT_EQ(amp_at(20.0f, 3, famp, amp, itype), 4.0f);
    EXPECT_EQ(amp_at(1.0f, 3, famp, amp, itype), 2.0f);  // at an inner point
  }
  const double at3[] = {2.44444442, 2.33305812, 2.95424247, 2.78392673};
  for (int itype = 1; itype <= 4; ++itype) {
    EXPECT_TRUE(near_rel(amp_at(3.0f, 3, famp, amp, itype), at3[itype - 1]))
        << "itype " << itype;
  }
  EXPECT_TRUE(near_rel(amp_at(0.5f, 3, famp, amp, 2), 1.36079001));
  // One point: every frequency gives it.
  EXPECT_EQ(amp_at(0.01f, 1, famp, amp, 2), 1.0f);
  EXPECT_EQ(amp_at(50.0f, 1, famp, amp, 2), 1.0f);
  // No table: no amplification.
  EXPECT_EQ(amp_at(3.0f, 0, famp, amp, 2), 1.0f);
  // A frequency that is not a number lies outside the table, not in a segment before it.
  for (int itype = 1; itype <= 4; ++itype) {
    EXPECT_EQ(amp_at(std::nanf(""), 3, famp, amp, itype), 1.0f);
  }
}

// A cursor carried from frequency to frequency gives the values of the table search at each call:
// in a table with a repeated abscissa walked up and back down, and in a table out of order, where
// 1 <= 3 < 5 brackets 3 in segment 1 but the bisection takes segment 3 (2 <= 3 < 6).
TEST(CrustalAmpFactor, CursorGivesTheValuesOfTheSearch) {
  struct Table {
    std::vector<float> famp, amp, walk;
  };
  const std::vector<Table> tables = {
      {{0.1f, 0.5f, 1.0f, 1.0f, 4.0f, 10.0f},
       {1.0f, 1.3f, 2.0f, 2.5f, 3.0f, 4.0f},
       {0.2f, 0.3f, 0.7f, 1.0f, 1.5f, 3.9f, 4.0f, 9.0f, 12.0f, 5.0f, 2.0f, 1.0f, 0.99f, 0.3f}},
      {{1.0f, 5.0f, 2.0f, 6.0f, 10.0f}, {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, {1.5f, 3.0f, 5.5f, 3.0f}},
  };
  for (const Table& t : tables) {
    const int n = static_cast<int>(t.famp.size());
    for (int itype = 1; itype <= 4; ++itype) {
      AmpTableCursor cursor;
      for (float f : t.walk) {
        EXPECT_EQ(crustal_amp_factor(f, n, t.famp, t.amp, static_cast<AmpInterpolation>(itype),
                                     cursor),
                  amp_at(f, n, t.famp, t.amp, itype))
            << "famp(2) " << t.famp[1] << " itype " << itype << " f " << f;
      }
    }
  }
}

// A last table frequency that is not a number makes the search take the table for a decreasing
// one and run off one of its ends: the segment at that end is used, and nothing outside the table
// is read (the sanitizer builds would report it). Above the second point the search runs off the
// start (the first segment's line continued); below it, off the end (the segment reaching the
// missing frequency gives no number).
TEST(CrustalAmpFactor, TableEndingInNotANumberStaysInside) {
  const std::array<float, 3> famp = {0.1f, 1.0f, NAN};
  const std::array<float, 3> amp = {1.0f, 2.0f, 4.0f};
  for (float f : {5.0f, 50.0f}) {
    // Linear in f, logarithmic in amp, through (0.1, 1) and (1, 2).
    EXPECT_TRUE(near_rel(amp_at(f, 3, famp, amp, 2), std::pow(2.0, (f - 0.1) / 0.9), 2e-6))
        << "f " << f;
  }
  EXPECT_TRUE(std::isnan(amp_at(0.5f, 3, famp, amp, 2)));
}

// Q three segments (180 f^0.45 ... 700 (f/10)^0.5), c_q 3.5, rmod 30, rrup 20, M 7,
// kappa 0.03 + 0.01 (M - 6).
struct DiminFixture {
  Model m;
  Case c;
  DiminFixture() {
    m.source_shape_params.numsource = 5;  // a source that needs no stress
    auto& q = m.q_params;
    q.fr1 = 1.0f, q.Qr1 = 180.0f, q.s1 = 0.45f, q.ft1 = 2.0f, q.ft2 = 5.0f;
    q.fr2 = 10.0f, q.qr2 = 700.0f, q.s2 = 0.5f, q.c_q = 3.5f;
    auto& sd = m.site_dimin_params;
    sd.akappa = 0.03f, sd.dkappadmag = 0.01f, sd.amagkref = 6.0f;
    c = make_case(m);
    c.magdist.rmod = 30.0f;
    c.magdist.rrup = 20.0f;
    c.magdist.amag = 7.0f;
  }
  float dimin_at(float f) const { return dimin(m, prepare(m, c, start_run(m)), f); }
};

TEST(Dimin, AttenuationKappaAndFmax) {
  DiminFixture d;
  EXPECT_TRUE(near_rel(kappa_f(0.03f, 0.01f, 6.0f, 7.0f), 0.0399999991));
  EXPECT_TRUE(near_rel(prepare(d.m, d.c, start_run(d.m)).kappa, 0.0399999991));
  EXPECT_TRUE(near_rel(d.dimin_at(5.0f), 0.406434804));
  EXPECT_EQ(d.dimin_at(0.0f), 1.0f);
  d.m.site_dimin_params.fm = 10.0f;
  EXPECT_TRUE(near_rel(d.dimin_at(5.0f), 0.405643314));
  // At f = fm the fmax factor is 1/sqrt(2).
  const DiminFixture d0;
  d.m.site_dimin_params.fm = 5.0f;
  EXPECT_TRUE(near_rel(d.dimin_at(5.0f) / d0.dimin_at(5.0f), 1.0 / std::sqrt(2.0), 2e-7));
  // The kappa of the case, not the model's, is the one that counts.
  DiminFixture k;
  k.c.akappa = 0.04f;
  k.c.dkappadmag = 0.0f;
  EXPECT_EQ(k.dimin_at(5.0f), d0.dimin_at(5.0f));
}

TEST(Dimin, MagnitudeDependentQUsesRrup) {
  DiminFixture d;
  auto& q = d.c.q;
  q.fr1 = -1.0f, q.Qr1 = 170.0f, q.s1 = 0.4f, q.ft1 = 0.1f, q.ft2 = 6.0f;
  EXPECT_TRUE(near_rel(d.dimin_at(5.0f), 0.417411357));
  // Any other negative fr1 selects the same Q but the distance rmod.
  q.fr1 = -2.0f;
  EXPECT_LT(d.dimin_at(5.0f), 0.417411357f * 0.99f);
}

TEST(Buttrlcf, LowCut) {
  EXPECT_EQ(buttrlcf(0.0f, 0.0f, 2), 1.0f);
  EXPECT_EQ(buttrlcf(0.3f, 0.0f, 2), 1.0f);
  EXPECT_EQ(buttrlcf(0.0f, 0.1f, 2), 0.0f);
  EXPECT_FLOAT_EQ(buttrlcf(0.1f, 0.1f, 2), 0.5f);  // half power at the corner, any order
  EXPECT_FLOAT_EQ(buttrlcf(0.1f, 0.1f, 4), 0.5f);
  EXPECT_TRUE(near_rel(buttrlcf(0.2f, 0.1f, 2), 0.941176474));  // 1/(1 + 0.5^4)
}

TEST(HighCutFilter, TaperShapes) {
  HighcutFilterParams hc;
  hc.fhc1 = 10.0f, hc.fhc2 = 30.0f;
  hc.itype_hcfilt = 0;
  EXPECT_EQ(high_cut_filter(hc, 50.0f), 1.0f);
  struct Case {
    int itype;
    float eta, f;
    double factor;
  };
  const Case cases[] = {
      {1, 1.0f, 20.0f, 0.5},  // raised half cycle, midpoint
      {2, 2.0f, 20.0f, 0.5},  // quarter cycle squared, midpoint
      {1, 1.5f, 15.0f, 0.788580477},
      {2, 1.5f, 15.0f, 0.888020575},
      {1, 1.0f, 10.0f, 1.0},
      {2, 1.0f, 5.0f, 1.0},
      {1, 1.0f, 30.0f, 0.0},
      {2, 1.0f, 40.0f, 0.0},
  };
  for (const auto& c : cases) {
    hc.itype_hcfilt = c.itype;
    hc.eta_hcfilt = c.eta;
    EXPECT_NEAR(high_cut_filter(hc, c.f), c.factor, 3e-7)
        << "type " << c.itype << " eta " << c.eta << " f " << c.f;
  }
}

TEST(HighCutFilter, InvalidTypeStops) {
  HighcutFilterParams hc;
  hc.itype_hcfilt = 3;
  hc.fhc1 = 10.0f;
  hc.fhc2 = 30.0f;
  EXPECT_EQ(stop_text([&] { high_cut_filter(hc, 20.0f); }),
            " ERROR: itype_hcfilt /= 0, 1, or 2; QUITTING!!");
}

}  // namespace
}  // namespace tremo
