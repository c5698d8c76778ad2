#include "td/accelerogram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "support/reference_fft.h"
#include "td/series.h"
#include "support/small_model.h"

namespace tremo {
namespace {

using test_support::cdouble;

// A 10 s record: durex 5 s, tshift 2 s, dt 0.01 s give samples 201..726 of 1024.
testing::SmallModel small_case(int indxwind, int iran_type) {
  testing::SmallModel t = testing::td_model(5.0f);
  t.m.tdsim_params.tshift = 2.0f;
  t.m.wind_params.indxwind = indxwind;
  t.m.wind_params.f_tb2te = 0.5f;  // exponential: te = 2.5 s, window over 3.75 s
  t.m.tdsim_params.iran_type = iran_type;
  return t;
}


struct WindowNoise {
  int indxwind, iran_type;
};
const WindowNoise kKinds[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};

// The engine calls of the two tests below: the layout of the case and `count` consecutive
// records of it.
std::vector<std::vector<float>> records(const testing::SmallModel& t, TdLayout& layout, int count) {
  RunState run = start_run(t.m);
  TdRandom random = start_td_random(123.0f);
  const PreparedCase p = t.prep(run);
  layout = get_npts_for_td_calcs(t.m, p, run);
  ShapingTables tables;
  prepare_shaping(t.m, p, layout, tables);
  std::vector<std::vector<float>> out;
  for (int k = 0; k < count; ++k) {
    out.emplace_back(static_cast<std::size_t>(layout.npw2));
    acc_ts(t.m, random, out.back().data(), layout, tables);
  }
  return out;
}

// The acceleration spectrum (cm/s) of the model of small_case in closed form, from the model
// fields by hand: single-corner source, 1/R spreading at R = 10 km, Q = 180 f^0.45 with
// c_q = 3.7 km/s, kappa 0.04 s, no site amplification and no filters.
double closed_form_fas(double f) {
  const double pi = std::numbers::pi;
  const double rho = 2.8, beta = 3.7, r = 10.0;
  const double amp_const = 0.707 * 0.55 * 2.0 * 1e-20 / (4.0 * pi * rho * beta * beta * beta);
  const double m0 = std::pow(10.0, 1.5 * 6.5 + 16.05);
  const double fc = 4906000.0 * beta * std::cbrt(100.0 / m0);
  const double q = 180.0 * std::pow(f, 0.45);
  const double w = 2.0 * pi * f;
  return amp_const * m0 / r / (1.0 + (f / fc) * (f / fc)) *
         std::exp(-pi * f * (r / (q * 3.7) + 0.04)) * w * w;
}

// The windows by hand: the box rises over ntaper samples as 0.5 (1 - cos(pi k / ntaper)) at
// either end; the exponential window is the peak-normalised (x/eps)^b exp(b (1 - x/eps)) in
// x = t/te, with b from its value eta at x = 1: b = ln(eta) / (1 - ln(eps) - 1/eps).
double box_weight(int i, const TdLayout& l) {
  const int k = std::min(i - l.nstart, l.nstop - i);
  if (k < 0) return 0.0;
  if (k >= l.ntaper) return 1.0;
  return 0.5 * (1.0 - std::cos(std::numbers::pi * k / l.ntaper));
}
double exp_weight(int i, const TdLayout& l, double dt) {
  if (i < l.nstart || i > l.nstop) return 0.0;
  const double eps = 0.2, eta = 0.05;
  const double b = std::log(eta) / (1.0 - std::log(eps) - 1.0 / eps);
  const double x = (i - l.nstart) * dt / l.te;
  return x == 0.0 ? 0.0 : std::exp(b * (std::log(x / eps) + 1.0 - x / eps));
}

// Every harmonic of a record is the model spectrum times the noise's, normalised to a unit mean
// square over the harmonics 1..n/2-1: the mean of (|X_j| dt / A(f_j))^2 over those harmonics
// is 1, with A the spectrum in closed form (so the transform scaling 2 df, the normalisation and
// the model's amplitude constant are all checked). The zero-frequency term is zero; the Nyquist
// term, the model times one noise value, is within the range of a unit-variance value.
TEST(Accelerogram, SpectrumIsTheModelTimesNoiseOfUnitMeanSquare) {
  for (const WindowNoise& kind : kKinds) {
    const testing::SmallModel ps = small_case(kind.indxwind, kind.iran_type);
    TdLayout layout;
    const std::vector<float> acc = records(ps, layout, 1)[0];
    ASSERT_EQ(layout.npw2, 1024);
    const int n = layout.npw2;
    const double dt = 0.01, df = 1.0 / (n * dt);
    const std::vector<cdouble> x = test_support::reference_spectrum(acc);
    double mean_sq = 0.0, biggest = 0.0;
    for (int j = 1; j < n / 2; ++j) {
      const double f = static_cast<float>(j * df);
      mean_sq += std::norm(x[static_cast<std::size_t>(j)] * dt / closed_form_fas(f));
      biggest = std::max(biggest, std::abs(x[static_cast<std::size_t>(j)]));
    }
    mean_sq /= n / 2 - 1;
    EXPECT_NEAR(mean_sq, 1.0, 1e-4) << kind.indxwind << kind.iran_type;
    EXPECT_LT(std::abs(x[0]), 1e-5 * biggest);
    const double nyquist =
        std::abs(x[static_cast<std::size_t>(n / 2)]) * dt / closed_form_fas(50.0);
    EXPECT_LT(nyquist, 4.5) << kind.indxwind << kind.iran_type;
  }
}

// The record divided by the model spectrum harmonic by harmonic and transformed back is the
// windowed noise segment (less its mean, over the sqavg of the case): a constant outside the
// window, including its first sample, where both windows are 0, so the noise's phase is kept and
// the segment sits at nstart..nstop. Inside, divided by the window in closed form, it is white
// noise of one variance all along the window, Gaussian (kurtosis 3) or uniform (kurtosis 1.8,
// at most sqrt(3) times its rms): pooled over 8 records (3000 to 4000 samples where the weight
// is at least 0.25) the kurtosis is within 0.35 of 3 (4 standard deviations, sqrt(24/N)) or
// within 0.1 of 1.8, the lag-one correlation within 4/sqrt(N) of 0, and the mean square of each
// third of the window within 4 standard deviations (sqrt((kurtosis - 1) / N_third)) of the
// whole's.
TEST(Accelerogram, RecordIsTheWindowedNoiseSegmentFilteredByTheModel) {
  const int count = 8;
  for (const WindowNoise& kind : kKinds) {
    const testing::SmallModel ps = small_case(kind.indxwind, kind.iran_type);
    TdLayout layout;
    const std::vector<std::vector<float>> recs = records(ps, layout, count);
    const int n = layout.npw2;
    const double dt = 0.01, df = 1.0 / (n * dt);
    const std::string what = std::string(kind.indxwind == 0 ? "box" : "exponential") + " window, " +
                             (kind.iran_type == 0 ? "Gaussian" : "uniform") + " noise";

    auto weight = [&](int i) {
      return kind.indxwind == 0 ? box_weight(i, layout) : exp_weight(i, layout, dt);
    };
    int first = 0, last = 0;  // the samples of weight at least 0.25
    for (int i = 1; i <= n; ++i) {
      if (weight(i) >= 0.25) (first == 0 ? first : last) = i;
    }
    std::vector<double> white;  // noise / window, per record scaled to unit rms
    std::vector<int> third;     // the third of the samples of weight 0.25 and more
    double worst_outside = 0.0, lag1 = 0.0, lag0 = 0.0;
    for (const std::vector<float>& acc : recs) {
      std::vector<cdouble> u = test_support::reference_spectrum(acc);
      u[0] = 0.0;
      for (int j = 1; j <= n / 2; ++j) {
        const double f = j < n / 2 ? static_cast<float>(j * df) : 50.0;
        u[static_cast<std::size_t>(j)] *= dt / closed_form_fas(f);
        if (j < n / 2)
          u[static_cast<std::size_t>(n - j)] = std::conj(u[static_cast<std::size_t>(j)]);
      }
      test_support::reference_fft(u, -1);
      const double outside = u[0].real() / n;  // sample 1, before the window
      std::vector<double> seg;
      double sum_sq = 0.0, outside_dev = 0.0;
      for (int i = 1; i <= n; ++i) {
        const double v = u[static_cast<std::size_t>(i - 1)].real() / n - outside;
        const double w = weight(i);
        if (w == 0.0) {
          outside_dev = std::max(outside_dev, std::abs(v));
        } else {
          sum_sq += v * v;
        }
        if (w >= 0.25) {
          seg.push_back(v / w);
          third.push_back(3 * (i - first) / (last - first + 1));
        } else if (!seg.empty() && std::isfinite(seg.back())) {
          seg.push_back(NAN);  // a gap: no lag across it
          third.push_back(-1);
        }
      }
      const double rms_inside = std::sqrt(sum_sq / (layout.nstop - layout.nstart));
      worst_outside = std::max(worst_outside, outside_dev / rms_inside);
      double s2 = 0.0;
      int m = 0;
      for (double v : seg) {
        if (std::isfinite(v)) s2 += v * v, ++m;
      }
      const double rms = std::sqrt(s2 / m);
      for (std::size_t k = 0; k < seg.size(); ++k) {
        const double v = seg[k] / rms;
        white.push_back(v);
        if (k > 0 && std::isfinite(v) && std::isfinite(white[white.size() - 2])) {
          lag1 += v * white[white.size() - 2];
        }
        if (std::isfinite(v)) lag0 += v * v;
      }
      white.push_back(NAN);  // records do not join
      third.push_back(-1);
    }
    EXPECT_LT(worst_outside, 1e-3) << what;

    double s2 = 0.0, s4 = 0.0, biggest = 0.0, third_sq[3] = {0, 0, 0};
    int count_all = 0, third_n[3] = {0, 0, 0};
    for (std::size_t k = 0; k < white.size(); ++k) {
      const double v = white[k];
      if (!std::isfinite(v)) continue;
      s2 += v * v;
      s4 += v * v * v * v;
      biggest = std::max(biggest, std::abs(v));
      ++count_all;
      third_sq[third[k]] += v * v;
      ++third_n[third[k]];
    }
    const double var = s2 / count_all, kurtosis = s4 / count_all / (var * var);
    if (kind.iran_type == 0) {
      EXPECT_NEAR(kurtosis, 3.0, 4.0 * std::sqrt(24.0 / count_all)) << what;
    } else {
      EXPECT_NEAR(kurtosis, 1.8, 0.1) << what;
      EXPECT_LT(biggest, std::sqrt(3.0) * 1.2) << what;
    }
    EXPECT_NEAR(lag1 / lag0, 0.0, 4.0 / std::sqrt(1.0 * count_all)) << what;
    for (int t = 0; t < 3; ++t) {
      ASSERT_GT(third_n[t], 100) << what << " third " << t;
      EXPECT_NEAR(third_sq[t] / third_n[t] / var, 1.0,
                  4.0 * std::sqrt((kurtosis - 1.0) / third_n[t]))
          << what << " third " << t;
    }
    std::printf("%s: outside %.2e, kurtosis %.3f (N %d), lag-one %.4f, thirds %.3f %.3f %.3f\n",
                what.c_str(), worst_outside, kurtosis, count_all, lag1 / lag0,
                third_sq[0] / third_n[0] / var, third_sq[1] / third_n[1] / var,
                third_sq[2] / third_n[2] / var);
  }
}

TEST(Accelerogram, ZeroMeanAndNewNoiseEachCall) {
  for (const WindowNoise& kind : kKinds) {
    const testing::SmallModel t = small_case(kind.indxwind, kind.iran_type);
    RunState run = start_run(t.m);
    TdRandom random = start_td_random(123.0f);
    const PreparedCase p = t.prep(run);
    const TdLayout layout = get_npts_for_td_calcs(t.m, p, run);
    ShapingTables tables;
    prepare_shaping(t.m, p, layout, tables);
    std::vector<float> acc(static_cast<std::size_t>(layout.npw2)), previous;
    for (int sim = 0; sim < 3; ++sim) {
      acc_ts(t.m, random, acc.data(), layout, tables);
      double sum = 0.0, sum_abs = 0.0;
      for (float a : acc) {
        sum += a;
        sum_abs += std::fabs(a);
      }
      EXPECT_GT(sum_abs, 0.0);
      EXPECT_LT(std::fabs(sum), 1e-6 * sum_abs) << kind.indxwind << kind.iran_type << " " << sim;
      EXPECT_NE(acc, previous);
      previous = acc;
    }
  }
}

TEST(Accelerogram, ShapingIsOfAccelerationWhateverMotionTheCaseWasPreparedFor) {
  // The shaping tables of a case prepared for an oscillator are those of its ground
  // acceleration; tables made again (with FFT tables of the size kept) are the same.
  for (const WindowNoise& kind : kKinds) {
    testing::SmallModel t = small_case(kind.indxwind, kind.iran_type);
    RunState run = start_run(t.m);
    const PreparedCase p = t.prep(run);
    const TdLayout layout = get_npts_for_td_calcs(t.m, p, run);
    ShapingTables acc_tables, osc_tables;
    prepare_shaping(t.m, p, layout, acc_tables);
    t.c.iaorins = Response::oscillator;
    t.c.idva = Motion::displacement;
    t.c.perosc = 0.3f;
    const PreparedCase osc = t.prep(run);
    prepare_shaping(t.m, osc, layout, osc_tables);
    prepare_shaping(t.m, osc, layout, osc_tables);
    EXPECT_EQ(acc_tables.window, osc_tables.window);
    EXPECT_EQ(acc_tables.fas, osc_tables.fas);
    EXPECT_EQ(acc_tables.fas_nyquist, osc_tables.fas_nyquist);
    EXPECT_EQ(osc_tables.fft.size(), layout.npw2);
  }
}

TEST(Accelerogram, MeanSquareOfThePackedHarmonics) {
  // n = 8: harmonics 1..3 at [2,3], [4,5], [6,7]; [0] and [1] (zero frequency, Nyquist) left out.
  const float packed[] = {100.0f, -50.0f, 3.0f, 4.0f, 1.0f, 0.0f, 0.0f, -2.0f};
  EXPECT_FLOAT_EQ(avgsq_realft(packed, 8), (25.0f + 1.0f + 4.0f) / 3.0f);
}

}  // namespace
}  // namespace tremo
