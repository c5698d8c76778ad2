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
#include "model/parameter_set.h"
#include "model/spectrum.h"
#include "util/numerics.h"

namespace tremo {

// Upper limit of the moment integrals: the frequency at which the diminution falls to
// amp_cutoff, from the fmax filter when akappa is 0 (fm / amp_cutoff^(1/4)), from kappa when
// fm is 0 (-ln(amp_cutoff) / (pi akappa)), otherwise the smaller of the two. Stores it in fup
// and writes " fup calculated in driver = " with fup as ES10.3 on `summary`.
// With both akappa and fm zero there is no finite limit: the program stops.
void get_fup(float fm, float akappa, float amp_cutoff, std::ostream& summary, float& fup);

// The moment integrand at frequency f for the order held in ps.rv.mom_order: A(f)^2 times
// (2 pi f)^mom_order, with f = 0 replaced by 0.001 Hz. y is not read.
template <class Spectrum>
void derivs(ParameterSet& ps, Spectrum&& spectrum, float f, const float* y, float* dydf) {
  (void)y;
  set_angle_constants(ps);
  const float fe = (f == 0.0f) ? 0.001f : f;
  const double a = spectrum(ps, fe);
  double d = a * a;
  if (ps.rv.mom_order != 0) {
    const double w = static_cast<double>(ps.const_params.two_pi) * fe;
    double wi = 1.0;
    for (int k = 0; k < ps.rv.mom_order; ++k) wi *= w;
    d *= wi;
  }
  dydf[0] = static_cast<float>(d);
}

// The model spectrum, spect_amp, evaluated from the fields of the parameter set at every call.
struct ModelSpectrum {
  float operator()(ParameterSet& ps, float f) const { return spect_amp(ps, f); }
};

// The model spectrum as the engine integrates it: the case factors are computed once, when the
// object is made, and used at every frequency. Make one per evaluation, after the source scaling
// and amplitude constant of the case (spect_scale, const_am0_gsprd), and drop it with the case.
class CaseSpectrum {
 public:
  explicit CaseSpectrum(ParameterSet& ps) : case_(spectrum_case(ps)) {}
  float operator()(ParameterSet& ps, float f) { return spect_amp(ps, case_, f); }

 private:
  SpectrumCase case_;
};

// The same with the model spectrum spect_amp of the current case.
void derivs(ParameterSet& ps, float f, const float* y, float* dydf);

// The moment of order i of the squared spectrum described by ps (orders 0, 1, 2 and 4 are
// used): integrates from 0 to ps.rv.fup to relative accuracy ps.rv.eps_int with a first trial
// step of 0.1 Hz and no smallest step, and returns twice the integral. Sets ps.rv.mom_order.
template <class Spectrum>
float amom_rv(ParameterSet& ps, int i, Spectrum&& spectrum) {
  set_angle_constants(ps);
  ps.rv.mom_order = i;
  float y[1] = {0.0f};
  int nok = 0, nbad = 0;
  // The fifth Cash-Karp stage of an accepted step is evaluated at the end of the step, where the
  // integrator asks for the slope again to begin the next one (the sixth stage comes between).
  // The integrand does not depend on y and the spectrum of the case does not change during the
  // integration, so the last two values are kept and one spectrum evaluation per step is saved.
  float kept_f[2] = {-1.0f, -1.0f}, kept_dydf[2] = {0.0f, 0.0f};
  int newest = 0;
  odeint<1>(
      y, 1, 0.0f, ps.rv.fup, ps.rv.eps_int, 0.1f, 0.0f, nok, nbad,
      [&](float f, const float* yy, float* dydf) {
        for (int s = 0; s < 2; ++s) {
          if (f == kept_f[s]) {
            dydf[0] = kept_dydf[s];
            return;
          }
        }
        derivs(ps, spectrum, f, yy, dydf);
        newest ^= 1;
        kept_f[newest] = f;
        kept_dydf[newest] = dydf[0];
      },
      ps.path, *ps.err);
  return static_cast<float>(2.0 * y[0]);
}

// The same with the model spectrum spect_amp of the current case (a CaseSpectrum).
float amom_rv(ParameterSet& ps, int i);

}  // namespace tremo
