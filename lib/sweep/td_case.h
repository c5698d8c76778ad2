#pragma once
// The column values of one simulated case of a sweep: its PGV line, its PGA line and one line
// per oscillator period, each the 38 values of the long layout of tracesweep's column file in
// column order (the short layout writes columns 1-12, 36 and 37). The programs' column tables
// and the Python module both take the values from here.
#include <array>
#include <span>
#include <vector>

#include "model/case.h"
#include "model/model.h"
#include "td/gm_td.h"
#include "textio/fortran_format.h"

namespace tremo {

inline constexpr int kTdColumnCount = 38;
using TdLineValues = std::array<FmtValue, kTdColumnCount>;

// The columns by name: td_column::psa_g is the index of "psa(g)" in a line's values.
namespace td_column {
enum : int {
  damp, t, f, m, rjb, h, rrup, f_ff, rps, k0, numsource, stress,
  psa_cgs, psa_g, psv, sd, fa, fb, arias, dur_75_05, dur_95_05,
  psagm_cgs, psagm_g, psvgm, sdgm, ariasgm, dur_75_05gm, dur_95_05gm,
  sd_am_sdev, sd_gm_fctr, log_psa_cgs, log_psa_g, dur_source, dur_path, durex,
  gmim_g, gmim_cgs, q
};
}  // namespace td_column

// The lines of the case: PGV, PGA, then one per period of `per` (whose results are
// r.psv_*[j]). Q of the period lines is evaluated here, at f = 1/period. Missing values are
// -999.9 (-999.0 for Q); numsource is an integer, every other value a float.
std::vector<TdLineValues> td_case_values(const Model& model, const PreparedCase& p,
                                         const TdResults& r, std::span<const float> per);

}  // namespace tremo
