// Time per RV value of the sweep programs' evaluation (evaluate_rv_case), side by side: the
// specified integration (the programs' own, single precision to eps_int) and the accurate one
// (double precision, converged), with Vanmarcke's peak factor and with Cartwright and
// Longuet-Higgins'. One value is one case of a sweep: PGV, PGA and 5 %-damped PSA at 21 periods
// from 0.01 to 10 s, at M 4, 5, 6, 7, 8 and Rjb 1, 10, 30, 100, 200 km, on the example model
// (WNA generic rock, kappa 0.04 s, quadratic oscillator correction) at eps_int 1e-5 and 2e-5.
// The accurate ones also with the values in an order that changes the case at every value
// (_interleaved), and (BM_AccurateMemoSize) the size of the memo of the cases' spectra against the
// cases such an order cycles through. One thread; report the per-value time (the inverse of
// items_per_second) with `uptime`.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "model/params_reader.h"
#include "rv/moments.h"
#include "sweep/case_setters.h"
#include "sweep/rv_case.h"

namespace {

std::string example_params_file() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "examples" / "wna.params")
      .string();
}

struct Grid {
  tremo::Model m;
  std::vector<tremo::Case> cases;
  float fup = 0;
  explicit Grid(float eps_int,
                const std::vector<float>& magnitudes = {4.0f, 5.0f, 6.0f, 7.0f, 8.0f},
                const std::vector<float>& distances = {1.0f, 10.0f, 30.0f, 100.0f, 200.0f}) {
    std::ostringstream sink;
    tremo::get_params(m, example_params_file(), false, sink);
    m.rv.eps_int = eps_int;
    tremo::Case c = tremo::make_case(m);
    c.dkappadmag = c.amagkref = 0.0f;
    c.damp = 0.05f;
    fup = tremo::get_fup(m.site_dimin_params.fm, c.akappa, m.rv.amp_cutoff);
    std::vector<float> periods = {-1.0f, 0.0f};
    for (int i = 0; i < 21; ++i) periods.push_back(0.01f * std::pow(10.0f, 3.0f * i / 20.0f));
    for (float amag : magnitudes) {
      for (float rjb : distances) {
        for (float t : periods) {
          tremo::set_magnitude(c, amag);
          c.magdist.rjb = rjb;
          tremo::set_rrup(c.magdist, tremo::DepthTerm{});
          tremo::set_finite_fault(m, c);
          c.perosc = t;
          cases.push_back(c);
        }
      }
    }
  }
};

// With `interleaved`, the same values with the periods outermost: every value is of another case
// than the one before it (as in a sweep over pairs of magnitude and distance a period at a time),
// so that each case's spectrum is found again among those the scratch's memo keeps (of the last
// `held` cases, by default SpectrumNodesMemo::kHeld).
void run(benchmark::State& state, float eps_int, const char* peak_factor, const char* integration,
         bool interleaved = false, Grid grid_of_cases = Grid(1e-5f), int held = 0) {
  Grid grid = std::move(grid_of_cases);
  grid.m.rv.eps_int = eps_int;
  if (interleaved) {
    const std::size_t per_case = 23, n_cases = grid.cases.size() / per_case;
    std::vector<tremo::Case> order;
    for (std::size_t t = 0; t < per_case; ++t) {
      for (std::size_t k = 0; k < n_cases; ++k) order.push_back(grid.cases[k * per_case + t]);
    }
    grid.cases = order;
  }
  const tremo::RvMethod method = tremo::rv_method(peak_factor, integration);
  std::ostringstream sink;
  std::size_t values = 0;
  int panels = 0;
  tremo::RvScratch scratch{tremo::MessageSink(sink, sink)};
  if (held > 0) scratch.spectrum_memo.held = held;
  for (auto _ : state) {
    // every pass evaluates each case's spectrum as a run does: none is kept from the pass before
    scratch.spectrum_memo.forget();
    tremo::RvRunState run = tremo::start_rv_run(grid.m);
    run.fup = grid.fup;
    for (const tremo::Case& c : grid.cases) {
      const tremo::RvEvaluation e = tremo::evaluate_rv_case(
          grid.m, c, run, scratch, tremo::StressShown::with_model_13, method);
      benchmark::DoNotOptimize(e.v.gmim_cgs);
    }
    panels = scratch.spectrum_memo.nb - 1;
    values += grid.cases.size();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(values));
  state.counters["cases"] = static_cast<double>(grid.cases.size() / 23);
  state.counters["panels"] = panels;
}

void BM_SpecifiedVanmarcke_eps1e5(benchmark::State& s) { run(s, 1e-5f, "", ""); }
void BM_AccurateVanmarcke_eps1e5(benchmark::State& s) { run(s, 1e-5f, "", "accurate"); }
void BM_SpecifiedClh_eps1e5(benchmark::State& s) { run(s, 1e-5f, "clh", ""); }
void BM_AccurateClh_eps1e5(benchmark::State& s) { run(s, 1e-5f, "clh", "accurate"); }
void BM_SpecifiedVanmarcke_eps2e5(benchmark::State& s) { run(s, 2e-5f, "", ""); }
void BM_AccurateVanmarcke_eps2e5(benchmark::State& s) { run(s, 2e-5f, "", "accurate"); }

void BM_AccurateVanmarcke_eps1e5_interleaved(benchmark::State& s) {
  run(s, 1e-5f, "", "accurate", true);
}
void BM_AccurateClh_eps1e5_interleaved(benchmark::State& s) { run(s, 1e-5f, "clh", "accurate", true); }

// The accurate memo's size (the cases it keeps: range 0) against the cases a sweep with the
// periods outermost cycles through (range 1: M 4-8 by as many steps times 5 distances), with
// Vanmarcke's peak factor.
void BM_AccurateMemoSize(benchmark::State& s) {
  std::vector<float> magnitudes;
  const auto n = static_cast<int>(s.range(1) / 5);
  for (int i = 0; i < n; ++i) magnitudes.push_back(4.0f + 4.0f * static_cast<float>(i) / static_cast<float>(n - 1));
  run(s, 1e-5f, "", "accurate", true, Grid(1e-5f, magnitudes), static_cast<int>(s.range(0)));
}

BENCHMARK(BM_AccurateMemoSize)
    ->ArgsProduct({{1, 32, 64, 128, 256}, {25, 60, 120, 240}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpecifiedVanmarcke_eps1e5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccurateVanmarcke_eps1e5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpecifiedClh_eps1e5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccurateClh_eps1e5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SpecifiedVanmarcke_eps2e5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccurateVanmarcke_eps2e5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccurateVanmarcke_eps1e5_interleaved)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AccurateClh_eps1e5_interleaved)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
