#pragma once
// The scratch space of the RV engine: what one evaluation works in and the next one reuses,
// with nothing in it that carries from one case to another. A caller owns one per thread.
#include <array>

#include "model/spectrum_batch.h"
#include "run/message_sink.h"
#include "numerics/numerics.h"

namespace tremo {

struct RvScratch {
  explicit RvScratch(const MessageSink& sink) : sink(sink) {}
  MessageSink sink;                          // console notices and the integrators' warnings
  // The abscissae of the Vanmarcke peak-factor sums and the densities at them; a caller that
  // supplies its own peak factor may use them for its own frequencies and amplitudes.
  std::array<float, 10000> pf_abscissae{};
  std::array<float, 10000> pf_densities{};
  SpectrumBatchScratch spectrum;             // the tables of the batch evaluation of the spectrum
};

}  // namespace tremo
