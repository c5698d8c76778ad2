// specsweep end to end: column head and lines, loop order, predictor lists and ranges, kappa and
// stress sources, the stress check against the source model, the summary echoes, every control
// stop, the wall-clock elapsed time, and the built binary on the shipped example.
#include "specsweep/specsweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <streambuf>
#include <thread>

#include "support/binary_run.h"
#include "support/program_fixture.h"
#include "support/control_file.h"
#include "run/clock.h"
#include "numerics/stats.h"

namespace tremo {
namespace {

using testing::ProgramFolder;

// The value lines of a specsweep control file, each written after one label line.
struct Ctl {
  // Each string is one whole value line, so a test changes one input by replacing one member. The
  // defaults give one kappa, one stress, 2 magnitudes, 2 distances and 3 frequencies: 12 column
  // lines.
  std::string date = "01/24/21", sum = "s.sum", title = "a specsweep run", params = "wna.params",
              col = "s.col";
  std::string tag = "xab";  // read from the second character: "ab"
  std::string kind = "Y", spacing = "1", pred = "3  2.0 0.0 12.0";
  // The flags choose how the next line is read. For magnitudes 1 means a count and a list, while 0
  // means start, step and stop; for the other quantities 0 means a count, start and stop with
  // logarithmic spacing.
  std::string imagflag = "1", mags = "2  6.0 7.0";
  std::string ik0flag = "1", k0 = "1 0.03";
  std::string irflag = "1", dists = "2  20.0 80.0";
  std::string case_h = "1", coeffs = "5.0 5.0 1.0 0.0 0.0 7.0 7.0";
  std::string istressflag = "1", stresses = "1 150.0";

  std::string text() const {
    return testing::labelled({&date, &sum, &title, &params, &col, &tag, &kind, &spacing, &pred,
                              &imagflag, &mags, &ik0flag, &k0, &irflag, &dists, &case_h, &coeffs,
                              &istressflag, &stresses});
  }
};

// Field widths of a column line (1X,ES11.4, 1X,ES11.4, 1X,F6.3, ...), in order.
constexpr int kWidths[17] = {12, 12, 7, 9, 6, 9, 8, 9, 7, 10, 13, 15, 15, 14, 12, 12, 12};

// Cuts a line at the running sum of kWidths, leaving the padding in place. The last field starts
// at column 170, and substr throws std::out_of_range if a start lies beyond the end, so a
// truncated line raises an exception instead of giving blank fields.
std::vector<std::string> fields_of(const std::string& line) {
  std::vector<std::string> out;
  std::size_t at = 0;
  for (int w : kWidths) {
    out.push_back(line.substr(at, static_cast<std::size_t>(w)));
    at += static_cast<std::size_t>(w);
  }
  return out;
}

// The labels of the column head over those fields, without the column tag.
constexpr std::string_view kLabels[17] = {
    "f:",        "T:", "M",          "Rjb",        "h",         "Rrup",  "F_FF", "Rps",      "k0",
    "numsource", "S:", "fds(cm-s):", "fas(cm/s):", "fas(g-s):", "gsprd", "Q",    "gsprd*Qop"};

// The field of a column line under `label`, blanks included.
std::string field_text(const std::string& line, std::string_view label) {
  const auto at = std::find(std::begin(kLabels), std::end(kLabels), label);
  if (at == std::end(kLabels)) {
    // ADD_FAILURE is used because a fatal assertion needs a function returning void. The test goes
    // on with an empty string, on which field() then throws from std::stod.
    ADD_FAILURE() << "no column labelled " << label;
    return {};
  }
  return fields_of(line)[static_cast<std::size_t>(at - std::begin(kLabels))];
}

// std::stod skips the leading padding. The result carries the rounding of the printed column, so
// exact comparison suits values that the format holds in full, such as 20.000.
double field(const std::string& line, std::string_view label) {
  return std::stod(field_text(line, label));
}

// Trailing newlines are dropped first, as otherwise the last line would be empty. With a single
// line rfind gives npos, and npos + 1 wraps to 0, which returns the whole text.
std::string last_line(const std::string& text) {
  std::string s = text;
  while (!s.empty() && s.back() == '\n') s.pop_back();
  return s.substr(s.rfind('\n') + 1);
}

// Compares whole lines, leading blanks included; a line that merely holds the text does not count.
bool contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

class SpecsweepTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.copy_example("wna.params"); }
  // May be called several times in one test. The old outputs are removed first, so a run that
  // stops early can't be judged by files of the run before it. The params file stays as it is,
  // with any change made by use_numsource.
  int run(const Ctl& ctl) {
    std::filesystem::remove(dir.path() / "s.sum");
    std::filesystem::remove(dir.path() / "s.col");
    dir.write("specsweep.ctl", ctl.text());
    return dir.run(run_specsweep, "\n");
  }
  // The column lines after the three head lines.
  std::vector<std::string> data() {
    // Gives an empty vector when there is nothing after the head, so callers check the size before
    // they index.
    std::vector<std::string> l = dir.lines("s.col");
    return l.size() > 3 ? std::vector<std::string>(l.begin() + 3, l.end())
                        : std::vector<std::string>{};
  }
  // Works on a params file that still has source 1: the search is for that exact line. Once it has
  // been replaced, find returns npos and replace throws std::out_of_range, so the example must be
  // copied again before another call.
  void use_numsource(int numsource) {
    std::string params = dir.read("wna.params");
    const std::string line = "\n 1  2.0  1.0  0.0  0.0\n";
    params.replace(params.find(line), line.size(),
                   "\n " + std::to_string(numsource) + "  2.0  1.0  0.0  0.0\n");
    dir.write("wna.params", params);
  }
  ProgramFolder dir;
};

