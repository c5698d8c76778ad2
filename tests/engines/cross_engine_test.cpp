// The two engines against each other, on the example model (examples/wna.params): a scale error
// common to a formula and its own test passes those tests, but not a comparison with the other
// engine or with the spectrum the records are shaped by.
//
// - The mean TD peak over many simulations against the RV estimate of the same case (PGA, PGV,
//   PSA at two periods).
// - Energy: the energy of every simulated record against the integral of its own squared FAS
//   (from the FFT of the record), and the mean energy against the model spectrum integrated
//   over frequency and against the zeroth spectral moment of the RV engine; the Arias intensity
//   of the TD engine against the same moment.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "model/distance.h"
#include "model/params_reader.h"
#include "model/case.h"
#include "model/spectrum.h"
#include "rv/gm_rv.h"
#include "rv/moments.h"
#include "support/reference_fft.h"
#include "td/accelerogram.h"
#include "td/gm_td.h"
#include "td/series.h"
#include "numerics/fft.h"

namespace tremo {
namespace {

// ---------------------------------------------------------------------------------------------
// The engine calls of this file, kept in these few helpers.

constexpr float kDamp = 0.05f;  // of every oscillator

// The example model with its window and timing lines; notices go to `console`.
Model example_model(std::ostream& console) {
  Model m;
  get_params(m, std::string(TREMO_SOURCE_DIR) + "/examples/wna.params", true, console);
  return m;
}

// The case M, Rjb as the loop programs set it (Rrup = Rjb, no depth term), and the upper
// frequency of the RV moments for the kappa of the model; oscillators 5 %-damped.
Case set_case(const Model& m, float amag, float rjb) {
  Case c = make_case(m);
  MagDist& md = c.magdist;
  md.amag = amag;
  md.rjb = md.rrup = md.r = rjb;
  md.h4rjb2rrup = 0.0f;
  md.rmod = rmod_calc(md.r, md.amag, m.f_ff_params, md.f_ff);
  c.damp = kDamp;
  return c;
}

// What the RV engine gives for a case: perosc 0 PGA (cm/s^2), -1 PGV (cm/s), > 0 the PSV of
// the 5 %-damped oscillator (cm/s); and the zeroth moment it integrated.
struct RvMotion {
  double value, amom0;
};
RvMotion rv_motion(const Model& m, Case c, float perosc) {
  c.perosc = perosc;
  c.iaorins = perosc > 0.0f ? Response::oscillator : Response::ground;
  c.idva = perosc > 0.0f    ? Motion::displacement
           : perosc == 0.0f ? Motion::acceleration
                            : Motion::velocity;
  std::ostringstream console;
  RvScratch scratch{MessageSink(console, console)};
  RvRunState run = start_rv_run(m);
  run.fup = get_fup(m.site_dimin_params.fm, c.akappa, m.rv.amp_cutoff);
  const RvResult r = gm_rv(m, prepare(m, c, run), run, scratch);
  return {r.gmim, r.amom0};
}

// The TD engine's means over nsims simulations of the case, with 5 %-damped oscillators at the
// periods `per`.
struct TdMeans {
  TdResults r;
  int npw2;
};
TdMeans td_means(Model m, Case c, const std::vector<float>& per, int nsims) {
  m.tdsim_params.nsims = nsims;
  c.iaorins = Response::ground;
  c.idva = Motion::acceleration;
  RunState run = start_run(m);
  const PreparedCase p = prepare(m, c, run);
  const TdLayout layout = get_npts_for_td_calcs(m, p, run);
  return TdMeans{gm_td(m, p, layout, per), layout.npw2};
}

// The records of nsims simulations of the case, one at a time, with the window weights of
// the noise segment (samples nstart..nstop, 1-based) and the time step.
struct RecordSeries {
  TdLayout layout;
  std::vector<float> window;
  double dt;
};
RecordSeries simulate(const Model& m, Case c, int nsims,
                      const std::function<void(const std::vector<float>&)>& record) {
  c.iaorins = Response::ground;
  c.idva = Motion::acceleration;
  RunState run = start_run(m);
  const PreparedCase p = prepare(m, c, run);
  RecordSeries s{get_npts_for_td_calcs(m, p, run), {}, m.tdsim_params.dt};
  TdRandom random = start_td_random(123.0f);
  ShapingTables tables;
  prepare_shaping(m, p, s.layout, tables);
  s.window = tables.window;
  std::vector<float> acc(static_cast<std::size_t>(s.layout.npw2));
  for (int i = 0; i < nsims; ++i) {
    acc_ts(m, random, acc.data(), s.layout, tables);
    record(acc);
  }
  return s;
}

// The model's acceleration FAS (cm/s) of the case at f.
struct ModelSpectrum {
  const Model& m;
  PreparedCase p;
  ModelSpectrum(const Model& model, Case c) : m(model) {
    c.iaorins = Response::ground;
    c.idva = Motion::acceleration;
    p = prepare(m, c, start_run(m));
  }
  double operator()(double f) {
    SpectrumScratch scratch;
    return spect_amp(m, p, static_cast<float>(f), scratch);
  }
};

// The library's packed real transform of a record.
std::vector<float> packed_transform(std::vector<float> x) {
  realft(x.data(), static_cast<int>(x.size()), 1);
  return x;
}

// ---------------------------------------------------------------------------------------------

// Relative standard deviation of the mean of nsims values from their arithmetic and geometric
// means: for a lognormal spread, am/gm = exp(s^2/2) with s the standard deviation of ln x (the
// TD results carry no standard deviation of PGA and PGV).
double sigma_of_mean(double am, double gm, int nsims) {
  return std::sqrt(2.0 * std::log(am / gm)) / std::sqrt(static_cast<double>(nsims));
}

// The mean TD peak over 400 simulations against the RV estimate, for two cases of the example
// model with the box window, whose length is the excitation duration the RV estimate uses. The
// band of each ratio TD/RV is the scatter of the mean (4 standard deviations, 0.6 to 1.8 %) plus
// the known bias of the RV estimate against simulations of the same spectrum:
// - 10 % for PGA, PGV and the PSA of a 0.2 s oscillator without a duration correction: the peak
//   factor of a stationary Gaussian process over the excitation duration, against records whose
//   energy also spreads outside the window (the model filter is not causal: most at low
//   frequency, PGV), with tapered ends and a peak sampled at dt. A 0.2 s, 5 %-damped
//   oscillator responds within 0.6 s, short beside the excitation durations (2.2 and 6.2 s), so
//   its response is as stationary as the ground motion;
// - 20 % for the PSA of a 1 s oscillator with the rms-duration correction of Liu and Pezeshk
//   (the example's osc_crrctn 2), an approximation of the transient response whose differences
//   from simulations grow with the oscillator period against the excitation duration (at 3 s
//   for M 5.5 the ratio is 0.83; without the correction the 1 s ratios are 0.92 and 0.77).
// Found: PGA 1.014 and 1.017, PGV 0.966 and 0.989, PSA(0.2 s) 1.020 and 0.991, PSA(1 s) 1.134
// and 1.166. A factor in the spectrum or the scaling of one engine of 2 or sqrt 2 (or 2 pi, g)
// falls outside every band but the 1 s one, where sqrt 2 below would give 0.80 and 0.82.
TEST(CrossEngine, MeanSimulatedPeaksAgainstRandomVibration) {
  struct Scenario {
    float amag, rjb;
  };
  const Scenario cases[] = {{6.5f, 20.0f}, {5.5f, 10.0f}};
  const std::vector<float> periods = {0.2f, 1.0f};
  const int nsims = 400;
  std::ostringstream console;
  for (const Scenario& c : cases) {
    Model ps = example_model(console);
    ps.wind_params.indxwind = 0;  // box window over the excitation duration
    const Case cs = set_case(ps, c.amag, c.rjb);
    const TdMeans td = td_means(ps, cs, periods, nsims);
    Model uncorrected = ps;
    uncorrected.rv.osc_crrctn = 0;

    struct Measure {
      const char* name;
      double td, rv, sigma, bias;
    };
    const double root_n = std::sqrt(1.0 * nsims);
    const Measure measures[] = {
        {"PGA", td.r.pga_am, rv_motion(ps, cs, 0.0f).value,
         sigma_of_mean(td.r.pga_am, td.r.pga_gm, nsims), 0.10},
        {"PGV", td.r.pgv_am, rv_motion(ps, cs, -1.0f).value,
         sigma_of_mean(td.r.pgv_am, td.r.pgv_gm, nsims), 0.10},
        {"PSA(0.2 s)", td.r.psv_am[0], rv_motion(uncorrected, cs, periods[0]).value,
         td.r.psv_am_sdev[0] / td.r.psv_am[0] / root_n, 0.10},
        {"PSA(1 s)", td.r.psv_am[1], rv_motion(ps, cs, periods[1]).value,
         td.r.psv_am_sdev[1] / td.r.psv_am[1] / root_n, 0.20},
    };
    for (const Measure& m : measures) {
      const double ratio = m.td / m.rv;
      const double band = m.bias + 4.0 * m.sigma;
      std::printf("M %.1f Rjb %.0f km %-10s TD/RV %.4f (sigma of the mean %.4f, band 1 +- %.3f)\n",
                  c.amag, c.rjb, m.name, ratio, m.sigma, band);
      EXPECT_NEAR(ratio, 1.0, band) << "M " << c.amag << " Rjb " << c.rjb << " " << m.name;
    }
  }
}

// The energy of records on the example's own settings (exponential window, Gaussian noise,
// M 6.5 at 20 km, dt = 0.005 s, 8192 samples):
// - a record: sum of a^2 dt equals df times the sum of |X dt|^2 over all harmonics, X from the
//   library's transform of the record (relative 1e-5: rounding of single precision; the first
//   20 records);
// - the mean energy of 400 records against 2 * integral of A(f)^2 over 0..f_Nyquist, A the model
//   spectrum the records are shaped by. A record's spectrum is A(f_j) |N_j| / sqavg, N the
//   windowed noise; |N_j|^2 / sqavg^2 averages to 1 over the harmonics, so the expected energy
//   is that integral. Its scatter: for windowed Gaussian noise cov(|N_j|^2, |N_k|^2) =
//   |W(j - k)|^2 with W the transform of the squared window (normalised to W(0) = 1), so the
//   relative variance of one record's energy is sum_jk a_j a_k |W(j - k)|^2 / (sum a)^2 with
//   a_j = A(f_j)^2 (the normalisation by sqavg only lowers it); the band is 4.5 standard
//   deviations of the mean;
// - that integral against the zeroth moment of the RV engine for PGA (to its fup, 55 Hz, beyond
//   which A^2 is below 1e-6 of its peak): relative 1e-3 (the integrator's accuracy is 1e-5);
// - the Arias intensity of the TD engine, pi/(2 g) times the mean integral of the squared
//   record interpolated linearly, against pi/(2 g) m0 (2 + rho1)/3, rho1 = sum a_j cos(2 pi f_j
//   dt) / sum a_j the lag-one correlation of the samples (the linear interpolation's share),
//   in the same band.
TEST(CrossEngine, RecordEnergyAgainstTheModelSpectrum) {
  const int nsims = 400;
  std::ostringstream console;
  const Model ps = example_model(console);
  const Case cs = set_case(ps, 6.5f, 20.0f);

  double sum_energy = 0.0, worst_identity = 0.0;
  int record = 0;
  const RecordSeries s = simulate(ps, cs, nsims, [&](const std::vector<float>& acc) {
    const std::size_t n = acc.size();
    const double dt = ps.tdsim_params.dt;
    double e = 0.0;
    for (float a : acc) e += static_cast<double>(a) * a * dt;
    sum_energy += e;
    if (record++ >= 20) return;  // the identity on the first 20 records
    const std::vector<float> x = packed_transform(acc);
    const double df = 1.0 / (n * dt);
    double e_fas = (std::pow(x[0] * dt, 2) + std::pow(x[1] * dt, 2)) * df;
    for (std::size_t j = 1; j < n / 2; ++j) {
      e_fas += 2.0 * df * (std::pow(x[2 * j] * dt, 2) + std::pow(x[2 * j + 1] * dt, 2));
    }
    worst_identity = std::max(worst_identity, std::abs(e_fas / e - 1.0));
  });
  const double mean_energy = sum_energy / nsims;
  const int n = s.layout.npw2;
  const double dt = s.dt, df = 1.0 / (n * dt), f_nyquist = 0.5 / dt;
  EXPECT_LT(worst_identity, 1e-5);

  // The model: a_j at the harmonics, and the integral by the composite parabolic rule on 2^16
  // intervals.
  ModelSpectrum model(ps, cs);
  std::vector<double> a(static_cast<std::size_t>(n / 2));
  double sum_a = 0.0, sum_a_cos = 0.0;
  for (int j = 1; j < n / 2; ++j) {
    a[static_cast<std::size_t>(j)] = std::pow(model(j * df), 2);
    sum_a += a[static_cast<std::size_t>(j)];
    sum_a_cos += a[static_cast<std::size_t>(j)] * std::cos(2.0 * std::numbers::pi * j * df * dt);
  }
  const int m = 1 << 16;
  const double h = f_nyquist / m;
  double parabolic = std::pow(model(f_nyquist), 2);
  for (int i = 1; i < m; ++i) parabolic += (i % 2 ? 4.0 : 2.0) * std::pow(model(i * h), 2);
  const double m0_model = 2.0 * parabolic * h / 3.0;

  // The scatter of one record's energy from the squared window.
  std::vector<test_support::cdouble> w2(static_cast<std::size_t>(n), 0.0);
  for (std::size_t k = 0; k < s.window.size(); ++k) {
    w2[static_cast<std::size_t>(s.layout.nstart - 1) + k] =
        static_cast<double>(s.window[k]) * s.window[k];
  }
  test_support::reference_fft(w2, 1);
  std::vector<double> corr(static_cast<std::size_t>(n / 2));
  for (int d = 0; d < n / 2; ++d) {
    corr[static_cast<std::size_t>(d)] = std::norm(w2[static_cast<std::size_t>(d)] / w2[0]);
  }
  double var = 0.0;
  for (int j = 1; j < n / 2; ++j) {
    for (int k = 1; k < n / 2; ++k) {
      var += a[static_cast<std::size_t>(j)] * a[static_cast<std::size_t>(k)] *
             corr[static_cast<std::size_t>(std::abs(j - k))];
    }
  }
  const double sigma_one = std::sqrt(var) / sum_a;
  const double band = 4.5 * sigma_one / std::sqrt(1.0 * nsims);

  const double energy_ratio = mean_energy / m0_model;
  std::printf(
      "records %d x %d samples: sum a^2 dt against the own FAS, worst %.2e; mean "
      "energy / model integral %.4f (sigma of one record %.3f, band 1 +- %.4f)\n",
      nsims, n, worst_identity, energy_ratio, sigma_one, band);
  EXPECT_NEAR(energy_ratio, 1.0, band);

  const RvMotion rv = rv_motion(ps, cs, 0.0f);
  std::printf("model integral / RV m0 %.6f\n", m0_model / rv.amom0);
  EXPECT_NEAR(m0_model / rv.amom0, 1.0, 1e-3);

  const TdMeans td = td_means(ps, cs, {}, nsims);
  ASSERT_EQ(td.npw2, n);
  const double rho1 = sum_a_cos / sum_a;
  const double arias_expected = std::numbers::pi / (2.0 * 981.0) * rv.amom0 * (2.0 + rho1) / 3.0;
  std::printf("Arias TD / (pi/2g m0 (2 + rho1)/3) %.4f (rho1 %.4f)\n",
              td.r.arias_am / arias_expected, rho1);
  EXPECT_NEAR(td.r.arias_am / arias_expected, 1.0, band);
}

}  // namespace
}  // namespace tremo
