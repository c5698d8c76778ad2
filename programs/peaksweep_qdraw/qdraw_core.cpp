#include "peaksweep_qdraw/qdraw_core.h"

#include "common/rv_core.h"

namespace tremo {

std::string qdraw_column_labels(bool short_col, std::string_view col_tag) {
  std::string head = " sample" + rv_column_labels(short_col, col_tag);
  if (short_col) head += "         Q0      eta_a      eta_b      eta_g        c_q";
  return head;
}

void peaksweep_qdraw_core(ParameterSet& ps, std::ostream& col, std::ostream& sum, bool short_col,
                          std::span<const QSample> samples) {
  QParams& q = ps.q_params;
  ColumnLine line;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    q.fr1 = -1.0f;
    q.Qr1 = samples[i].q0;
    q.s1 = samples[i].eta_a;
    q.ft1 = samples[i].eta_b;
    q.ft2 = samples[i].eta_g;
    q.fr2 = q.qr2 = q.s2 = 0.0f;
    const RvCaseValues v = evaluate_rv_case(ps, StressShown::without_model_13);

    line.clear();
    line.add("2X,I5", static_cast<int>(i + 1));
    add_rv_columns(line, ps, v, short_col);
    if (short_col) {
      for (float x : {q.Qr1, q.s1, q.ft1, q.ft2, q.c_q}) line.add("1X,ES10.3", x);
    }
    line.write(col);
  }
  write_rv_core_lines(sum, ps);
}

}  // namespace tremo