// Expected lines from tests/programs/reference/specsweep_reference.py, which evaluates the WNA
// model from its formulas: f 2 Hz at M 6, Rjb 20 (h 6 by the cubic 5 + (M - 5)); f 0 there; and
// f 12 Hz at M 7, Rjb 80 (h 7, Rps beyond the 40 km hinge of the spreading). Kappa 0.03 s,
// 150 bars.
const char* kLineM6R20F2 =
    "  2.0000E+00  5.0000E-01  6.000   20.000  6.00   20.881   10.12   23.202 0.0300         1 "
    " 1.50000E+02  1.3704723E-01  2.1641632E+01  2.206079E-02  4.3100E-02  2.4589E+02  3.6384E-02";
// At 0 Hz the period is written as 9999 in place of 1/0, and Q and gsprd*Qop as -999. Both fas
// columns are 0 while fds is not, since fas is fds times (2*pi*f)^2; at 2 Hz that is 0.13704723 *
// 157.914 = 21.6416.
const char* kLineM6R20F0 =
    "  0.0000E+00  9.9990E+03  6.000   20.000  6.00   20.881   10.12   23.202 0.0300         1 "
    " 1.50000E+02  2.4929600E+00  0.0000000E+00  0.000000E+00  4.3100E-02 -9.9900E+02 -9.9900E+02";
// Rrup is sqrt(80^2 + 7^2) = 80.306. The gsprd value agrees with 1/R up to the hinge and a square
// root decay after it: 1/40 * sqrt(40/82.164) = 0.017443.
const char* kLineM7R80F12 =
    "  1.2000E+01  8.3333E-02  7.000   80.000  7.00   80.306   17.38   82.164 0.0300         1 "
    " 1.50000E+02  6.8484986E-04  3.8932979E+00  3.968703E-03  1.7443E-02  5.5069E+02  3.4968E-03";

TEST_F(SpecsweepTest, ColumnHeadAndLinesInLoopOrderMatchTheModel) {
  ASSERT_EQ(run(Ctl{}), 0) << dir.console_out;
  const std::vector<std::string> col = dir.lines("s.col");
  ASSERT_EQ(col.size(), 3u + 12u);
  EXPECT_EQ(col[0], "! Parameter file: wna.params");
  EXPECT_EQ(col[1],
            "! Parameters for Rjb2Rrup conversion: m1, h1, c1, c2, c3, m2, h2 =   5.000E+00  "
            "5.000E+00  1.000E+00  0.000E+00  0.000E+00  7.000E+00  7.000E+00");
  EXPECT_EQ(col[2],
            "      f:__ab      T:__ab      M      Rjb     h     Rrup    F_FF      Rps     k0 "
            "numsource       S:__ab fds(cm-s):__ab fas(cm/s):__ab fas(g-s):__ab       gsprd    "
            "       Q   gsprd*Qop");
  // Every heading ends where its data field ends.
  std::size_t end = 0;
  // Splitting at blanks works because no heading contains one. The k-th word is then compared with
  // the text that ends at the k-th running width.
  std::istringstream heads(col[2]);
  for (int w : kWidths) {
    end += static_cast<std::size_t>(w);
    std::string h;
    heads >> h;
    EXPECT_EQ(col[2].substr(end - h.size(), h.size()), h);
  }

  const std::vector<std::string> d = data();
  // The index of a line is 6 * magnitude + 3 * distance + frequency, counted from 0, so the first,
  // second and last lines cover both ends of the loops and the 0 Hz case.
  EXPECT_EQ(d[0], kLineM6R20F2);
  EXPECT_EQ(d[1], kLineM6R20F0);
  EXPECT_EQ(d[11], kLineM7R80F12);
  // Magnitude, then distance, then frequency innermost, in list order.
  const double m[] = {6, 7}, r[] = {20, 80}, f[] = {2, 0, 12};
  for (std::size_t i = 0; i < d.size(); ++i) {
    // 182 is the sum of kWidths. The check is fatal because the field cuts below rely on a full
    // line.
    ASSERT_EQ(d[i].size(), 182u);
    EXPECT_EQ(field(d[i], "M"), m[i / 6]) << i;
    EXPECT_EQ(field(d[i], "Rjb"), r[i / 3 % 2]) << i;
    EXPECT_EQ(field(d[i], "f:"), f[i % 3]) << i;
  }
  // One console line per frequency, with the case values.
  EXPECT_NE(dir.console_out.find(" freq, amag, r, f_ff, rmod, stress, k0 =  12.0 7.0 80.30566"),
            std::string::npos);
  // The 100 bars are the params file's own stress, echoed although this run computes with the 150
  // bars of the control file.
  EXPECT_NE(dir.console_out.find(" After call get_params: numsource, stressc =  1 100.0\n"),
            std::string::npos);
}

