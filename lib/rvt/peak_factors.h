#pragma once
// Peak factors of random-vibration theory, one class a method, looked up by name.
//
// A peak factor is the expected ratio of the largest peak of a motion to its rms. Every method
// here takes the motion's spectral moments m0, m1, m2, m4, the ground-motion duration D (s) and,
// for an oscillator response, the oscillator; the counts and bandwidths are, for all methods,
//
//   zero crossings  N_z = D sqrt(m2/m0) / pi          extrema  N_e = D sqrt(m4/m2) / pi
//   bandwidth       delta = sqrt(1 - m1^2/(m0 m2))     regularity xi = m2 / sqrt(m0 m4)
//
// Methods (name: form):
//   vanmarcke    Vanmarcke (1976) first passage with the peak distribution of Der Kiureghian
//                (1980): the mean of x under F(x) = (1 - e^(-x^2/2))
//                exp[-N_z (1 - e^(-c x)) / (e^(x^2/2) - 1)], c = sqrt(pi/2) delta^1.2,
//                integrated over [0, inf); N_z at least 1.33. The programs' method.
//   clh          Cartwright and Longuet-Higgins (1956): sqrt(2) integral over [0, inf) of
//                1 - (1 - xi e^(-z^2))^N_e dz; N_e at least 2.
//   davenport    Davenport (1964): x + 0.5772/x with x = sqrt(2 ln N_z); N_z at least 1.33.
//   dk85         Der Kiureghian (1985): Davenport's form at the equivalent count
//                max(2.1, 2 delta N_z) for delta <= 0.1, (1.63 delta^0.45 - 0.38) N_z for
//                0.1 < delta <= 0.69, N_z above; N_z at least 1.33.
//   toro-mcguire Toro and McGuire (1987): Davenport's form at N_z (1.63 delta^0.45 - 0.38), times
//                sqrt(1 - exp(-4 pi zeta fn D)) for an oscillator (1 when the exponent is below
//                -10); N_z at least 1.33.
// Davenport's form has its minimum near a count of 1.33 and grows again below it; every count
// given to it is therefore taken at least 1.33 (the equivalent counts of dk85 and toro-mcguire can
// fall below 1 for short, narrow-band motions).
//
// The integrals (vanmarcke, clh) are converged to a relative accuracy of 1e-7. Nothing here
// allocates; the methods are immutable and may be shared between threads.
#include <span>
#include <string_view>

#include "rvt/moments.h"

namespace tremo::rvt {

// Counts and bandwidths of a motion over the ground-motion duration D (unfloored).
struct Counts {
  double n_zero = 0;     // N_z
  double n_extrema = 0;  // N_e
  double delta = 0;      // sqrt(1 - m1^2/(m0 m2)), 0 where rounding makes the radicand negative
  double xi = 0;         // m2 / sqrt(m0 m4), at most 1
};
// Throws ArgumentError unless duration > 0; moments with m0, m2 or m4 zero give zero counts.
Counts counts(const Moments& m, double duration);

struct PeakFactorResult {
  double peak_factor = 0;
  double n_zero = 0;     // N_z as the method used it (floored)
  double n_extrema = 0;  // N_e as the method used it (floored for clh)
  double bandwidth = 0;  // delta, or xi for clh
};

class PeakFactorMethod {
 public:
  virtual ~PeakFactorMethod() = default;
  virtual std::string_view name() const = 0;
  // The peak factor of the motion with moments m over the ground-motion duration D; `r` says
  // whether the motion is an oscillator response (and which). Throws ArgumentError for
  // duration <= 0; moments that are zero give a zero result.
  virtual PeakFactorResult evaluate(const Moments& m, double duration, const Response& r) const = 0;
  // The same for a caller that keeps the peak factor in single precision: the integral methods
  // by their fixed rule (see vanmarcke_peak_factor_single), the others as evaluate.
  virtual PeakFactorResult evaluate_single(const Moments& m, double duration,
                                           const Response& r) const {
    return evaluate(m, duration, r);
  }
};

// The method of that name; throws ArgumentError naming the known methods for another name.
const PeakFactorMethod& peak_factor_method(std::string_view name);
// The known names, the default (vanmarcke) first.
std::span<const std::string_view> peak_factor_names();

// The methods' forms on their counts, for callers with counts of their own (no floors applied):
double vanmarcke_peak_factor(double n_zero, double delta);
double clh_peak_factor(double n_extrema, double xi);
// The same two integrals by a fixed rule on the same panels (no error estimate, no refinement):
// within 2e-7 relative of the converged values for N from 1.33 to 1e6, for callers that keep the
// peak factor in single precision; about half the work.
double vanmarcke_peak_factor_single(double n_zero, double delta);
double clh_peak_factor_single(double n_extrema, double xi);
// The clh integral by the fixed rule over [0, min(z_limit, clh_tail_end)] only: the factor of an
// integral cut at z_limit (0 for z_limit <= 0).
double clh_peak_factor_single(double n_extrema, double xi, double z_limit);
// Where the clh integrals end: beyond it 1 - (1 - xi e^(-z^2))^N_e is below 1e-18.
double clh_tail_end(double n_extrema, double xi);
double davenport_peak_factor(double n);
double dk85_equivalent_count(double n_zero, double delta);
double toro_mcguire_equivalent_count(double n_zero, double delta);
// sqrt(1 - exp(-4 pi zeta fn D)), 1 when the exponent is below -10.
double toro_mcguire_nonstationarity(double frequency_hz, double damping, double duration);

}  // namespace tremo::rvt
