#pragma once
// The RV core of peaksweep_qdraw: each case evaluated once per Q sample, one column line per
// sample. Its column lines are those of peaksweep with the sample index in front and, in the
// short layout, the Q parameters of the sample behind.
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "common/rv_core.h"
#include "model/parameter_set.h"
#include "peaksweep_qdraw/q_samples.h"

namespace tremo {

// The column head: "sample", the RV labels and, in the short layout, the five Q labels.
std::string qdraw_column_labels(bool short_col, std::string_view col_tag);

// The magnitude-dependent Q of a sample in ps.q_params (fr1 = -1, which also measures the
// anelastic path by Rrup; fr2, qr2, s2 = 0; c_q as it is).
void set_q_sample(ParameterSet& ps, const QSample& sample);

// The column line of sample i (0-based): its index, the RV columns and, in the short layout,
// the Q parameters in ps.q_params.
void add_qdraw_columns(ColumnLine& line, const ParameterSet& ps, const RvCaseValues& v,
                       bool short_col, int i);

// One case: for each sample, the magnitude-dependent Q of the sample (fr1 = -1, which also
// measures the anelastic path by Rrup) in ps.q_params, an RV evaluation and its column line on
// `col`; then the core lines on `sum`, once. c_q keeps its params-file value.
void peaksweep_qdraw_core(ParameterSet& ps, std::ostream& col, std::ostream& sum, bool short_col,
                          std::span<const QSample> samples);

}  // namespace tremo
