#include "td/accelerogram.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

#include "td/series.h"
#include "model/spectrum.h"
#include "td/td_model_fixture.h"
#include "util/random.h"

namespace tremo {
namespace {

using cd = std::complex<double>;

// A 10 s record: durex 5 s, tshift 2 s, dt 0.01 s give samples 201..726 of 1024.
td_test::TdModel small_case(int indxwind, int iran_type) {
  td_test::TdModel t = td_test::simple_model(5.0f);
  t.m.tdsim_params.tshift = 2.0f;
  t.m.wind_params.indxwind = indxwind;
  t.m.wind_params.f_tb2te = 0.5f;  // exponential: te = 2.5 s, window over 3.75 s
  t.m.tdsim_params.iran_type = iran_type;
  return t;
}

// A run of the model with the generator seeded by -123.
RunState seeded_run(const Model& m) {
  RunState run = start_run(m);
  run.iseed = -123;
  return run;
}

// Direct transform sum_k x_k e^{+2 pi i j k / n} in double precision, j = 0..n/2.
std::vector<cd> dft_half(const std::vector<double>& x) {
  const std::size_t n = x.size();
  std::vector<cd> out(n / 2 + 1);
  for (std::size_t j = 0; j <= n / 2; ++j) {
    cd sum = 0.0;
    for (std::size_t k = 0; k < n; ++k) {
      const double phase = 2.0 * std::numbers::pi * static_cast<double>((j * k) % n) / n;
      sum += x[k] * cd(std::cos(phase), std::sin(phase));
    }
    out[j] = sum;
  }
  return out;
}

struct WindowNoise {
  int indxwind, iran_type;
};
const WindowNoise kKinds[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};

TEST(Accelerogram, SpectrumIsTheModelTimesTheNormalisedNoise) {
  for (const WindowNoise& kind : kKinds) {
    const td_test::TdModel t = small_case(kind.indxwind, kind.iran_type);
    RunState run = seeded_run(t.m);
    const PreparedCase p = t.prep(run);
    const TdLayout layout = get_npts_for_td_calcs(t.m, p, run);
    ASSERT_EQ(layout.npw2, 1024);
    const int n = layout.npw2;
    const double dt = t.m.tdsim_params.dt;

    // The noise the record starts from: the same generator, seed and window.
    std::vector<double> noise(static_cast<std::size_t>(n), 0.0);
    {
      RandomState rs;
      int seed = -123;
      const WindExpCoefficients coef =
          wind_exp_coefficients(t.m.wind_params.eps_w, t.m.wind_params.eta_w);
      for (int i = layout.nstart; i <= layout.nstop; ++i) {
        const float x = kind.iran_type == 0 ? gasdev(seed, rs) : ran1(seed, rs) - 0.5f;
        const float w =
            kind.indxwind == 0
                ? wind_box(i, layout.nstart, layout.nstop, layout.ntaper)
                : wind_exp(static_cast<float>(dt * (i - layout.nstart)), layout.te, coef);
        noise[static_cast<std::size_t>(i - 1)] = static_cast<double>(x) * w;
      }
    }
    const std::vector<cd> nf = dft_half(noise);
    double avgsq = 0.0;
    for (int j = 1; j < n / 2; ++j) avgsq += std::norm(nf[static_cast<std::size_t>(j)]);
    const double sqavg = std::sqrt(avgsq / (n / 2 - 1));

    std::vector<float> acc(static_cast<std::size_t>(n));
    ShapingTables tables;
    prepare_shaping(t.m, p, layout, tables);
    acc_ts(t.m, run, acc.data(), layout, tables);
    std::vector<double> accd(acc.begin(), acc.end());
    const std::vector<cd> af = dft_half(accd);

    // The model's acceleration spectrum at the harmonics, each evaluated afresh.
    auto model_amp = [&](float f) {
      SpectrumScratch scratch;
      return spect_amp(t.m, p, f, scratch);
    };
    const double df = 1.0 / (n * dt);
    std::vector<cd> expect(static_cast<std::size_t>(n / 2 + 1), 0.0);
    double biggest = 0.0;
    for (int j = 1; j <= n / 2; ++j) {
      const float f = j < n / 2 ? static_cast<float>(j * df) : static_cast<float>(0.5 / dt);
      const cd e = nf[static_cast<std::size_t>(j)] * (model_amp(f) / sqavg);
      expect[static_cast<std::size_t>(j)] = e;
      biggest = std::max(biggest, std::abs(e));
    }
    for (int j = 1; j <= n / 2; ++j) {
      const cd got = af[static_cast<std::size_t>(j)] * dt;
      const cd want = expect[static_cast<std::size_t>(j)];
      ASSERT_LT(std::abs(got - want), 1e-5 * std::abs(want) + 2e-6 * biggest)
          << "window " << kind.indxwind << ", noise " << kind.iran_type << ", harmonic " << j;
    }
    EXPECT_LT(std::abs(af[0]) * dt, 1e-6 * biggest);
  }
}

TEST(Accelerogram, ZeroMeanAndNewNoiseEachCall) {
  for (const WindowNoise& kind : kKinds) {
    const td_test::TdModel t = small_case(kind.indxwind, kind.iran_type);
    RunState run = seeded_run(t.m);
    const PreparedCase p = t.prep(run);
    const TdLayout layout = get_npts_for_td_calcs(t.m, p, run);
    ShapingTables tables;
    prepare_shaping(t.m, p, layout, tables);
    std::vector<float> acc(static_cast<std::size_t>(layout.npw2)), previous;
    for (int sim = 0; sim < 3; ++sim) {
      acc_ts(t.m, run, acc.data(), layout, tables);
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
    td_test::TdModel t = small_case(kind.indxwind, kind.iran_type);
    RunState run = seeded_run(t.m);
    const PreparedCase p = t.prep(run);
    const TdLayout layout = get_npts_for_td_calcs(t.m, p, run);
    ShapingTables acc_tables, osc_tables;
    prepare_shaping(t.m, p, layout, acc_tables);
    t.c.iaorins = 2;
    t.c.idva = 0;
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
