/*
 * Evaluates one random-vibration case and turns the result into a line of the column file.
 * `evaluate_rv_case` classifies the period, prepares the case, runs `gm_rv` and derives the
 * dependent quantities. `add_rv_columns` then pairs the values from `rv_column_values` with the
 * descriptors in `kRvColumns`, matching them purely by position. Labels and values pass through
 * the same column selection, which keeps head and lines aligned in both layouts. `RunState`
 * travels through the evaluations and supplies the stress, so it must be set up before a case is
 * evaluated.
 */
#include "common/rv_core.h"

#include <array>
#include <cmath>
#include <utility>

#include "model/model_math.h"
#include "model/model_messages.h"
#include "model/path.h"
#include "rv/gm_rv.h"
#include "util/list_directed.h"
#include "util/stop.h"

namespace tremo {
namespace {

// Division by g = 981 cm/s^2, done as a multiplication.
constexpr float kOneOverG = 0.001019368f;

// One column: the blanks and label of its head, whether the label carries the column tag, and
// the descriptors of its value.
struct RvColumn {
  // Blanks and label, plus four characters of tag where there is one, add up to the width of the
  // value's descriptors. For damp that is 2 + 4 = 6, matching 1X and F5.3; for T: it is 6 + 2 + 4
  // = 12, matching 1X and ES11.5. Keep this sum when changing a label or a format, or the head no
  // longer stands over its numbers.
  int blanks;
  const char* label;
  bool tagged;
  const char* descriptors;
};

// The position of a row is its identity: `rv_column_values` lists the values in this order,
// `kShortColumns` picks rows by index, and `add_rv_columns` treats rows 1 and 2 specially. A row
// inserted or moved here needs the same change in those places.
constexpr std::array<RvColumn, kRvColumnCount> kRvColumns{{
    {2, "damp", false, "1X,F5.3"},
    {6, "T:", true, "1X,ES11.5"},  // ES11.4 for the negative periods
    {6, "F:", true, "1X,ES11.5"},
    {6, "M", false, "1X,F6.3"},
    {5, "Rjb", false, "1X,F7.2"},
    {5, "h", false, "1X,F5.2"},
    {4, "Rrup", false, "1X,F7.2"},
    {5, "F_FF", false, "1X,F8.3"},
    {5, "Rps", false, "1X,F7.2"},
    {5, "k0", false, "1X,F6.4"},
    {1, "numsource", false, "8X,I2"},
    {3, "S:", true, "1X,F8.2"},
    {1, "psa(cgs)_V76(useDK80eq2)", false, "15X,ES10.3"},
    {1, "psa(g)_V76(useDK80eq2)", false, "13X,ES10.3"},
    {1, "psv(cgs)_V76(useDK80eq2)", false, "15X,ES10.3"},
    {1, "sd(cgs)_V76(useDK80eq2)", false, "14X,ES10.3"},
    {1, "gmim_V76(useDK80eq2)(g)", false, "11X,ES13.6"},
    {1, "gmim_V76(useDK80eq2)(cgs)", false, "13X,ES13.6"},
    {1, "fa:", true, "1X,F7.3"},
    {1, "fb:", true, "1X,F7.3"},
    {1, "DurSource:", true, "5X,ES10.3"},
    {1, "DurPath:", true, "3X,ES10.3"},
    {1, "DurEx:", true, "1X,ES10.3"},
    {1, "DurRMS:", true, "2X,ES10.3"},
    {1, "DurRMS/DurEx", false, "1X,ES12.5"},
    {6, "T/DurEx", false, "1X,ES12.5"},
    {7, "DurOsc", false, "1X,ES12.5"},
    {1, "DurOsc/DurEx", false, "1X,ES12.5"},
    {4, "avib_used", false, "1X,ES12.5"},
    {4, "avib_qv84", false, "1X,ES12.5"},
    {4, "avib_lp99", false, "1X,ES12.5"},
    {6, "y_rms", false, "1X,ES10.3"},
    {1, "log(psa_V76(useDK80eq2)(cgs))", false, "20X,ES10.3"},
    {1, "log(psa_V76(useDK80eq2)(g))", false, "18X,ES10.3"},
    {1, "na_V76(useDK80eq2)", false, "13X,I6"},
    {7, "anz", false, "1X,F9.2"},
    {7, "amom0", false, "1X,ES11.4"},
    {7, "amom1", false, "1X,ES11.4"},
    {7, "amom2", false, "1X,ES11.4"},
    {7, "amom4", false, "1X,ES11.4"},
    {4, "dk-delta", false, "1X,ES11.4"},
    {1, "R2PF:V76(useDK80eq2)", false, "16X,F5.2"},
    {1, "slope(power_of_rps_in_gsprd)", false, "19X,ES10.3"},
    {6, "gsprd", false, "1X,ES10.3"},
    {1, "R2PF:CL_eq68_(special_purpose,_to_compare_with_R2PF:DKeq02)", false, "50X,ES10.3"},
    {8, "Q", false, "1X,F8.2"},
}};

// The columns of the short layout (0-based): 1-12, then the two gmim columns.
constexpr std::array<int, 14> kShortColumns{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 16, 17};

// Periods and frequencies of PGV, PGA and the instruments are written with one decimal fewer so
// that their minus sign fits the field.
constexpr const char* kNegativePeriodDescriptors = "1X,ES11.4";

// Divides in double and rounds once to float. A zero divisor gives an infinity or a NaN in the
// column, not a stop.
float ratio(float a, float b) { return static_cast<float>(static_cast<double>(a) / b); }

// Calls `f` with the 0-based table index of each column of the layout. Labels and values both use
// it, so a change of the short layout reaches the two together.
template <class F>
void for_each_column(bool short_col, F&& f) {
  if (short_col) {
    for (int i : kShortColumns) f(i);
  } else {
    for (int i = 0; i < static_cast<int>(kRvColumns.size()); ++i) f(i);
  }
}

// The two instruments share one entry because their derived quantities are formed alike; `iaorins`
// 3 or 4 tells them apart for the evaluation.
enum class Motion { pgv, pga, oscillator, instrument };

// The motion a period stands for, with its iaorins, idva and the value of the frequency column.
Motion motion_of(float perosc, int& iaorins, int& idva, float& f_col) {
  // Exact comparison is sound for these markers, since small whole numbers are represented exactly
  // in a float. A value such as -1.5, or a NaN, matches no branch and reaches the stop at the end.
  if (perosc == -1.0f) {
    iaorins = 1, idva = 1, f_col = -1.0f;
    return Motion::pgv;
  }
  if (perosc == 0.0f) {
    iaorins = 1, idva = 2, f_col = 999.99f;
    return Motion::pga;
  }
  if (perosc > 0.0f) {
    // The frequency is the reciprocal of the period, so 0.2 s gives 5 Hz. PGA has its own branch
    // above, which keeps a zero period away from this division.
    iaorins = 2, idva = 0, f_col = 1.0f / perosc;
    return Motion::oscillator;
  }
  if (perosc == -2.0f) {
    iaorins = 3, idva = 0, f_col = -2.0f;
    return Motion::instrument;
  }
  if (perosc == -3.0f) {
    iaorins = 4, idva = 0, f_col = -3.0f;
    return Motion::instrument;
  }
  stop_program(free_line(" *** perosc = ", perosc, " is invalid; QUITTING ***"));
}

}  // namespace

void check_rv_period(float perosc) {
  int iaorins = 0, idva = 0;
  float f_col = 0;
  // The results are discarded; the call is made for the stop that `motion_of` performs on an
  // invalid period.
  motion_of(perosc, iaorins, idva, f_col);
}

RvEvaluation evaluate_rv_case(const Model& model, const Case& cs, RunState& run,
                              RvScratch& scratch, StressShown shown) {
  RvEvaluation e;
  int iaorins = 0, idva = 0;
  motion_of(cs.perosc, iaorins, idva, e.v.f_col);
  // Works on a copy, so the caller's case keeps its own `iaorins`, `idva` and stress.
  Case c = cs;
  c.iaorins = iaorins;
  c.idva = idva;
  // The stress of the run replaces whatever `cs` carries. Setting a stress in the case alone has
  // no effect on the evaluation.
  c.stress = run.stress;
  // The motion codes and the stress have to be in `c` by now, as `gm_rv` works from the prepared
  // case.
  e.p = prepare(model, c, run);
  e.rv = gm_rv(model, e.p, run, scratch);
  derive_rv_case_values(model, e, shown);
  return e;
}

void derive_rv_case_values(const Model& model, RvEvaluation& e, StressShown shown) {
  const float perosc = e.p.c.perosc;
  RvCaseValues& v = e.v;
  int iaorins = 0, idva = 0;
  // The motion is worked out again from the prepared case, so this function can be called on its
  // own after `e.rv` was replaced, without relying on values from an earlier derivation.
  const Motion motion = motion_of(perosc, iaorins, idva, v.f_col);
  const float g = e.rv.gmim;
  const double two_pi = kTwoPi;

  switch (motion) {
    case Motion::pgv:
      v.psa_cgs = v.psa_g = v.sd_cgs = kMissingCgs;
      v.psv_cgs = g < 0.0f ? kMissingCgs : g;
      // PGV is a velocity, so both motion columns carry the same number in cm/s and no conversion
      // to g takes place. A missing PGV shows -999.9 in the g column too, not -9.99.
      v.gmim_g = v.gmim_cgs = v.psv_cgs;
      break;
    case Motion::pga:
    case Motion::oscillator:
      // A negative motion from `gm_rv` is treated as missing, and the markers replace it before
      // any conversion could scale it into an ordinary-looking number.
      if (g < 0.0f) {
        v.psa_cgs = v.psv_cgs = v.sd_cgs = v.gmim_cgs = kMissingCgs;
        v.psa_g = v.gmim_g = kMissingG;
      } else if (motion == Motion::pga) {
        v.psa_cgs = g;
        v.psa_g = g * kOneOverG;
        v.psv_cgs = v.sd_cgs = kMissingCgs;
        v.gmim_cgs = v.psa_cgs;
        v.gmim_g = v.psa_g;
      } else {
        // gm_rv gives the pseudo-spectral velocity of the oscillator.
        v.psa_cgs = static_cast<float>(two_pi / perosc * g);
        v.psa_g = v.psa_cgs * kOneOverG;
        v.psv_cgs = g;
        v.sd_cgs = static_cast<float>(static_cast<double>(g) * perosc / two_pi);
        v.gmim_cgs = v.psa_cgs;
        v.gmim_g = v.psa_g;
      }
      break;
    case Motion::instrument:
      v.psa_cgs = v.psa_g = v.sd_cgs = kMissingCgs;
      // The instrument's value is copied unchanged to all three columns. A negative one is not
      // replaced by a marker here.
      v.psv_cgs = v.gmim_g = v.gmim_cgs = g;
      break;
  }

  const int numsource = model.source_shape_params.numsource;
  const bool shows_stress = numsource == 1 || numsource == 2 || numsource == 11 ||
                            numsource == 12 ||
                            (numsource == 13 && shown == StressShown::with_model_13);
  // Models that do not show their stress get 0.0 in the column, which is not a stress used in the
  // calculation.
  v.stress_shown = shows_stress ? e.p.source.stress.stress : 0.0f;
  // A 1 s oscillator with damping 0.05 gives 1 / (2 pi 0.05), about 3.18 s. The marker periods
  // pass through the same formula, so PGA gives 0 and PGV a negative number.
  v.durosc = static_cast<float>(perosc / (two_pi * e.p.c.damp));
  // Guards the logarithms against zero and against the negative markers. PGV and the instruments
  // end in the other branch, as their `psa_cgs` is -999.9.
  if (v.psa_cgs > 0.0f) {
    v.log_psa_cgs = static_cast<float>(std::log10(static_cast<double>(v.psa_cgs)));
    v.log_psa_g = static_cast<float>(std::log10(static_cast<double>(v.psa_g)));
  } else {
    v.log_psa_cgs = v.log_psa_g = kMissingCgs;
  }
  // Q is taken at the oscillator's frequency; the test also prevents a division by zero for PGA.
  v.q = perosc <= 0.0f ? kMissingQ : q_(e.p, 1.0f / perosc);
}


// Descriptors and values are emptied together, because they are matched one after the other when
// the line is formatted.
void ColumnLine::clear() {
  descriptors_.clear();
  values_.clear();
}

// Joins the descriptor groups with commas into one format: "1X,F6.4" followed by "8X,I2" becomes
// "1X,F6.4,8X,I2". Each call must bring exactly one value descriptor, or the later values shift to
// the wrong fields.
void ColumnLine::add(std::string_view descriptors, int v) {
  if (!descriptors_.empty()) descriptors_ += ',';
  descriptors_ += descriptors;
  values_.emplace_back(std::in_place_type<int>, v);
}

void ColumnLine::add(std::string_view descriptors, float v) {
  if (!descriptors_.empty()) descriptors_ += ',';
  descriptors_ += descriptors;
  values_.emplace_back(std::in_place_type<float>, v);
}

void ColumnLine::write(std::ostream& out) const {
  // The whole line is formatted before anything reaches the stream, and `write` then passes the
  // text on without further formatting.
  const std::string text = format_fmt(descriptors_, values_);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::array<FmtValue, kRvColumnCount> rv_column_values(const Model& model,
                                                      const RvEvaluation& e) {
  const RvResult& rv = e.rv;
  const RvResult& misc = e.rv;
  const RvCaseValues& v = e.v;
  const Case& cs = e.p.c;
  const MagDist& md = cs.magdist;
  const float perosc = cs.perosc;
  return {
      cs.damp,
      perosc,
      v.f_col,
      md.amag,
      md.rjb,
      md.h4rjb2rrup,
      md.rrup,
      md.f_ff,
      md.rmod,
      cs.akappa,
      model.source_shape_params.numsource,
      v.stress_shown,
      v.psa_cgs,
      v.psa_g,
      v.psv_cgs,
      v.sd_cgs,
      v.gmim_g,
      v.gmim_cgs,
      e.p.source.fa,
      e.p.source.fb,
      misc.dur_source,
      misc.dur_path,
      misc.durex,
      misc.durrms,
      ratio(misc.durrms, misc.durex),
      ratio(perosc, misc.durex),
      v.durosc,
      ratio(v.durosc, misc.durex),
      rv.avib_used,
      rv.avib_qv84,
      rv.avib_lp99,
      rv.y_rms,
      v.log_psa_cgs,
      v.log_psa_g,
      rv.n_v76,
      rv.anz,
      rv.amom0,
      rv.amom1,
      rv.amom2,
      rv.amom4,
      rv.deltay,
      rv.pk_rms_v76,
      e.p.gsprd_exponent,
      e.p.gsprd,
      rv.pk_rms_cl_eq68,
      v.q,
  };
}

void add_rv_columns(ColumnLine& line, const Model& model, const RvEvaluation& e,
                    bool short_col) {
  const float perosc = e.p.c.perosc;
  const std::array<FmtValue, kRvColumnCount> values = rv_column_values(model, e);
  for_each_column(short_col, [&](int i) {
    const char* d = kRvColumns[static_cast<std::size_t>(i)].descriptors;
    // A negative period needs a place for its sign: -1 with five decimals is -1.00000E+00, 12
    // characters in a field of 11, while four decimals fit exactly. The width is unchanged, so the
    // head still lines up.
    if ((i == 1 || i == 2) && perosc < 0.0f) d = kNegativePeriodDescriptors;
    const FmtValue& x = values[static_cast<std::size_t>(i)];
    // Picks the `add` overload by the type stored in the value. Anything that is not an int is
    // taken as a float, so another type in the array would make `std::get` throw.
    if (const int* n = std::get_if<int>(&x)) {
      line.add(d, *n);
    } else {
      line.add(d, std::get<float>(x));
    }
  });
}

std::string rv_column_labels(bool short_col, std::string_view col_tag) {
  std::string head;
  for_each_column(short_col, [&](int i) {
    const RvColumn& c = kRvColumns[static_cast<std::size_t>(i)];
    head.append(static_cast<std::size_t>(c.blanks), ' ');
    head += c.label;
    // The sums of blanks and label widths count on a tag of four characters; a shorter or longer
    // one shifts the labels after it.
    if (c.tagged) head += col_tag;
  });
  return head;
}

void write_rv_column_preamble(std::ostream& col, const std::string& f_params,
                              const DepthTerm& d) {
  col << " Parameter file: " << f_params << '\n';
  write_depth_term_line(col, d);
}

void write_rv_core_lines(std::ostream& sum, const Case& cs, const RunState& run) {
  const MagDist& md = cs.magdist;
  sum << '\n' << " damp, perosc, amag, rjb, rrup, r, f_ff, rmod, stress = \n";
  // The stress comes from the run state, matching what the evaluation used, and not from the case.
  write_free(sum, cs.damp, cs.perosc, md.amag, md.rjb, md.rrup, md.r, md.f_ff, md.rmod,
             run.stress.stress);
}

void carry_rv_state(const Model& model, const Case& cs, RunState& run) {
  Case c = cs;
  // The same substitution as in `evaluate_rv_case`. The two must stay alike, or the state carried
  // past a case would differ from the state left by evaluating it.
  c.stress = run.stress;
  carry_forward(model, prepare(model, c, run), run);
}

void peaksweep_core(RvSweep& sweep, std::ostream& col, std::ostream& sum, bool short_col) {
  // The evaluation comes first because the summary lines below read the stress from the run state
  // it was given.
  const RvEvaluation e = evaluate_rv_case(sweep.model, sweep.cs, sweep.run, sweep.scratch);
  ColumnLine line;
  add_rv_columns(line, sweep.model, e, short_col);
  line.write(col);
  write_rv_core_lines(sum, sweep.cs, sweep.run);
}

}  // namespace tremo
