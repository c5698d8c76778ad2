// Time per RV value of the any-spectrum engine: one acceleration Fourier spectrum of 2,048 points
// (a single-corner source spectrum with kappa, log-spaced over 0.01-100 Hz), PSA at 1,000
// log-spaced periods of 0.01-10 s, 5 % damping, one thread; the counter "per_value" is the CPU
// time of one value (moments, peak factor, rms). The spectrum's plan (made once a spectrum) is
// timed apart, and the moments alone; and an inverse of 30 periods. bench/rvt_per_value.sh prints these
// beside the programs' engine.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "rvt/inverse.h"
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

// Inverse RV of 30 smooth target PSA (0.01-10 s, made by the forward engine from the bench
// spectrum), to the default tolerance 1e-3.
void BM_RvtInverse30(benchmark::State& state) {
  const SampledSpectrum s(kFreqs, kFas);
  const std::vector<double> periods = grid(0.01, 10.0, 30);
  std::vector<double> psa;
  for (double t : periods) psa.push_back(rv_value(s, 6.0, Response::oscillator(t, 0.05)).value);
  double worst = 0;
  for (auto _ : state) {
    const InverseResult r = inverse_rvt(periods, psa, 6.0);
    worst = r.max_misfit;
    benchmark::DoNotOptimize(r.fas.data());
  }
  state.counters["max_misfit"] = worst;
}
BENCHMARK(BM_RvtInverse30)->Unit(benchmark::kMillisecond);

// The yardstick: the plain ratio iteration, A <- A x target/computed at the control points, 30
// passes from the same start, on the same spectral form (the control points and their
// extrapolation); max_misfit is where it ends.
void BM_RatioIteration30(benchmark::State& state) {
  const SampledSpectrum s(kFreqs, kFas);
  const std::vector<double> periods = grid(10.0, 0.01, 30);  // ascending frequency
  std::vector<double> psa, cf;
  for (double t : periods) {
    psa.push_back(rv_value(s, 6.0, Response::oscillator(t, 0.05)).value);
    cf.push_back(1.0 / t);
  }
  const std::vector<double> out_f = grid(cf.front() / 10, cf.back() * 10, 400);
  double worst = 0;
  for (auto _ : state) {
    std::vector<double> ca(cf.size());
    for (std::size_t i = 0; i < cf.size(); ++i) {
      const double pf = davenport_peak_factor(std::max(2.0 * cf[i] * 6.0, 1.33));
      const double to = 1.0 / (2.0 * M_PI * 0.05 * cf[i]);
      ca[i] = psa[i] / pf * std::sqrt(2.0 * 0.05 * (6.0 + to) / (M_PI * cf[i]));
    }
    for (int pass = 0; pass <= 30; ++pass) {
      std::vector<double> f = out_f;
      f.insert(f.end(), cf.begin(), cf.end());
      std::sort(f.begin(), f.end());
      f.erase(std::unique(f.begin(), f.end()), f.end());
      const SampledSpectrum trial(f, spectrum_from_control(cf, ca, f));
      worst = 0;
      for (std::size_t i = 0; i < cf.size(); ++i) {
        const double v = rv_value(trial, 6.0, Response::oscillator(periods[i], 0.05)).value;
        worst = std::max(worst, std::abs(v / psa[i] - 1));
        if (pass < 30) ca[i] *= psa[i] / v;
      }
    }
  }
  state.counters["max_misfit"] = worst;
}
BENCHMARK(BM_RatioIteration30)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