TEST_F(SpecsweepTest, PredictorListsAndRangesGiveFrequenciesInOrder) {
  struct Case {
    const char *kind, *spacing, *pred;
    std::vector<double> f, t;  // the f and T columns as written
  };
  // A kind that starts with Y or y means frequencies, and the other kinds here mean periods.
  // Spacing 0 asks for a range, while both 1 and 7 ask for a list. A frequency list keeps its
  // order, even when it falls from 5 to 0.25 Hz.
  const Case cases[] = {
      // Periods in a list are reversed into ascending frequencies.
      {"N", "1", "3  0.5 1 2", {0.5, 1.0, 2.0}, {2.0, 1.0, 0.5}},
      {"y", "7", "2  5.0 0.25", {5.0, 0.25}, {0.2, 4.0}},
      // Log-spaced: 0.1, 1, 10 Hz; periods 0.1 to 10 s give the frequencies 0.1 to 10 Hz.
      {"Y", "0", "3  0.1 10.0", {0.1, 1.0, 10.0}, {10.0, 1.0, 0.1}},
      {"periods", "0", "3  0.1 10.0", {0.1, 1.0, 10.0}, {10.0, 1.0, 0.1}},
      // One value: the start frequency, or 1/predvar_stop for periods.
      {"Y", "0", "1  3.0 30.0", {3.0}, {0.33333}},
      {"P", "0", "1  0.5 4.0", {0.25}, {4.0}},
  };
  for (const Case& c : cases) {
    Ctl ctl;
    ctl.kind = c.kind;
    ctl.spacing = c.spacing;
    ctl.pred = c.pred;
    // With one magnitude and one distance, the column lines correspond one to one with the
    // frequencies.
    ctl.mags = "1 6.0";
    ctl.dists = "1 20.0";
    ASSERT_EQ(run(ctl), 0) << dir.console_out;
    const std::vector<std::string> d = data();
    ASSERT_EQ(d.size(), c.f.size()) << c.pred;
    for (std::size_t i = 0; i < d.size(); ++i) {
      // ES11.4 keeps five significant digits, which can shift a value by up to 5e-5 of itself; the
      // tolerance is twice that.
      EXPECT_NEAR(field(d[i], "f:"), c.f[i], 1e-4 * c.f[i]) << c.pred;
      EXPECT_NEAR(field(d[i], "T:"), c.t[i], 1e-4 * c.t[i]) << c.pred;
    }
  }
}

