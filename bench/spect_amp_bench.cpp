// Nanoseconds per spect_amp call on a realistic case: a single-corner source at M 6.5 and 100 bars,
// two-segment spreading, three-segment Q, a 12-point crustal amplification curve, kappa 0.04 s,
// a low-cut filter, and a 5 %-damped oscillator (the RV engine's integrand).
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cmath>

#include "model/spectral_model.h"
#include "model/spectrum_batch.h"

namespace {

struct RealisticCase {
  tremo::Model m;
  tremo::PreparedCase p;
};

RealisticCase realistic_case(int iaorins) {
  RealisticCase rc;
  tremo::Model& ps = rc.m;
  auto& cp = ps.const_params;
  cp.rho = 2.8f, cp.beta = 3.7f, cp.prtitn = 0.707f, cp.rtp = 0.55f, cp.fs = 2.0f;
  ps.source_shape_params.numsource = 1;
  ps.source_shape_params.pf_a = 2.0f, ps.source_shape_params.pd_a = 1.0f;
  ps.stress_specification_params.istress_model = 1;
  ps.stress_specification_params.stressc = 100.0f;
  auto& g = ps.gsprd_params;
  g.r_ref = 1.0f, g.i_gsprd_option = 0, g.nsegs = 2;
  g.rlow[0] = 1.0f, g.rlow[1] = 40.0f;
  g.a_s[0] = -1.3f, g.a_s[1] = -0.5f;
  auto& q = ps.q_params;
  q.fr1 = 1.0f, q.Qr1 = 180.0f, q.s1 = 0.45f, q.ft1 = 2.0f, q.ft2 = 5.0f;
  q.fr2 = 10.0f, q.qr2 = 700.0f, q.s2 = 0.5f, q.c_q = 3.7f;
  const std::array<float, 12> famp = {0.01f, 0.09f, 0.16f, 0.51f, 0.84f, 1.25f,
                                      2.26f, 3.17f, 6.05f, 16.6f, 61.2f, 100.0f};
  const std::array<float, 12> amp = {1.0f,  1.10f, 1.18f, 1.42f, 1.58f, 1.74f,
                                     2.06f, 2.25f, 2.58f, 3.13f, 4.00f, 4.40f};
  ps.site_amp_params.namps = 12;
  for (int i = 0; i < 12; ++i) ps.site_amp_params.famp[i] = famp[i], ps.site_amp_params.amp[i] = amp[i];
  ps.site_dimin_params.akappa = 0.04f;
  ps.lowcut_filter__params.fcut = 0.05f, ps.lowcut_filter__params.norder = 4;
  tremo::Case c = tremo::make_case(ps);
  c.magdist.amag = 6.5f;
  c.magdist.rrup = 30.0f, c.magdist.rmod = 32.0f;
  c.iaorins = static_cast<tremo::Response>(iaorins), c.idva = tremo::Motion::acceleration;
  c.perosc = 0.2f, c.damp = 0.05f;
  rc.p = tremo::prepare(ps, c, tremo::start_run(ps));
  return rc;
}

// spect_amp at 256 log-spaced frequencies from 0.01 to 100 Hz, in turn, with the per-case
// factors of prepare. With walk, one spectrum scratch serves every call, as in the engine's
// integrals (the amplification-table segment carried from call to call); otherwise each call has
// a fresh one and searches the table.
void run(benchmark::State& state, int iaorins, bool walk) {
  const RealisticCase rc = realistic_case(iaorins);
  constexpr int kFreqs = 256;
  std::array<float, kFreqs> freq{};
  for (int i = 0; i < kFreqs; ++i) {
    freq[i] = static_cast<float>(0.01 * std::pow(1.0e4, i / (kFreqs - 1.0)));
  }
  tremo::SpectrumScratch walk_scratch;
  int i = 0;
  for (auto _ : state) {
    if (walk) {
      benchmark::DoNotOptimize(tremo::spect_amp(rc.m, rc.p, freq[i], walk_scratch));
    } else {
      tremo::SpectrumScratch fresh;
      benchmark::DoNotOptimize(tremo::spect_amp(rc.m, rc.p, freq[i], fresh));
    }
    i = (i + 1) % kFreqs;
  }
  state.SetItemsProcessed(state.iterations());
}

void BM_SpectAmpOscillator(benchmark::State& state) { run(state, 2, false); }
void BM_SpectAmpGroundMotion(benchmark::State& state) { run(state, 1, false); }
void BM_SpectAmpTwoPoleInstrument(benchmark::State& state) { run(state, 3, false); }
void BM_SpectAmpCaseOscillator(benchmark::State& state) { run(state, 2, true); }
void BM_SpectAmpCaseGroundMotion(benchmark::State& state) { run(state, 1, true); }
void BM_SpectAmpCaseTwoPoleInstrument(benchmark::State& state) { run(state, 3, true); }

// The batch form over the same 256 frequencies, in batches of range(0) (20 is about one round
// of the four moment integrals); items are frequencies.
void BM_SpectAmpBatchOscillator(benchmark::State& state) {
  const RealisticCase rc = realistic_case(2);
  constexpr int kFreqs = 256;
  std::array<float, kFreqs> freq{}, out{};
  for (int i = 0; i < kFreqs; ++i) {
    freq[i] = static_cast<float>(0.01 * std::pow(1.0e4, i / (kFreqs - 1.0)));
  }
  const auto batch = static_cast<std::size_t>(state.range(0));
  tremo::SpectrumBatchScratch scratch;
  const tremo::BatchSpectrum spectrum(rc.m, rc.p, scratch);
  std::size_t i = 0;
  for (auto _ : state) {
    if (i + batch > kFreqs) i = 0;
    spectrum(freq.data() + i, out.data() + i, batch);
    benchmark::DoNotOptimize(out[i]);
    i += batch;
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(batch));
}

}  // namespace

BENCHMARK(BM_SpectAmpBatchOscillator)->Arg(5)->Arg(20)->Arg(256);
BENCHMARK(BM_SpectAmpOscillator);
BENCHMARK(BM_SpectAmpGroundMotion);
BENCHMARK(BM_SpectAmpTwoPoleInstrument);
BENCHMARK(BM_SpectAmpCaseOscillator);
BENCHMARK(BM_SpectAmpCaseGroundMotion);
BENCHMARK(BM_SpectAmpCaseTwoPoleInstrument);
BENCHMARK_MAIN();
