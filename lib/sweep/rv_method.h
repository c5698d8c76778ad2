#pragma once
// How a sweep evaluates its random-vibration cases: which peak-factor method drives the estimate
// (and so the psa, psv, sd and gmim columns) and how the spectral moments are integrated.
//
//   specified  the moments of the model's spectrum integrated in single precision to the
//              params file's eps_int (the programs' own evaluation);
//   accurate   the same spectrum (spect_amp as the programs evaluate it: ground motion, the
//              ground acceleration under the oscillator's response, or the instrument's
//              response) integrated over [0, fup] in double precision by Gauss-Legendre
//              panels in ln f that resolve the oscillator's resonance and end at the
//              spectrum's kinks (accurate_moments, sweep/rv_case.h: within 1e-6 of a fine
//              independent quadrature); the peak factor then comes from the chosen method of
//              the any-spectrum engine (lib/rvt) in double precision, converged.
//
// Durations, the oscillator correction (osc_crrctn of the params file) and the Trms4osc ratios
// are the model's in both. Without a method and with the specified integration the evaluation
// is the programs' own, byte for byte; `vanmarcke` with the specified integration is that same
// evaluation.
#include <string>
#include <string_view>

#include "rvt/peak_factors.h"

namespace tremo {

enum class RvIntegration { specified, accurate };

struct RvMethod {
  // The method of the estimate; null: the programs' own (Vanmarcke with the Der Kiureghian
  // (1980) bandwidth exponent, integrated to eps_int).
  const rvt::PeakFactorMethod* peak_factor = nullptr;
  RvIntegration integration = RvIntegration::specified;
  bool is_default() const {
    return peak_factor == nullptr && integration == RvIntegration::specified;
  }
};

// The method of the names: a peak-factor name of rvt::peak_factor_names() (empty: vanmarcke)
// and "specified" or "accurate" (empty: specified). A name of neither list throws
// rvt::ArgumentError naming the known names.
RvMethod rv_method(std::string_view peak_factor, std::string_view integration);

// "specified" or "accurate".
std::string_view name_of(RvIntegration integration);

// What the column labels say in place of "V76(useDK80eq2)": that text itself for the programs'
// own method, otherwise the method's tag (CLH56, D64, DK85, TM87, V76(useDK80eq2)) followed by
// "_accurate" for the accurate integration.
std::string rv_method_tag(const RvMethod& method);

// The head of a column file with every "V76(useDK80eq2)" replaced by the method's tag, the
// blanks before each label so changed made fewer or more so that the labels stay over their
// columns (one blank at least).
std::string with_method_labels(const std::string& head, const RvMethod& method);

}  // namespace tremo
