// The accurate integration of the RV sweeps against a reference of its own: the model's spectrum
// (spect_amp, one frequency at a time) integrated by composite Simpson's rule on 60,000 points in
// ln f, and the peak factors integrated from their distributions by Simpson's rule on a fine
// grid, all in double precision. The cases are of the second example model (ofr.params), with
// filters, a three-segment Q and the oscillator corrections 0 to 2 added, at eps_int 2e-5 to
// 1e-4 and 1 to 30 % damping; on the narrow-band rows among them the specified integration is
// off by up to 26 % (a 1 % damped 0.576 s oscillator at M 6, Rjb 1 km, eps_int 5e-5).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "model/params_reader.h"
#include "model/spectrum.h"
#include "rv/moments.h"
#include "sweep/case_setters.h"
#include "sweep/rv_case.h"
#include "support/sweep_case.h"

namespace tremo {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct Reference {
  double m0 = 0, m1 = 0, m2 = 0, m4 = 0;
};

// The moments of the evaluated case's spectrum: the ground acceleration under the oscillator's
// weight (as PSV: divided by its (2 pi fn)^2), or ground velocity and acceleration as they are.
Reference reference_moments(const Model& model, const PreparedCase& p, float fup) {
  PreparedCase ground = p;
  const bool osc = p.c.iaorins == Response::oscillator;
  const double fn = p.freq_osc, zeta = p.c.damp;
  if (osc) {
    ground.c.iaorins = Response::ground;
    ground.c.idva = Motion::acceleration;
  }
  SpectrumScratch scratch;
  const double ua = std::log(1e-5), ub = std::log(static_cast<double>(fup));
  const int n = 60000;  // even
  const double h = (ub - ua) / n;
  Reference r;
  for (int i = 0; i <= n; ++i) {
    const double u = ua + i * h, f = std::exp(u);
    const double a = spect_amp(model, ground, static_cast<float>(f), scratch);
    double w = 1.0;
    if (osc) {
      const double d = fn * fn - f * f, e = 2.0 * zeta * f * fn;
      w = fn * fn * fn * fn / (d * d + e * e) / std::pow(2.0 * kPi * fn, 2);
    }
    const double simpson = (i == 0 || i == n) ? 1.0 : (i % 2 == 1 ? 4.0 : 2.0);
    const double g = simpson * h / 3.0 * 2.0 * a * a * w * f, om = 2.0 * kPi * f;
    r.m0 += g, r.m1 += g * om, r.m2 += g * om * om, r.m4 += g * om * om * om * om;
  }
  return r;
}

// Simpson's rule for the integral of g over [0, top] on n (even) intervals.
template <class G>
double simpson(G&& g, double top, int n) {
  const double h = top / n;
  double s = g(0.0) + g(top);
  for (int i = 1; i < n; ++i) s += (i % 2 == 1 ? 4.0 : 2.0) * g(i * h);
  return s * h / 3.0;
}

// Vanmarcke's first-passage peak factor with the bandwidth exponent 1.2: the mean of the peak
// distribution F(x) = (1 - e^(-x^2/2)) exp(-N_z (1 - e^(-c x)) / (e^(x^2/2) - 1)).
double vanmarcke(double nz, double delta) {
  nz = std::max(nz, 1.33);
  const double c = std::sqrt(kPi / 2.0) * std::pow(delta, 1.2);
  auto one_minus_f = [&](double x) {
    if (x == 0.0) return 1.0;
    const double ex = std::expm1(0.5 * x * x);
    const double F = -std::expm1(-0.5 * x * x) * std::exp(-nz * -std::expm1(-c * x) / ex);
    return 1.0 - F;
  };
  return simpson(one_minus_f, 12.0, 24000);
}

// Cartwright and Longuet-Higgins: sqrt(2) times the integral of 1 - (1 - xi e^(-z^2))^N_e.
double clh(double ne, double xi) {
  ne = std::max(ne, 2.0);
  auto g = [&](double z) { return 1.0 - std::pow(1.0 - xi * std::exp(-z * z), ne); };
  return std::sqrt(2.0) * simpson(g, 12.0, 24000);
}

struct Variant {
  const char* what;
  int osc_crrctn;
  float eps_int, damp;
  bool filters;
};

TEST(AccurateReference, EveryRowWithinTheColumnsResolution) {
  const std::string params = testing::example_file("ofr.params");
  const Variant variants[] = {
      {"no correction, 2 % damped, eps 5e-5", 0, 5e-5f, 0.02f, false},
      {"cubic correction, 1 % damped, eps 2e-5, filters", 1, 2e-5f, 0.01f, true},
      {"quadratic correction, 5 % damped, eps 5e-5, filters", 2, 5e-5f, 0.05f, true},
      {"cubic correction, 30 % damped, eps 1e-4", 1, 1e-4f, 0.3f, false},
      {"quadratic correction, 1 % damped, eps 1e-4, filters", 2, 1e-4f, 0.01f, true},
      {"quadratic correction, 1 % damped, eps 5e-5", 2, 5e-5f, 0.01f, false},
  };
  const float periods[] = {-1.0f, 0.0f, 0.012f, 0.07f, 0.33f, 0.57617f, 1.7f, 6.0f, 19.0f};
  const float mags[] = {3.3f, 6.0f, 7.8f};
  const float dists[] = {1.0f, 280.0f};
  double worst = 0, worst_specified = 0;
  int rows = 0;
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.what);
    Model m = testing::read_model(params);
    std::ostringstream sink;
    m.rv.osc_crrctn = v.osc_crrctn;
    m.rv.eps_int = v.eps_int;
    if (v.filters) testing::add_filters_and_q_segments(m);
    Case c = make_case(m);
    c.dkappadmag = c.amagkref = 0.0f;
    c.damp = v.damp;
    const float fup = get_fup(m.site_dimin_params.fm, c.akappa, m.rv.amp_cutoff);
    const RvMethod accurate = rv_method("", "accurate"), accurate_clh = rv_method("clh", "accurate");
    for (float amag : mags) {
      for (float rjb : dists) {
        for (float t : periods) {
          testing::place_case(m, c, amag, rjb);
          c.perosc = t;
          RvScratch scratch{MessageSink(sink, sink)};
          RvRunState run = start_rv_run(m);
          run.fup = fup;
          RvRunState run_clh = run, run_spec = run;
          const RvEvaluation e = evaluate_rv_case(m, c, run, scratch, StressShown::with_model_13,
                                                  accurate);
          const RvEvaluation e_clh = evaluate_rv_case(m, c, run_clh, scratch,
                                                      StressShown::with_model_13, accurate_clh);
          const RvEvaluation e_spec = evaluate_rv_case(m, c, run_spec, scratch);
          ASSERT_GT(e.rv.gmim, 0.0f) << "T " << t;
          const Reference r = reference_moments(m, e.p, fup);
          const double d = e.rv.durex;
          const double nz = d * std::sqrt(r.m2 / r.m0) / kPi, ne = d * std::sqrt(r.m4 / r.m2) / kPi;
          const double delta = std::sqrt(1.0 - r.m1 * r.m1 / (r.m0 * r.m2));
          const double xi = r.m2 / std::sqrt(r.m0 * r.m4);
          const double rms = std::sqrt(r.m0 / e.rv.durrms);
          const double want = vanmarcke(nz, delta) * rms, want_clh = clh(ne, xi) * rms;
          const std::string where = "M " + std::to_string(amag) + " Rjb " + std::to_string(rjb) +
                                    " T " + std::to_string(t);
          EXPECT_NEAR(e.rv.amom0 / r.m0, 1.0, 1e-5) << where;
          EXPECT_NEAR(e.rv.amom4 / r.m4, 1.0, 1e-5) << where;
          EXPECT_NEAR(e.rv.gmim / want, 1.0, 3e-4) << where;
          EXPECT_NEAR(e_clh.rv.gmim / want_clh, 1.0, 3e-4) << where;
          worst = std::max({worst, std::fabs(e.rv.gmim / want - 1.0),
                            std::fabs(e_clh.rv.gmim / want_clh - 1.0)});
          worst_specified = std::max(worst_specified, std::fabs(e_spec.rv.gmim / want - 1.0));
          ++rows;
        }
      }
    }
  }
  // The rows include those where the specified integration is off by more than 1 %.
  EXPECT_GT(worst_specified, 1e-2);
  std::cout << rows << " rows: accurate within " << worst << " of the reference, specified within "
            << worst_specified << "\n";
}

}  // namespace
}  // namespace tremo
