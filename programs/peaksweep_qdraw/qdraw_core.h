#pragma once
// The RV core of peaksweep_qdraw: each case evaluated once per Q sample, one column line per
// sample. Its column lines are those of peaksweep with the sample index in front and, in the
// short layout, the Q parameters of the sample behind.
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "common/rv_core.h"
#include "common/rv_loops.h"
#include "model/case.h"
#include "peaksweep_qdraw/q_samples.h"

namespace tremo {

// The column head: "sample", the RV labels and, in the short layout, the five Q labels.
std::string qdraw_column_labels(bool short_col, std::string_view col_tag);

// The Q of a case with sample s: the magnitude-dependent Q of the sample (fr1 = -1, which also
// measures the anelastic path by Rrup); c_q keeps the value of `q`.
QParams sample_q(const QParams& q, const QSample& s);

// The column line of sample i (0-based) of the case c: its index, the RV columns and, in the
// short layout, the Q parameters of the sample.
void add_qdraw_columns(ColumnLine& line, const Model& model, const RvEvaluation& e,
                       const Case& c, bool short_col, int i);

// One case: for each sample, the case with the Q of the sample, an RV evaluation and its column
// line on `col`; then the core lines on `sum`, once.
void peaksweep_qdraw_core(RvSweep& sweep, std::ostream& col, std::ostream& sum, bool short_col,
                          std::span<const QSample> samples);

}  // namespace tremo
