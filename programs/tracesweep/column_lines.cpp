// The column file of tracesweep: the head labels and, per case, the PGV line, the PGA line and
// one line per oscillator period, in the long (38 columns) or the short (14 columns) layout.
#include <array>
#include <cmath>
#include <utility>

#include "common/rv_core.h"
#include "model/model_math.h"
#include "model/path.h"
#include "tracesweep/tracesweep.h"
#include "util/fortran_format.h"

namespace tremo {
namespace {

// Division by g = 981 cm/s^2, done as a multiplication.
constexpr float kOneOverG = 0.001019368f;

// One column: the blanks and label of its head, whether the label carries the column tag, and
// the descriptors of its value.
struct TdColumn {
  // With a four-character tag such as the default "____", the head and value widths match: T takes
  // 6 blanks + "T:" + 4 = 12 characters, as does 1X,ES11.5.
  int blanks;
  const char* label;
  bool tagged;
  const char* descriptors;
};

// Row order is the contract with line_values: entry i here formats entry i there. Moving a row
// also means checking kShortShared, kGmimG and the T and F indices 1 and 2 in write_line. A
// missing row would still compile, leaving null pointers at the end of the array.
constexpr std::array<TdColumn, kTdColumnCount> kTdColumns{{
    {2, "damp", false, "1X,F5.3"},
    {6, "T:", true, "1X,ES11.5"},  // ES11.4 on the PGV line
    {6, "F:", true, "1X,ES11.5"},
    {6, "M", false, "1X,F6.3"},
    {5, "Rjb", false, "1X,F7.2"},
    {5, "h", false, "1X,F5.2"},
    {4, "Rrup", false, "1X,F7.2"},
    {4, "F_FF", false, "1X,F7.2"},
    {5, "Rps", false, "1X,F7.2"},
    {5, "k0", false, "1X,F6.4"},
    {1, "numsource", false, "8X,I2"},
    {3, "S:", true, "1X,F8.2"},
    {1, "psa(cgs):", true, "4X,ES10.3"},
    {1, "psa(g):", true, "2X,ES10.3"},
    {1, "psv(cgs):", true, "4X,ES10.3"},
    {1, "sd(cgs):", true, "3X,ES10.3"},
    {1, "fa:", true, "1X,F7.3"},
    {1, "fb:", true, "1X,F7.3"},
    {1, "Arias(cgs):", true, "6X,ES10.3"},
    {1, "dur_75_05:", true, "5X,ES10.3"},
    {1, "dur_95_05:", true, "5X,ES10.3"},
    {1, "psagm(cgs):", true, "6X,ES10.3"},
    {1, "psagm(g):", true, "4X,ES10.3"},
    {1, "psvgm(cgs):", true, "6X,ES10.3"},
    {1, "sdgm(cgs):", true, "5X,ES10.3"},
    {1, "Ariasgm(cgs):", true, "8X,ES10.3"},
    {1, "dur_75_05gm:", true, "7X,ES10.3"},
    {1, "dur_95_05gm:", true, "7X,ES10.3"},
    {1, "sd_am_sdev:", true, "6X,ES10.3"},
    {1, "sd_gm_fctr:", true, "6X,ES10.3"},
    {1, "log(psa(cgs))", false, "4X,ES10.3"},
    {1, "log(psa(g))", false, "2X,ES10.3"},
    {1, "DurSource", false, "3X,F7.3"},
    {1, "DurPath", false, "1X,F7.3"},
    {3, "DurEx", false, "1X,F7.3"},
    {6, "gmim(g)", false, "1X,ES13.6"},
    {3, "gmim(cgs)", false, "2X,ES13.6"},
    {8, "Q", false, "1X,F8.2"},
}};

// The short layout: the first 12 columns, then the two motion columns under their own labels.
constexpr int kShortShared = 12;
// Only labels are special here: write_line takes the values from long-layout entries 35 and 36, so
// both layouts print the same two motions.
constexpr std::array<TdColumn, 2> kShortTail{{
    {2, "gmim_dk80(g)", false, "1X,ES13.6"},
    {1, "gmim_dk80(cgs)", false, "2X,ES13.6"},
}};
constexpr int kGmimG = 35;  // 0-based index of gmim(g) in the long layout; gmim(cgs) follows

// The T and F fields of the PGV line have one decimal fewer, so that -1.0 fits.
constexpr const char* kPgvPeriodDescriptors = "1X,ES11.4";

// The motions of one line (long-layout columns 13-16, 22-25, 29-32, 36-38).
struct MotionValues {
  float t = 0, f = 0;
  // What a builder leaves unset prints as the missing value, so a PGV line shows no PSA or SD.
  float psa_cgs = kMissingCgs, psa_g = kMissingCgs, psv = kMissingCgs, sd = kMissingCgs;
  float psagm_cgs = kMissingCgs, psagm_g = kMissingCgs, psvgm = kMissingCgs, sdgm = kMissingCgs;
  float sd_am_sdev = kMissingCgs, sd_gm_fctr = kMissingCgs;
  float log_psa_cgs = kMissingCgs, log_psa_g = kMissingCgs;
  // No missing marker is needed, because each of the three builders sets both.
  float gmim_g = 0, gmim_cgs = 0;
  float q = kMissingQ;
};

// The double product of two floats is exact, so the conversion back is the only rounding.
float product(float a, float b) { return static_cast<float>(static_cast<double>(a) * b); }
float quotient(float a, float b) { return static_cast<float>(static_cast<double>(a) / b); }
float in_g(float a) { return product(a, kOneOverG); }
// Multiplies all three factors before rounding to float; going through an already rounded PSA
// could change the last digit.
float in_g(float a, float b) {
  return static_cast<float>(static_cast<double>(a) * b * static_cast<double>(kOneOverG));
}

// log10 of the acceleration in cgs and in g; both missing when the acceleration is not positive.
void set_logs(MotionValues& v) {
  // Reads both accelerations, so call it after they are set. The test keeps log10 away from zero,
  // which would give minus infinity. An acceleration of 981 gives about 2.99 in cgs and about 0 in
  // g.
  if (v.psa_cgs > 0.0f) {
    v.log_psa_cgs = static_cast<float>(std::log10(static_cast<double>(v.psa_cgs)));
    v.log_psa_g = static_cast<float>(std::log10(static_cast<double>(v.psa_g)));
  }
}

// Period and frequency are -1 to mark the line. The velocity fills the psv columns and both gmim
// columns, undivided by g even under gmim(g).
MotionValues pgv_values(const TdResults& r) {
  MotionValues v;
  v.t = v.f = -1.0f;
  v.psv = r.pgv_am;
  v.psvgm = r.pgv_gm;
  v.gmim_g = v.gmim_cgs = r.pgv_am;
  return v;
}

// Period 0 marks the PGA line, and 999.99 takes the place of the undefined 1/0. The velocity,
// displacement and Q columns stay missing.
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
  // The period must be positive, which read_periods ensures, and j must index the same period in
  // the psv arrays of r. For per = 0.5 and PSV = 10: omega = 12.566, PSA = 125.66 (0.1281 g), SD =
  // 0.796 and f = 2.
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
  // The deviation comes from PSV and is scaled to SD like the mean; the factor on the next line is
  // passed on unscaled.
  v.sd_am_sdev = quotient(r.psv_am_sdev[j], omega);
  v.sd_gm_fctr = r.psv_gm_fctr[j];
  set_logs(v);
  v.gmim_g = v.psa_g;
  v.gmim_cgs = v.psa_cgs;
  // Needs v.f, set above; the other two line kinds have no oscillator frequency and keep
  // kMissingQ.
  v.q = q_(p, v.f);
  return v;
}

// Lays out one line in kTdColumns order. Only the entries from v differ between the lines of a
// case; the source terms, Arias intensities and durations repeat on each. The stress is that of
// the prepared source, and numsource stays an integer to suit its I2 descriptor.
std::array<FmtValue, kTdColumnCount> line_values(const Model& model, const PreparedCase& p,
                                               const TdResults& r, const MotionValues& v) {
  const MagDist& md = p.c.magdist;
  const TdResults& misc = r;
  return {
      p.c.damp, v.t, v.f, md.amag, md.rjb, md.h4rjb2rrup, md.rrup, md.f_ff, md.rmod,
      p.c.akappa, model.source_shape_params.numsource,
      p.source.stress.stress,
      v.psa_cgs, v.psa_g, v.psv, v.sd,
      p.source.fa, p.source.fb,
      r.arias_am, r.dur_75_05_am, r.dur_95_05_am,
      v.psagm_cgs, v.psagm_g, v.psvgm, v.sdgm,
      r.arias_gm, r.dur_75_05_gm, r.dur_95_05_gm,
      v.sd_am_sdev, v.sd_gm_fctr, v.log_psa_cgs, v.log_psa_g,
      misc.dur_source, misc.dur_path, misc.durex,
      v.gmim_g, v.gmim_cgs, v.q,
  };
}

// Builds the descriptor list and the value list side by side, so that the nth descriptor meets the
// nth value, then formats them in one call.
void write_line(std::ostream& col, const Model& model, const PreparedCase& p,
                const TdResults& r, const MotionValues& v, bool pgv_line, bool short_col) {
  const std::array<FmtValue, kTdColumnCount> values = line_values(model, p, r, v);
  std::string descriptors;
  std::vector<FmtValue> line;
  // The index i always refers to the long layout, whichever layout is written.
  auto add = [&](const char* d, std::size_t i) {
    if (!descriptors.empty()) descriptors += ',';
    // -1 in ES11.5 would need 12 characters (-1.00000E+00); in ES11.4 it fits the 11 of the field,
    // and the column keeps its width.
    descriptors += (pgv_line && (i == 1 || i == 2)) ? kPgvPeriodDescriptors : d;
    line.push_back(values[i]);
  };
  const int shared = short_col ? kShortShared : kTdColumnCount;
  for (int i = 0; i < shared; ++i) {
    add(kTdColumns[static_cast<std::size_t>(i)].descriptors, static_cast<std::size_t>(i));
  }
  if (short_col) {
    // k = 0 and 1 pick entries 35 and 36, jumping over the long-layout columns from S to DurEx.
    for (std::size_t k = 0; k < kShortTail.size(); ++k) add(kShortTail[k].descriptors, kGmimG + k);
  }
  const std::string text = format_fmt(descriptors, line);
  col.write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

// Walks the same tables in the same order as write_line, so short_col must be the flag given to
// write_td_case_lines or the labels will not match the values. The tag follows only tagged labels,
// and the short tail has none.
std::string td_column_labels(bool short_col, std::string_view col_tag) {
  std::string head;
  auto add = [&](const TdColumn& c) {
    head.append(static_cast<std::size_t>(c.blanks), ' ');
    head += c.label;
    if (c.tagged) head += col_tag;
  };
  const int shared = short_col ? kShortShared : kTdColumnCount;
  for (int i = 0; i < shared; ++i) add(kTdColumns[static_cast<std::size_t>(i)]);
  if (short_col) {
    for (const TdColumn& c : kShortTail) add(c);
  }
  return head;
}

// The number of lines is per.size() + 2, so an empty per still gives PGV and PGA. The psv arrays
// of r must hold at least per.size() entries.
void write_td_case_lines(std::ostream& col, const Model& model, const PreparedCase& p,
                         const TdResults& r, std::span<const float> per, bool short_col) {
  write_line(col, model, p, r, pgv_values(r), true, short_col);
  write_line(col, model, p, r, pga_values(r), false, short_col);
  for (std::size_t j = 0; j < per.size(); ++j) {
    write_line(col, model, p, r, period_values(p, r, per[j], j), false, short_col);
  }
}

// Returns unformatted values, always in the long layout. Rows follow the order of the written
// lines, so period j is row j + 2.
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
