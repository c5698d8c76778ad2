// The column file of specsweep: its head, and compute_write_fas, which writes the spectrum line
// of one frequency (sweep/fas_case.h) with the path terms behind it.
#include <span>

#include "sweep/column_table.h"
#include "specsweep/specsweep.h"
#include "textio/fortran_format.h"
#include "textio/list_directed.h"

namespace tremo {
namespace {

// One column line: the model, the case and its spectrum at the frequency of the line.
struct FasRow {
  // The members are references, so a row serves for a single column line and must not outlive the
  // model, the case or the evaluated line behind it.
  const Model& model;
  const Case& cs;
  const FasLine& l;
};

// The FAS columns, each heading right-aligned over its data column.
constexpr Column<FasRow> kFasColumns[] = {
    {6, "f:", true, "1X,ES11.4", [](const FasRow& r) -> FmtValue { return r.l.f; }},
    {6, "T:", true, "1X,ES11.4", [](const FasRow& r) -> FmtValue { return r.l.period; }},
    {6, "M", false, "1X,F6.3", [](const FasRow& r) -> FmtValue { return r.cs.magdist.amag; }},
    {6, "Rjb", false, "1X,F8.3", [](const FasRow& r) -> FmtValue { return r.cs.magdist.rjb; }},
    {5, "h", false, "1X,F5.2", [](const FasRow& r) -> FmtValue { return r.cs.magdist.h4rjb2rrup; }},
    {5, "Rrup", false, "1X,F8.3", [](const FasRow& r) -> FmtValue { return r.cs.magdist.rrup; }},
    {4, "F_FF", false, "1X,F7.2", [](const FasRow& r) -> FmtValue { return r.cs.magdist.f_ff; }},
    {6, "Rps", false, "1X,F8.3", [](const FasRow& r) -> FmtValue { return r.cs.magdist.rmod; }},
    {5, "k0", false, "1X,F6.4", [](const FasRow& r) -> FmtValue { return r.cs.akappa; }},
    {1, "numsource", false, "8X,I2",
     [](const FasRow& r) -> FmtValue { return r.model.source_shape_params.numsource; }},
    {7, "S:", true, "1X,ES12.5", [](const FasRow& r) -> FmtValue { return r.l.stress_shown; }},
    {1, "fds(cm-s):", true, "1X,ES14.7", [](const FasRow& r) -> FmtValue { return r.l.fds; }},
    {1, "fas(cm/s):", true, "1X,ES14.7", [](const FasRow& r) -> FmtValue { return r.l.fas; }},
    {1, "fas(g-s):", true, "1X,ES13.6", [](const FasRow& r) -> FmtValue { return r.l.fas_g; }},
    {7, "gsprd", false, "1X,ES11.4", [](const FasRow& r) -> FmtValue { return r.l.gsprd; }},
    {11, "Q", false, "1X,ES11.4", [](const FasRow& r) -> FmtValue { return r.l.q; }},
    {3, "gsprd*Qop", false, "1X,ES11.4", [](const FasRow& r) -> FmtValue { return r.l.gsprd_qop; }},
};

}  // namespace

// Has to run before the first data line. The headings come from the same kFasColumns table as the
// data, so a column added there appears in both.
void write_fas_column_head(std::ostream& col, const std::string& f_params,
                           const SpecsweepControl& c) {
  col << "! Parameter file: " << f_params << '\n';
  write_depth_term_line(col, c.depth);
  col << column_labels(std::span<const Column<FasRow>>(kFasColumns), false, c.col_tag) << '\n';
}

// Called once per frequency, either directly from the loop or by a worker that holds the run state
// of its own distance. The evaluation can change `run` and so hand values on to the next call,
// which is why two threads must not share one RunState; model and cs are only read.
void compute_write_fas(const Model& model, const Case& cs, RunState& run, float f,
                       std::ostream& console, std::ostream& col) {
  const MagDist& md = cs.magdist;
  // Shows the stress held in the run state before the evaluation, which can write another one
  // back. The S column takes its value from the evaluated line instead, so the two need not agree.
  write_free(console, " freq, amag, r, f_ff, rmod, stress, k0 = ", f, md.amag, md.r, md.f_ff,
             md.rmod, run.stress.stressc, cs.akappa);
  const FasLine l = evaluate_fas(model, cs, run, f);
  ColumnLine line;
  // The temporary row refers to l, so l has to stay in scope until add has returned.
  line.add(std::span<const Column<FasRow>>(kFasColumns), FasRow{model, cs, l}, false);
  line.write(col);
}

}  // namespace tremo
