#pragma once
// The output file of sweepcompare: a head of labels and one line per pair of cases, made from one
// table of columns (each label right-aligned over its data column).
#include <ostream>

#include "sweepcompare/column_case.h"

namespace tremo {

// The head line of the output file.
void write_ratio_head(std::ostream& out);

// The line of one pair of cases: the case columns of file 1 (both files' where the two may
// differ), the compared values and their ratios.
void write_ratio_line(std::ostream& out, const ColumnCase& c1, const ColumnCase& c2,
                      const CaseRatios& r);

}  // namespace tremo
