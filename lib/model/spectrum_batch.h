#pragma once
// The Fourier spectrum of one prepared case at many frequencies at once, with the values of
// spect_amp to the last bit. The factors are evaluated a vector of frequencies at a time (in
// double lanes, each lane doing the scalar expression in its order and rounding to float where
// the scalar code does, exp and log by the suite's own forms, numerics/explog-inl.h), on the widest
// instruction set of the processor (chosen at run time). What the case's settings decide (source
// shape, Q form, filters, spreading form, response) is decided once, when the batch is set up.
// Factors without a vector form (frequency-dependent spreading, the cosine high-cut taper, the
// instrument responses, an amplification table whose frequencies decrease somewhere) are taken
// lane by lane from their scalar routines, so every setting gives spect_amp's values.
#include <array>
#include <cstddef>
#include <ostream>

#include "model/case.h"
#include "model/model.h"
#include "model/site.h"

namespace tremo {

// Largest amplification table (SiteAmpParams).
inline constexpr std::size_t kMaxAmpTable = 500;

// The tables one batch works from, owned by the caller (one per thread) and filled anew for each
// case: the amplification table in double and the logarithmic term of each of its segments.
struct SpectrumBatchScratch {
  std::array<double, kMaxAmpTable> famp{}, amp{}, log_term{};
  AmpTableCursor cursor;  // for a table evaluated lane by lane
};

class BatchSpectrum {
 public:
  BatchSpectrum(const Model& model, const PreparedCase& p, SpectrumBatchScratch& scratch,
                std::ostream* notices = nullptr);
  // a[i] = spect_amp(f[i]) for i < n.
  void operator()(const float* f, float* a, std::size_t n) const;
  // True when an evaluation can write a notice (the instrument responses note a zero response):
  // a caller that evaluates frequencies in another order than one by one keeps such cases to
  // that order.
  bool may_write_notices() const;

 private:
  // The case's settings as the kernel reads them, decided once here and laid out in
  // spectrum_batch.cpp; kept in place, so that setting up a batch allocates nothing.
  static constexpr std::size_t kSettingsBytes = 256;
  alignas(8) std::byte settings_[kSettingsBytes];
};

}  // namespace tremo
