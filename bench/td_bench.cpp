// Time of one time-domain simulation at series of 8192 and 32768 samples, split into its parts:
// the windowed noise, the FFT pair, the whole accelerogram (noise + FFT + shaping), the window
// and spectrum tables made once per case, the record measures, and the oscillator passes (steps
// per second, one period at a time and several together).
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <numbers>
#include <sstream>
#include <vector>

#include "support/small_model.h"
#include "td/accelerogram.h"
#include "td/gm_td.h"
#include "td/measures.h"
#include "td/oscillator.h"
#include "numerics/fft.h"
#include "numerics/random.h"
#include "numerics/stats.h"

namespace {

using namespace tremo;

// A case whose layout has the requested number of samples: dt 0.01 s, tshift 20 s, a box
// window of durex 20 s (8192 samples) or 150 s (32768 samples).
struct BenchCase {
  testing::SmallModel t;
  Model& m = t.m;
  RunState run;
  TdRandom random;
  PreparedCase p;
  TdLayout layout;
  ShapingTables tables;
  explicit BenchCase(int npw2) : t(testing::td_model(npw2 <= 8192 ? 20.0f : 150.0f)) {
    run = start_run(m);
    p = t.prep(run);
    layout = get_npts_for_td_calcs(m, p, run);
    random = start_td_random(123.0f);
    if (layout.npw2 != npw2) std::abort();
    prepare_shaping(m, p, layout, tables);
  }
};

// The 20 periods of a typical run, log-spaced from 0.01 s to 10 s.
std::vector<float> typical_omegas() {
  std::vector<float> omega;
  for (int j = 0; j < 20; ++j) {
    const double per = 0.01 * std::pow(1000.0, j / 19.0);
    omega.push_back(static_cast<float>(2.0 * std::numbers::pi / per));
  }
  return omega;
}

void BM_Noise(benchmark::State& state) {
  BenchCase c(static_cast<int>(state.range(0)));
  std::vector<float> s(static_cast<std::size_t>(c.layout.npw2));
  for (auto _ : state) {
    for (int i = c.layout.nstart; i <= c.layout.nstop; ++i) {
      s[static_cast<std::size_t>(i - 1)] =
          gasdev(c.random.iseed, c.random.state) *
          c.tables.window[static_cast<std::size_t>(i - c.layout.nstart)];
    }
    benchmark::DoNotOptimize(s.data());
  }
  state.counters["deviates"] = c.layout.nstop - c.layout.nstart + 1;
}

void BM_FftPair(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<float> s(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) s[static_cast<std::size_t>(i)] = std::sin(0.01f * i);
  for (auto _ : state) {
    realft(s.data(), n, 1);
    realft(s.data(), n, -1);
    benchmark::DoNotOptimize(s.data());
  }
}

void BM_Accelerogram(benchmark::State& state) {
  BenchCase c(static_cast<int>(state.range(0)));
  std::vector<float> acc(static_cast<std::size_t>(c.layout.npw2));
  for (auto _ : state) {
    acc_ts(c.m, c.random, acc.data(), c.layout, c.tables);
    benchmark::DoNotOptimize(acc.data());
  }
}

// Once per case: window weights and the model spectrum at every harmonic.
void BM_PrepareShaping(benchmark::State& state) {
  BenchCase c(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    prepare_shaping(c.m, c.p, c.layout, c.tables);
    benchmark::DoNotOptimize(c.tables.fas.data());
  }
}

void BM_Measures(benchmark::State& state) {
  BenchCase c(static_cast<int>(state.range(0)));
  const int n = c.layout.npw2;
  std::vector<float> acc(static_cast<std::size_t>(n)), vel(acc.size()), sq(acc.size());
  acc_ts(c.m, c.random, acc.data(), c.layout, c.tables);
  for (auto _ : state) {
    acc2vd(acc.data(), n, 0.01f, 0.0f, vel.data());
    accsqint(acc.data(), n, 0.01f, sq.data());
    benchmark::DoNotOptimize(significant_durations(sq.data(), n, 0.01f));
    float vmin = 0, vmax = 0;
    mnmax(acc.data(), 1, n, 1, vmin, vmax);
    mnmax(vel.data(), 1, n, 1, vmin, vmax);
    benchmark::DoNotOptimize(vmax);
  }
}

// One oscillator pass over the record.
void BM_OscillatorOne(benchmark::State& state) {
  BenchCase c(static_cast<int>(state.range(0)));
  const int n = c.layout.npw2;
  std::vector<float> acc(static_cast<std::size_t>(n));
  acc_ts(c.m, c.random, acc.data(), c.layout, c.tables);
  const float omega = 2.0f * std::numbers::pi_v<float>;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rs_calc(acc.data(), n, omega, 0.05f, 0.01f, 0.0f, 0.0f));
  }
  state.counters["steps/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * (n - 1),
                                                 benchmark::Counter::kIsRate);
}

// The 20 typical periods in one call, as gm_td runs them.
void BM_Oscillator20(benchmark::State& state) {
  BenchCase c(static_cast<int>(state.range(0)));
  const int n = c.layout.npw2;
  std::vector<float> acc(static_cast<std::size_t>(n)), sd(20);
  acc_ts(c.m, c.random, acc.data(), c.layout, c.tables);
  const std::vector<float> omega = typical_omegas();
  for (auto _ : state) {
    rs_calc_many(acc.data(), n, omega.data(), 20, 0.05f, 0.01f, sd.data());
    benchmark::DoNotOptimize(sd.data());
  }
  state.counters["steps/s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * 20.0 * (n - 1), benchmark::Counter::kIsRate);
}

// Whole simulations through gm_td with 20 periods (per simulation: time / nsims).
void BM_GmTdPerSimulation(benchmark::State& state) {
  BenchCase c(static_cast<int>(state.range(0)));
  const int nsims = 10;
  c.m.tdsim_params.nsims = nsims;
  std::vector<float> per;
  if (state.range(1) != 0) {
    for (float w : typical_omegas()) per.push_back(2.0f * std::numbers::pi_v<float> / w);
  }
  for (auto _ : state) {
    const TdResults r = gm_td(c.m, c.p, c.layout, per);
    benchmark::DoNotOptimize(r.pga_am);
  }
  state.SetItemsProcessed(state.iterations() * nsims);
}

BENCHMARK(BM_Noise)->Arg(8192)->Arg(32768)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FftPair)->Arg(8192)->Arg(32768)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Accelerogram)->Arg(8192)->Arg(32768)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrepareShaping)->Arg(8192)->Arg(32768)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Measures)->Arg(8192)->Arg(32768)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OscillatorOne)->Arg(8192)->Arg(32768)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Oscillator20)->Arg(8192)->Arg(32768)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GmTdPerSimulation)
    ->Args({8192, 0})
    ->Args({8192, 1})
    ->Args({32768, 0})
    ->Args({32768, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
