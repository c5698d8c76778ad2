// Cost of the table-driven exp/log (numerics/explog.h) against the C library's: throughput over an
// array of arguments in the ranges the engine uses, latency of a dependent chain, and the batch
// (SIMD) forms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "numerics/explog.h"

namespace {

// Arguments per pass, a fixed count so the items rate compares between benchmarks. It also serves
// as the larger batch length, where one call takes the whole array.
constexpr std::size_t kCount = 4096;

// The fixed seed gives the scalar and batch forms the same arguments in every run, so timings
// differ by the function and not by the data.
std::vector<double> exp_args() {
  std::mt19937_64 rng(1);
  std::uniform_real_distribution<double> u(-40.0, 5.0);
  std::vector<double> v(kCount);
  for (auto& x : v) x = u(rng);
  return v;
}

std::vector<double> log_args() {
  std::mt19937_64 rng(2);
  // Uniform in the logarithm, so each decade from 1e-4 to 1e6 gets about the same share of
  // arguments. A plain uniform draw would put about nine tenths of them above 1e5.
  std::uniform_real_distribution<double> u(std::log(1e-4), std::log(1e6));
  std::vector<double> v(kCount);
  for (auto& x : v) x = std::exp(u(rng));
  return v;
}

template <double (*F)(double)>
void throughput(benchmark::State& state, const std::vector<double>& xs) {
  std::vector<double> ys(xs.size());
  for (auto _ : state) {
    for (std::size_t i = 0; i < xs.size(); ++i) ys[i] = F(xs[i]);
    // Letting the pointer escape and then clobbering memory makes the compiler treat the stores to
    // ys as observed; otherwise it could drop the loop.
    benchmark::DoNotOptimize(ys.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * xs.size()));
}

// std::exp is an overload set, so this wrapper gives the templates one function of type
// double(double).
double std_exp(double x) { return std::exp(x); }
double std_log(double x) { return std::log(x); }

void BM_StdExp(benchmark::State& s) { throughput<std_exp>(s, exp_args()); }
void BM_ElemExp(benchmark::State& s) { throughput<tremo::elem::exp>(s, exp_args()); }
void BM_StdLog(benchmark::State& s) { throughput<std_log>(s, log_args()); }
void BM_ElemLog(benchmark::State& s) { throughput<tremo::elem::log>(s, log_args()); }

// Latency: each argument depends on the previous result (x -> f(x) stays in range).
template <double (*F)(double)>
void latency(benchmark::State& state, double x0, double a, double b) {
  double x = x0;
  for (auto _ : state) {
    // The next call can't start until x is known, so calls can't overlap. With exp, a = -3 and b =
    // 1, x goes from -1 to -2.632 to -2.928 and settles near -2.947.
    for (int i = 0; i < 1000; ++i) x = a + b * F(x);
    benchmark::DoNotOptimize(x);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
void BM_StdExpLatency(benchmark::State& s) { latency<std_exp>(s, -1.0, -3.0, 1.0); }
void BM_ElemExpLatency(benchmark::State& s) { latency<tremo::elem::exp>(s, -1.0, -3.0, 1.0); }
// Here x goes from 10 to 12.303 to 12.510 and settles near 12.53, so the argument stays positive.
void BM_StdLogLatency(benchmark::State& s) { latency<std_log>(s, 10.0, 10.0, 1.0); }
void BM_ElemLogLatency(benchmark::State& s) { latency<tremo::elem::log>(s, 10.0, 10.0, 1.0); }

void BM_ElemExpN(benchmark::State& state) {
  const std::vector<double> xs = exp_args();
  std::vector<double> ys(xs.size());
  const auto n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    // Only full batches run; a shorter tail is left out. For n = 24 that is 170 calls covering
    // 4080 of the 4096 arguments.
    for (std::size_t i = 0; i + n <= xs.size(); i += n) {
      tremo::elem::exp_n(xs.data() + i, ys.data() + i, n);
    }
    benchmark::DoNotOptimize(ys.data());
    benchmark::ClobberMemory();
  }
  // Dividing and multiplying back by n counts just the arguments the loop processed, 4080 for n =
  // 24 and 4096 for n = kCount.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (xs.size() / n * n)));
}
void BM_ElemLogN(benchmark::State& state) {
  const std::vector<double> xs = log_args();
  std::vector<double> ys(xs.size());
  const auto n = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    for (std::size_t i = 0; i + n <= xs.size(); i += n) {
      tremo::elem::log_n(xs.data() + i, ys.data() + i, n);
    }
    benchmark::DoNotOptimize(ys.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * (xs.size() / n * n)));
}

BENCHMARK(BM_StdExp);
BENCHMARK(BM_ElemExp);
BENCHMARK(BM_StdLog);
BENCHMARK(BM_ElemLog);
BENCHMARK(BM_StdExpLatency);
BENCHMARK(BM_ElemExpLatency);
BENCHMARK(BM_StdLogLatency);
BENCHMARK(BM_ElemLogLatency);
BENCHMARK(BM_ElemExpN)->Arg(24)->Arg(kCount);
BENCHMARK(BM_ElemLogN)->Arg(24)->Arg(kCount);

}  // namespace

BENCHMARK_MAIN();
