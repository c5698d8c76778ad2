#pragma once
// The loops of the RV sweep programs: the work done when a loop level takes its next value
// (shared with peakpairs, which nests its own three loops), and the five nestings of the period
// (T), magnitude (M), distance (R), stress (S) and kappa (K) loops of peaksweep.
#include <functional>
#include <ostream>

#include "common/frame.h"
#include "common/rv_control.h"
#include "model/parameter_set.h"

namespace tremo {

// Kappa level: akappa without magnitude dependence, and the upper frequency fup of the moment
// integrals with its summary line.
void set_kappa(Frame& frame, float akappa);

// Stress level: unless the stress comes from the params file, a constant stress parameter.
void set_stress(ParameterSet& ps, const StressList& stresses, float stress);

// Magnitude level: amag and the seismic moment 10^(1.5 amag + 16.05).
void set_magnitude(ParameterSet& ps, float amag);

// The finite-fault factor and the effective distance rmod for the current r and amag.
void set_finite_fault(ParameterSet& ps);

// " perosc, amag, rmod, stressc, akappa, fup = " and the values, on `out`.
void write_case_line(std::ostream& out, const ParameterSet& ps);

// The console line written before each evaluation: "+ Compute psa for per, rjb, ... = ".
void write_compute_line(std::ostream& out, const ParameterSet& ps);

struct SweepLoopOptions {
  // peaksweep_qdraw also shows the case line on the console in the SKTRM order.
  bool case_line_on_console_in_sktrm = false;
};

// The counts line, then the loops in the order c.loop_order names (outermost first; one of
// KTMRS, SKTMR, SKTRM, STKMR, SKMRT), calling `core` once per case after the case lines. An
// unknown order stops the program.
void run_sweep_loops(Frame& frame, const SweepControl& c, const std::function<void()>& core,
                     SweepLoopOptions options = {});

}  // namespace tremo
