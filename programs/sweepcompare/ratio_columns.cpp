/*
 * Turns one pair of matched cases into text for the ratio output. One table drives both the head
 * and the data lines, so a column added, moved or resized there changes both together. The caller
 * writes the head once, then one line for each pair that has passed its case tests; no matching is
 * tested here.
 */
#include "sweepcompare/ratio_columns.h"

#include <span>

#include "sweep/column_table.h"

namespace tremo {
namespace {

// Holds references only, so the cases and ratios must outlive it; write_ratio_line builds it from
// its own arguments for a single call.
struct RatioLine {
  const ColumnCase& c1;
  const ColumnCase& c2;
  const CaseRatios& r;
};

constexpr Column<RatioLine> kRatioColumns[] = {
    {2, "damp", false, "1X,F5.3", [](const RatioLine& l) -> FmtValue { return l.c1.damp; }},
    {10, "per", false, "1X,ES12.5", [](const RatioLine& l) -> FmtValue { return l.c1.per; }},
    {9, "freq", false, "1X,ES12.5", [](const RatioLine& l) -> FmtValue { return l.c1.freq; }},
    {4, "m", false, "1X,F4.2", [](const RatioLine& l) -> FmtValue { return l.c1.m; }},
    {2, "Rjb_f1", false, "1X,F7.2", [](const RatioLine& l) -> FmtValue { return l.c1.rjb; }},
    {2, "Rjb_f2", false, "1X,F7.2", [](const RatioLine& l) -> FmtValue { return l.c2.rjb; }},
    {4, "h_f1", false, "1X,F7.2", [](const RatioLine& l) -> FmtValue { return l.c1.h; }},
    {4, "h_f2", false, "1X,F7.2", [](const RatioLine& l) -> FmtValue { return l.c2.h; }},
    {1, "Rrup_f1", false, "1X,F7.2", [](const RatioLine& l) -> FmtValue { return l.c1.rrup; }},
    {1, "Rrup_f2", false, "1X,F7.2", [](const RatioLine& l) -> FmtValue { return l.c2.rrup; }},
    {2, "FFF_f1", false, "1X,F7.2", [](const RatioLine& l) -> FmtValue { return l.c1.fff; }},
    {2, "FFF_f2", false, "1X,F7.2", [](const RatioLine& l) -> FmtValue { return l.c2.fff; }},
    {2, "Rps_f1", false, "1X,F7.2", [](const RatioLine& l) -> FmtValue { return l.c1.rps; }},
    {2, "Rps_f2", false, "1X,F7.2", [](const RatioLine& l) -> FmtValue { return l.c2.rps; }},
    {1, "k0_f1", false, "1X,F5.3", [](const RatioLine& l) -> FmtValue { return l.c1.k0; }},
    {1, "k0_f2", false, "1X,F5.3", [](const RatioLine& l) -> FmtValue { return l.c2.k0; }},
    {1, "numsrc_f1", false, "8X,I2", [](const RatioLine& l) -> FmtValue { return l.c1.numsrc; }},
    {1, "numsrc_f2", false, "8X,I2", [](const RatioLine& l) -> FmtValue { return l.c2.numsrc; }},
    {2, "stress_f1", false, "4X,F7.2", [](const RatioLine& l) -> FmtValue { return l.c1.stress; }},
    {2, "stress_f2", false, "4X,F7.2", [](const RatioLine& l) -> FmtValue { return l.c2.stress; }},
    {9, "y_f1", false, "1X,ES12.5", [](const RatioLine& l) -> FmtValue { return l.c1.y; }},
    {9, "y_f2", false, "1X,ES12.5", [](const RatioLine& l) -> FmtValue { return l.c2.y; }},
    {6, "f1/f2", false, "2X,F9.4", [](const RatioLine& l) -> FmtValue { return l.r.f1_div_f2; }},
    {6, "f2/f1", false, "2X,F9.4", [](const RatioLine& l) -> FmtValue { return l.r.f2_div_f1; }},
    {2, "(f1/f2)^2", false, "2X,F9.4",
     [](const RatioLine& l) -> FmtValue { return l.r.f1_div_f2_sq; }},
    {2, "(f2/f1)^2", false, "2X,F9.4",
     [](const RatioLine& l) -> FmtValue { return l.r.f2_div_f1_sq; }},
};

}  // namespace

void write_ratio_head(std::ostream& out) {
  // The layout flag false must match the one in write_ratio_line, so that labels and values cover
  // the same columns.
  out << column_labels(std::span<const Column<RatioLine>>(kRatioColumns), false, "") << '\n';
}

void write_ratio_line(std::ostream& out, const ColumnCase& c1, const ColumnCase& c2,
                      const CaseRatios& r) {
  // A fresh line for each call, so no fields carry over from the previous pair.
  ColumnLine line;
  line.add(std::span<const Column<RatioLine>>(kRatioColumns), RatioLine{c1, c2, r}, false);
  line.write(out);
}

}  // namespace tremo
