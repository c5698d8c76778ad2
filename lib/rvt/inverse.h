#pragma once
// Inverse random vibration: a Fourier amplitude spectrum whose RV response spectrum matches a
// target PSA.
//
// The spectrum is represented by its amplitudes at the oscillator frequencies fn_i = 1/T_i of
// the targets (the control points), joined by a shape-preserving cubic in ln A over ln f (on
// each interval a cubic whose slopes at the points are a limited weighted mean of the
// neighbouring secants: monotone wherever the points are, flat at a peak or trough among them,
// never beyond the points' range), and extrapolated beyond them by power laws that continue the
// outermost intervals: below the lowest control frequency with that interval's slope held to
// [0, 2] (an acceleration spectrum falling toward low frequencies no faster than the
// omega-square f^2), above the highest with that interval's slope held to at most 0 (flat or
// falling); the cubic meets them with their slopes. It is zero below a tenth of the lowest and
// above ten times the highest control frequency. The fit works on the curve sampled at the
// frequencies it is returned on (50 a decade and the control points), log-log between samples,
// which is the spectrum returned.
//
// Start: Vanmarcke's narrow-band relation, PSA_i = pf sqrt(m0/D_rms) with m0 ~ A(fn)^2 pi fn/(2
// zeta). Then damped Gauss-Newton (Levenberg-Marquardt) steps in ln A, the Jacobian of ln PSA by
// finite differences of the forward engine (updated by Broyden's rank-one rule between fresh
// ones, renewed when an updated one stops cutting the misfit), with a small smoothness term on
// the second differences of ln A that keeps control points the targets barely see (short
// periods on the PGA plateau) on the curve of their neighbours; it fades as the fit converges.
// Where that stalls short of the tolerance (the shape between the targets, a site peak narrower
// than their spacing, sets the short-period PSA), a control point is added halfway between each
// pair, on the curve so far, and the fit goes on with all of them. Control points at the top that
// the targets barely see are held not to rise above the point below them (one level with it that
// a step would raise moves with it in that step).
// Every iteration's PSA is the engine's forward value, so the achieved PSA reported is exactly
// what the returned spectrum gives.
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "rvt/rvt.h"

namespace tremo::rvt {

struct InverseSettings {
  double damping = 0.05;
  const PeakFactorMethod* peak_factor = &peak_factor_method("vanmarcke");
  OscillatorCorrection correction{};
  double tolerance = 1e-3;  // the largest relative misfit |achieved/target - 1| sought
  int max_iterations = 40;  // Levenberg-Marquardt steps, for each of the two stages (see above)
  // Frequencies (Hz, strictly increasing, > 0) of the spectrum returned; empty: 50 a decade over
  // the spectrum's extent (a tenth of the lowest to ten times the highest control frequency) and
  // the control frequencies, so that the samples, interpolated log-log, are the spectrum itself.
  // On frequencies of your own the spectrum is sampled there (its forward PSA then departs from
  // `achieved` by the interpolation between your points).
  std::span<const double> freqs;
};

struct InverseResult {
  std::vector<double> freqs, fas;       // the spectrum (Hz, cm/s)
  std::vector<double> periods, target;  // the targets in the order given
  std::vector<double> achieved;         // the forward RV PSA of the spectrum at each period
  std::vector<double> misfit;           // achieved/target - 1
  // the control points (ascending): the target frequencies, with the points halfway between
  // them where those were added
  std::vector<double> control_freqs, control_fas;
  int iterations = 0;
  bool converged = false;               // every |misfit| <= tolerance
  std::vector<std::size_t> unmet;       // indices of the periods whose misfit exceeds it
  double max_misfit = 0;
};

// Throws ArgumentError for periods that are not > 0 or repeat, PSA that is not finite and > 0,
// sizes that differ, fewer than 2 periods, duration <= 0, damping outside (0, 1), a tolerance
// not > 0, freqs not strictly increasing and > 0.
InverseResult inverse_rvt(std::span<const double> periods, std::span<const double> psa_cm_s2,
                          double duration, const InverseSettings& settings = {});

// The spectrum that control points give on `freqs`, by the interpolation and extrapolation above
// (control_freqs ascending).
std::vector<double> spectrum_from_control(std::span<const double> control_freqs,
                                          std::span<const double> control_fas,
                                          std::span<const double> freqs);

}  // namespace tremo::rvt
