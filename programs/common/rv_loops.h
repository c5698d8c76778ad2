#pragma once
// The loops of the RV sweep programs: the work done when a loop level takes its next value
// (shared with peakpairs, which nests its own three loops), and the five nestings of the period
// (T), magnitude (M), distance (R), stress (S) and kappa (K) loops of peaksweep.
#include <functional>
#include <ostream>

#include "common/frame.h"
#include "common/rv_control.h"
#include "model/case.h"
#include "rv/gm_rv.h"
#include "rv/rv_scratch.h"
#include "sweep/case_setters.h"
#include "sweep/rv_method.h"

namespace tremo {

// What the RV sweep programs carry through their loops: the case the loop levels build, the run
// state passed from one evaluation to the next and the scratch space of the engine.
struct RvSweep {
  RvSweep(const Model& model, const MessageSink& sink, const RvMethod& method = {})
      : model(model), cs(make_case(model)), run(start_rv_run(model)), scratch(sink),
        method(method) {}
  const Model& model;
  Case cs;
  RvRunState run;
  RvScratch scratch;
  RvMethod method;  // the peak-factor method and integration of the evaluations
};

// Kappa level: akappa without magnitude dependence, and the upper frequency fup of the moment
// integrals (in the run state), written on `summary` as " fup calculated in driver = " with fup
// as ES10.3.
void set_kappa(const Model& model, std::ostream& summary, Case& cs, RvRunState& run,
               float akappa);

// Stress level: unless the stress comes from the params file, a constant stress parameter from
// here on in the run (set_stress, sweep/case_setters.h).
void set_listed_stress(RunState& run, const StressList& stresses, float stress);

// " perosc, amag, rmod, stressc, akappa, fup = " and the values, on `out`.
void write_case_line(std::ostream& out, const Case& cs, const RvRunState& run);

// The console line written before each evaluation: "+ Compute psa for per, rjb, ... = ".
void write_compute_line(std::ostream& out, const Case& cs, const RunState& run);

struct SweepLoopOptions {
  // peaksweep_qdraw also shows the case line on the console in the SKTRM order.
  bool case_line_on_console_in_sktrm = false;
  // --shard: what a case before the slice hands on to the next one without being evaluated
  // (default: carry_rv_state of the sweep's case).
  std::function<void()> carry_state;
};

// The counts line, then the loops in the order c.loop_order names (outermost first; one of
// KTMRS, SKTMR, SKTRM, STKMR, SKMRT), calling `core` once per case after the case lines. An
// unknown order stops the program.
void run_sweep_loops(Frame& frame, const SweepControl& c, RvSweep& sweep,
                     const std::function<void()>& core, SweepLoopOptions options = {});

}  // namespace tremo
