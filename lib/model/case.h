#pragma once
// One evaluation of the model: the Case (what it depends on besides the model), the PreparedCase
// (the factors of the spectrum that depend on the case only, computed once by prepare), and the
// RunState (the values one evaluation hands to the next in the loops of a run).
//
// A caller evaluates a case by
//   1. reading the model once (get_params, model/params_reader.h) and keeping it const;
//   2. making a Case (make_case(model) gives the params file's kappa and Q) and setting
//      magnitude, distances, motion and period; the stress settings belong to the run state
//      (start_run gives the params file's), which prepare reads;
//   3. prepare(model, case, run) for the per-case factors;
//   4. evaluating: spect_amp over frequencies (model/spectrum.h), gm_rv (rv/gm_rv.h) or gm_td
//      (td/gm_td.h), with the scratch space of the engine that the caller owns (one per thread);
//   5. passing the RunState on to the next case of the run (the evaluations update it).
// Two cases, of one model or of two, may be prepared and evaluated in any order and at once
// (each with its own scratch and run state): nothing outside these objects changes.
#include <string>

#include "model/model.h"

namespace tremo {

// Magnitude and distances of a case.
struct MagDist {
  float rjb = 0, h4rjb2rrup = 0, rrup = 0, r = 0, f_ff = 0, rmod = 0, amag = 0;
};

// The stress parameter of a case: istress_model 1 scales stressc with stress_slope per magnitude
// unit from amagc; 2..4 compute it from the magnitude; any other keeps `stress`.
struct StressSpec {
  int istress_model = 0;
  float stressc = 0, stress_slope = 0;
  float stress = 0;
};

// The response the spectrum is of (iaorins): ground motion, a damped oscillator of period perosc
// and damping damp, or one of the two fixed instruments. The values are those of iaorins.
enum class Response : int {
  ground = 1,
  oscillator = 2,
  two_pole_instrument = 3,
  five_pole_instrument = 4,
};

// The motion of the spectrum (idva): the power of 2 pi f applied to it. Every response other than
// ground motion is of displacement.
enum class Motion : int { displacement = 0, velocity = 1, acceleration = 2 };

// The power of 2 pi f of a motion (idva as a number).
constexpr int power_of(Motion idva) { return static_cast<int>(idva); }

// What one evaluation depends on besides the model.
struct Case {
  MagDist magdist;
  Response iaorins = Response::ground;
  Motion idva = Motion::displacement;
  float perosc = 0, damp = 0;
  // Kappa at magnitude amag: akappa + dkappadmag (amag - amagkref).
  float akappa = 0, dkappadmag = 0, amagkref = 0;
  QParams q;        // the Q of the case (the model's, or a sample of it)
};

// A case with the params file's kappa and Q, and nothing else set.
Case make_case(const Model& model);

// Transition values of the three-segment Q: Q at ft1 and ft2 and the slope between them.
struct QFirstCall {
  bool done = false;
  float qt1 = 0, qt2 = 0, st = 0;
};

// Source factors of a case (spect_scale, model/source.h).
struct SourceFactors {
  float am0 = 0, fa = 0, fb = 0, eps_b = 0;
  // The shape exponents the source model uses (model 13 fixes them to 4, 0.25, 4, 0.25).
  float pf_a = 0, pd_a = 0, pf_b = 0, pd_b = 0;
  StressSpec stress;  // the stress settings after the scaling; stress.stress is the case's
};

// The factors of a case, computed once by prepare and read at every frequency.
struct PreparedCase {
  Case c;
  SourceFactors source;
  // Frequency-independent amplitude: radiation and unit constants (amp_const), spreading at rmod
  // (gsprd, gsprd_exponent; 1 and 0 for the frequency-dependent options) and their product with
  // the moment (amp_const_gsprd). r_ref is the reference distance the case uses.
  float r_ref = 0, amp_const = 0, gsprd = 0, gsprd_exponent = 0, amp_const_gsprd = 0;
  // The response and motion are those of c (prepare sets c.idva to displacement for every
  // response other than ground motion); freq_osc is the frequency of the oscillator or
  // instrument (1/perosc; 1.1666667 Hz for the two-pole instrument; 1 otherwise).
  float freq_osc = 0;
  // Diminution: kappa at the magnitude, the distance of t* (rrup for the magnitude-dependent Q
  // flagged by fr1 = -1, rmod otherwise) and the exponent of the magnitude-dependent Q.
  float kappa = 0;
  double tstar_r = 0;
  double q_exponent = 0;
  QFirstCall q_first_call;
};

// The values one evaluation hands to the next, passed along in the order of the loops. Each is
// carried by a rule of the model's routines, not by a choice of the caller:
//   stress        the stress settings: the source scaling writes it back. Source models
//                 3..10 set stressc and stress_slope to 0; stress models 3 and 4 set stressc to
//                 the stress they compute; model 13 sets istress_model to 4; for an
//                 istress_model outside 1..4 the stress of the evaluation before stays. A stress
//                 loop of a program sets it anew at each of its values.
//   q_first_call  the transition values of the three-segment Q, computed at the first
//                 evaluation of Q in the run and kept for the rest of it.
//   r_ref         the reference distance of the spreading: the frequency-dependent spreading of
//                 option 2 sets it to 1 km when the spectrum is first evaluated, so the
//                 amplitude constant of every later case uses 1 km.
//   tshift        the time before the noise segment of a simulated series: a case raises it to
//                 the time the low-cut filter needs, and it stays raised.
// (The random sequence of a simulated case is not carried: every case draws its own from the
// params-file seed, td/gm_td.h.) What a random-vibration run carries besides these is the RV
// engine's (RvRunState, rv/gm_rv.h).
struct RunState {
  StressSpec stress;
  QFirstCall q_first_call;
  float r_ref = 0;
  float tshift = 0;
};

// The run state at the start of a run of the model.
RunState start_run(const Model& model);

// The factors of the case (source scaling with the stress settings of the run, amplitude
// constant, response, diminution). Stops the program for a source model or stress the scaling
// cannot use (spect_scale).
PreparedCase prepare(const Model& model, const Case& c, const RunState& run);

// The case as messages name it: "amag = 16.0, rjb = 10.0, stress = 100.0, k0 = 0.04".
std::string case_name(const PreparedCase& p);

// Stops the program, naming the case, when its physics has no finite spectrum: a distance rmod
// not above 0 (spreading is a power of it) or a kappa below 0 at the case's magnitude. prepare
// calls it.
void check_case_physics(const PreparedCase& p);

// What an evaluation of the prepared case hands to the next (the stress settings after its
// source scaling, the reference distance of option 2, the Q transition values); the engines call
// it when they end.
void carry_forward(const Model& model, const PreparedCase& p, RunState& run);

}  // namespace tremo
