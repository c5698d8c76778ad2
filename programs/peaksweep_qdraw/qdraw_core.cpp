/*
 * Evaluates a case once for every Q sample and lays out the resulting lines. The head and the line
 * builder must agree column by column, since they are written separately.
 */
#include "peaksweep_qdraw/qdraw_core.h"

#include "common/rv_core.h"

namespace tremo {

std::string qdraw_column_labels(bool short_col, std::string_view col_tag) {
  std::string head = " sample" + rv_column_labels(short_col, col_tag);
  // Five labels of 11 characters, matching 1X,ES10.3 in add_qdraw_columns.
  if (short_col) head += "         Q0      eta_a      eta_b      eta_g        c_q";
  return head;
}

QParams sample_q(const QParams& q, const QSample& s) {
  QParams out = q;
  out.set_magnitude_form({s.q0, s.eta_a, s.eta_b, s.eta_g});
  return out;
}

void add_qdraw_columns(ColumnLine& line, const Model& model, const RvEvaluation& e,
                       const Case& c, bool short_col, int i) {
  line.add("2X,I5", i + 1);
  add_rv_columns(line, model, e, short_col);
  if (short_col) {
    const MagnitudeQ q = c.q.magnitude_form();
    for (float x : {q.q0, q.eta_a, q.eta_b, q.eta_g, c.q.c_q}) line.add("1X,ES10.3", x);
  }
}

void peaksweep_qdraw_core(RvSweep& sweep, std::ostream& col, std::ostream& sum, bool short_col,
                          std::span<const QSample> samples) {
  ColumnLine line;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    // A fresh copy per sample leaves sweep.cs as the loops set it; sweep.run and sweep.scratch are
    // shared by all samples, in list order.
    Case c = sweep.cs;
    c.q = sample_q(sweep.model.q_params, samples[i]);
    const RvEvaluation e = evaluate_rv_case(sweep.model, c, sweep.run, sweep.scratch,
                                            StressShown::without_model_13, sweep.method);

    line.clear();
    add_qdraw_columns(line, sweep.model, e, c, short_col, static_cast<int>(i));
    line.write(col);
  }
  // Written from sweep.cs, not from the last sample's copy.
  write_rv_core_lines(sum, sweep.cs, sweep.run);
}

}  // namespace tremo
