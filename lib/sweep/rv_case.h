#pragma once
// One random-vibration case of a sweep: what the period stands for (PGV, PGA, an oscillator or
// one of the two fixed instruments), the evaluation of the case with the run state of the
// sweep, and the quantities derived from the result (PSA, PSV, SD, the motion in g and cgs,
// logs, the oscillator duration, Q) that the column files and the Python module show.
#include "model/case.h"
#include "rv/gm_rv.h"
#include "rv/rv_scratch.h"
#include "sweep/rv_method.h"

namespace tremo {

// Missing markers of the derived quantities: cgs values and values in g.
inline constexpr float kMissingCgs = -999.9f;
inline constexpr float kMissingG = -9.99f;
// Q where no frequency applies (PGA, PGV, instruments).
inline constexpr float kMissingQ = -999.0f;

// What the period of a sweep stands for: -1 PGV, 0 PGA, > 0 a damped oscillator of that
// period (s), -2 the two-pole instrument, -3 the five-pole short-period instrument.
// (set_motion reads its table in this order.)
enum class PeriodMotion { pgv, pga, oscillator, two_pole_instrument, five_pole_instrument };

// The motion the period perosc stands for. Any other value (negative and not a marker, or not
// a number) stops the program with " *** perosc = <perosc> is invalid; QUITTING ***".
PeriodMotion motion_of_period(float perosc);

// Stops the program, as an evaluation would, for a period that stands for no motion.
inline void check_rv_period(float perosc) { motion_of_period(perosc); }

// Sets the response and motion of the case (iaorins, idva) for the motion m.
void set_motion(Case& c, PeriodMotion m);

// Which source models show their stress parameter in the S: column. peaksweep and peakpairs
// show it for models 1, 2, 11, 12 and 13; the sampled-Q program for 1, 2, 11 and 12.
enum class StressShown { with_model_13, without_model_13 };

// The quantities of one evaluated case, beyond those of the RV result.
struct RvCaseValues {
  float f_col = 0;             // frequency column: 1/perosc, 999.99 for PGA, the period otherwise
  float psa_cgs = 0, psa_g = 0, psv_cgs = 0, sd_cgs = 0;
  float gmim_g = 0, gmim_cgs = 0;
  float stress_shown = 0;
  float durosc = 0;            // perosc / (2 pi damp)
  float log_psa_cgs = 0, log_psa_g = 0;
  float q = 0;
};

// One evaluated case: the motion of its period, the prepared case, the RV result and the
// quantities derived from them.
struct RvEvaluation {
  PeriodMotion motion = PeriodMotion::pga;
  PreparedCase p;
  RvResult rv;
  RvCaseValues v;
};

// Evaluates the case cs with the stress settings of the run: the motion by cs.perosc, gm_rv (or,
// for another method, its peak factor and integration: sweep/rv_method.h) and the derived
// quantities. The run state passes on what the evaluation hands to the next case.
RvEvaluation evaluate_rv_case(const Model& model, const Case& cs, RvRunState& run,
                              RvScratch& scratch,
                              StressShown shown = StressShown::with_model_13,
                              const RvMethod& method = {});

// The moments of the prepared case's spectrum over [0, fup] by the accurate integration
// (sweep/rv_method.h), in the programs' units: for an oscillator those of its pseudo-spectral
// velocity. Six-point Gauss-Legendre panels in ln f from 1e-4 Hz to fup, at most 0.7 wide below
// fup/8 and 0.35 wide above it (where the diminution makes the spectrum fall steeply), cut
// at the oscillator's resonance (at fn e^(k asin zeta), k = 0, +-1, 2, 4, 8, 16) and at the
// kinks of the model's spectrum (amplification-table frequencies, Q transitions, high-cut
// taper ends, spreading transitions), over the spectrum evaluated at the nodes as one batch. The
// spectrum at the nodes of the panels without a resonance cut is the same for every period of a
// case: the scratch keeps that of the last case (its memo, keyed by the case's fields, the
// model's address and fup), so that a sweep through the periods of a case evaluates it once and
// afterwards only at the nodes of the resonance's panels; the moments are the same bits as
// with a fresh scratch. One model for a scratch's life.
rvt::Moments accurate_moments(const Model& model, const PreparedCase& p, float fup,
                              RvScratch& scratch);

// The estimate from moments already integrated, with the method's peak factor: what
// evaluate_rv_case does after its moments (a caller that evaluates the moments of many cases
// first and finishes them in loop order, from the result of the case before, calls this). The
// double-precision moments `exact`, when not null, feed the method's peak factor.
RvResult rv_from_moments(const Model& model, const PreparedCase& p, const RvMoments& m,
                         const RvResult& before, float durrms_imposed, RvScratch& scratch,
                         const RvMethod& method, const rvt::Moments* exact = nullptr);

// The quantities of e.v derived from the prepared case and the RV result of e (after e.rv was
// evaluated anew).
void derive_rv_case_values(const Model& model, RvEvaluation& e,
                           StressShown shown = StressShown::with_model_13);

// The run state a case hands on to the next one (stress settings, r_ref, Q transition
// values) without evaluating it: the case prepared and carried forward, as its evaluation
// would. The values of the evaluation itself (RvRunState::rv) are left as they are.
void carry_rv_state(const Model& model, const Case& cs, RunState& run);

}  // namespace tremo
