#pragma once
// Samples of the magnitude-dependent Q form Q = Q0 f^(eta_a + eta_b tanh(M - eta_g)), read from
// the samples file that peaksweep_qdraw's control file names.
#include <vector>

#include "common/frame.h"
#include "textio/records.h"

namespace tremo {

inline constexpr int kMaxQSamples = 10000;

struct QSample {
  float q0 = 0, eta_a = 0, eta_b = 0, eta_g = 0;
};

// The samples-file name (which must exist) and nsamples from the control file, then the samples:
// the samples file's first line is skipped and each of the next nsamples records holds Q0,
// eta_a, eta_b, eta_g. The console lists the first five. More than kMaxQSamples samples, a short
// samples file or a record that is not four numbers stop the run.
std::vector<QSample> read_q_samples(Frame& frame, RecordReader& ctl);

}  // namespace tremo
