#pragma once
// The scratch space of the RV engine: what one evaluation works in and the next one reuses,
// with nothing in it that carries from one case to another but a memo that changes no result.
// A caller owns one per thread.
#include <array>
#include <cstdint>

#include "model/spectrum_batch.h"
#include "run/message_sink.h"
#include "numerics/numerics.h"

namespace tremo {

// The spectrum of the last case at the nodes of its panels, kept by a caller that integrates
// the same spectrum for several responses (the periods of one case): a memo keyed by everything
// the spectrum depends on, so that using it changes no result.
struct SpectrumNodesMemo {
  static constexpr int kMaxBreaks = 400;
  static constexpr int kNodesPerPanel = 6;
  bool valid = false;
  std::array<std::uint32_t, 56> key{};
  int nb = 0;                                 // panel ends in breaks
  std::array<double, kMaxBreaks> breaks{};    // in ln f
  std::array<float, kMaxBreaks * kNodesPerPanel> f{}, a{};  // the nodes and the spectrum there
};

struct RvScratch {
  explicit RvScratch(const MessageSink& sink) : sink(sink) {}
  MessageSink sink;                          // console notices and the integrators' warnings
  // The abscissae of the Vanmarcke peak-factor sums and the densities at them; a caller that
  // supplies its own peak factor may use them for its own frequencies and amplitudes.
  std::array<float, 10000> pf_abscissae{};
  std::array<float, 10000> pf_densities{};
  SpectrumBatchScratch spectrum;             // the tables of the batch evaluation of the spectrum
  SpectrumNodesMemo spectrum_memo;           // the accurate moments' spectrum of the last case
};

}  // namespace tremo
