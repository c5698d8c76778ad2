#pragma once
// One random-vibration estimate of a peak motion for the case the driver has set in the
// parameter set: ground acceleration or velocity (iaorins 1, idva 2 or 1), the pseudo-spectral
// velocity of a damped oscillator (iaorins 2), or the peak response of one of the two fixed
// instruments (iaorins 3, 4). The estimate is y_rms times the Vanmarcke peak factor (times the
// TD/RV ratio of the Trms4osc tables for ground motion with osc_crrctn 3..5), with
// y_rms = sqrt(m0 / durrms). The moments, durations, peak factors and oscillator-correction
// factors are left in ps.rv and ps.misc for the column files.
//
// When a Trms4osc table has no value for the case, the estimate is the missing marker -9.99 and
// the evaluation ends there: the results it had not reached yet keep their previous values.
#include "model/parameter_set.h"
#include "rv/moments.h"
#include "model/model_math.h"

namespace tremo {

// The missing marker of an RV estimate and of the Trms4osc table values.
inline constexpr float kRvMissing = -9.99f;

// Steps of gm_rv before the motion: pi constants, source scaling and amplitude constant of the
// model, the response frequency freq_osc (1/perosc for an oscillator, 1.1666667 Hz for the first
// instrument, 1 otherwise) and idva = 0 for every response other than ground motion.
void prepare_rv_case(ParameterSet& ps);

// Everything get_motion does once the four moments are in ps.rv: bandwidth, durations, rms
// duration by osc_crrctn, numbers of extrema and zero crossings, TD/RV factor, rms motion and
// peak factors. Writes the estimate to gmim_out (and ps.rv.gmim).
void motion_from_moments(ParameterSet& ps, float& gmim_out);

// The evaluation proper, with the moments integrated over `spectrum`.
template <class Spectrum>
void get_motion(ParameterSet& ps, float& gmim_out, Spectrum&& spectrum) {
  set_angle_constants(ps);
  ps.rv.amom0 = amom_rv(ps, 0, spectrum);
  ps.rv.amom1 = amom_rv(ps, 1, spectrum);
  ps.rv.amom2 = amom_rv(ps, 2, spectrum);
  ps.rv.amom4 = amom_rv(ps, 4, spectrum);
  motion_from_moments(ps, gmim_out);
}

// One estimate with the moments integrated over `spectrum` (a callable float(ParameterSet&,
// float f) standing for spect_amp, e.g. a wrapper counting its calls).
template <class Spectrum>
void gm_rv(ParameterSet& ps, float& gmim_out, Spectrum&& spectrum) {
  prepare_rv_case(ps);
  get_motion(ps, gmim_out, spectrum);
}

// One estimate of the model spectrum spect_amp; writes it to gmim_out. get_motion computes the
// case factors of the spectrum (a CaseSpectrum) once, before the four moments.
void gm_rv(ParameterSet& ps, float& gmim_out);
void get_motion(ParameterSet& ps, float& gmim_out);

}  // namespace tremo
