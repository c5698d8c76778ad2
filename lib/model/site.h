#pragma once
// Site and filter terms: crustal amplification, high-frequency diminution (Q, kappa, fmax), the
// low-cut filter and the cosine high-cut taper.
#include <span>

#include "model/case.h"
#include "model/model.h"

namespace tremo {

// How an amplification table is interpolated between its points (the values are the itype
// numbers of the table routine): linear in f and amp, linear in f and logarithmic in amp (the
// model's spectrum), logarithmic in f and linear in amp, logarithmic in both. Any other value
// gives the amplification at the lower table point.
enum class AmpInterpolation : int {
  linear = 1,
  log_amp = 2,
  log_f = 3,
  log_log = 4,
};

// The segment of an amplification table the last frequency fell in and that segment's logarithmic
// term of the interpolation (log10(amp(j+1)/amp(j)) for itype 2, log10(famp(j+1)/famp(j)) for
// itype 3, their ratio for itype 4), so that frequencies walking through the table, as in a moment
// integral, search it and take the logarithms once per segment. A cursor belongs to one table:
// start a new one (AmpTableCursor{}) whenever the table changes.
struct AmpTableCursor {
  enum class Order : signed char { unknown, non_decreasing, other };
  Order order = Order::unknown;  // of famp, found when a second frequency falls inside the table
  int j = 0;                     // segment (1-based) of the last frequency; 0 before the first
  AmpInterpolation itype{};     // interpolation type of log_term
  double log_term = 0.0;
};

// Amplification at f from the table (famp(1..namps), amp(1..namps)), end values outside it,
// interpolated by itype between its points. An empty table (namps <= 0) gives 1. The cursor of
// the table makes a walk through the frequencies cheap; a fresh one (AmpTableCursor{}) gives the
// same value to the last bit.
float crustal_amp_factor(float f, int namps, std::span<const float> famp,
                         std::span<const float> amp, AmpInterpolation itype,
                         AmpTableCursor& cursor);

// exp(-pi f (t* + kappa)) / sqrt(1 + (f/fm)^8) (the fmax factor only when fm > 0), with
// t* = R/(Q(f) c_q), kappa and R those of the prepared case (PreparedCase::kappa, tstar_r).
float dimin(const Model& model, const PreparedCase& p, float f);

// Kappa at magnitude amag: akappa + dkappadmag (amag - amagkref).
float kappa_f(float akappa, float dkappadmag, float amagkref, float amag);

// Low-cut Butterworth factor 1/(1 + (fcut/f)^(2 norder)); 1 when fcut is 0, 0 at f = 0.
float buttrlcf(float f, float fcut, int norder);

// Cosine high-cut taper between fhc1 and fhc2 (itype_hcfilt 1 raised half cycle, 2 quarter cycle,
// each to the power eta_hcfilt; 0 no taper). Stops for any other type.
float high_cut_filter(const HighcutFilterParams& hc, float f);

}  // namespace tremo