// The range is start, step and stop: 5.0 to 6.0 by 0.5 gives (6 - 5)/0.5 + 1 = 3 values. A zero
// step can't be divided by and gives the start magnitude alone, whatever the stop is.
TEST_F(SpecsweepTest, MagnitudeRangeEchoAndZeroStep) {
  struct Case {
    const char* range;
    const char* echo;
    std::vector<double> m;
  };
  const Case cases[] = {
      {"5.0 0.5 6.0", " nmag, amag_in =   3  5.00  5.50  6.00", {5.0, 5.5, 6.0}},
      {"6.5 0.0 8.0", " nmag, amag_in =   1  6.50", {6.5}},
  };
  for (const Case& c : cases) {
    Ctl ctl;
    ctl.imagflag = "0";
    ctl.mags = c.range;
    ctl.pred = "1 1.0";
    ctl.dists = "1 10.0";
    ASSERT_EQ(run(ctl), 0) << dir.console_out;
    EXPECT_TRUE(contains(dir.lines("s.sum"), c.echo)) << c.range;
    const std::vector<std::string> d = data();
    ASSERT_EQ(d.size(), c.m.size());
    for (std::size_t i = 0; i < d.size(); ++i) EXPECT_EQ(field(d[i], "M"), c.m[i]);
  }
}

// A flag of -1 takes kappa or the stress from the params file; the value line after it is
// skipped unread and every column line carries the params file's value.
TEST_F(SpecsweepTest, ValuesFromTheParamsFileSkipTheirControlLines) {
  struct Case {
    const char* what;
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*flag)(Ctl&);
    std::vector<std::string> in_sum, not_in_sum;
    const char* column;
    // Compared as text with its padding, so the column format is checked along with the number.
    std::string value;
  };
  const Case cases[] = {
      {"kappa",
       [](Ctl& c) { c.ik0flag = "-1", c.k0 = "this line is skipped"; },
       {" ik0flag =    -1", "  Obtain k0 from params file; nk0, k0 =    1 0.0400"},
       {},
       "k0",
       " 0.0400"},
      // The next label line follows; nothing is read here. One pass, without a stress table.
      {"stress",
       [](Ctl& c) { c.istressflag = "-1", c.stresses = "not read"; },
       {" use_stress_from_params_file =  T"},
       {"   i    stress_in", " DEBUG: nstress, stress_in:"},
       "S:",
       "  1.00000E+02"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Ctl ctl;
    k.flag(ctl);
    ASSERT_EQ(run(ctl), 0) << dir.console_out;
    const std::vector<std::string> sum = dir.lines("s.sum");
    for (const std::string& line : k.in_sum) EXPECT_TRUE(contains(sum, line)) << line;
    for (const std::string& line : k.not_in_sum) EXPECT_FALSE(contains(sum, line)) << line;
    const std::vector<std::string> d = data();
    // Twelve lines, as with the default file, mean that the value from the params file makes
    // exactly one pass of its loop.
    ASSERT_EQ(d.size(), 12u);
    for (const std::string& line : d) EXPECT_EQ(field_text(line, k.column), k.value);
  }
}

TEST_F(SpecsweepTest, KappaListAndLogSpacedKappaAreTheOuterLoop) {
  struct Case {
    const char *flag, *k0;
    std::vector<std::string> echo;
    std::vector<std::string> k;
  };
  // Flag 2 reads a list just as flag 1 does, and the list is not sorted: 0.04 comes before 0.02.
  // The log-spaced middle value is 0.01 * sqrt(0.04/0.01) = 0.02.
  const Case cases[] = {
      {"2", "2  0.04 0.02", {" nk0, (k0_in(ik0), ik0 = 1, nk0):", " 2 0.04 0.02"},
       {" 0.0400", " 0.0200"}},
      {"0", "3 0.01 0.04", {" log_spaced_k0, nk0, k0_start, k0_stop:", " T 3 0.01 0.04"},
       {" 0.0100", " 0.0200", " 0.0400"}},
  };
  for (const Case& c : cases) {
    Ctl ctl;
    ctl.ik0flag = c.flag;
    ctl.k0 = c.k0;
    ctl.pred = "2 1.0 2.0";
    ctl.mags = "1 6.0";
    ctl.dists = "1 20.0";
    ASSERT_EQ(run(ctl), 0) << dir.console_out;
    const std::vector<std::string> sum = dir.lines("s.sum");
    const auto at = std::find(sum.begin(), sum.end(), c.echo[0]);
    // Fatal, because at[1] reads the line that follows the match.
    ASSERT_NE(at, sum.end()) << c.k0;
    EXPECT_EQ(at[1], c.echo[1]);
    const std::vector<std::string> d = data();
    ASSERT_EQ(d.size(), 2 * c.k.size());
    // There are two frequencies per kappa, so i / 2 stays on one kappa for two lines before moving
    // on.
    for (std::size_t i = 0; i < d.size(); ++i) EXPECT_EQ(field_text(d[i], "k0"), c.k[i / 2]);
  }
}

