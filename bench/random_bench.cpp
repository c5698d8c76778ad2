// The serial random draw of the time-domain simulations: GaussianDraw::draw (the uniforms and
// polar points of `count` Gaussian deviates, in the order gasdev takes them) and, for scale, the
// same deviates from as many gasdev calls and from ran1 alone. The generator runs on from
// iteration to iteration, as it does from simulation to simulation of a run. Also the seeds
// alone (minimal_standard_run), as draw() takes them.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "numerics/random.h"

namespace {

using namespace tremo;

void BM_GaussianDraw(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  int seed = -123;
  RandomState random;
  GaussianDraw draw;
  draw.draw(seed, random, count);  // the buffers, once
  for (auto _ : state) {
    draw.draw(seed, random, count);
    benchmark::DoNotOptimize(draw.size());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

// The draw and the deviates: what a simulation takes of the generator in all.
void BM_GaussianDrawAndDeviates(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  int seed = -123;
  RandomState random;
  GaussianDraw draw;
  std::vector<float> out(count);
  for (auto _ : state) {
    draw.draw(seed, random, count);
    draw.deviates(0, count, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

// The seeds alone, a block of draw() at a time.
void BM_MinimalStandardRun(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  std::vector<int> out(count);
  int seed = 123;
  for (auto _ : state) {
    minimal_standard_run(seed, out.data(), count);
    seed = out.back();
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

void BM_GasdevLoop(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  int seed = -123;
  RandomState random;
  std::vector<float> out(count);
  for (auto _ : state) {
    for (float& v : out) v = gasdev(seed, random);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

void BM_Ran1Loop(benchmark::State& state) {
  const auto count = static_cast<std::size_t>(state.range(0));
  int seed = -123;
  RandomState random;
  std::vector<float> out(count);
  for (auto _ : state) {
    for (float& v : out) v = ran1(seed, random);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(count));
}

BENCHMARK(BM_GaussianDraw)->Arg(1)->Arg(1001)->Arg(16384)->Arg(30000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GaussianDrawAndDeviates)->Arg(16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MinimalStandardRun)->Arg(2048)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GasdevLoop)->Arg(16384)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Ran1Loop)->Arg(16384)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
