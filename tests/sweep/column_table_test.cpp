#include "sweep/column_table.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tremo {
namespace {

struct Row {
  float t;
  int n;
};

// Three columns: a tagged period with narrow descriptors, a count only in the long layout and a
// column only in the short one.
constexpr Column<Row> kTable[] = {
    {2, "T:", true, "1X,ES11.5", [](const Row& r) -> FmtValue { return r.t; }, InLayout::both,
     "1X,ES11.4"},
    {3, "n", false, "1X,I3", [](const Row& r) -> FmtValue { return r.n; }, InLayout::long_only},
    {1, "twice", false, "1X,I4", [](const Row& r) -> FmtValue { return 2 * r.n; },
     InLayout::short_only},
};

std::string line_of(const Row& r, bool short_col, bool narrow) {
  ColumnLine line;
  line.add(std::span<const Column<Row>>(kTable), r, short_col, narrow);
  std::ostringstream out;
  line.write(out);
  return out.str();
}

TEST(ColumnTable, HeadAndLineTakeTheSameColumnsInEachLayout) {
  const std::span<const Column<Row>> table(kTable);
  EXPECT_EQ(column_labels(table, false, "abcd"), "  T:abcd   n");
  EXPECT_EQ(column_labels(table, true, "abcd"), "  T:abcd twice");
  EXPECT_EQ(line_of({0.5f, 7}, false, false), " 5.00000E-01   7\n");
  EXPECT_EQ(line_of({0.5f, 7}, true, false), " 5.00000E-01   14\n");
  // A narrow line writes the period with one decimal fewer, so a minus sign fits.
  EXPECT_EQ(line_of({-1.0f, 7}, false, true), " -1.0000E+00   7\n");
}

}  // namespace
}  // namespace tremo