TEST_F(SpecsweepTest, StressListAndLogSpacedStressesWithTheirEchoes) {
  Ctl ctl;
  ctl.pred = "1 1.0";
  ctl.mags = "2 5.0 6.0";
  ctl.dists = "1 20.0";
  ctl.istressflag = "2";
  ctl.stresses = "2  30.0 300.0";
  ASSERT_EQ(run(ctl), 0) << dir.console_out;
  std::vector<std::string> sum = dir.lines("s.sum");
  auto at = std::find(sum.begin(), sum.end(), " istressflag =     2");
  ASSERT_NE(at, sum.end());
  EXPECT_EQ(at[1], "");
  EXPECT_EQ(at[2], "");
  EXPECT_EQ(at[3], " DEBUG: nstress, stress_in:");
  // The echo has one line per stress and repeats the count 2 on each of them.
  EXPECT_EQ(at[4], " 2 30.0");
  EXPECT_EQ(at[5], " 2 300.0");
  EXPECT_EQ(at[6], "");
  at = std::find(sum.begin(), sum.end(), " use_stress_from_params_file =  F");
  ASSERT_NE(at, sum.end());
  // The offsets from here on count consecutive summary lines, blank ones included, so a line added
  // to or dropped from the summary breaks them.
  EXPECT_EQ(at[1],
            " stressc /= 0.0, istressflag /= 0,  so stress_in has been entered from the control "
            "file.");
  EXPECT_EQ(at[2], "");
  EXPECT_EQ(at[3], "   i    stress_in");
  EXPECT_EQ(at[4], "   1  3.00000E+01");
  EXPECT_EQ(at[5], "   2  3.00000E+02");
  // Stress outside magnitude.
  std::vector<std::string> d = data();
  ASSERT_EQ(d.size(), 4u);
  const char* s[] = {"  3.00000E+01", "  3.00000E+01", "  3.00000E+02", "  3.00000E+02"};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(field_text(d[i], "S:"), s[i]);
    EXPECT_EQ(field(d[i], "M"), i % 2 == 0 ? 5.0 : 6.0);
  }

  // Log-spaced: the slots are 0 when echoed after the params read, then spaced.
  ctl.istressflag = "0";
  // The same ctl is used again, so one frequency and one distance remain. Three stresses from 50
  // to 200 have the middle value 50 * sqrt(200/50) = 100.
  ctl.stresses = "3  50.0 200.0";
  ctl.mags = "1 6.0";
  ASSERT_EQ(run(ctl), 0) << dir.console_out;
  sum = dir.lines("s.sum");
  at = std::find(sum.begin(), sum.end(), " DEBUG: After call get_params: numsource, stressc = ");
  ASSERT_NE(at, sum.end());
  EXPECT_EQ(at[1], " 1 100.0");
  EXPECT_EQ(at[2], " DEBUG: nstress, stress_in:");
  EXPECT_EQ(at[3], " 3 0.0");
  EXPECT_EQ(at[5], " 3 0.0");
  EXPECT_EQ(at[6], "");
  EXPECT_EQ(at[7], " use_stress_from_params_file =  F");
  EXPECT_EQ(at[8], "");
  EXPECT_EQ(at[9], "   i    stress_in");
  EXPECT_EQ(at[10], "   1  5.00000E+01");
  EXPECT_EQ(at[11], "   2  1.00000E+02");
  EXPECT_EQ(at[12], "   3  2.00000E+02");
  d = data();
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(field_text(d[1], "S:"), "  1.00000E+02");
}

TEST_F(SpecsweepTest, StressFromTheControlFileStopsForSourceModels3To10) {
  for (int numsource = 3; numsource <= 10; ++numsource) {
    // A fresh copy for each pass brings back the line for source 1 that use_numsource searches
    // for.
    dir.copy_example("wna.params");
    use_numsource(numsource);
    EXPECT_EQ(run(Ctl{}), 1);
    // The source number is written three columns wide, hence two blanks before 3 to 9 and one
    // before 10.
    EXPECT_EQ(last_line(dir.console_out), " Cannot specify stress for source number " +
                                              std::string(numsource < 10 ? "  " : " ") +
                                              std::to_string(numsource) + "; QUITTING");
    // The stop comes before the column file is opened.
    EXPECT_FALSE(dir.exists("s.col"));
  }
  // With the stress of the params file these models run, and the S column is 0.
  dir.copy_example("wna.params");
  use_numsource(3);
  Ctl ctl;
  ctl.istressflag = "-1";
  ASSERT_EQ(run(ctl), 0) << dir.console_out;
  for (const std::string& line : data()) {
    EXPECT_EQ(field_text(line, "numsource"), "         3");
    EXPECT_EQ(field_text(line, "S:"), "  0.00000E+00");
  }
}

