#include "peaksweep_qdraw/qdraw_core.h"

#include "common/rv_core.h"

namespace tremo {

std::string qdraw_column_labels(bool short_col, std::string_view col_tag) {
  std::string head = " sample" + rv_column_labels(short_col, col_tag);
  if (short_col) head += "         Q0      eta_a      eta_b      eta_g        c_q";
  return head;
}

void set_q_sample(ParameterSet& ps, const QSample& sample) {
  QParams& q = ps.q_params;
  q.fr1 = -1.0f;
  q.Qr1 = sample.q0;
  q.s1 = sample.eta_a;
  q.ft1 = sample.eta_b;
  q.ft2 = sample.eta_g;
  q.fr2 = q.qr2 = q.s2 = 0.0f;
}

void add_qdraw_columns(ColumnLine& line, const ParameterSet& ps, const RvCaseValues& v,
                       bool short_col, int i) {
  const QParams& q = ps.q_params;
  line.add("2X,I5", i + 1);
  add_rv_columns(line, ps, v, short_col);
  if (short_col) {
    for (float x : {q.Qr1, q.s1, q.ft1, q.ft2, q.c_q}) line.add("1X,ES10.3", x);
  }
}

void peaksweep_qdraw_core(ParameterSet& ps, std::ostream& col, std::ostream& sum, bool short_col,
                          std::span<const QSample> samples) {
  ColumnLine line;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    set_q_sample(ps, samples[i]);
    const RvCaseValues v = evaluate_rv_case(ps, StressShown::without_model_13);
    line.clear();
    add_qdraw_columns(line, ps, v, short_col, static_cast<int>(i));
    line.write(col);
  }
  write_rv_core_lines(sum, ps);
}

}  // namespace tremo
