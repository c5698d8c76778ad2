#pragma once
// The RV core of the sweep programs: the column and summary lines of one random-vibration case
// the loops have built (its evaluation and derived quantities: sweep/rv_case.h).
//
// Column file: a preamble (params-file name, depth-term line), a head of labels and one line per
// case, both from one table of columns (sweep/column_table.h). The long layout has 46 columns,
// the short one columns 1-12, 17 and 18. Programs that add columns of their own (a sample index
// in front, Q parameters behind) build their lines with the same pieces (add_rv_columns,
// rv_column_labels).
#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/rv_control.h"
#include "common/rv_loops.h"
#include "model/case.h"
#include "rv/rv_scratch.h"
#include "sweep/rv_case.h"
#include "sweep/rv_columns.h"
#include "textio/fortran_format.h"

namespace tremo {

// The first two lines of the column file: the params-file name and the depth-term line. An
// invalid case_h4rjb2rrup stops the program after the first line.
void write_rv_column_preamble(std::ostream& col, const std::string& f_params,
                              const DepthTerm& depth);

// The core's summary lines of a case: damp, perosc, magnitude, distances and the stress of the
// run.
void write_rv_core_lines(std::ostream& sum, const Case& cs, const RunState& run);

// One case: evaluate, write its column line on `col` and its core lines on `sum`.
void peaksweep_core(RvSweep& sweep, std::ostream& col, std::ostream& sum, bool short_col);

}  // namespace tremo