TEST_F(SpecsweepTest, ConversionCasesInTheColumnHead) {
  Ctl ctl;
  ctl.pred = "1 1.0";
  // At M 8 the expression for case 2 is negative, 2.673 - 1.136*3.03 = -0.769. Squared as it
  // stands it would give 0.59, so an h of 0 shows that the cut at zero comes first.
  ctl.mags = "1 8.0";
  ctl.dists = "1 3.0";
  ctl.case_h = "0";
  ASSERT_EQ(run(ctl), 0) << dir.console_out;
  EXPECT_EQ(dir.lines("s.col")[1], "! No Rjb to Rrup conversion");
  EXPECT_EQ(field_text(data()[0], "Rrup"), "    3.000");  // Rrup = Rjb
  ctl.case_h = "2";
  ASSERT_EQ(run(ctl), 0) << dir.console_out;
  EXPECT_EQ(dir.lines("s.col")[1], "! Use CY14 Ztor as h4rjb2rrup in Rjb to Rrup conversion");
  // CY14 Ztor at M 8 for a fault code other than 3: max(2.673 - 1.136*3.03, 0)^2 = 0.
  EXPECT_EQ(field_text(data()[0], "h"), "  0.00");
  const std::vector<std::string> sum = dir.lines("s.sum");
  const auto at = std::find(sum.begin(), sum.end(), " case_h4rjb2rrup, h4rjb2rrup = ");
  ASSERT_NE(at, sum.end());
  EXPECT_EQ(at[1], " 2 0.0");
}

// Console text of each stop met while reading the control file or starting the column file.
TEST_F(SpecsweepTest, ControlStopsWithTheirTexts) {
  struct Case {
    // A pointer to member names the one control line that a case replaces; the rest keep their
    // valid defaults.
    std::string Ctl::* value;
    const char* text;
    const char* expected;
  };
  // The oversized counts stand before far fewer values, so getting the capacity message shows that
  // the count is tested before the values are needed. Each count is one above its limit.
  const Case cases[] = {
      {&Ctl::pred, "3  -1.0 2.0 -3.0",  // checked from the last value
       " frequency =  -3.000E+00 is not allowed; QUITTING!!!"},
      {&Ctl::pred, "3001 1 2",
       " The number of frequencies (3001) exceeds the capacity of 3000; QUITTING"},
      {&Ctl::mags, "501 6.0",
       " The number of magnitudes (501) exceeds the capacity of 500; QUITTING"},
      {&Ctl::k0, "1001 0.03",
       " The number of kappa values (1001) exceeds the capacity of 1000; QUITTING"},
      {&Ctl::dists, "3001 1.0",
       " The number of distances (3001) exceeds the capacity of 3000; QUITTING"},
      {&Ctl::stresses, "3001 1.0",
       " The number of stresses (3001) exceeds the capacity of 3000; QUITTING"},
      {&Ctl::imagflag, "one",
       " Error reading file \"specsweep.ctl\", line 20: expected imagflag (an integer: 1 for a "
       "list of magnitudes) (\"one\" is not an integer); QUITTING"},
      {&Ctl::case_h, "3", "! Invalid value of case_h4rjb2rrup; QUITTING"},
  };
  for (const Case& c : cases) {
    Ctl ctl;
    ctl.*c.value = c.text;
    EXPECT_EQ(run(ctl), 1) << c.text;
    EXPECT_EQ(last_line(dir.console_out), c.expected);
  }

  struct RangeCase {
    // A range case needs two changes, the flag that selects the reading and the line that is then
    // read.
    std::string Ctl::* flag;
    const char* flag_value;
    std::string Ctl::* value;
    const char* text;
    const char* expected;
  };
  // A period of 0 stops the run because its frequency would be 1/0, whereas 0 Hz is accepted in a
  // frequency list. Zero starts fail for log spacing, which has no logarithm of 0. The magnitude
  // case asks for (6 - 5)/0.001 + 1 = 1001 values.
  const RangeCase ranges[] = {
      {&Ctl::kind, "P", &Ctl::pred, "3  1.0 0.0 2.0",
       " period =   0.000E+00 is not allowed; QUITTING!!!"},
      {&Ctl::spacing, "0", &Ctl::pred, "3 0.0 10.0",
       " predvar_start <= 0.0, which is not allowed for log-spaced predictor variables. QUITTING"},
      {&Ctl::spacing, "0", &Ctl::pred, "3001 1.0 10.0",
       " The number of frequencies (3001) exceeds the capacity of 3000; QUITTING"},
      {&Ctl::imagflag, "0", &Ctl::mags, "5.0 0.001 6.0",
       " The number of magnitudes (1001) exceeds the capacity of 500; QUITTING"},
      {&Ctl::ik0flag, "0", &Ctl::k0, "3 0.0 0.04",
       " k0_start <= 0.0, which is not allowed ; QUITTING"},
      {&Ctl::irflag, "0", &Ctl::dists, "3 0.0 100.0",
       " r_start = 0.0, which is not allowed;  use a small nonzero number instead; QUITTING"},
      {&Ctl::istressflag, "0", &Ctl::stresses, "3 -10.0 100.0",
       " stress_start <= 0.0, which is not allowed ; QUITTING"},
  };
  for (const RangeCase& c : ranges) {
    Ctl ctl;
    ctl.*c.flag = c.flag_value;
    ctl.*c.value = c.text;
    EXPECT_EQ(run(ctl), 1) << c.text;
    EXPECT_EQ(last_line(dir.console_out), c.expected);
    // Not checked for the table above, since its invalid conversion case stops after the column
    // file has been started.
    EXPECT_FALSE(dir.exists("s.col")) << c.text;
  }
}

