// The accurate moments keep the spectra of the last cases in the scratch for the values after
// them: a sweep through one scratch must give, bit for bit, the moments a fresh scratch gives for
// each value, also where the case changes under the same periods (magnitude, distance, kappa,
// stress), where cases alternate or more of them cycle than the memo holds, or the response
// changes between ground motion, oscillators and instruments.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/params_reader.h"
#include "rv/moments.h"
#include "sweep/case_setters.h"
#include "sweep/rv_case.h"
#include "support/sweep_case.h"

namespace tremo {
namespace {

TEST(AccurateMemo, ASweepThroughOneScratchGivesEveryValueAsAFreshOne) {
  Model m = testing::read_model(testing::example_file("wna.params"));
  std::ostringstream sink;
  Case c = make_case(m);
  c.damp = 0.05f;
  const float fup = get_fup(m.site_dimin_params.fm, c.akappa, m.rv.amp_cutoff);
  struct Step {
    float amag, rjb, kappa, stress;
  };
  // consecutive steps differ in one thing only, the last repeats the first
  const Step steps[] = {{6.0f, 10.0f, 0.04f, 0.0f}, {6.5f, 10.0f, 0.04f, 0.0f},
                        {6.5f, 30.0f, 0.04f, 0.0f}, {6.5f, 30.0f, 0.02f, 0.0f},
                        {6.5f, 30.0f, 0.02f, 250.0f}, {6.0f, 10.0f, 0.04f, 0.0f}};
  const float periods[] = {-1.0f, 0.0f, 0.05f, 0.2f, 1.0f, -2.0f, 3.0f, -3.0f, 0.0f, 0.2f};
  RvScratch kept{MessageSink(sink, sink)};
  RvRunState run = start_rv_run(m);
  run.fup = fup;
  int values = 0;
  for (const Step& s : steps) {
    for (float t : periods) {
      c.akappa = s.kappa;
      testing::place_case(m, c, s.amag, s.rjb);
      if (s.stress > 0.0f) run.stress.stressc = s.stress;
      c.perosc = t;
      Case cm = c;
      set_motion(cm, motion_of_period(t));
      RvRunState before = run;
      const PreparedCase p = prepare(m, cm, before);
      RvScratch fresh{MessageSink(sink, sink)};
      const rvt::Moments want = accurate_moments(m, p, fup, fresh);
      const rvt::Moments got = accurate_moments(m, p, fup, kept);
      const std::string where = "M " + std::to_string(s.amag) + " Rjb " +
                                std::to_string(s.rjb) + " kappa " + std::to_string(s.kappa) +
                                " T " + std::to_string(t);
      ASSERT_GT(want.m0, 0.0) << where;
      EXPECT_EQ(got.m0, want.m0) << where;
      EXPECT_EQ(got.m1, want.m1) << where;
      EXPECT_EQ(got.m2, want.m2) << where;
      EXPECT_EQ(got.m4, want.m4) << where;
      ++values;
      carry_rv_state(m, cm, run);
    }
  }
  EXPECT_EQ(values, 60);
}

// One value of the example model: the case of magnitude, distance, kappa and stress (0: the
// model's), at period t.
struct Value {
  float amag, rjb, kappa, stress, t;
};

class MemoCases : public ::testing::Test {
 protected:
  void SetUp() override {
    m = testing::read_model(testing::example_file("wna.params"));
    c = make_case(m);
    c.damp = 0.05f;
    fup = get_fup(m.site_dimin_params.fm, c.akappa, m.rv.amp_cutoff);
  }
  PreparedCase prepared(const Value& v) {
    Case k = c;
    k.akappa = v.kappa;
    testing::place_case(m, k, v.amag, v.rjb);
    k.perosc = v.t;
    set_motion(k, motion_of_period(v.t));
    RvRunState run = start_rv_run(m);
    run.fup = fup;
    if (v.stress > 0.0f) run.stress.stressc = v.stress;
    return prepare(m, k, run);
  }
  // Every value through `kept` against a fresh scratch, bit for bit.
  void expect_as_fresh(const std::vector<Value>& values, RvScratch& kept) {
    for (const Value& v : values) {
      const PreparedCase p = prepared(v);
      RvScratch fresh{MessageSink(sink, sink)};
      const rvt::Moments want = accurate_moments(m, p, fup, fresh);
      const rvt::Moments got = accurate_moments(m, p, fup, kept);
      const std::string where = "M " + std::to_string(v.amag) + " Rjb " + std::to_string(v.rjb) +
                                " kappa " + std::to_string(v.kappa) + " stress " +
                                std::to_string(v.stress) + " T " + std::to_string(v.t);
      ASSERT_GT(want.m0, 0.0) << where;
      EXPECT_EQ(got.m0, want.m0) << where;
      EXPECT_EQ(got.m1, want.m1) << where;
      EXPECT_EQ(got.m2, want.m2) << where;
      EXPECT_EQ(got.m4, want.m4) << where;
    }
  }
  Model m;
  std::ostringstream sink;
  Case c;
  float fup = 0;
};

// Cases that differ in one field only (stress, kappa, magnitude, distance), alternating with
// the periods changing at every value, so that a case taken for another, or a panel's fit
// carried to another case, would show.
TEST_F(MemoCases, AlternatingCasesGiveTheValuesOfAFreshScratch) {
  const Value a{6.0f, 10.0f, 0.04f, 0.0f, 0}, b{6.0f, 10.0f, 0.04f, 150.0f, 0},
      k{6.0f, 10.0f, 0.041f, 0.0f, 0}, d{6.5f, 10.0f, 0.04f, 0.0f, 0},
      e{6.0f, 30.0f, 0.04f, 0.0f, 0};
  const Value order[] = {a, b, a, k, b, d, a, e, k, d, e, b, a, a, k, e};
  const float periods[] = {0.2f, 1.0f, 0.05f, -1.0f, 3.0f, 0.0f, 0.2f, -2.0f, 0.013f};
  std::vector<Value> values;
  std::set<std::pair<const Value*, int>> spectra;  // a case's spectra: PGV's, the instrument's, the rest
  for (int pass = 0; pass < 3; ++pass) {
    for (std::size_t i = 0; i < std::size(order); ++i) {
      Value v = order[i];
      v.t = periods[(i + 4 * static_cast<std::size_t>(pass)) % std::size(periods)];
      values.push_back(v);
      const Value* which = &a;
      for (const Value* w : {&b, &k, &d, &e}) {
        if (w->amag == v.amag && w->rjb == v.rjb && w->kappa == v.kappa && w->stress == v.stress) {
          which = w;
        }
      }
      spectra.insert({which, v.t < 0.0f ? static_cast<int>(v.t) : 0});
    }
  }
  // the memo's own size, and sizes that make the cases give way to one another all the time
  for (int held : {SpectrumNodesMemo::kHeld, 1, 2, 3}) {
    RvScratch kept{MessageSink(sink, sink)};
    kept.spectrum_memo.held = held;
    expect_as_fresh(values, kept);
    EXPECT_EQ(kept.spectrum_memo.cases_kept(),
              std::min(spectra.size(), static_cast<std::size_t>(held)));
    // forgotten, the memo keeps no case and makes each anew in the tables it has
    kept.spectrum_memo.forget();
    EXPECT_EQ(kept.spectrum_memo.cases_kept(), 0u);
    expect_as_fresh(values, kept);
  }
}

// More cases cycle, a period at a time, than the memo holds: the least recently used give way,
// and the cases that come back are evaluated anew, as a fresh scratch would.
TEST_F(MemoCases, MoreCasesThanItHoldsGiveTheValuesOfAFreshScratch) {
  const auto holds = static_cast<std::size_t>(SpectrumNodesMemo::kHeld);
  std::vector<Value> cases;
  for (std::size_t i = 0; cases.size() <= holds + 10; ++i) {
    const float amag = 4.0f + static_cast<float>(i % 5);
    const float rjb = 2.0f * std::pow(1.06f, static_cast<float>(i));
    for (float kappa : {0.03f, 0.031f}) cases.push_back({amag, rjb, kappa, 0.0f, 0});
    cases.push_back({amag, rjb, 0.03f, 120.0f, 0});
  }
  ASSERT_GT(cases.size(), holds);
  std::vector<Value> values;
  for (float t : {0.1f, 2.0f, 0.0f}) {
    for (Value v : cases) v.t = t, values.push_back(v);
  }
  // then a few of them again in another order, some kept, some given way
  for (std::size_t i = cases.size(); i-- > cases.size() - 6;) {
    Value v = cases[i];
    v.t = 0.5f;
    values.push_back(v);
    values.push_back(cases[i - 30]);
  }
  RvScratch kept{MessageSink(sink, sink)};
  expect_as_fresh(values, kept);
  EXPECT_EQ(kept.spectrum_memo.cases_kept(), holds);
  RvScratch small{MessageSink(sink, sink)};
  small.spectrum_memo.held = 20;
  expect_as_fresh(values, small);
  EXPECT_EQ(small.spectrum_memo.cases_kept(), 20u);
}

}  // namespace
}  // namespace tremo
