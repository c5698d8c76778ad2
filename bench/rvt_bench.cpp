// Time per RV value of the any-spectrum engine: one acceleration Fourier spectrum of 2,048 points
// (a single-corner source spectrum with kappa, log-spaced over 0.01-100 Hz), PSA at 1,000
// log-spaced periods of 0.01-10 s, 5 % damping, one thread; the counter "per_value" is the CPU
// time of one value (moments, peak factor, rms). The spectrum's plan (made once a spectrum) is
// timed apart, and the moments and the peak factors alone. bench/rvt_per_value.sh prints these
// beside the programs' engine.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "rvt/rvt.h"

namespace {

using namespace tremo::rvt;

std::vector<double> grid(double lo, double hi, int n) {
  std::vector<double> v(n);
  for (int i = 0; i < n; ++i) v[i] = lo * std::pow(hi / lo, double(i) / (n - 1));
  return v;
}

std::vector<double> source_spectrum(const std::vector<double>& f) {
  std::vector<double> a(f.size());
  const double fc = 0.35, kappa = 0.04;
  for (std::size_t i = 0; i < f.size(); ++i) {
    const double w = 2 * M_PI * f[i];
    a[i] = 50.0 * w * w / (1 + (f[i] / fc) * (f[i] / fc)) * std::exp(-M_PI * kappa * f[i]) /
           std::pow(1 + f[i], 0.2);
  }
  return a;
}

const std::vector<double> kFreqs = grid(0.01, 100.0, 2048);
const std::vector<double> kFas = source_spectrum(kFreqs);
const std::vector<double> kPeriods = grid(0.01, 10.0, 1000);

void BM_RvtPsaPerValue(benchmark::State& state) {
  const SampledSpectrum s(kFreqs, kFas);
  RvSettings settings;
  settings.peak_factor = &peak_factor_method(peak_factor_names()[state.range(0)]);
  std::vector<RvValue> out(kPeriods.size());
  for (auto _ : state) {
    rv_psa(s, 6.0, kPeriods, 0.05, settings, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(std::string(settings.peak_factor->name()));
  state.counters["per_value"] = benchmark::Counter(
      double(kPeriods.size()), benchmark::Counter::kIsIterationInvariantRate |
                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_RvtPsaPerValue)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_RvtMomentsPerValue(benchmark::State& state) {
  const SampledSpectrum s(kFreqs, kFas);
  for (auto _ : state) {
    double sum = 0;
    for (double t : kPeriods) sum += moments(s, Response::oscillator(t, 0.05)).m0;
    benchmark::DoNotOptimize(sum);
  }
  state.counters["per_value"] = benchmark::Counter(
      double(kPeriods.size()), benchmark::Counter::kIsIterationInvariantRate |
                                   benchmark::Counter::kInvert);
}
BENCHMARK(BM_RvtMomentsPerValue)->Unit(benchmark::kMillisecond);

void BM_RvtSpectrumPlan(benchmark::State& state) {
  for (auto _ : state) {
    SampledSpectrum s(kFreqs, kFas);
    benchmark::DoNotOptimize(&s);
  }
}
BENCHMARK(BM_RvtSpectrumPlan)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
