/*
 * Writes the amplification table from one column list, so that labels and values cannot get out of
 * step.
 */
#include "sitecurve/amp_columns.h"

#include <span>

#include "sweep/column_table.h"

namespace tremo {
namespace {

// The first number plus the label length equals the format width: 8 + 4 for logf is 12, as
// 1X,ES11.4; amp-modified has 1 + 12 = 13, as 2X,ES11.4.
constexpr Column<AmpLine> kAmpColumns[] = {
    {11, "f", false, "1X,ES11.4", [](const AmpLine& l) -> FmtValue { return l.f; }},
    {8, "logf", false, "1X,ES11.4", [](const AmpLine& l) -> FmtValue { return l.logf; }},
    {9, "amp", false, "1X,ES11.4", [](const AmpLine& l) -> FmtValue { return l.amp; }},
    {1, "amp-modified", false, "2X,ES11.4",
     [](const AmpLine& l) -> FmtValue { return l.amp_modified; }},
};

}  // namespace

void write_amp_head(std::ostream& out) {
  out << column_labels(std::span<const Column<AmpLine>>(kAmpColumns), false, "") << '\n';
}

void write_amp_line(std::ostream& out, const AmpLine& line) {
  ColumnLine l;
  l.add(std::span<const Column<AmpLine>>(kAmpColumns), line, false);
  l.write(out);
}

}  // namespace tremo
