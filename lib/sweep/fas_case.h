#pragma once
// One Fourier-spectrum case of a sweep: the displacement and acceleration spectra of the case at
// one frequency, with the path terms behind them (geometric spreading, Q, spreading times the
// anelastic factor), as specsweep's column lines and the Python module show them.
#include "model/case.h"

namespace tremo {

// The values of one spectrum line.
struct FasLine {
  float f = 0, period = 0;  // Hz; 1/f, or 9999 at f = 0
  float fds = 0;            // displacement spectrum, cm-s
  float fas = 0;            // acceleration spectrum, cm/s
  float fas_g = 0;          // the same in g-s
  float gsprd = 0, q = 0, gsprd_qop = 0;  // Q and gsprd*Qop -999 at f = 0
  float stress_shown = 0;   // the stress of the case for source models 1, 2, 11, 12, 13; else 0
};

// Evaluates the displacement spectrum of the case cs at f (Hz), with the stress settings
// of the run (which the evaluation passes on).
FasLine evaluate_fas(const Model& model, const Case& cs, RunState& run, float f);

}  // namespace tremo
