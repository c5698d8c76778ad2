/*
 * Evaluates one random-vibration case from the sweep's shared case and run state, then writes its
 * results as a column line and its inputs as summary lines, which read the run's stress only after
 * the evaluation.
 */
#include "common/rv_core.h"

#include "textio/list_directed.h"

namespace tremo {

void write_rv_column_preamble(std::ostream& col, const std::string& f_params,
                              const DepthTerm& d) {
  col << " Parameter file: " << f_params << '\n';
  write_depth_term_line(col, d);
}

void write_rv_core_lines(std::ostream& sum, const Case& cs, const RunState& run) {
  const MagDist& md = cs.magdist;
  sum << '\n' << " damp, perosc, amag, rjb, rrup, r, f_ff, rmod, stress = \n";
  write_free(sum, cs.damp, cs.perosc, md.amag, md.rjb, md.rrup, md.r, md.f_ff, md.rmod,
             run.stress.stress);
}

void peaksweep_core(RvSweep& sweep, std::ostream& col, std::ostream& sum, bool short_col) {
  const RvEvaluation e = evaluate_rv_case(sweep.model, sweep.cs, sweep.run, sweep.scratch,
                                          StressShown::with_model_13, sweep.method);
  // Built anew for each case, so it starts empty; a ColumnLine kept from case to case must be
  // cleared first.
  ColumnLine line;
  add_rv_columns(line, sweep.model, e, short_col);
  line.write(col);
  write_rv_core_lines(sum, sweep.cs, sweep.run);
}

}  // namespace tremo
