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
//
// An oscillator's resonance cuts a few panels into pieces whose nodes lie between the panel's
// own; there the spectrum is taken from a fit of ln A to the spectrum at kFitPoints Chebyshev
// points of the panel (made the first time a resonance falls in the panel, as Newton
// coefficients in t = (u - centre)/half-width), where the fit meets the spectrum at the panel's
// own nodes to kFitTolerance; where it does not (a steep filter within the panel, a spectrum at
// or below the float range) the spectrum is evaluated at the pieces' nodes.
struct SpectrumNodesMemo {
  static constexpr int kMaxBreaks = 400;
  static constexpr int kNodesPerPanel = 6;
  static constexpr int kFitPoints = 9;
  enum class Fit : unsigned char { not_made, made, unusable };
  bool valid = false;
  std::array<std::uint32_t, 56> key{};
  int nb = 0;                                 // panel ends in breaks
  std::array<double, kMaxBreaks> breaks{};    // in ln f
  std::array<float, kMaxBreaks * kNodesPerPanel> f{}, a{};  // the nodes and the spectrum there
  // the Gauss weight times the half-width times A^2 f at each node, and its frequency
  std::array<double, kMaxBreaks * kNodesPerPanel> weighted{}, f_node{};
  std::array<Fit, kMaxBreaks> fit{};          // per panel
  std::array<std::array<double, kFitPoints>, kMaxBreaks> fit_t{}, fit_c{};  // abscissae, coefficients
  bool fit_panels = true;                     // false: every piece's nodes evaluated (tests)
};

// The work space of the accurate moments' pieces of the panels a resonance cuts: nothing in it
// outlives one evaluation.
struct AccuratePieces {
  // at most 11 cuts, in as many panels: 22 pieces
  static constexpr int kMaxNodes = 22 * SpectrumNodesMemo::kNodesPerPanel;
  std::array<double, 2 * kMaxNodes> e{};  // 2 ln A, then ln f, of the fitted nodes; then e^ those
  std::array<double, kMaxNodes> w{};      // the Gauss weight times the piece's half-width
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
  AccuratePieces accurate_pieces;            // the accurate moments' work on the resonance
};

}  // namespace tremo