TEST_F(SpecsweepTest, InvalidConversionCaseStopsAfterTheStressTable) {
  Ctl ctl;
  ctl.case_h = "5";
  EXPECT_EQ(run(ctl), 1);
  const std::vector<std::string> sum = dir.lines("s.sum");
  ASSERT_GE(sum.size(), 2u);
  // The stress table is complete and one more summary line follows it, so its last row is second
  // from the end.
  EXPECT_EQ(sum[sum.size() - 2], "   1  1.50000E+02");
  EXPECT_EQ(dir.lines("s.col"), (std::vector<std::string>{"! Parameter file: wna.params"}));
}

TEST_F(SpecsweepTest, FrameMessagesOfThisProgram) {
  Ctl ctl;
  ctl.params = "none.params";
  dir.write("specsweep.ctl", ctl.text());
  // Calls dir.run directly because two answers are needed: a name that doesn't exist, then an
  // empty line that takes the default control file. The run then goes on to stop at the params
  // file.
  EXPECT_EQ(dir.run(run_specsweep, "other.ctl\n\n"), 1);
  EXPECT_NE(dir.console_out.find(" Enter name of control file (\"Enter\" = specsweep.ctl; "
                                 "ctl-brk to quit): \n ******* FILE other.ctl DOES NOT EXIST, "
                                 "ENTER A VALID FILE NAME ******* \n"),
            std::string::npos)
      << dir.console_out;
  EXPECT_EQ(last_line(dir.console_out),
            " ******* FILE none.params DOES NOT EXIST, QUITTING ******* ");
  ctl = Ctl{};
  ctl.date = "03/03/23";
  EXPECT_EQ(run(ctl), 1);
  EXPECT_NE(dir.console_out.find(" The control file has the wrong date (03/03/23); the proper "
                                 "date is 01/24/21\n STOP!\n"),
            std::string::npos);

  ctl = Ctl{};
  // The tag fills four places, padded on the left with underscores: "ab" becomes "__ab", and a
  // blank tag becomes "____".
  ctl.tag = "    ";
  ASSERT_EQ(run(ctl), 0) << dir.console_out;
  const std::vector<std::string> sum = dir.lines("s.sum");
  const auto at = std::find(sum.begin(), sum.end(), " summary file: s.sum");
  ASSERT_NE(at, sum.end());
  EXPECT_EQ(at[1], " control file: specsweep.ctl");
  EXPECT_EQ(at[2], " parameter file: wna.params");
  EXPECT_EQ(at[3], "a specsweep run");
  EXPECT_TRUE(contains(sum, " *** Results computed using specsweep ***"));
  const std::string head = dir.lines("s.col")[2];
  // The blanks around each heading make it match as a whole word, with nothing joined to the tag.
  for (const char* h : {" f:____ ", " T:____ ", " S:____ ", " fds(cm-s):____ ",
                        " fas(cm/s):____ ", " fas(g-s):____ "}) {
    EXPECT_NE(head.find(h), std::string::npos) << h;
  }
}

// A console stream that stalls the run without using the processor once the loops have begun.
class StallingBuf : public std::stringbuf {
 protected:
  // Text written to the stream as a block arrives here. The first block that holds " freq," marks
  // the first pass of the loops; the flag limits the delay to that one, as later passes print the
  // same text. The block is still passed on, so the output is kept.
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (!stalled_ && std::string_view(s, static_cast<std::size_t>(n)).find(" freq,") !=
                         std::string_view::npos) {
      stalled_ = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    return std::stringbuf::xsputn(s, n);
  }

