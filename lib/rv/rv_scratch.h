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
  std::array<float, 10000> pf_abscissae{};   // abscissae of the Vanmarcke peak-factor sums
  std::array<float, 10000> pf_densities{};   // and the densities at them
  SpectrumBatchScratch spectrum;             // the tables of the batch evaluation of the spectrum
};

}  // namespace tremo
