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

// The settings of a case as the kernel reads them.
struct SpectrumPlan {
  const Model* model = nullptr;
  const PreparedCase* p = nullptr;
  std::ostream* notices = nullptr;
  // Low-cut filter: 1/(1 + (fcut/f)^lowcut_power); none when fcut is 0.
  float fcut = 0;
  int lowcut_power = 0;
  float amp_const_gsprd = 0;
  bool highcut_lanes = false;  // a cosine taper: lane by lane
  // Source shape (lane by lane for a source model the scaling does not know).
  bool shape_lanes = false;
  int numsource = 0;
  SourceFactors source;
  // Crustal amplification: 0 none, 1 vector (non-decreasing table), 2 lane by lane.
  int site = 0;
  int namps = 0;
  const double* famp = nullptr;
  const double* amp = nullptr;
  const double* log_term = nullptr;
  SpectrumBatchScratch* scratch = nullptr;
  // Diminution and Q: Q0 f^q_exponent (q_magnitude), or the three segments with the transition
  // values of the run.
  double tstar_r = 0;
  float kappa = 0, fm = 0;
  bool q_magnitude = false;
  double q_exponent = 0;
  QParams q;
  QFirstCall q_first;
  bool gsprd_lanes = false;  // frequency-dependent spreading: lane by lane
  // Response.
  int iaorins = 1, idva = 0;
  float freq_osc = 0, damp = 0;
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
  bool may_write_notices() const { return plan_.iaorins == 3 || plan_.iaorins == 4; }

 private:
  SpectrumPlan plan_;
};

// The kernel on the instruction set of the processor: out[i] for the frequencies f[i], i < n.
void spect_amp_batch(const SpectrumPlan& plan, const float* f, float* out, std::size_t n);

}  // namespace tremo
