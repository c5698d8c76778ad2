#pragma once
// Echo of the model parameters into the summary file, so that every summary documents the model
// that produced it: fixed label lines and the values as read by get_params, in the params-file
// order, followed by the random-vibration settings (td_flag false) or the time-domain window and
// timing settings (td_flag true).
#include <ostream>

#include "model/model.h"

namespace tremo {

// File name (relative to the suite's root) of the note on the single-equation approximation of
// the three-line finite-fault factor (nlines_f_ff = 999); the echo names it.
inline constexpr const char* kFiniteFaultNote = "docs/finite_fault_factor_single_equation.md";

// Writes the echo of the model to `out`.
void write_params(const Model& model, std::ostream& out, bool td_flag);

}  // namespace tremo
