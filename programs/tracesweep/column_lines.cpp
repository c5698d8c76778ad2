// The column file of tracesweep: the head labels and, per case, the PGV line, the PGA line and
// one line per oscillator period, in the long (38 columns) or the short (14 columns) layout.
#include <array>
#include <cmath>
#include <utility>

#include "common/column_table.h"
#include "common/rv_core.h"
#include "model/model_math.h"
#include "model/path.h"
#include "tracesweep/tracesweep.h"
#include "textio/fortran_format.h"

namespace tremo {
namespace {

// The T and F fields of the PGV line have one decimal fewer, so that -1.0 fits.
constexpr std::string_view kNarrowPeriod = "1X,ES11.4";

// The motions of one line (long-layout columns 13-16, 22-25, 29-32, 36-38).
struct MotionValues {
  float t = 0, f = 0;
  float psa_cgs = kMissingCgs, psa_g = kMissingCgs, psv = kMissingCgs, sd = kMissingCgs;
  float psagm_cgs = kMissingCgs, psagm_g = kMissingCgs, psvgm = kMissingCgs, sdgm = kMissingCgs;
  float sd_am_sdev = kMissingCgs, sd_gm_fctr = kMissingCgs;
  float log_psa_cgs = kMissingCgs, log_psa_g = kMissingCgs;
  float gmim_g = 0, gmim_cgs = 0;
  float q = kMissingQ;
};

// One column line: the case, its simulation results and the motion of the line.
struct TdLine {
  const Model& model;
  const PreparedCase& p;
  const TdResults& r;
  const MotionValues& v;
};

// The TD columns. The short layout keeps the first 12 and writes the two motion columns under
// their own labels.
constexpr Column<TdLine> kTdColumns[] = {
    {2, "damp", false, "1X,F5.3", [](const TdLine& l) -> FmtValue { return l.p.c.damp; }},
    {6, "T:", true, "1X,ES11.5",
     [](const TdLine& l) -> FmtValue { return l.v.t; }, InLayout::both, kNarrowPeriod},
    {6, "F:", true, "1X,ES11.5",
     [](const TdLine& l) -> FmtValue { return l.v.f; }, InLayout::both, kNarrowPeriod},
    {6, "M", false, "1X,F6.3", [](const TdLine& l) -> FmtValue { return l.p.c.magdist.amag; }},
    {5, "Rjb", false, "1X,F7.2", [](const TdLine& l) -> FmtValue { return l.p.c.magdist.rjb; }},
    {5, "h", false, "1X,F5.2",
     [](const TdLine& l) -> FmtValue { return l.p.c.magdist.h4rjb2rrup; }},
    {4, "Rrup", false, "1X,F7.2", [](const TdLine& l) -> FmtValue { return l.p.c.magdist.rrup; }},
    {4, "F_FF", false, "1X,F7.2", [](const TdLine& l) -> FmtValue { return l.p.c.magdist.f_ff; }},
    {5, "Rps", false, "1X,F7.2", [](const TdLine& l) -> FmtValue { return l.p.c.magdist.rmod; }},
    {5, "k0", false, "1X,F6.4", [](const TdLine& l) -> FmtValue { return l.p.c.akappa; }},
    {1, "numsource", false, "8X,I2",
     [](const TdLine& l) -> FmtValue { return l.model.source_shape_params.numsource; }},
    {3, "S:", true, "1X,F8.2",
     [](const TdLine& l) -> FmtValue { return l.p.source.stress.stress; }},
    {1, "psa(cgs):", true, "4X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.v.psa_cgs; }, InLayout::long_only},
    {1, "psa(g):", true, "2X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.v.psa_g; }, InLayout::long_only},
    {1, "psv(cgs):", true, "4X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.v.psv; }, InLayout::long_only},
    {1, "sd(cgs):", true, "3X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.v.sd; }, InLayout::long_only},
    {1, "fa:", true, "1X,F7.3",
     [](const TdLine& l) -> FmtValue { return l.p.source.fa; }, InLayout::long_only},
    {1, "fb:", true, "1X,F7.3",
     [](const TdLine& l) -> FmtValue { return l.p.source.fb; }, InLayout::long_only},
    {1, "Arias(cgs):", true, "6X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.r.arias_am; }, InLayout::long_only},
    {1, "dur_75_05:", true, "5X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.r.dur_75_05_am; }, InLayout::long_only},
    {1, "dur_95_05:", true, "5X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.r.dur_95_05_am; }, InLayout::long_only},
    {1, "psagm(cgs):", true, "6X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.v.psagm_cgs; }, InLayout::long_only},
    {1, "psagm(g):", true, "4X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.v.psagm_g; }, InLayout::long_only},
    {1, "psvgm(cgs):", true, "6X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.v.psvgm; }, InLayout::long_only},
    {1, "sdgm(cgs):", true, "5X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.v.sdgm; }, InLayout::long_only},
    {1, "Ariasgm(cgs):", true, "8X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.r.arias_gm; }, InLayout::long_only},
    {1, "dur_75_05gm:", true, "7X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.r.dur_75_05_gm; }, InLayout::long_only},
    {1, "dur_95_05gm:", true, "7X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.r.dur_95_05_gm; }, InLayout::long_only},
    {1, "sd_am_sdev:", true, "6X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.v.sd_am_sdev; }, InLayout::long_only},
    {1, "sd_gm_fctr:", true, "6X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.v.sd_gm_fctr; }, InLayout::long_only},
    {1, "log(psa(cgs))", false, "4X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.v.log_psa_cgs; }, InLayout::long_only},
    {1, "log(psa(g))", false, "2X,ES10.3",
     [](const TdLine& l) -> FmtValue { return l.v.log_psa_g; }, InLayout::long_only},
    {1, "DurSource", false, "3X,F7.3",
     [](const TdLine& l) -> FmtValue { return l.r.dur_source; }, InLayout::long_only},
    {1, "DurPath", false, "1X,F7.3",
     [](const TdLine& l) -> FmtValue { return l.r.dur_path; }, InLayout::long_only},
    {3, "DurEx", false, "1X,F7.3",
     [](const TdLine& l) -> FmtValue { return l.r.durex; }, InLayout::long_only},
    {6, "gmim(g)", false, "1X,ES13.6",
     [](const TdLine& l) -> FmtValue { return l.v.gmim_g; }, InLayout::long_only},
    {3, "gmim(cgs)", false, "2X,ES13.6",
     [](const TdLine& l) -> FmtValue { return l.v.gmim_cgs; }, InLayout::long_only},
    {2, "gmim_dk80(g)", false, "1X,ES13.6",
     [](const TdLine& l) -> FmtValue { return l.v.gmim_g; }, InLayout::short_only},
    {1, "gmim_dk80(cgs)", false, "2X,ES13.6",
     [](const TdLine& l) -> FmtValue { return l.v.gmim_cgs; }, InLayout::short_only},
    {8, "Q", false, "1X,F8.2",
     [](const TdLine& l) -> FmtValue { return l.v.q; }, InLayout::long_only},
};

float product(float a, float b) { return static_cast<float>(static_cast<double>(a) * b); }
float quotient(float a, float b) { return static_cast<float>(static_cast<double>(a) / b); }
float in_g(float a) { return product(a, kOneOverG); }
float in_g(float a, float b) {
  return static_cast<float>(static_cast<double>(a) * b * static_cast<double>(kOneOverG));
}

// log10 of the acceleration in cgs and in g; both missing when the acceleration is not positive.
void set_logs(MotionValues& v) {
  if (v.psa_cgs > 0.0f) {
    v.log_psa_cgs = static_cast<float>(std::log10(static_cast<double>(v.psa_cgs)));
    v.log_psa_g = static_cast<float>(std::log10(static_cast<double>(v.psa_g)));
  }
}

MotionValues pgv_values(const TdResults& r) {
  MotionValues v;
  v.t = v.f = -1.0f;
  v.psv = r.pgv_am;
  v.psvgm = r.pgv_gm;
  v.gmim_g = v.gmim_cgs = r.pgv_am;
  return v;
}

MotionValues pga_values(const TdResults& r) {
  MotionValues v;
  v.t = 0.0f;
  v.f = 999.99f;
  v.psa_cgs = r.pga_am;
  v.psa_g = in_g(r.pga_am);
  v.psagm_cgs = r.pga_gm;
  v.psagm_g = in_g(r.pga_gm);
  set_logs(v);
  v.gmim_g = v.psa_g;
  v.gmim_cgs = v.psa_cgs;
  return v;
}

// Period j: PSA = omega*PSV and SD = PSV/omega with omega = 2 pi/period in single precision.
MotionValues period_values(const PreparedCase& p, const TdResults& r, float per, std::size_t j) {
  MotionValues v;
  const float omega = quotient(kTwoPi, per);
  v.t = per;
  v.f = quotient(1.0f, per);
  v.psa_cgs = product(omega, r.psv_am[j]);
  v.psa_g = in_g(omega, r.psv_am[j]);
  v.psv = r.psv_am[j];
  v.sd = quotient(r.psv_am[j], omega);
  v.psagm_cgs = product(omega, r.psv_gm[j]);
  v.psagm_g = in_g(omega, r.psv_gm[j]);
  v.psvgm = r.psv_gm[j];
  v.sdgm = quotient(r.psv_gm[j], omega);
  v.sd_am_sdev = quotient(r.psv_am_sdev[j], omega);
  v.sd_gm_fctr = r.psv_gm_fctr[j];
  set_logs(v);
  v.gmim_g = v.psa_g;
  v.gmim_cgs = v.psa_cgs;
  v.q = q_(p, v.f);
  return v;
}

// The values of the long-layout columns of one line, in column order.
std::array<FmtValue, kTdColumnCount> line_values(const Model& model, const PreparedCase& p,
                                               const TdResults& r, const MotionValues& v) {
  std::array<FmtValue, kTdColumnCount> values;
  const TdLine line{model, p, r, v};
  std::size_t i = 0;
  for (const Column<TdLine>& c : kTdColumns) {
    if (in_layout(c, false)) values.at(i++) = c.value(line);
  }
  return values;
}

void write_line(std::ostream& col, const Model& model, const PreparedCase& p,
                const TdResults& r, const MotionValues& v, bool pgv_line, bool short_col) {
  ColumnLine line;
  line.add(std::span<const Column<TdLine>>(kTdColumns), TdLine{model, p, r, v}, short_col,
           pgv_line);
  line.write(col);
}

}  // namespace

std::string td_column_labels(bool short_col, std::string_view col_tag) {
  return column_labels(std::span<const Column<TdLine>>(kTdColumns), short_col, col_tag);
}

void write_td_case_lines(std::ostream& col, const Model& model, const PreparedCase& p,
                         const TdResults& r, std::span<const float> per, bool short_col) {
  write_line(col, model, p, r, pgv_values(r), true, short_col);
  write_line(col, model, p, r, pga_values(r), false, short_col);
  for (std::size_t j = 0; j < per.size(); ++j) {
    write_line(col, model, p, r, period_values(p, r, per[j], j), false, short_col);
  }
}

std::vector<std::array<FmtValue, kTdColumnCount>> td_case_values(const Model& model,
                                                                const PreparedCase& p,
                                                                const TdResults& r,
                                                                std::span<const float> per) {
  std::vector<std::array<FmtValue, kTdColumnCount>> rows;
  rows.reserve(per.size() + 2);
  rows.push_back(line_values(model, p, r, pgv_values(r)));
  rows.push_back(line_values(model, p, r, pga_values(r)));
  for (std::size_t j = 0; j < per.size(); ++j) {
    rows.push_back(line_values(model, p, r, period_values(p, r, per[j], j)));
  }
  return rows;
}

}  // namespace tremo
