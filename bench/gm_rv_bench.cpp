// Cost of one random-vibration estimate: nanoseconds per spect_amp call (with a fresh spectrum
// scratch at each call, and with one scratch for the walk as the engine does), spect_amp calls per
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
#include "model/case.h"
#include "model/spectrum.h"
#include "rv/gm_rv.h"
#include "rv/moments.h"

namespace {

std::string example_params_file() {
  return (std::filesystem::path(__FILE__).parent_path().parent_path() / "examples" / "wna.params")
      .string();
}

// The example model and one case of it as the RV loop driver sets it up: magnitude, distances,
// kappa with its fup, and the motion selected by the period (0 PGA, -1 PGV, > 0 oscillator).
struct Setup {
  tremo::Model m;
  tremo::Case c;
  std::ostringstream sink_text;
  tremo::RvScratch scratch{tremo::MessageSink(sink_text, sink_text)};
  tremo::RvRunState run;
  explicit Setup(float perosc) {
    tremo::get_params(m, example_params_file(), false, sink_text);
    c = tremo::make_case(m);
    c.magdist.amag = 6.5f;
    c.magdist.rjb = 10.0f;
    c.magdist.h4rjb2rrup = 0.0f;
    c.magdist.rrup = c.magdist.r = 10.0f;
    c.magdist.rmod = tremo::rmod_calc(c.magdist.r, c.magdist.amag, m.f_ff_params, c.magdist.f_ff);
    c.dkappadmag = 0.0f;
    c.amagkref = 0.0f;
    c.damp = 0.05f;
    c.perosc = perosc;
    if (perosc > 0.0f) {
      c.iaorins = tremo::Response::oscillator;
      c.idva = tremo::Motion::displacement;
    } else {
      c.iaorins = tremo::Response::ground;
      c.idva = perosc == 0.0f ? tremo::Motion::acceleration : tremo::Motion::velocity;
    }
    run = tremo::start_rv_run(m);
    run.fup = tremo::get_fup(m.site_dimin_params.fm, c.akappa, m.rv.amp_cutoff);
  }
};

// spect_amp of the case, counting its calls.
struct CountingSpectrum {
  std::int64_t* calls;
  tremo::CaseSpectrum* spectrum;
  float operator()(float f) const {
    ++*calls;
    return (*spectrum)(f);
  }
};

float period_of(const benchmark::State& state) {
  return static_cast<float>(state.range(0)) / 1000.0f;  // ms -> s; 0 PGA, -1000 PGV
}

// spect_amp with a fresh spectrum scratch at each call (a search of the amplification table).
void BM_SpectAmp(benchmark::State& state) {
  Setup s(period_of(state));
  const tremo::PreparedCase p = tremo::prepare(s.m, s.c, s.run);
  float f = 0.0f;
  const float df = s.run.fup / 4096.0f;
  for (auto _ : state) {
    f += df;
    if (f > s.run.fup) f = df;
    tremo::SpectrumScratch fresh;
    benchmark::DoNotOptimize(tremo::spect_amp(s.m, p, f, fresh));
  }
  state.SetItemsProcessed(state.iterations());
}

// The same with one scratch for the walk, as the RV engine evaluates the spectrum.
void BM_SpectAmpCase(benchmark::State& state) {
  Setup s(period_of(state));
  const tremo::PreparedCase p = tremo::prepare(s.m, s.c, s.run);
  tremo::CaseSpectrum spectrum(s.m, p);
  float f = 0.0f;
  const float df = s.run.fup / 4096.0f;
  for (auto _ : state) {
    f += df;
    if (f > s.run.fup) f = df;
    benchmark::DoNotOptimize(spectrum(f));
  }
  state.SetItemsProcessed(state.iterations());
}

// One evaluation: prepare and gm_rv, as a program does per case.
void BM_GmRv(benchmark::State& state) {
  Setup s(period_of(state));
  std::int64_t calls = 0;
  {
    const tremo::PreparedCase p = tremo::prepare(s.m, s.c, s.run);
    tremo::CaseSpectrum spectrum(s.m, p);
    const tremo::RvResult r =
        tremo::gm_rv(s.m, p, s.run, s.scratch, CountingSpectrum{&calls, &spectrum}, nullptr);
    state.counters["spect_amp_calls"] = static_cast<double>(calls);
    state.counters["n_v76"] = r.n_v76;
    state.counters["gmim"] = r.gmim;
  }
  for (auto _ : state) {
    const tremo::PreparedCase p = tremo::prepare(s.m, s.c, s.run);
    benchmark::DoNotOptimize(tremo::gm_rv(s.m, p, s.run, s.scratch).gmim);
  }
  state.SetItemsProcessed(state.iterations());
}

// Periods in ms: 0 is PGA, -1000 PGV.
BENCHMARK(BM_SpectAmp)->Arg(1000);
BENCHMARK(BM_SpectAmpCase)->Arg(1000);
BENCHMARK(BM_GmRv)->Arg(100)->Arg(1000)->Arg(10000)->Arg(0)->Arg(-1000);

}  // namespace

BENCHMARK_MAIN();