 private:
  bool stalled_ = false;
};

TEST_F(SpecsweepTest, ElapsedTimeIsWallClockFromTheStartTime) {
  Ctl ctl;
  dir.write("specsweep.ctl", ctl.text());
  // The streams are set up by hand here, because the run must write to the stalling buffer.
  std::istringstream in("\n");
  StallingBuf buf;
  std::ostream out(&buf);
  std::ostringstream err;
  Console con{in, out, err};
  const std::filesystem::path here = std::filesystem::current_path();
  // The control file and the names in it are relative, so the run must start in the test folder.
  // The old folder is restored before the first fatal check, which would otherwise leave the test
  // early with the process still in the temporary one.
  std::filesystem::current_path(dir.path());
  const int rc = run_program(con, [](Console& c) { run_specsweep(c); });
  // Read straight after the run, this is an upper limit for the program's own last clock reading.
  const std::string after = time_hhmmss(clock_now());
  std::filesystem::current_path(here);
  ASSERT_EQ(rc, 0) << buf.str();

  const std::vector<std::string> sum = dir.lines("s.sum");
  ASSERT_GE(sum.size(), 2u);
  EXPECT_EQ(sum[sum.size() - 2], "");
  const std::string& last = sum.back();
  ASSERT_EQ(last.substr(0, 28), " Total elapsed time (sec):  ");
  ASSERT_EQ(last.size(), 38u);  // 1X, ES10.3
  EXPECT_EQ(last.substr(last.size() - 4, 1), "E");
  // The number starts after the 28 characters checked above. The sleep lasts at least 400 ms, and
  // the limit below leaves 1 ms for times rounded to milliseconds.
  const double elapsed = std::stod(last.substr(28));
  // The stall is in the loops, so it counts in wall-clock time (processor time would not see it).
  EXPECT_GE(elapsed, 0.399);
  // From the start time of the summary head to a reading no later than the end of the run.
  const auto start = std::find_if(sum.begin(), sum.end(), [](const std::string& l) {
    return l.rfind(" Time Start: ", 0) == 0;
  });
  ASSERT_NE(start, sum.end());
  std::string hhmmss = start->substr(13);  // hh:mm:ss.sss
  // The second colon goes first; removing the one at 2 first would move the other from 5 to 4.
  // "12:34:56.789" becomes "123456.789".
  hhmmss.erase(5, 1).erase(2, 1);
  // The factor allows for the four significant digits of the printed time, and the added 0.001 for
  // the millisecond resolution of the start time.
  EXPECT_LE(elapsed, time_diff(hhmmss, after) * 1.001 + 0.001);
}

// The built program, run in a folder holding the shipped example, answering its prompt with Enter.
TEST(SpecsweepBinary, RunsTheExampleThroughItsPrompt) {
  ProgramFolder dir;
  dir.copy_example("wna.params");
  dir.copy_example("specsweep.ctl");
  const testing::BinaryRun run = testing::run_binary(dir, "specsweep", "", "\n");
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::vector<std::string> col = dir.lines("specsweep.col");
  ASSERT_EQ(col.size(), 3u + 50u * 3u * 3u);  // 50 frequencies, 3 magnitudes, 3 distances
  EXPECT_EQ(col[0], "! Parameter file: wna.params");
  // The first and last frequencies of the example, 0.1 and 50 Hz, show that the column file runs
  // from the start of the loops to their end.
  EXPECT_EQ(col[3].substr(0, 12), "  1.0000E-01");
  EXPECT_EQ(col.back().substr(0, 12), "  5.0000E+01");
  EXPECT_TRUE(dir.exists("specsweep.sum"));
  // The comparison ends before the number, which differs from run to run.
  EXPECT_EQ(last_line(dir.read("specsweep.sum")).substr(0, 27), " Total elapsed time (sec): ");

  // The whole column file against gfortran's rendering of the layout, where the tools exist.
  TREMO_SKIP_WITHOUT_LAYOUT_CHECKER();
  // The skip stands after the plain checks, so those still count where the layout tools are
  // absent. The report is filled by the comparison and printed if it fails.
  std::string report;
  EXPECT_TRUE(testing::layout_matches("specsweep", dir.path() / "specsweep.col", report))
      << report;
}

}  // namespace
}  // namespace tremo
