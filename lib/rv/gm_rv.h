#pragma once
// One random-vibration estimate of a peak motion for a prepared case: ground acceleration or
// velocity (iaorins 1, idva 2 or 1), the pseudo-spectral velocity of a damped oscillator
// (iaorins 2), or the peak response of one of the two fixed instruments (iaorins 3, 4). The
// estimate is y_rms times the Vanmarcke peak factor (times the TD/RV ratio of the Trms4osc tables
// for ground motion with osc_crrctn 3..5), with y_rms = sqrt(m0 / durrms). The result holds the
// moments, durations, peak factors and oscillator-correction factors the column files show.
//
// When a Trms4osc table has no value for the case, the estimate is the missing marker -9.99 and
// the evaluation ends there: the values it had not reached yet are those of the evaluation
// before (RvRunState::rv).
#include "model/case.h"
#include "model/model.h"
#include "model/spectrum.h"
#include "model/spectrum_batch.h"
#include "rv/moments.h"
#include "rv/rv_scratch.h"

namespace tremo {

// The missing marker of an RV estimate and of the Trms4osc table values.
inline constexpr float kRvMissing = -9.99f;

// The values of one random-vibration evaluation: the moments, the bandwidth and regularity, the
// numbers of extrema and zero crossings, the rms motion, the oscillator correction factors, the
// peak factors, the durations and the estimate gmim.
struct RvResult {
  float amom0 = 0, amom1 = 0, amom2 = 0, amom4 = 0;
  float deltay = 0, xi_rv = 0, ane = 0, anz = 0, zup_cl68 = 0, y_rms = 0;
  float avib_used = 0, avib_qv84 = 0, avib_lp99 = 0;
  float pk_rms_cl_eq68 = 0, pk_rms_v76 = 0;
  int n_v76 = 0;
  float fz = 0, dur_source = 0, dur_path = 0, durex = 0, durrms = 0;
  float gmim = 0;
};

// The run state of a random-vibration run: the model's (model/case.h), what the RV evaluations
// read besides the prepared case, and what one hands to the next:
//   fup             the upper frequency of the moment integrals (rv/moments.h get_fup), set
//                   with kappa;
//   durrms_imposed  > 0: the rms duration (s) the peak of an oscillator or instrument uses in
//                   place of the rule of osc_crrctn (a caller that fits that rule imposes it);
//                   0: the model's rule;
//   rv              the values of the evaluation before: an evaluation that ends at a Trms4osc
//                   table without a value for the case (the missing estimate) shows, in every
//                   value it did not reach, that of the evaluation before.
struct RvRunState : RunState {
  float fup = 0;
  float durrms_imposed = 0;
  RvResult rv;
};

// The run state at the start of a random-vibration run of the model (fup 0: set it with kappa).
inline RvRunState start_rv_run(const Model& model) {
  RvRunState run;
  static_cast<RunState&>(run) = start_run(model);
  return run;
}

// A peak factor in place of the estimate's own (Vanmarcke's with the Der Kiureghian (1980)
// bandwidth exponent, integrated to eps_int): called once the rms motion is known, with the
// result so far (moments, bandwidth, regularity, counts, durations, y_rms); its value is stored
// in pk_rms_v76 (n_v76 0) and drives gmim. Implementations must be const-thread-safe.
class PeakFactorOverride {
 public:
  virtual ~PeakFactorOverride() = default;
  virtual float operator()(const PreparedCase& p, const RvResult& so_far) const = 0;
  // The Cartwright and Longuet-Higgins factor of pk_rms_cl_eq68 (its integral cut at zup) by the
  // caller's own integration: true with `pk` set; false (the default) leaves it to the
  // estimate's own. Called before operator(), with the same result so far.
  virtual bool cl68_factor(const PreparedCase&, const RvResult&, float /*zup*/,
                           float& /*pk*/) const {
    return false;
  }
};

// Everything the evaluation does once the moments are known: bandwidth, durations, rms
// duration by osc_crrctn, numbers of extrema and zero crossings, TD/RV factor, rms motion and
// peak factors (the estimate's from `peak` when not null). The values it does not reach (a
// missing table value) are taken from `before`.
// durrms_imposed: as in RvRunState.
RvResult motion_from_moments(const Model& model, const PreparedCase& p, const RvMoments& m,
                             const RvResult& before, float durrms_imposed, RvScratch& scratch,
                             const PeakFactorOverride* peak = nullptr);

// The estimate from the moments: motion_from_moments, and the run state passed on.
RvResult finish_gm_rv(const Model& model, const PreparedCase& p, const RvMoments& m,
                      RvRunState& run, RvScratch& scratch,
                      const PeakFactorOverride* peak = nullptr);

// One estimate with the moments integrated over `spectrum` (a callable float(float f) standing
// for the spectrum of the case, e.g. a wrapper counting its calls). The run state passes the
// result and the case's carried values on to the next evaluation. `peak`: as for
// motion_from_moments.
template <class Spectrum>
RvResult gm_rv(const Model& model, const PreparedCase& p, RvRunState& run, RvScratch& scratch,
               Spectrum&& spectrum, const PeakFactorOverride* peak) {
  const float fup = run.fup, eps = model.rv.eps_int;
  RvMoments m;
  m.amom0 = amom_rv(0, fup, eps, spectrum, scratch);
  m.amom1 = amom_rv(1, fup, eps, spectrum, scratch);
  m.amom2 = amom_rv(2, fup, eps, spectrum, scratch);
  m.amom4 = amom_rv(4, fup, eps, spectrum, scratch);
  return finish_gm_rv(model, p, m, run, scratch, peak);
}

// One estimate of the model spectrum of the prepared case. The four moments are integrated
// together over the batch evaluation of the spectrum (the same values as one after the other
// over spect_amp); for the instruments, whose spectrum notes a zero response, one after the
// other. `peak`: as for motion_from_moments.
RvResult gm_rv(const Model& model, const PreparedCase& p, RvRunState& run, RvScratch& scratch,
               const PeakFactorOverride* peak = nullptr);

}  // namespace tremo
