#pragma once
// The RV core of the sweep programs: one random-vibration evaluation of the case the loops have
// built, the quantities derived from it (PSA, PSV, SD, the motion in g and cgs, logs,
// the oscillator duration, Q), and the column and summary lines it writes.
//
// Column file: a preamble (params-file name, depth-term line), a head of labels and one line per
// case, both from one table of columns (common/column_table.h). The long layout has 46 columns,
// the short one columns 1-12, 17 and 18. Programs that add columns of their own (a sample index
// in front, Q parameters behind) build their lines with the same pieces (add_rv_columns,
// rv_column_labels).
#include <array>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "common/column_table.h"
#include "common/rv_control.h"
#include "common/rv_loops.h"
#include "rv/rv_scratch.h"
#include "model/case.h"
#include "textio/fortran_format.h"

namespace tremo {

// Missing markers of the derived quantities: cgs values and values in g.
inline constexpr float kMissingCgs = -999.9f;
inline constexpr float kMissingG = -9.99f;
// Q where no frequency applies (PGA, PGV, instruments).
inline constexpr float kMissingQ = -999.0f;

// Which source models show their stress parameter in the S: column. peaksweep and peakpairs
// show it for models 1, 2, 11, 12 and 13; the sampled-Q program for 1, 2, 11 and 12.
enum class StressShown { with_model_13, without_model_13 };

// The quantities of one evaluated case, beyond those of the RV result.
struct RvCaseValues {
  float f_col = 0;             // frequency column: 1/perosc, 999.99 for PGA, the period otherwise
  float psa_cgs = 0, psa_g = 0, psv_cgs = 0, sd_cgs = 0;
  float gmim_g = 0, gmim_cgs = 0;
  float stress_shown = 0;
  float durosc = 0;            // perosc / (2 pi damp)
  float log_psa_cgs = 0, log_psa_g = 0;
  float q = 0;
};

// One evaluated case: the prepared case, the RV result and the quantities derived from them.
struct RvEvaluation {
  PreparedCase p;
  RvResult rv;
  RvCaseValues v;
};

// Stops the program, as an evaluation would, for a period that stands for no motion: not > 0
// and not one of the markers -1, 0, -2, -3.
void check_rv_period(float perosc);

// Evaluates the case cs with the stress settings of the run: selects the motion by perosc
// (-1 PGV, 0 PGA, > 0 an oscillator, -2 and -3 the two instruments), runs gm_rv and derives the
// column quantities. Any other negative perosc stops the program.
RvEvaluation evaluate_rv_case(const Model& model, const Case& cs, RunState& run,
                              RvScratch& scratch,
                              StressShown shown = StressShown::with_model_13);

// The quantities of e.v derived from the prepared case and the RV result of e (after e.rv was
// evaluated anew).
void derive_rv_case_values(const Model& model, RvEvaluation& e,
                           StressShown shown = StressShown::with_model_13);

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

// The first two lines of the column file: the params-file name and the depth-term line. An
// invalid case_h4rjb2rrup stops the program after the first line.
void write_rv_column_preamble(std::ostream& col, const std::string& f_params,
                              const DepthTerm& depth);

// The core's summary lines of a case: damp, perosc, magnitude, distances and the stress of the
// run.
void write_rv_core_lines(std::ostream& sum, const Case& cs, const RunState& run);

// The run state a case hands on to the next one (stress settings, r_ref, Q transition
// values) without evaluating it: the case prepared and carried forward, as its evaluation
// would. The values of the evaluation itself (run.rv) are left as they are.
void carry_rv_state(const Model& model, const Case& cs, RunState& run);

// One case: evaluate, write its column line on `col` and its core lines on `sum`.
void peaksweep_core(RvSweep& sweep, std::ostream& col, std::ostream& sum, bool short_col);

}  // namespace tremo
