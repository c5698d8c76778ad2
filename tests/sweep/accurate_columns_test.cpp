// The Cartwright and Longuet-Higgins column (pk_rms_cl_eq68) of the accurate integration: the
// integral cut at the params file's zup (0.1 above it) of the accurate counts, against Simpson's rule in double
// precision on the row's own counts, and against the specified estimate's Romberg integral of
// the same counts; with the clh method and a zup beyond the tail the estimate is that factor
// times the rms motion.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "model/params_reader.h"
#include "rv/peak_factors.h"
#include "sweep/case_setters.h"
#include "sweep/rv_case.h"
#include "support/sweep_case.h"

namespace tremo {
namespace {

// sqrt(2) times the integral over [0, top] of 1 - (1 - xi e^(-z^2))^ne by Simpson's rule.
double clh_to(double ne, double xi, double top) {
  auto g = [&](double z) { return 1.0 - std::pow(1.0 - xi * std::exp(-z * z), ne); };
  const int n = 20000;
  const double h = top / n;
  double s = g(0.0) + g(top);
  for (int i = 1; i < n; ++i) s += (i % 2 == 1 ? 4.0 : 2.0) * g(i * h);
  return std::sqrt(2.0) * s * h / 3.0;
}

TEST(AccurateColumns, ClhColumnIsTheIntegralToZupOfTheAccurateCounts) {
  Model m = testing::read_model(testing::example_file("wna.params"));
  std::ostringstream sink;
  Case c = make_case(m);
  c.damp = 0.05f;
  const float fup = get_fup(m.site_dimin_params.fm, c.akappa, m.rv.amp_cutoff);
  int rows = 0;
  // 10: the usual limit, beyond every tail; 2.5 and 1.2: cuts through the fall of the integrand.
  for (float zup : {10.0f, 2.5f, 1.2f}) {
    m.rv.zup = zup;
    for (const char* method : {"", "clh"}) {
      for (float amag : {4.5f, 7.0f}) {
        for (float t : {0.0f, 0.1f, 1.0f, 5.0f}) {
          testing::place_case(m, c, amag, 10.0f);
          c.perosc = t;
          RvScratch scratch{MessageSink(sink, sink)};
          RvRunState run = start_rv_run(m);
          run.fup = fup;
          const RvEvaluation e = evaluate_rv_case(m, c, run, scratch, StressShown::with_model_13,
                                                  rv_method(method, "accurate"));
          const std::string where = std::string(method) + " zup " + std::to_string(zup) +
                                    " M " + std::to_string(amag) + " T " + std::to_string(t);
          const RvResult& r = e.rv;
          ASSERT_GT(r.gmim, 0.0f) << where;
          // the integral ends 0.1 above zup where zup cuts it, as the specified one does
          const double want = clh_to(r.ane, r.xi_rv, zup + 0.1f);
          EXPECT_NEAR(r.pk_rms_cl_eq68 / want, 1.0, 1e-6) << where;
          // the specified estimate's integral of the same counts, within its single-precision
          // sums (a few 1e-6)
          float z = zup;
          const float romberg = cl68_numrcl_int(r.ane, r.xi_rv, z, sink);
          EXPECT_NEAR(r.pk_rms_cl_eq68 / romberg, 1.0, 2e-5) << where;
          if (std::string(method) == "clh" && zup == 10.0f) {
            EXPECT_NEAR(r.gmim / (r.pk_rms_cl_eq68 * r.y_rms), 1.0, 1e-6) << where;
          }
          ++rows;
        }
      }
    }
  }
  EXPECT_EQ(rows, 48);
}

}  // namespace
}  // namespace tremo
