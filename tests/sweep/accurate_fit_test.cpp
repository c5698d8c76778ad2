// The accurate moments take the spectrum at the nodes of the pieces a resonance cuts from a fit
// of ln A over the panel: over the second example model, with and without filters and a
// three-segment Q, at 1 to 30 % damping and 0.01 to 20 s, the moments stay near those with the
// spectrum evaluated at every node: nine in ten within 1e-7 and all within 6e-7, the spread the
// spectrum's rounding to float gives the evaluated ones on the narrowest pieces (a 1 % damped
// resonance rests on a few nodes). The fit is used on most of the cut panels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "model/params_reader.h"
#include "rv/moments.h"
#include "sweep/case_setters.h"
#include "sweep/rv_case.h"
#include "support/sweep_case.h"

namespace tremo {
namespace {

TEST(AccurateFit, MomentsFromTheFitMeetTheEvaluatedOnes) {
  const std::string params = testing::example_file("ofr.params");
  double worst = 0;
  std::vector<double> diffs;
  int values = 0, fitted = 0, cut = 0;
  for (bool filters : {false, true}) {
    Model m = testing::read_model(params);
    std::ostringstream sink;
    if (filters) testing::add_filters_and_q_segments(m);
    for (float damp : {0.01f, 0.05f, 0.3f}) {
      Case c = make_case(m);
      c.dkappadmag = c.amagkref = 0.0f;
      c.damp = damp;
      const float fup = get_fup(m.site_dimin_params.fm, c.akappa, m.rv.amp_cutoff);
      for (float amag : {3.3f, 6.0f, 7.8f}) {
        for (float rjb : {1.0f, 30.0f, 280.0f}) {
          RvScratch fit{MessageSink(sink, sink)}, evaluated{MessageSink(sink, sink)};
          evaluated.spectrum_memo.fit_panels = false;
          for (int i = 0; i <= 40; ++i) {
            const float t = 0.01f * std::pow(2000.0f, i / 40.0f);  // 0.01 to 20 s
            testing::place_case(m, c, amag, rjb);
            c.perosc = t;
            Case cm = c;
            set_motion(cm, motion_of_period(t));
            RvRunState run = start_rv_run(m);
            run.fup = fup;
            const PreparedCase p = prepare(m, cm, run);
            const rvt::Moments got = accurate_moments(m, p, fup, fit);
            const rvt::Moments want = accurate_moments(m, p, fup, evaluated);
            const std::string where = "M " + std::to_string(amag) + " Rjb " +
                                      std::to_string(rjb) + " T " + std::to_string(t) +
                                      " damp " + std::to_string(damp);
            ASSERT_GT(want.m0, 0.0) << where;
            for (auto [g, w] : {std::pair{got.m0, want.m0}, {got.m1, want.m1},
                                {got.m2, want.m2}, {got.m4, want.m4}}) {
              EXPECT_NEAR(g / w, 1.0, 6e-7) << where;
              worst = std::max(worst, std::fabs(g / w - 1.0));
              diffs.push_back(std::fabs(g / w - 1.0));
            }
            ++values;
          }
          for (int i = 0; i + 1 < fit.spectrum_memo.nb; ++i) {
            const auto state = fit.spectrum_memo.fit[static_cast<std::size_t>(i)];
            cut += state != SpectrumNodesMemo::Fit::not_made;
            fitted += state == SpectrumNodesMemo::Fit::made;
          }
        }
      }
    }
  }
  std::sort(diffs.begin(), diffs.end());
  const double p90 = diffs[diffs.size() * 9 / 10];
  EXPECT_LT(p90, 1e-7);
  std::cout << values << " values: moments within " << worst << " of the evaluated (nine in ten "
            << "within " << p90 << "); " << fitted << " of " << cut << " cut panels fitted\n";
  EXPECT_GT(fitted, cut / 2);
}

}  // namespace
}  // namespace tremo
