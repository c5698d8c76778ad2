// Time of the real-series FFT at the lengths of typical accelerograms.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "numerics/fft.h"

namespace {

// Times a forward and an inverse transform together, including the copy that restores the input.
void BM_RealftForwardInverse(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<float> series(n);
  // A slow wave of about 628 samples per period plus a faster one of about 17, so the input is
  // smooth, non-zero and the same in every run.
  for (int j = 0; j < n; ++j) series[j] = std::sin(0.01f * j) + 0.5f * std::cos(0.37f * j);
  std::vector<float> data(n);
  for (auto _ : state) {
    // The transform overwrites its buffer, so each pass starts again from the series; otherwise
    // values would carry over between iterations. The sizes match, so the copy doesn't allocate.
    data = series;
    tremo::realft(data.data(), n, 1);
    tremo::realft(data.data(), n, -1);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  // Two items per iteration, one for each direction.
  state.SetItemsProcessed(state.iterations() * 2);
}

void BM_RealftForward(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  std::vector<float> series(n);
  for (int j = 0; j < n; ++j) series[j] = std::sin(0.01f * j) + 0.5f * std::cos(0.37f * j);
  std::vector<float> data(n);
  for (auto _ : state) {
    data = series;
    tremo::realft(data.data(), n, 1);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
}

// The same pair with the twiddle factors and bit-reversal swaps taken from tables of the size.
void BM_RealftForwardInverseTables(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  // Built before the timed loop and for the same n as the calls, so the result excludes the cost
  // of making the tables.
  const tremo::FftTables tables(n);
  std::vector<float> series(n);
  for (int j = 0; j < n; ++j) series[j] = std::sin(0.01f * j) + 0.5f * std::cos(0.37f * j);
  std::vector<float> data(n);
  for (auto _ : state) {
    data = series;
    tremo::realft(data.data(), n, 1, tables);
    tremo::realft(data.data(), n, -1, tables);
    benchmark::DoNotOptimize(data.data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * 2);
}

}  // namespace

// Both lengths are powers of two, 2^13 and 2^15.
BENCHMARK(BM_RealftForward)->Arg(8192)->Arg(32768);
BENCHMARK(BM_RealftForwardInverse)->Arg(8192)->Arg(32768);
BENCHMARK(BM_RealftForwardInverseTables)->Arg(8192)->Arg(32768);
BENCHMARK_MAIN();
