#pragma once
// Spectral moments of the squared Fourier amplitude spectrum, m_i = 2 * integral over
// [0, fup] of A(f)^2 (2 pi f)^i df, and the upper frequency fup that bounds them.
//
// The moments are integrated with the adaptive Runge-Kutta integrator, the integrand being
// dy/df = A(f)^2 (2 pi f)^i with y(0) = 0. The spectrum A(f) is a template parameter: the
// engine uses the model's spect_amp; a caller may wrap it (e.g. to count its calls) or replace
// it by a spectrum with a closed-form moment. Nothing on this path allocates.
#include <ostream>

#include "model/model_math.h"
#include "rv/rv_scratch.h"
#include "numerics/numerics.h"
#include "numerics/slope_integration.h"

namespace tremo {

// Upper limit of the moment integrals: the frequency at which the diminution falls to
// amp_cutoff, from the fmax filter when akappa is 0 (fm / amp_cutoff^(1/4)), from kappa when
// fm is 0 (-ln(amp_cutoff) / (pi akappa)), otherwise the smaller of the two (Hz).
// With both akappa and fm zero there is no finite limit: the program stops.
float get_fup(float fm, float akappa, float amp_cutoff);

// First trial step of the moment integrals (Hz).
inline constexpr float kFirstMomentStep = 0.1f;

// The moment integrand from the spectrum's value a at fe (f with 0 replaced by 0.001 Hz):
// a^2 (2 pi fe)^mom_order.
inline float moment_slope(float a, float fe, int mom_order) {
  const double ad = a;
  double d = ad * ad;
  if (mom_order != 0) {
    const double w = static_cast<double>(kTwoPi) * fe;
    double wi = 1.0;
    for (int k = 0; k < mom_order; ++k) wi *= w;
    d *= wi;
  }
  return static_cast<float>(d);
}

// The frequency at which the integrand evaluates the spectrum: f, with 0 replaced by 0.001 Hz.
inline float moment_frequency(float f) { return f == 0.0f ? 0.001f : f; }

// The moment integrand at frequency f for moment order mom_order: A(f)^2 times
// (2 pi f)^mom_order, with f = 0 replaced by 0.001 Hz. `spectrum` is a callable
// float(float f): the spectrum of a prepared case (CaseSpectrum, model/spectrum.h), a wrapper of
// it, or a spectrum with a closed-form moment.
template <class Spectrum>
float derivs(Spectrum&& spectrum, int mom_order, float f) {
  const float fe = moment_frequency(f);
  return moment_slope(spectrum(fe), fe, mom_order);
}

// The moment of order i of the squared spectrum (orders 0, 1, 2 and 4 are used): integrates
// from 0 to fup to relative accuracy eps_int with a first trial step of 0.1 Hz and no smallest
// step (the adaptive Cash-Karp integration, numerics/slope_integration.h), and returns
// twice the integral. The integrator's warnings go to the scratch's sink.
template <class Spectrum>
float amom_rv(int i, float fup, float eps_int, Spectrum&& spectrum, RvScratch& scratch) {
  SlopeIntegration s;
  s.start(0.0f, 0.0f, fup, eps_int, kFirstMomentStep, 0.0f, &scratch.sink.warnings());
  while (!s.done()) {
    float f[SlopeIntegration::kMaxPoints], g[SlopeIntegration::kMaxPoints];
    const int n = s.needs(f);
    for (int k = 0; k < n; ++k) g[k] = derivs(spectrum, i, f[k]);
    s.take(g);
  }
  return static_cast<float>(2.0 * s.result());
}

// The four moments of a case.
struct RvMoments {
  float amom0 = 0, amom1 = 0, amom2 = 0, amom4 = 0;
};

// The four moments (orders 0, 1, 2, 4) as four calls of amom_rv give them, to the last bit, with
// their warnings in the same order, but integrated together: each round takes the next attempt
// of every integration not yet done and evaluates all their frequencies as one batch (a
// callable void(const float* f, float* a, std::size_t n), e.g. BatchSpectrum, model/
// spectrum_batch.h). The batch must write no notices (the order of its frequencies is not that
// of four integrations one after the other).
template <class Batch>
RvMoments moments_together(float fup, float eps_int, const Batch& spectrum, RvScratch& scratch) {
  constexpr int kOrders[4] = {0, 1, 2, 4};
  constexpr int kMax = 4 * SlopeIntegration::kMaxPoints;
  SlopeIntegration s[4];
  for (SlopeIntegration& m : s) m.start(0.0f, 0.0f, fup, eps_int, kFirstMomentStep, 0.0f, nullptr);
  float f[kMax], a[kMax];
  int count[4];
  for (;;) {
    int n = 0;
    for (int m = 0; m < 4; ++m) {
      count[m] = s[m].done() ? 0 : s[m].needs(f + n);
      n += count[m];
    }
    if (n == 0) break;
    for (int k = 0; k < n; ++k) f[k] = moment_frequency(f[k]);
    spectrum(f, a, static_cast<std::size_t>(n));
    // Each integration's attempt, then their step controls (whose powers so overlap).
    int at = 0;
    for (int m = 0; m < 4; ++m) {
      if (count[m] == 0) continue;
      float g[SlopeIntegration::kMaxPoints];
      for (int k = 0; k < count[m]; ++k) g[k] = moment_slope(a[at + k], f[at + k], kOrders[m]);
      s[m].take_slopes(g);
      at += count[m];
    }
    for (int m = 0; m < 4; ++m) {
      if (count[m] != 0) s[m].take_step();
    }
  }
  std::ostream& warn = scratch.sink.warnings();
  for (const SlopeIntegration& m : s) {
    for (int k = 0; k < m.stepsize_underflows(); ++k) warn << " stepsize underflow in rkqs\n";
    if (m.too_many_steps()) warn << " too many steps in odeint\n";
  }
  RvMoments out;
  out.amom0 = static_cast<float>(2.0 * s[0].result());
  out.amom1 = static_cast<float>(2.0 * s[1].result());
  out.amom2 = static_cast<float>(2.0 * s[2].result());
  out.amom4 = static_cast<float>(2.0 * s[3].result());
  return out;
}

}  // namespace tremo
