/*
 * Turns one evaluated random-vibration case into output columns, driven by a single ordered table.
 * Each row ties a label and its edit descriptor to a getter that reads an RvLine, a pair of
 * references made on the spot for each call. The same rows feed the formatted line, the raw value
 * array and the head labels, so a column is added, moved or removed in one place and the three
 * stay in step. The formatted line and the head also take the short-layout flag, which must be the
 * same for both.
 */
#include "sweep/rv_columns.h"

#include <array>

namespace tremo {
namespace {

// A line of the RV columns: the evaluated case and the model it was evaluated with.
struct RvLine {
  // Held by reference, so building an RvLine copies nothing and the caller's model must outlive
  // it. Only the numsource column reads it; the other getters read the evaluation.
  const Model& model;
  // Getters read three parts of it: p for the case's inputs and source terms, rv for the
  // durations, moments and peak factors, and v for the motions and other values prepared for
  // display.
  const RvEvaluation& e;
};

// Periods and frequencies of PGV, PGA and the instruments are written with one decimal fewer so
// that their minus sign fits the field.
constexpr std::string_view kNarrowPeriod = "1X,ES11.4";

// Widening a makes the whole division run in double, and the quotient is rounded to float once, on
// return. There is no test of b: on IEEE arithmetic a zero divisor gives an infinity, or NaN when
// a is zero too, and that value goes on into the column. A perosc of 0.5 over a durex of 10 gives
// 0.05.
float ratio(float a, float b) { return static_cast<float>(static_cast<double>(a) / b); }

// The RV columns: the short layout keeps columns 1-12 and the two gmim columns.
constexpr Column<RvLine> kRvColumns[] = {
    {2, "damp", false, "1X,F5.3", [](const RvLine& r) -> FmtValue { return r.e.p.c.damp; }},
    {6, "T:", true, "1X,ES11.5",
     [](const RvLine& r) -> FmtValue { return r.e.p.c.perosc; }, InLayout::both, kNarrowPeriod},
    {6, "F:", true, "1X,ES11.5",
     [](const RvLine& r) -> FmtValue { return r.e.v.f_col; }, InLayout::both, kNarrowPeriod},
    {6, "M", false, "1X,F6.3", [](const RvLine& r) -> FmtValue { return r.e.p.c.magdist.amag; }},
    {5, "Rjb", false, "1X,F7.2", [](const RvLine& r) -> FmtValue { return r.e.p.c.magdist.rjb; }},
    {5, "h", false, "1X,F5.2",
     [](const RvLine& r) -> FmtValue { return r.e.p.c.magdist.h4rjb2rrup; }},
    {4, "Rrup", false, "1X,F7.2", [](const RvLine& r) -> FmtValue { return r.e.p.c.magdist.rrup; }},
    {5, "F_FF", false, "1X,F8.3", [](const RvLine& r) -> FmtValue { return r.e.p.c.magdist.f_ff; }},
    {5, "Rps", false, "1X,F7.2", [](const RvLine& r) -> FmtValue { return r.e.p.c.magdist.rmod; }},
    {5, "k0", false, "1X,F6.4", [](const RvLine& r) -> FmtValue { return r.e.p.c.akappa; }},
    {1, "numsource", false, "8X,I2",
     [](const RvLine& r) -> FmtValue { return r.model.source_shape_params.numsource; }},
    {3, "S:", true, "1X,F8.2", [](const RvLine& r) -> FmtValue { return r.e.v.stress_shown; }},
    {1, "psa(cgs)_V76(useDK80eq2)", false, "15X,ES10.3",
     [](const RvLine& r) -> FmtValue { return r.e.v.psa_cgs; }, InLayout::long_only},
    {1, "psa(g)_V76(useDK80eq2)", false, "13X,ES10.3",
     [](const RvLine& r) -> FmtValue { return r.e.v.psa_g; }, InLayout::long_only},
    {1, "psv(cgs)_V76(useDK80eq2)", false, "15X,ES10.3",
     [](const RvLine& r) -> FmtValue { return r.e.v.psv_cgs; }, InLayout::long_only},
    {1, "sd(cgs)_V76(useDK80eq2)", false, "14X,ES10.3",
     [](const RvLine& r) -> FmtValue { return r.e.v.sd_cgs; }, InLayout::long_only},
    {1, "gmim_V76(useDK80eq2)(g)", false, "11X,ES13.6",
     [](const RvLine& r) -> FmtValue { return r.e.v.gmim_g; }},
    {1, "gmim_V76(useDK80eq2)(cgs)", false, "13X,ES13.6",
     [](const RvLine& r) -> FmtValue { return r.e.v.gmim_cgs; }},
    {1, "fa:", true, "1X,F7.3",
     [](const RvLine& r) -> FmtValue { return r.e.p.source.fa; }, InLayout::long_only},
    {1, "fb:", true, "1X,F7.3",
     [](const RvLine& r) -> FmtValue { return r.e.p.source.fb; }, InLayout::long_only},
    {1, "DurSource:", true, "5X,ES10.3",
     [](const RvLine& r) -> FmtValue { return r.e.rv.dur_source; }, InLayout::long_only},
    {1, "DurPath:", true, "3X,ES10.3",
     [](const RvLine& r) -> FmtValue { return r.e.rv.dur_path; }, InLayout::long_only},
    {1, "DurEx:", true, "1X,ES10.3",
     [](const RvLine& r) -> FmtValue { return r.e.rv.durex; }, InLayout::long_only},
    {1, "DurRMS:", true, "2X,ES10.3",
     [](const RvLine& r) -> FmtValue { return r.e.rv.durrms; }, InLayout::long_only},
    {1, "DurRMS/DurEx", false, "1X,ES12.5",
     [](const RvLine& r) -> FmtValue { return ratio(r.e.rv.durrms, r.e.rv.durex); },
     InLayout::long_only},
    {6, "T/DurEx", false, "1X,ES12.5",
     [](const RvLine& r) -> FmtValue { return ratio(r.e.p.c.perosc, r.e.rv.durex); },
     InLayout::long_only},
    {7, "DurOsc", false, "1X,ES12.5",
     [](const RvLine& r) -> FmtValue { return r.e.v.durosc; }, InLayout::long_only},
    {1, "DurOsc/DurEx", false, "1X,ES12.5",
     [](const RvLine& r) -> FmtValue { return ratio(r.e.v.durosc, r.e.rv.durex); },
     InLayout::long_only},
    {4, "avib_used", false, "1X,ES12.5",
     [](const RvLine& r) -> FmtValue { return r.e.rv.avib_used; }, InLayout::long_only},
    {4, "avib_qv84", false, "1X,ES12.5",
     [](const RvLine& r) -> FmtValue { return r.e.rv.avib_qv84; }, InLayout::long_only},
    {4, "avib_lp99", false, "1X,ES12.5",
     [](const RvLine& r) -> FmtValue { return r.e.rv.avib_lp99; }, InLayout::long_only},
    {6, "y_rms", false, "1X,ES10.3",
     [](const RvLine& r) -> FmtValue { return r.e.rv.y_rms; }, InLayout::long_only},
    {1, "log(psa_V76(useDK80eq2)(cgs))", false, "20X,ES10.3",
     [](const RvLine& r) -> FmtValue { return r.e.v.log_psa_cgs; }, InLayout::long_only},
    {1, "log(psa_V76(useDK80eq2)(g))", false, "18X,ES10.3",
     [](const RvLine& r) -> FmtValue { return r.e.v.log_psa_g; }, InLayout::long_only},
    {1, "na_V76(useDK80eq2)", false, "13X,I6",
     [](const RvLine& r) -> FmtValue { return r.e.rv.n_v76; }, InLayout::long_only},
    {7, "anz", false, "1X,F9.2",
     [](const RvLine& r) -> FmtValue { return r.e.rv.anz; }, InLayout::long_only},
    {7, "amom0", false, "1X,ES11.4",
     [](const RvLine& r) -> FmtValue { return r.e.rv.amom0; }, InLayout::long_only},
    {7, "amom1", false, "1X,ES11.4",
     [](const RvLine& r) -> FmtValue { return r.e.rv.amom1; }, InLayout::long_only},
    {7, "amom2", false, "1X,ES11.4",
     [](const RvLine& r) -> FmtValue { return r.e.rv.amom2; }, InLayout::long_only},
    {7, "amom4", false, "1X,ES11.4",
     [](const RvLine& r) -> FmtValue { return r.e.rv.amom4; }, InLayout::long_only},
    {4, "dk-delta", false, "1X,ES11.4",
     [](const RvLine& r) -> FmtValue { return r.e.rv.deltay; }, InLayout::long_only},
    {1, "R2PF:V76(useDK80eq2)", false, "16X,F5.2",
     [](const RvLine& r) -> FmtValue { return r.e.rv.pk_rms_v76; }, InLayout::long_only},
    {1, "slope(power_of_rps_in_gsprd)", false, "19X,ES10.3",
     [](const RvLine& r) -> FmtValue { return r.e.p.gsprd_exponent; }, InLayout::long_only},
    {6, "gsprd", false, "1X,ES10.3",
     [](const RvLine& r) -> FmtValue { return r.e.p.gsprd; }, InLayout::long_only},
    {1, "R2PF:CL_eq68_(special_purpose,_to_compare_with_R2PF:DKeq02)", false, "50X,ES10.3",
     [](const RvLine& r) -> FmtValue { return r.e.rv.pk_rms_cl_eq68; }, InLayout::long_only},
    {8, "Q", false, "1X,F8.2",
     [](const RvLine& r) -> FmtValue { return r.e.v.q; }, InLayout::long_only},
};

}  // namespace

// Walks the same table as rv_column_labels, so a file's head and its lines agree only when both
// calls get the same short_col. It appends to whatever the line already holds, which lets a
// program put columns of its own before or after.
void add_rv_columns(ColumnLine& line, const Model& model, const RvEvaluation& e,
                    bool short_col) {
  // The last argument is true only for a period below zero; a period of exactly zero counts as not
  // negative. A value of -1 shows why the sign matters: with five decimals it is -1.00000E+00, 12
  // characters for a field of 11, while with four it is -1.0000E+00 and fits exactly.
  line.add(std::span<const Column<RvLine>>(kRvColumns), RvLine{model, e}, short_col,
           e.p.c.perosc < 0.0f);
}

// Runs the getters alone, without the edit descriptors, so the values keep their full float
// precision. There is no layout flag here: the columns marked long_only are included as well.
std::array<FmtValue, kRvColumnCount> rv_column_values(const Model& model,
                                                      const RvEvaluation& e) {
  // The count is written by hand in the header because the return type needs it. A row added to or
  // removed from the table without changing that count stops the build here; otherwise the loop
  // below would drop the last columns or read past the table's end.
  static_assert(std::size(kRvColumns) == kRvColumnCount);
  std::array<FmtValue, kRvColumnCount> values;
  const RvLine line{model, e};
  // The index is the column number less one, so the order of the table's rows is part of the
  // interface: values[0] is damp, values[10] is numsource and values[16] is gmim in g, column 17
  // of the long layout.
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = kRvColumns[i].value(line);
  return values;
}

// A label stays over its numbers because blanks plus label equal the width of the edit descriptor.
// For damp that is 2 + 4 = 6, as in 1X,F5.3. For T: it is 6 + 2 plus the four characters of
// col_tag = 12, as in 1X,ES11.5, so a tag of another length would shift the columns after it.
std::string rv_column_labels(bool short_col, std::string_view col_tag) {
  return column_labels(std::span<const Column<RvLine>>(kRvColumns), short_col, col_tag);
}

}  // namespace tremo
