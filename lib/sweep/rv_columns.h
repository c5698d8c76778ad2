#pragma once
// The RV columns of a case: one table (sweep/column_table.h) of the 46 columns of the long layout,
// each with its label, edit descriptors and the getter of its value from the evaluated case. The
// short layout has columns 1-12, 17 and 18. The programs write their column files from it; the
// Python module takes the values in column order. Programs that add columns of their own (a
// sample index in front, Q parameters behind) build their lines with the same pieces
// (add_rv_columns, rv_column_labels).
#include <array>
#include <string>
#include <string_view>

#include "model/model.h"
#include "sweep/column_table.h"
#include "sweep/rv_case.h"
#include "textio/fortran_format.h"

namespace tremo {

// The values of the 46 columns of the long layout, in column order (numsource and
// na_V76(useDK80eq2) are integers, every other value a float), from the getters of the table.
inline constexpr int kRvColumnCount = 46;
std::array<FmtValue, kRvColumnCount> rv_column_values(const Model& model, const RvEvaluation& e);

// Appends the RV columns of the case (long: 46, short: 14) to `line`.
void add_rv_columns(ColumnLine& line, const Model& model, const RvEvaluation& e,
                    bool short_col);

// The head labels of the RV columns, each preceded by its blanks; the labels ending in a colon
// carry the four characters of col_tag. No line end.
std::string rv_column_labels(bool short_col, std::string_view col_tag);

}  // namespace tremo
