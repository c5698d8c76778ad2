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
#include "util/numerics.h"

namespace tremo {

// Upper limit of the moment integrals: the frequency at which the diminution falls to
// amp_cutoff, from the fmax filter when akappa is 0 (fm / amp_cutoff^(1/4)), from kappa when
// fm is 0 (-ln(amp_cutoff) / (pi akappa)), otherwise the smaller of the two. Stores it in fup
// and writes " fup calculated in driver = " with fup as ES10.3 on `summary`.
// With both akappa and fm zero there is no finite limit: the program stops.
void get_fup(float fm, float akappa, float amp_cutoff, std::ostream& summary, float& fup);

// The moment integrand at frequency f for moment order mom_order: A(f)^2 times
// (2 pi f)^mom_order, with f = 0 replaced by 0.001 Hz. y is not read. `spectrum` is a callable
// float(float f): the spectrum of a prepared case (CaseSpectrum, model/spectrum.h), a wrapper of
// it, or a spectrum with a closed-form moment.
template <class Spectrum>
void derivs(Spectrum&& spectrum, int mom_order, float f, const float* y, float* dydf) {
  (void)y;
  const float fe = (f == 0.0f) ? 0.001f : f;
  const double a = spectrum(fe);
  double d = a * a;
  if (mom_order != 0) {
    const double w = static_cast<double>(kTwoPi) * fe;
    double wi = 1.0;
    for (int k = 0; k < mom_order; ++k) wi *= w;
    d *= wi;
  }
  dydf[0] = static_cast<float>(d);
}

// The moment of order i of the squared spectrum (orders 0, 1, 2 and 4 are used): integrates
// from 0 to fup to relative accuracy eps_int with a first trial step of 0.1 Hz and no smallest
// step, and returns twice the integral. The integrator's warnings go to the scratch's sink.
template <class Spectrum>
float amom_rv(int i, float fup, float eps_int, Spectrum&& spectrum, RvScratch& scratch) {
  float y[1] = {0.0f};
  int nok = 0, nbad = 0;
  // The fifth Cash-Karp stage of an accepted step is evaluated at the end of the step, where the
  // integrator asks for the slope again to begin the next one (the sixth stage comes between).
  // The integrand does not depend on y and the spectrum of the case does not change during the
  // integration, so the last two values are kept and one spectrum evaluation per step is saved.
  float kept_f[2] = {-1.0f, -1.0f}, kept_dydf[2] = {0.0f, 0.0f};
  int newest = 0;
  odeint<1>(
      y, 1, 0.0f, fup, eps_int, 0.1f, 0.0f, nok, nbad,
      [&](float f, const float* yy, float* dydf) {
        for (int s = 0; s < 2; ++s) {
          if (f == kept_f[s]) {
            dydf[0] = kept_dydf[s];
            return;
          }
        }
        derivs(spectrum, i, f, yy, dydf);
        newest ^= 1;
        kept_f[newest] = f;
        kept_dydf[newest] = dydf[0];
      },
      scratch.path, scratch.sink.warnings());
  return static_cast<float>(2.0 * y[0]);
}

}  // namespace tremo
