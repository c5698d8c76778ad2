// The column file of tracesweep: the head labels and, per case, the PGV line, the PGA line and
// one line per oscillator period, in the long (38 columns) or the short (14 columns) layout.
#include <array>
#include <cmath>
#include <utility>

#include "sweep/column_table.h"
#include "sweep/td_case.h"
#include "tracesweep/tracesweep.h"
#include "textio/fortran_format.h"

namespace tremo {
namespace {

// The T and F fields of the PGV line have one decimal fewer, so that -1.0 fits.
constexpr std::string_view kNarrowPeriod = "1X,ES11.4";

// One column line: the values of the line, in the order of the long layout.
struct TdLine {
  const TdLineValues& v;
};

template <int I>
FmtValue at(const TdLine& l) {
  return l.v[I];
}

// The TD columns. The short layout keeps the first 12 and writes the two motion columns under
// their own labels.
constexpr Column<TdLine> kTdColumns[] = {
    {2, "damp", false, "1X,F5.3", &at<td_column::damp>},
    {6, "T:", true, "1X,ES11.5", &at<td_column::t>, InLayout::both, kNarrowPeriod},
    {6, "F:", true, "1X,ES11.5", &at<td_column::f>, InLayout::both, kNarrowPeriod},
    {6, "M", false, "1X,F6.3", &at<td_column::m>},
    {5, "Rjb", false, "1X,F7.2", &at<td_column::rjb>},
    {5, "h", false, "1X,F5.2", &at<td_column::h>},
    {4, "Rrup", false, "1X,F7.2", &at<td_column::rrup>},
    {4, "F_FF", false, "1X,F7.2", &at<td_column::f_ff>},
    {5, "Rps", false, "1X,F7.2", &at<td_column::rps>},
    {5, "k0", false, "1X,F6.4", &at<td_column::k0>},
    {1, "numsource", false, "8X,I2", &at<td_column::numsource>},
    {3, "S:", true, "1X,F8.2", &at<td_column::stress>},
    {1, "psa(cgs):", true, "4X,ES10.3", &at<td_column::psa_cgs>, InLayout::long_only},
    {1, "psa(g):", true, "2X,ES10.3", &at<td_column::psa_g>, InLayout::long_only},
    {1, "psv(cgs):", true, "4X,ES10.3", &at<td_column::psv>, InLayout::long_only},
    {1, "sd(cgs):", true, "3X,ES10.3", &at<td_column::sd>, InLayout::long_only},
    {1, "fa:", true, "1X,F7.3", &at<td_column::fa>, InLayout::long_only},
    {1, "fb:", true, "1X,F7.3", &at<td_column::fb>, InLayout::long_only},
    {1, "Arias(cgs):", true, "6X,ES10.3", &at<td_column::arias>, InLayout::long_only},
    {1, "dur_75_05:", true, "5X,ES10.3", &at<td_column::dur_75_05>, InLayout::long_only},
    {1, "dur_95_05:", true, "5X,ES10.3", &at<td_column::dur_95_05>, InLayout::long_only},
    {1, "psagm(cgs):", true, "6X,ES10.3", &at<td_column::psagm_cgs>, InLayout::long_only},
    {1, "psagm(g):", true, "4X,ES10.3", &at<td_column::psagm_g>, InLayout::long_only},
    {1, "psvgm(cgs):", true, "6X,ES10.3", &at<td_column::psvgm>, InLayout::long_only},
    {1, "sdgm(cgs):", true, "5X,ES10.3", &at<td_column::sdgm>, InLayout::long_only},
    {1, "Ariasgm(cgs):", true, "8X,ES10.3", &at<td_column::ariasgm>, InLayout::long_only},
    {1, "dur_75_05gm:", true, "7X,ES10.3", &at<td_column::dur_75_05gm>, InLayout::long_only},
    {1, "dur_95_05gm:", true, "7X,ES10.3", &at<td_column::dur_95_05gm>, InLayout::long_only},
    {1, "sd_am_sdev:", true, "6X,ES10.3", &at<td_column::sd_am_sdev>, InLayout::long_only},
    {1, "sd_gm_fctr:", true, "6X,ES10.3", &at<td_column::sd_gm_fctr>, InLayout::long_only},
    {1, "log(psa(cgs))", false, "4X,ES10.3", &at<td_column::log_psa_cgs>, InLayout::long_only},
    {1, "log(psa(g))", false, "2X,ES10.3", &at<td_column::log_psa_g>, InLayout::long_only},
    {1, "DurSource", false, "3X,F7.3", &at<td_column::dur_source>, InLayout::long_only},
    {1, "DurPath", false, "1X,F7.3", &at<td_column::dur_path>, InLayout::long_only},
    {3, "DurEx", false, "1X,F7.3", &at<td_column::durex>, InLayout::long_only},
    {6, "gmim(g)", false, "1X,ES13.6", &at<td_column::gmim_g>, InLayout::long_only},
    {3, "gmim(cgs)", false, "2X,ES13.6", &at<td_column::gmim_cgs>, InLayout::long_only},
    {2, "gmim_dk80(g)", false, "1X,ES13.6", &at<td_column::gmim_g>, InLayout::short_only},
    {1, "gmim_dk80(cgs)", false, "2X,ES13.6", &at<td_column::gmim_cgs>, InLayout::short_only},
    {8, "Q", false, "1X,F8.2", &at<td_column::q>, InLayout::long_only},
};

void write_line(std::ostream& col, const TdLineValues& v, bool pgv_line, bool short_col) {
  ColumnLine line;
  line.add(std::span<const Column<TdLine>>(kTdColumns), TdLine{v}, short_col, pgv_line);
  line.write(col);
}

}  // namespace

std::string td_column_labels(bool short_col, std::string_view col_tag) {
  return column_labels(std::span<const Column<TdLine>>(kTdColumns), short_col, col_tag);
}

void write_td_case_lines(std::ostream& col, const Model& model, const PreparedCase& p,
                         const TdResults& r, std::span<const float> per, bool short_col) {
  const std::vector<TdLineValues> lines = td_case_values(model, p, r, per);
  for (std::size_t i = 0; i < lines.size(); ++i) write_line(col, lines[i], i == 0, short_col);
}

}  // namespace tremo
