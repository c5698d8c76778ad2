#pragma once
// The scratch space of the RV engine: what one evaluation works in and the next one reuses,
// with nothing in it that carries from one case to another but a memo that changes no result.
// A caller owns one per thread.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "model/spectrum_batch.h"
#include "run/message_sink.h"
#include "numerics/numerics.h"

namespace tremo {

// The spectrum of one case at the nodes of its panels, kept by a caller that integrates the
// same spectrum for several responses (the periods of a case): keyed by everything the spectrum
// depends on, so that using it changes no result. Its tables are on the heap: the panel ends
// sized once for kMaxBreaks (3.2 KB), the tables per panel (289 bytes a panel) sized by `hold`
// for the panels of the first case held and grown only for a case of more panels (the panels
// depend on the model and the upper frequency alone, so a run's cases mostly have as many).
//
// An oscillator's resonance cuts a few panels into pieces whose nodes lie between the panel's
// own; there the spectrum is taken from a fit of ln A to the spectrum at kFitPoints Chebyshev
// points of the panel (made the first time a resonance falls in the panel, as Newton
// coefficients in t = (u - centre)/half-width), where the fit meets the spectrum at the panel's
// own nodes to kFitTolerance; where it does not (a steep filter within the panel, a spectrum at
// or below the float range) the spectrum is evaluated at the pieces' nodes.
struct SpectrumNodes {
  static constexpr int kMaxBreaks = 400;
  static constexpr int kNodesPerPanel = 6;
  static constexpr int kFitPoints = 9;
  using Key = std::array<std::uint32_t, 56>;
  enum class Fit : unsigned char { not_made, made, unusable };
  bool valid = false;
  Key key{};
  std::uint64_t key_hash = 0;                 // of key, to pass over other cases quickly
  int nb = 0;                                 // panel ends in breaks
  std::vector<double> breaks;                 // in ln f
  std::vector<float> f, a;                    // the nodes and the spectrum there
  // the Gauss weight times the half-width times A^2 f at each node, and its frequency
  std::vector<double> weighted, f_node;
  std::vector<Fit> fit;                       // per panel
  std::vector<std::array<double, kFitPoints>> fit_t, fit_c;  // abscissae, coefficients

  bool allocated() const { return !breaks.empty(); }
  void allocate() { breaks.assign(kMaxBreaks, 0.0); }
  // Room for the tables of `panels` panels.
  void hold(int panels) {
    const auto np = static_cast<std::size_t>(panels);
    if (fit.size() >= np) return;
    const std::size_t nodes = np * kNodesPerPanel;
    f.resize(nodes), a.resize(nodes), weighted.resize(nodes), f_node.resize(nodes);
    fit.resize(np), fit_t.resize(np), fit_c.resize(np);
  }
};

// The spectra of the cases a caller used last: the one in use (the memo's own SpectrumNodes)
// and up to `held - 1` before it, so that a sweep whose periods lie outside its magnitudes,
// distances, stresses and kappas evaluates each case's spectrum once rather than once per
// value, as long as it cycles through at most `held` cases (a sweep through more gains
// nothing). The least recently used gives way to a new one. Bounded: `held` cases' tables, each
// allocated the first time it is needed and then reused, never per value (kHeld of the example
// model's: 1.1 MB).
struct SpectrumNodesMemo : SpectrumNodes {
  static constexpr int kHeld = 128;
  int held = kHeld;                           // the cases kept, >= 1; set before the first use
  bool fit_panels = true;                     // false: every piece's nodes evaluated (tests)

  // Makes the case of `k` the one in use: true when it was kept (here or among the others,
  // then swapped in), false when its spectrum must be made anew into the (then invalid) tables
  // in use, the case they held kept among the others in place of the least recently used.
  bool use(const Key& k) {
    const std::uint64_t h = hash(k);
    if (valid && key_hash == h && key == k) return true;
    const std::size_t others = static_cast<std::size_t>(held > 1 ? held - 1 : 0);
    if (!allocated()) {
      allocate();
      others_.reserve(others), hashes_.reserve(others), used_.reserve(others);
    }
    ++clock_;
    std::size_t slot = others_.size();
    for (std::size_t i = 0; i < hashes_.size(); ++i) {
      if (hashes_[i] == h && others_[i].valid && others_[i].key == k) {
        slot = i;
        break;
      }
    }
    const bool kept = slot < others_.size();
    if (!kept && valid && others > 0) {
      if (others_.size() < others) {
        others_.emplace_back().allocate();
        hashes_.push_back(0), used_.push_back(0);
        slot = others_.size() - 1;
      } else {
        slot = static_cast<std::size_t>(std::min_element(used_.begin(), used_.end()) -
                                        used_.begin());
      }
    }
    if (slot < others_.size()) {
      std::swap(static_cast<SpectrumNodes&>(*this), others_[slot]);
      hashes_[slot] = others_[slot].key_hash;
      used_[slot] = others_[slot].valid ? clock_ : 0;  // an invalid one gives way first
    }
    if (!kept) valid = false, key_hash = h;
    return kept;
  }
  // Keeps no case (their tables stay allocated): for a caller that changes the model in place.
  void forget() {
    valid = false;
    for (SpectrumNodes& o : others_) o.valid = false;
    std::fill(used_.begin(), used_.end(), 0);
  }
  // How many cases the memo keeps, the one in use included.
  std::size_t cases_kept() const {
    std::size_t n = valid ? 1 : 0;
    for (const SpectrumNodes& o : others_) n += o.valid ? 1 : 0;
    return n;
  }

 private:
  static std::uint64_t hash(const Key& k) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the words
    for (std::uint32_t w : k) h = (h ^ w) * 1099511628211ull;
    return h;
  }
  std::vector<SpectrumNodes> others_;
  std::vector<std::uint64_t> hashes_;         // the others' key_hash, together for the search
  std::vector<std::uint64_t> used_;           // when each of the others was last in use
  std::uint64_t clock_ = 0;
};

// The work space of the accurate moments' pieces of the panels a resonance cuts: nothing in it
// outlives one evaluation.
struct AccuratePieces {
  // at most 11 cuts, in as many panels: 22 pieces
  static constexpr int kMaxNodes = 22 * SpectrumNodes::kNodesPerPanel;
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
  SpectrumNodesMemo spectrum_memo;           // the accurate moments' spectra of the last cases
  AccuratePieces accurate_pieces;            // the accurate moments' work on the resonance
};

}  // namespace tremo
