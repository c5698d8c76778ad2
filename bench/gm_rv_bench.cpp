// Cost of one random-vibration estimate: nanoseconds per spect_amp call (from the fields of the
// parameter set, and with the case factors computed once as the engine does), spect_amp calls per
// gm_rv for an oscillator at 0.1, 1 and 10 s and for PGA and PGV, and gm_rv evaluations per
// second on one core. The model is the example params file (WNA generic rock, 100 bars,
// kappa 0.04 s, eps_int 1e-5, quadratic oscillator correction) at M 6.5, Rjb 10 km.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "model/distance.h"
#include "model/params_reader.h"
#include "model/source.h"
#include "model/spectrum.h"
#include "rv/gm_rv.h"
#include "rv/moments.h"

namespace {

using tremo::ParameterSet;

std::string example_params_file() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "examples" / "wna.params")
      .string();
}

// The example model set up for one case as the RV loop driver does: magnitude, distances,
// kappa with its fup, and the motion selected by the period (0 PGA, -1 PGV, > 0 oscillator).
void set_case(ParameterSet& ps, float perosc) {
  std::ostringstream summary;
  ps.magdist.amag = 6.5f;
  ps.magdist.rjb = 10.0f;
  ps.magdist.h4rjb2rrup = 0.0f;
  ps.magdist.rrup = ps.magdist.r = 10.0f;
  ps.magdist.rmod = tremo::rmod_calc(ps.magdist.r, ps.magdist.amag, ps.f_ff_params,
                                     ps.magdist.f_ff);
  ps.site_dimin_params.dkappadmag = 0.0f;
  ps.site_dimin_params.amagkref = 0.0f;
  tremo::get_fup(ps.site_dimin_params.fm, ps.site_dimin_params.akappa, ps.rv.amp_cutoff, summary,
                 ps.rv.fup);
  ps.rs.damp = 0.05f;
  ps.rs.perosc = perosc;
  if (perosc > 0.0f) {
    ps.const_params.iaorins = 2;
    ps.const_params.idva = 0;
  } else {
    ps.const_params.iaorins = 1;
    ps.const_params.idva = perosc == 0.0f ? 2 : 1;
  }
}

struct Setup {
  ParameterSet ps;
  std::ostringstream sink;
  Setup(float perosc) {
    ps.out = ps.err = &sink;
    tremo::get_params(ps, example_params_file(), false);
    set_case(ps, perosc);
  }
};

// spect_amp of the model, counting its calls.
struct CountingSpectrum {
  std::int64_t* calls;
  float operator()(ParameterSet& ps, float f) const {
    ++*calls;
    return tremo::spect_amp(ps, f);
  }
};

float period_of(const benchmark::State& state) {
  return static_cast<float>(state.range(0)) / 1000.0f;  // ms -> s; 0 PGA, -1000 PGV
}

void BM_SpectAmp(benchmark::State& state) {
  Setup s(period_of(state));
  float g = 0;
  tremo::gm_rv(s.ps, g);  // source scaling and amplitude constant of the case
  float f = 0.0f;
  const float df = s.ps.rv.fup / 4096.0f;
  for (auto _ : state) {
    f += df;
    if (f > s.ps.rv.fup) f = df;
    benchmark::DoNotOptimize(tremo::spect_amp(s.ps, f));
  }
  state.SetItemsProcessed(state.iterations());
}

// The same with the case factors computed once, as the RV engine evaluates the spectrum.
void BM_SpectAmpCase(benchmark::State& state) {
  Setup s(period_of(state));
  float g = 0;
  tremo::gm_rv(s.ps, g);
  tremo::CaseSpectrum spectrum(s.ps);
  float f = 0.0f;
  const float df = s.ps.rv.fup / 4096.0f;
  for (auto _ : state) {
    f += df;
    if (f > s.ps.rv.fup) f = df;
    benchmark::DoNotOptimize(spectrum(s.ps, f));
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_GmRv(benchmark::State& state) {
  Setup s(period_of(state));
  std::int64_t calls = 0;
  float g = 0;
  tremo::gm_rv(s.ps, g, CountingSpectrum{&calls});
  state.counters["spect_amp_calls"] = static_cast<double>(calls);
  state.counters["n_v76"] = s.ps.rv.n_v76;
  state.counters["gmim"] = g;
  for (auto _ : state) {
    tremo::gm_rv(s.ps, g);
    benchmark::DoNotOptimize(g);
  }
  state.SetItemsProcessed(state.iterations());
}

// Periods in ms: 0 is PGA, -1000 PGV.
BENCHMARK(BM_SpectAmp)->Arg(1000);
BENCHMARK(BM_SpectAmpCase)->Arg(1000);
BENCHMARK(BM_GmRv)->Arg(100)->Arg(1000)->Arg(10000)->Arg(0)->Arg(-1000);

}  // namespace

BENCHMARK_MAIN();
