// tracesweep: the column lines of a case from given results (both layouts, column by column),
// and the program end to end through its console prompt: loop order and line order, the column
// values against the model formulas and against the simulations in SD_sims.out, the value
// lists, the summary echoes, the frame differences, every control stop, and the built binary.
#include "tracesweep/tracesweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "support/binary_run.h"
#include "support/program_fixture.h"
#include "support/column_file.h"
#include "support/control_file.h"

namespace tremo {
namespace {

using testing::ProgramFolder;

// Field widths (blanks included) of the long and the short layout.
const std::vector<int> kLongWidths = {6,  12, 12, 7,  8,  6,  8,  8,  8,  7,  10, 9,  14,
                                      12, 14, 13, 8,  8,  16, 15, 15, 16, 14, 16, 15, 18,
                                      17, 17, 16, 16, 14, 12, 10, 8,  8,  14, 15, 9};
// The first twelve widths are those of the long layout and add up to 101 characters; the two
// motion columns bring the line to 130.
const std::vector<int> kShortWidths = {6, 12, 12, 7, 8, 6, 8, 8, 8, 7, 10, 9, 14, 15};

// The fields of a line, cut by their widths (the line must end after the last one).
std::vector<std::string> fields(const std::string& line, const std::vector<int>& widths) {
  // A line that stops before a field begins makes substr throw, and one that runs on fails the
  // length check. That check is not fatal, so the fields are returned in either case where the
  // cutting got through.
  std::vector<std::string> out;
  std::size_t pos = 0;
  for (int w : widths) {
    out.push_back(line.substr(pos, static_cast<std::size_t>(w)));
    pos += static_cast<std::size_t>(w);
  }
  EXPECT_EQ(line.size(), pos) << line;
  return out;
}

// A field of blanks gives an empty string. Otherwise the cut runs from the first to the last
// nonblank, so \"  0.050 \" gives five characters from index 2.
std::string trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// Every field right-aligned in its width, holding exactly the expected text.
void expect_line(const std::string& line, const std::vector<int>& widths,
                 const std::vector<std::string>& want) {
  // The counts must agree before the loop indexes widths and got by the entries of want. The
  // assertion leaves this helper alone, and the calling test goes on with its next line.
  ASSERT_EQ(widths.size(), want.size());
  const std::vector<std::string> got = fields(line, widths);
  for (std::size_t i = 0; i < want.size(); ++i) {
    // The expected text may not be wider than its field: the difference is unsigned and would wrap
    // to a huge length.
    const std::string padded =
        std::string(static_cast<std::size_t>(widths[i]) - want[i].size(), ' ') + want[i];
    EXPECT_EQ(got[i], padded) << "column " << i + 1;
  }
}

using testing::tokens;
namespace td = testing::td_col;

// Free-format lines may begin with a logical, T or F, which is dropped here. Any other token that
// is not a number makes stod throw and so fails the test.
std::vector<double> numbers(const std::string& line) {
  std::vector<double> out;
  for (const std::string& t : tokens(line)) {
    if (t != "T" && t != "F") out.push_back(std::stod(t));
  }
  return out;
}

// The tolerance is relative above 1 and absolute below it: 1e-3 for a stress of 100, but 1e-5 for
// a damping of 0.05.
void expect_numbers(const std::string& line, const std::vector<double>& want) {
  const std::vector<double> got = numbers(line);
  ASSERT_EQ(got.size(), want.size()) << line;
  for (std::size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i], want[i], 1e-5 * std::max(1.0, std::fabs(want[i]))) << line;
  }
}

// The search resumes one character after each hit, so overlapping occurrences would count too.
std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// When the line is absent the result is lines.size(). Callers therefore assert that the index plus
// the lines they go on to read stays below the size before using it.
std::size_t index_of(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// A printed number (ESw.d or Fw.d) equal to `value` within half a unit of its last digit
// (plus a relative allowance for the rounding of the value itself).
void expect_printed(const std::string& field, double value, double rel = 1e-6) {
  // The last digit's unit comes from the text itself. For \"2.513E+02\" there are 3 decimals and
  // an exponent of 2, so the unit is 10^(2-3) = 0.1 and the value may lie 0.05 away; for
  // \"245.89\" the unit is 0.01. The text needs a decimal point for this count to work.
  const std::string t = trim(field);
  const std::size_t e = t.find('E');
  const std::size_t dot = t.find('.');
  const int decimals = static_cast<int>((e == std::string::npos ? t.size() : e) - dot - 1);
  const int exponent = e == std::string::npos ? 0 : std::stoi(t.substr(e + 1));
  const double unit = std::pow(10.0, exponent - decimals);
  // The factor 1.0001 lets through a value that sits on the rounding boundary, where the double
  // arithmetic of the test may land just outside.
  EXPECT_LE(std::fabs(std::stod(t) - value), 0.5 * unit * 1.0001 + rel * std::fabs(value))
      << "field \"" << t << "\" against " << value;
}

// ---------------------------------------------------------------------------------------------
// Column lines of given results

const std::vector<std::string> kCaseColumns = {"0.050", "6.000", "12.50", "3.25", "12.91",
                                               "10.12", "16.23", "0.0350", "1", "87.50"};

// The inputs are set by hand and handed straight to the line writer, with no simulation run, so
// every printed digit can be worked out from the numbers in SetUp.
class ColumnLines : public ::testing::Test {
 protected:
  void SetUp() override {
    p.c.damp = 0.05f;
    // The order here is not that of the columns: the magnitude comes last in the struct but right
    // after the frequency in the printed line.
    p.c.magdist = MagDist{12.5f, 3.25f, 12.91f, 12.91f, 10.12f, 16.23f, 6.0f};
    p.c.akappa = 0.035f;
    model->source_shape_params.numsource = 1;
    p.source.stress.stress = 87.5f;
    p.source.fa = p.source.fb = 0.375f;
    r.dur_source = 2.667f;
    r.dur_path = 0.8123f;
    r.durex = 3.4793f;
    // Q = 180 f^0.45 everywhere.
    p.c.q = QParams{1.0f, 180.0f, 0.45f, 1.0f, 1.0f, 1.0f, 180.0f, 0.45f, 3.5f};
    // The arithmetic and geometric values differ throughout, so a column filled from the wrong
    // mean changes the text.
    r.pga_am = 245.6f, r.pga_gm = 230.1f, r.pgv_am = 18.25f, r.pgv_gm = 17.5f;
    r.arias_am = 40.0f, r.arias_gm = 35.0f;
    r.dur_75_05_am = 3.2f, r.dur_75_05_gm = 3.1f, r.dur_95_05_am = 5.6f, r.dur_95_05_gm = 5.5f;
    // These vectors hold one entry per period and must match the single period that lines()
    // passes.
    r.psv_am = {20.0f}, r.psv_am_sdev = {4.0f}, r.psv_gm = {19.0f}, r.psv_gm_fctr = {1.25f};
  }

  // Writes the case into a string and splits it at the newlines, giving the PGV line, the PGA line
  // and one line for the 0.5 s period.
  std::vector<std::string> lines(bool short_col) {
    std::ostringstream col;
    const float per[] = {0.5f};
    write_td_case_lines(col, *model, p, r, per, short_col);
    std::vector<std::string> out;
    std::istringstream in(col.str());
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }

  // Period and frequency sit between the damping and the other nine case columns, so the result
  // starts with twelve shared columns. rest supplies two more in the short layout and 26 in the
  // long one.
  static std::vector<std::string> row(const std::string& t, const std::string& f,
                                      const std::vector<std::string>& rest) {
    std::vector<std::string> v = {kCaseColumns[0], t, f};
    v.insert(v.end(), kCaseColumns.begin() + 1, kCaseColumns.end());
    v.insert(v.end(), rest.begin(), rest.end());
    return v;
  }

  std::unique_ptr<Model> model = std::make_unique<Model>();
  PreparedCase p;
  TdResults r;
};

// Hand values: omega = 2 pi/0.5 = 12.566371; PSA = 20 omega = 251.3274 cm/s^2, in g
// 251.3274 * 0.001019368 = 0.2561951; SD = 20/omega = 1.591549; geometric PSA 19 omega =
// 238.7610, 0.2433853 g, SD 1.511972; sdev of SD 4/omega = 0.3183099; log10 251.3274 = 2.400241,
// log10 0.2561951 = -0.5914; Q(2 Hz) = 180 * 2^0.45 = 245.887. PGA 245.6 cm/s^2 = 0.2503568 g,
// geometric 230.1 = 0.2345566 g, log10 245.6 = 2.390228, log10 0.2503568 = -0.601440.
TEST_F(ColumnLines, LongLayoutColumnByColumn) {
  // The text in m, -999.9 as printed, stands where a quantity has no meaning for the line. The PGV
  // line is told by T and F of -1, the PGA line by a period of 0 with a frequency of 999.99.
  const std::vector<std::string> col = lines(false);
  ASSERT_EQ(col.size(), 3u);
  const std::string m = "-9.999E+02";
  const std::vector<std::string> shared_tail = {"2.667", "0.812", "3.479"};
  // The three durations are the same on all lines of the case; they go between the motion columns
  // and the closing gmim and Q columns.
  auto with_tail = [&](std::vector<std::string> v, const std::vector<std::string>& end) {
    v.insert(v.end(), shared_tail.begin(), shared_tail.end());
    v.insert(v.end(), end.begin(), end.end());
    return v;
  };
  // A velocity has no form in g, so both gmim columns repeat 18.25 and, of the columns for each
  // mean, just the psv one is filled. Q belongs to a frequency and gets -999.00 here.
  expect_line(col[0], kLongWidths,
              row("-1.0000E+00", "-1.0000E+00",
                  with_tail({m, m, "1.825E+01", m, "0.375", "0.375", "4.000E+01", "3.200E+00",
                             "5.600E+00", m, m, "1.750E+01", m, "3.500E+01", "3.100E+00",
                             "5.500E+00", m, m, m, m},
                            {"1.825000E+01", "1.825000E+01", "-999.00"})));
  expect_line(col[1], kLongWidths,
              row("0.00000E+00", "9.99990E+02",
                  with_tail({"2.456E+02", "2.504E-01", m, m, "0.375", "0.375", "4.000E+01",
                             "3.200E+00", "5.600E+00", "2.301E+02", "2.346E-01", m, m,
                             "3.500E+01", "3.100E+00", "5.500E+00", m, m, "2.390E+00",
                             "-6.014E-01"},
                            {"2.503568E-01", "2.456000E+02", "-999.00"})));
  // The spread of SD is scaled like SD itself, 4/omega = 0.3183, but the geometric factor 1.25 is
  // a ratio and passes through unchanged.
  expect_line(col[2], kLongWidths,
              row("5.00000E-01", "2.00000E+00",
                  with_tail({"2.513E+02", "2.562E-01", "2.000E+01", "1.592E+00", "0.375",
                             "0.375", "4.000E+01", "3.200E+00", "5.600E+00", "2.388E+02",
                             "2.434E-01", "1.900E+01", "1.512E+00", "3.500E+01", "3.100E+00",
                             "5.500E+00", "3.183E-01", "1.250E+00", "2.400E+00", "-5.914E-01"},
                            {"2.561951E-01", "2.513274E+02", "245.89"})));
}

// The same inputs must give the same twelve leading columns and the same motions with seven
// digits; what the long layout has between them is dropped.
TEST_F(ColumnLines, ShortLayoutKeepsTheCaseColumnsAndTheMotion) {
  const std::vector<std::string> col = lines(true);
  ASSERT_EQ(col.size(), 3u);
  expect_line(col[0], kShortWidths, row("-1.0000E+00", "-1.0000E+00",
                                        {"1.825000E+01", "1.825000E+01"}));
  expect_line(col[1], kShortWidths, row("0.00000E+00", "9.99990E+02",
                                        {"2.503568E-01", "2.456000E+02"}));
  expect_line(col[2], kShortWidths, row("5.00000E-01", "2.00000E+00",
                                        {"2.561951E-01", "2.513274E+02"}));
}

// The logarithm of zero is minus infinity, so the log columns must take the -999.9 marker, while
// the motion itself prints as a plain zero.
TEST_F(ColumnLines, NoLogarithmOfAZeroMotion) {
  r.pga_am = 0.0f;
  r.psv_am = {0.0f};
  const std::vector<std::string> col = lines(false);
  ASSERT_EQ(col.size(), 3u);
  // Columns are found by their labels, so the test does not depend on a position in the 38-column
  // line.
  const std::vector<std::string> labels = tokens(td_column_labels(false, "____"));
  const auto at = [&](const char* label) {
    return testing::ColumnFile::column_index(labels, label);
  };
  // Index 1 is the PGA line and index 2 the period line, the two whose motions were set to zero.
  for (std::size_t i : {1u, 2u}) {
    const std::vector<std::string> f = fields(col[i], kLongWidths);
    EXPECT_EQ(trim(f[at(td::psa_cgs)]), "0.000E+00");
    EXPECT_EQ(trim(f[at(td::log_psa_cgs)]), "-9.999E+02");
    EXPECT_EQ(trim(f[at(td::log_psa_g)]), "-9.999E+02");
  }
}

TEST(TdColumnLabels, LongAndShortHeads) {
  const std::string lng = td_column_labels(false, "____");
  // The 115 characters are the twelve shared columns, 101 wide, and the first motion column, 14
  // wide, so the labels end where the fields do.
  EXPECT_EQ(lng.substr(0, 115),
            "  damp      T:____      F:____      M     Rjb     h    Rrup    F_FF     Rps     k0 "
            "numsource   S:____ psa(cgs):____");
  const std::string end = " DurSource DurPath   DurEx      gmim(g)   gmim(cgs)        Q";
  // Without this check a shorter head would make the unsigned difference in the next line wrap.
  ASSERT_GE(lng.size(), end.size());
  EXPECT_EQ(lng.substr(lng.size() - end.size()), end);
  EXPECT_EQ(tokens(lng).size(), 38u);
  EXPECT_NE(lng.find(" sd_am_sdev:____ sd_gm_fctr:____ log(psa(cgs)) log(psa(g))"),
            std::string::npos);
  // The four-character tag replaces the underscores after T, F and S; the two motion labels of the
  // short head carry no tag.
  EXPECT_EQ(td_column_labels(true, "__ab"),
            "  damp      T:__ab      F:__ab      M     Rjb     h    Rrup    F_FF     Rps     k0 "
            "numsource   S:__ab  gmim_dk80(g) gmim_dk80(cgs)");
}

// ---------------------------------------------------------------------------------------------
// End to end

// The value lines of a tracesweep control file, each written after one label line.
struct Ctl : testing::SweepCtlLines {
  // The defaults describe one case with one period. A test changes the lines it is about and
  // leaves the others, some of which come from the base struct.
  std::string date = "03/03/23", sum = "ts.sum", title = "a tracesweep run",
              params = "td.params", col = "ts.col";
  std::string short_col = "N", tag = "", damp = "0.05";
  std::string iperflag = "1", periods = "1 0.5";
  std::string imagflag = "1", mags = "1 6.5";

  std::string text() const {
    // The program reads its values by position, so this order is the format: a value moved here
    // would be read as another one.
    return testing::labelled({&date,    &sum,         &title,    &params,  &col,      &short_col,
                              &tag,     &damp,        &iperflag, &periods, &imagflag, &mags,
                              &ik0flag, &k0,          &irflag,   &dists,   &case_h,   &fault_code,
                              &depth,   &istressflag, &stresses});
  }
};

// This text must match wna.params character for character, since the edits search for it. Its
// fifth number is the count of simulations, which the tests lower from 200.
const char* kTimingLine = " 1.3  0.005  20.0  123.0  200  0";

// Each test gets a fresh folder with a copy of the example model and a shortened version,
// td.params, which the default control lines name.
class Tracesweep : public ::testing::Test {
 protected:
  void SetUp() override {
    dir.copy_example("wna.params");
    write_params("td.params", {{kTimingLine, " 1.3  0.005  20.0  123.0  4  0"}});
  }

  // The control file is stored under the name the prompt offers, so the default input, a bare
  // Enter, picks it up. The result is the exit status, and the console text stays in
  // dir.console_out.
  int run(const Ctl& c, const std::string& input = "\n") {
    dir.write("tracesweep.ctl", c.text());
    return dir.run([](Console& con) { run_tracesweep(con); }, input);
  }

  // The example params file with texts replaced.
  void write_params(const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& edits) {
    // Editing starts from the untouched example, not from an earlier td.params, so a second call
    // drops the first call's edits. Each edit changes the first occurrence; if one is not found,
    // the function returns before anything is written.
    std::string text = dir.read("wna.params");
    for (const auto& [from, to] : edits) {
      const std::size_t at = text.find(from);
      ASSERT_NE(at, std::string::npos) << from;
      text.replace(at, from.size(), to);
    }
    dir.write(name, text);
  }

  // The data lines of the column file, each column read by its label.
  testing::ColumnFile rows(const std::string& name = "ts.col") {
    // The 2 is the zero-based index of the label line, after the params name and the depth-term
    // line. Data begin on the line below it.
    return testing::ColumnFile(dir.lines(name), 2);
  }

  // The values of one column in order of appearance, repeats removed.
  std::vector<std::string> distinct(const char* column) {
    // A linear search keeps the order of first appearance, so a comparison with a list checks the
    // order of the loop as well as its values. A set would lose that.
    std::vector<std::string> out;
    for (const auto& r : rows()) {
      const std::string v = trim(r[column]);
      if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    }
    return out;
  }

  ProgramFolder dir;
};

// Two values for each of four quantities give 16 cases, and each writes PGV, PGA and two periods,
// 64 lines in all. Every list has distinct values, so a line's case can be told from its columns.
TEST_F(Tracesweep, CasesNestKappaStressMagnitudeDistanceAndEachWritesPgvPgaPeriods) {
  Ctl c;
  c.periods = "2 0.5 2.0";
  c.mags = "2 5.5 6.5";
  c.dists = "2 10.0 40.0";
  c.ik0flag = "1", c.k0 = "2 0.03 0.05";
  c.istressflag = "1", c.stresses = "2 50.0 100.0";
  ASSERT_EQ(run(c), 0) << dir.console_out;

  const auto all = rows();
  ASSERT_EQ(all.size(), 16u * 4u);
  std::vector<std::string> want_cases, got_cases;
  // The nesting here is the expected order: kappa changes slowest, then stress, then magnitude,
  // and distance changes fastest.
  for (const char* k : {"0.0300", "0.0500"}) {
    for (const char* s : {"50.00", "100.00"}) {
      for (const char* m : {"5.500", "6.500"}) {
        for (const char* d : {"10.00", "40.00"}) {
          want_cases.push_back(std::string(k) + " " + s + " " + m + " " + d);
        }
      }
    }
  }
  for (std::size_t i = 0; i < all.size(); ++i) {
    const auto& r = all[i];
    EXPECT_EQ(trim(r[td::T]), (std::vector<std::string>{"-1.0000E+00", "0.00000E+00", "5.00000E-01",
                                                        "2.00000E+00"}[i % 4]))
        << "line " << i + 4;
    const std::string key =
        trim(r[td::k0]) + " " + trim(r[td::S]) + " " + trim(r[td::M]) + " " + trim(r[td::Rjb]);
    // The first line of each group of four gives the case its key, and the other three must repeat
    // it.
    if (i % 4 == 0) got_cases.push_back(key);
    EXPECT_EQ(key, got_cases.back()) << "line " << i + 4;  // one case per group of lines
  }
  EXPECT_EQ(got_cases, want_cases);

  // One console line and one summary block per case, in the same order.
  EXPECT_EQ(count_of(dir.console_out, " damp, amag, rjb, rrup, f_ff, rmod, stress, k0 = "), 16u);
  // The progress line for the last simulation, number 4 of 4, must appear once per case.
  EXPECT_EQ(count_of(dir.console_out, " Compute accelerogram #    4 of    4 and rs at    2 periods."),
            16u);
  // The first case: M 5.5, Rjb 10 km, h = 10^(-0.405 + 0.235*5.5) = 7.717915 km,
  // Rps = sqrt(10^2 + h^2) = 12.631952 km, stress 50 bars, kappa 0.03 s.
  const std::size_t at = dir.console_out.find(" damp, amag, rjb");
  // Cuts the first of these console lines out, from its opening words up to the newline.
  const std::string first = dir.console_out.substr(at, dir.console_out.find('\n', at) - at);
  // Rrup stays at 10 km because no depth conversion is asked for, while the 7.717915 km term still
  // enters rmod as the root of the sum of squares.
  expect_numbers(first.substr(first.find('=') + 1),
                 {0.05, 5.5, 10.0, 10.0, 7.717915, 12.631952, 50.0, 0.03});

  const std::vector<std::string> sum = dir.lines("ts.sum");
  std::size_t blocks = 0;
  // The bound keeps sum[i + 3] inside the file. A block is a blank line, the heading, the values
  // and the elapsed time, and the loop finds it by its heading.
  for (std::size_t i = 0; i + 3 < sum.size(); ++i) {
    if (sum[i + 1] != " damp, nper, amag, rjb, h4rjb2rrup, rrup, f_ff, rmod, stress = ") continue;
    EXPECT_EQ(sum[i], "");
    if (blocks++ == 0) {
      // The zero between the distances is the depth used for the conversion, and the 2 is the
      // number of periods.
      expect_numbers(sum[i + 2], {0.05, 2, 5.5, 10.0, 0.0, 10.0, 7.717915, 12.631952, 50.0});
    }
    EXPECT_EQ(sum[i + 3].substr(0, 22), " Elapsed time (sec):  ");
    EXPECT_EQ(sum[i + 3].size(), 21u + 11u);  // the text, then 1X, ES10.3
  }
  EXPECT_EQ(blocks, 16u);
  EXPECT_EQ(sum[sum.size() - 2], "");
  EXPECT_EQ(sum.back().substr(0, 27), " Total elapsed time (sec): ");
}

// M 6.5 at Rjb 10 km on the example model, long layout, against values derived from the model
// formulas and from the simulations written to SD_sims.out.
TEST_F(Tracesweep, ColumnValuesAgainstTheModelAndTheSimulations) {
  // Eight simulations give the spreads a usable sample and SD_sims.out eight value lines.
  write_params("td.params", {{kTimingLine, " 1.3  0.005  20.0  123.0  8  0"}});
  Ctl c;
  c.periods = "3 0.1 1.0 3.0";
  ASSERT_EQ(run(c), 0) << dir.console_out;
  const auto all = rows();
  ASSERT_EQ(all.size(), 5u);

  // Single-corner source: fa = fb = 4906000*3.5*(100/10^25.8)^(1/3) = 0.200199 Hz; source duration
  // 1/fa = 4.99503 s; path duration 0.05 s/km * Rps 16.606997 = 0.83035 s; h = 10^1.1225.
  for (const auto& r : all) {
    EXPECT_EQ(trim(r[td::damp]), "0.050");
    EXPECT_EQ(trim(r[td::M]), "6.500");
    EXPECT_EQ(trim(r[td::Rjb]), "10.00");
    EXPECT_EQ(trim(r[td::h]), "0.00");
    EXPECT_EQ(trim(r[td::Rrup]), "10.00");
    EXPECT_EQ(trim(r[td::F_FF]), "13.26");
    EXPECT_EQ(trim(r[td::Rps]), "16.61");
    EXPECT_EQ(trim(r[td::k0]), "0.0400");
    EXPECT_EQ(trim(r[td::numsource]), "1");
    EXPECT_EQ(trim(r[td::S]), "100.00");
    EXPECT_EQ(trim(r[td::fa]), "0.200");
    EXPECT_EQ(trim(r[td::fb]), "0.200");
    EXPECT_EQ(trim(r[td::dur_source]), "4.995");
    EXPECT_EQ(trim(r[td::dur_path]), "0.830");
    EXPECT_EQ(trim(r[td::durex]), "5.825");
    for (const char* l :
         {td::arias, td::dur_75_05, td::dur_95_05, td::ariasgm, td::dur_75_05gm, td::dur_95_05gm}) {
      EXPECT_EQ(r[l], all[0][l]) << l;
    }
  }
  // PGV line: the velocity in the psv and both gmim columns; PGA line: cgs, g and logarithms.
  EXPECT_EQ(trim(all[0][td::gmim_g]), trim(all[0][td::gmim_cgs]));
  expect_printed(all[0][td::psv_cgs], std::stod(all[0][td::gmim_cgs]));
  // The allowance of half the value is a coarse bound on the geometric mean; the next check
  // requires that it does not exceed the arithmetic one.
  expect_printed(all[0][td::psvgm_cgs], std::stod(all[0][td::gmim_cgs]),
                 0.5);  // the geometric mean, lower
  EXPECT_LE(std::stod(all[0][td::psvgm_cgs]), std::stod(all[0][td::psv_cgs]));
  // This column has seven significant digits where the others have four, so it serves as the
  // reference from which they are derived.
  const double pga = std::stod(all[1][td::gmim_cgs]);
  expect_printed(all[1][td::psa_cgs], pga);
  expect_printed(all[1][td::psa_g], pga * 0.001019368);
  expect_printed(all[1][td::gmim_g], pga * 0.001019368, 1e-7);
  expect_printed(all[1][td::log_psa_cgs], std::log10(pga));
  expect_printed(all[1][td::log_psa_g], std::log10(pga * 0.001019368));

  // The SD columns of SD_sims.out: their mean, spread and geometric mean give the period lines.
  const std::vector<std::string> sims = dir.lines("SD_sims.out");
  // One line of names and eight of values. The names carry the period with three decimals.
  ASSERT_EQ(sims.size(), 9u);
  EXPECT_EQ(tokens(sims[0]), (std::vector<std::string>{"isim", "SD__0.100", "SD__1.000",
                                                       "SD__3.000"}));
  const double periods[] = {0.1, 1.0, 3.0};
  const double q[] = {507.3089, 180.0, 109.7913};  // 180 (1/T)^0.45
  for (std::size_t j = 0; j < 3; ++j) {
    SCOPED_TRACE(periods[j]);
    std::vector<double> sd;
    // Column 0 is the simulation number, so period j is found in column j + 1.
    for (std::size_t i = 1; i < sims.size(); ++i) sd.push_back(std::stod(tokens(sims[i])[j + 1]));
    const double n = static_cast<double>(sd.size());
    const double mean = std::accumulate(sd.begin(), sd.end(), 0.0) / n;
    double ss = 0, logs = 0, ssl = 0;
    // The first pass gathers the squared deviations and the sum of logarithms. Those of the
    // logarithms need their mean first and so take a second pass.
    for (double x : sd) ss += (x - mean) * (x - mean), logs += std::log10(x);
    const double lmean = logs / n;
    for (double x : sd) ssl += (std::log10(x) - lmean) * (std::log10(x) - lmean);
    // With w = 2 pi/T, the velocity is w times the displacement and the acceleration w^2 times it,
    // so all three can be checked from the SD values alone.
    const double w = 2.0 * std::numbers::pi / periods[j];
    // The first two rows are PGV and PGA, so the periods start at row 2.
    const auto& r = all[2 + j];
    expect_printed(r[td::T], periods[j]);
    expect_printed(r[td::F], 1.0 / periods[j]);
    // The mean comes from printed and therefore rounded displacements, which is why the allowance
    // is wider than the default.
    expect_printed(r[td::psa_cgs], w * w * mean, 2e-5);
    expect_printed(r[td::psa_g], w * w * mean * 0.001019368, 2e-5);
    expect_printed(r[td::psv_cgs], w * mean, 2e-5);
    expect_printed(r[td::sd_cgs], mean, 2e-5);
    expect_printed(r[td::psagm_cgs], w * w * std::pow(10.0, lmean), 2e-5);
    expect_printed(r[td::psvgm_cgs], w * std::pow(10.0, lmean), 2e-5);
    expect_printed(r[td::sdgm_cgs], std::pow(10.0, lmean), 2e-5);
    // The spread is the sample one, divided by n - 1. Its tolerance is wider again, because
    // differences between similar numbers magnify the rounding of the printed values.
    expect_printed(r[td::sd_am_sdev], std::sqrt(ss / (n - 1)), 1e-4);
    // The spread of the logarithms is turned back into a factor by 10^x, so simulations without
    // scatter would give 1 and not 0.
    expect_printed(r[td::sd_gm_fctr], std::pow(10.0, std::sqrt(ssl / (n - 1))), 2e-5);
    expect_printed(r[td::log_psa_cgs], std::log10(w * w * mean), 2e-5);
    expect_printed(r[td::log_psa_g], std::log10(w * w * mean * 0.001019368), 2e-5);
    expect_printed(r[td::gmim_g], w * w * mean * 0.001019368, 2e-5);
    expect_printed(r[td::gmim_cgs], w * w * mean, 2e-5);
    expect_printed(r[td::Q], q[j]);
  }
}

// With one simulation the divisor n - 1 is zero. The columns must then show a spread of 0 and a
// factor of 1, and no undefined value, and both kinds of mean are the one simulation's value.
TEST_F(Tracesweep, OneSimulationHasNoSpreadAndEqualMeans) {
  write_params("td.params", {{kTimingLine, " 1.3  0.005  20.0  123.0  1  0"}});
  ASSERT_EQ(run(Ctl{}), 0) << dir.console_out;
  const auto all = rows();
  ASSERT_EQ(all.size(), 3u);
  // Arithmetic means in columns 13-16 and 19-21, geometric ones in 22-25 and 26-28.
  EXPECT_EQ(trim(all[0][td::psv_cgs]), trim(all[0][td::psvgm_cgs]));  // PGV
  EXPECT_EQ(trim(all[1][td::psa_cgs]), trim(all[1][td::psagm_cgs]));  // PGA
  const std::pair<const char*, const char*> means[] = {
      {td::psa_cgs, td::psagm_cgs},    {td::psa_g, td::psagm_g}, {td::psv_cgs, td::psvgm_cgs},
      {td::sd_cgs, td::sdgm_cgs},      {td::arias, td::ariasgm}, {td::dur_75_05, td::dur_75_05gm},
      {td::dur_95_05, td::dur_95_05gm}};
  for (const auto& [am, gm] : means) EXPECT_EQ(all[2][am], all[2][gm]) << am;
  EXPECT_EQ(trim(all[2][td::sd_am_sdev]), "0.000E+00");
  EXPECT_EQ(trim(all[2][td::sd_gm_fctr]), "1.000E+00");
}

// An empty period list can be asked for in two ways, as a list of length 0 or as a log-spaced
// range of 0 values. Both leave two lines per case, four for the two distances.
TEST_F(Tracesweep, NoPeriodsGiveOnlyPgvAndPgaLinesAndNoSdSims) {
  for (const auto& [iperflag, periods] :
       std::vector<std::pair<std::string, std::string>>{{"1", "0"}, {"0", "0 0.1 1.0"}}) {
    SCOPED_TRACE(periods);
    Ctl c;
    c.iperflag = iperflag, c.periods = periods;
    c.dists = "2 10.0 20.0";
    ASSERT_EQ(run(c), 0) << dir.console_out;
    const auto all = rows();
    ASSERT_EQ(all.size(), 4u);
    for (std::size_t i = 0; i < all.size(); ++i) {
      EXPECT_EQ(trim(all[i][td::T]), i % 2 == 0 ? "-1.0000E+00" : "0.00000E+00");
    }
    // No run in this folder has asked for periods, so the file cannot be left over from an earlier
    // one.
    EXPECT_FALSE(dir.exists("SD_sims.out"));
    EXPECT_NE(dir.console_out.find(" of    4 and rs at    0 periods."), std::string::npos);
  }
}

// The answer for the short form may have leading blanks and a lower-case letter, and a tag longer
// than four characters is cut, abcdef to abcd.
TEST_F(Tracesweep, ShortFormTagAndLayoutsAgainstGfortran) {
  Ctl c;
  c.short_col = "  y";
  c.tag = "abcdef";
  c.periods = "2 0.05 2.0";
  ASSERT_EQ(run(c), 0) << dir.console_out;
  const std::vector<std::string> col = dir.lines("ts.col");
  ASSERT_EQ(col.size(), 7u);
  EXPECT_EQ(col[0], " Parameter file: td.params");
  EXPECT_EQ(col[1], "! No Rjb to Rrup conversion");
  EXPECT_EQ(col[2], td_column_labels(true, "abcd"));
  // The call is made for its length check; the returned fields are not used.
  for (std::size_t i = 3; i < col.size(); ++i) fields(col[i], kShortWidths);

  // The checks above need nothing external and have already run. From here on a layout checker is
  // required, and without it the test is reported as skipped.
  TREMO_SKIP_WITHOUT_LAYOUT_CHECKER();
  for (const char* form : {"Y", "N"}) {
    c.short_col = form;
    ASSERT_EQ(run(c), 0);
    // The layout name follows the answer in the control file, so both forms are written and each
    // is checked against its own description.
    const std::string layout = std::string("tracesweep_") + (form[0] == 'Y' ? "short" : "long");
    std::string report;
    EXPECT_TRUE(testing::layout_matches(layout, dir.path() / "ts.col", report)) << report;
  }
}

// Each row of the table sets one kind of value list and names the column in which its values must
// appear, in order. One simulation per case is enough, since no motion is looked at.
TEST_F(Tracesweep, ValueLists) {
  write_params("td.params", {{kTimingLine, " 1.3  0.005  20.0  123.0  1  0"}});
  struct Case {
    const char* what;
    Ctl ctl;
    const char* column;  // the label of the column
    std::vector<std::string> values;
  };
  // Periods are switched off before the edit is applied, so the two rows about periods can set
  // their own.
  auto with = [](auto edit) {
    Ctl c;
    c.periods = "0";
    edit(c);
    return c;
  };
  // Log-spaced values divide the range evenly in the logarithm: three kappas from 0.01 to 0.1 have
  // 0.01 * 10^0.5 = 0.0316 in the middle. A magnitude range is start, step and stop, so 5, 0.5 and
  // 7 give five values with the end included, and a step of zero gives the start alone.
  const Case cases[] = {
      {"one log-spaced period is per_start",
       with([](Ctl& c) { c.iperflag = "0", c.periods = "1 0.25 4.0"; }),
       td::T,
       {"-1.0000E+00", "0.00000E+00", "2.50000E-01"}},
      {"log-spaced periods reach per_stop",
       with([](Ctl& c) { c.iperflag = "0", c.periods = "3 0.1 10.0"; }),
       td::T,
       {"-1.0000E+00", "0.00000E+00", "1.00000E-01", "1.00000E+00", "1.00000E+01"}},
      {"a magnitude range (imagflag 2)",
       with([](Ctl& c) { c.imagflag = "2", c.mags = "5 0.5 7"; }),
       td::M,
       {"5.000", "5.500", "6.000", "6.500", "7.000"}},
      {"a zero magnitude step runs amag_start",
       with([](Ctl& c) { c.imagflag = "0", c.mags = "6.0 0.0 7.0"; }),
       td::M,
       {"6.000"}},
      {"log-spaced kappas",
       with([](Ctl& c) { c.ik0flag = "0", c.k0 = "3 0.01 0.1"; }),
       td::k0,
       {"0.0100", "0.0316", "0.1000"}},
      {"listed kappas",
       with([](Ctl& c) { c.ik0flag = "1", c.k0 = "2 0.02, 0.05"; }),
       td::k0,
       {"0.0200", "0.0500"}},
      {"the params-file kappa, its line skipped",
       with([](Ctl& c) { c.k0 = "x, y / *"; }),
       td::k0,
       {"0.0400"}},
      {"log-spaced distances",
       with([](Ctl& c) { c.irflag = "0", c.dists = "3 1.0 100.0"; }),
       td::Rjb,
       {"1.00", "10.00", "100.00"}},
      {"log-spaced stresses",
       with([](Ctl& c) { c.istressflag = "0", c.stresses = "2 50 200"; }),
       td::S,
       {"50.00", "200.00"}},
      {"a list over two lines",
       with([](Ctl& c) { c.mags = "3 5.0\n 6.0 7.0"; }),
       td::M,
       {"5.000", "6.000", "7.000"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ASSERT_EQ(run(k.ctl), 0) << dir.console_out;
    EXPECT_EQ(distinct(k.column), k.values);
  }
}

TEST_F(Tracesweep, LogSpacedValuesTakeTheirExponentInSinglePrecision) {
  // Rjb from 0.01 to 10 km in 21 values: d = log10(1000)/20 = 0.15f = 0.150000006. The exponent
  // of the last value, 20 d, rounded to single precision is 3 exactly and gives 10 km; kept in
  // double (3.00000012) it would give 0.01f * 10^3.00000012 = 10.0000029. The console line of
  // each case shows rjb in free format, to single-precision significance.
  write_params("td.params", {{kTimingLine, " 1.3  0.005  20.0  123.0  1  0"}});
  Ctl c;
  c.periods = "0";
  c.irflag = "0", c.dists = "21 0.01 10.0";
  ASSERT_EQ(run(c), 0) << dir.console_out;
  const std::string head = " damp, amag, rjb, rrup, f_ff, rmod, stress, k0 = ";
  ASSERT_EQ(count_of(dir.console_out, head), 21u);
  // The last of the 21 console lines holds the end of the range, so the search goes backwards, and
  // the cut starts after the equals sign.
  const std::size_t at = dir.console_out.rfind(head) + head.size();
  const std::vector<std::string> last =
      tokens(dir.console_out.substr(at, dir.console_out.find('\n', at) - at));
  // The heading names eight values, of which rjb is the third. The count is asserted first so that
  // the index below is valid.
  ASSERT_EQ(last.size(), 8u);
  // The text must be exactly \"10.0\". A distance of 10.0000029 would lie about three float steps
  // higher and print with more digits.
  EXPECT_EQ(last[2], "10.0");
}

TEST_F(Tracesweep, KappaOfTheParamsFileWithoutItsMagnitudeDependence) {
  // The unchanged model gives the reference column file, kept as text because the next run writes
  // the same name.
  ASSERT_EQ(run(Ctl{}), 0);
  const std::string plain = dir.read("ts.col");
  write_params("td.params", {{kTimingLine, " 1.3  0.005  20.0  123.0  4  0"},
                             {" 0.0  0.04  0.0  6.0", " 0.0  0.04  0.02  5.0"}});
  // The edited params line now holds 0.02 and 5.0 where the example has 0.0 and 6.0. The whole
  // column file must come out unchanged, kappa 0.0400 included.
  ASSERT_EQ(run(Ctl{}), 0);
  EXPECT_EQ(dir.read("ts.col"), plain);
  EXPECT_EQ(trim(rows()[0][td::k0]), "0.0400");
}

TEST_F(Tracesweep, DepthTermLine) {
  struct Case {
    std::string case_h, line, h, rrup;
  };
  // The last row leaves h and rrup empty, which means that just its description line is compared
  // and no depth is claimed.
  const Case cases[] = {
      {"0", "! No Rjb to Rrup conversion", "0.00", "10.00"},
      // h = h1 = h2 = 10 km at any magnitude: Rrup = sqrt(200) = 14.14 km.
      {"1",
       "! Parameters for Rjb2Rrup conversion: m1, h1, c1, c2, c3, m2, h2 =   4.000E+00  "
       "1.000E+01  0.000E+00  0.000E+00  0.000E+00  8.000E+00  1.000E+01",
       "10.00", "14.14"},
      {"2", "! Use CY14 Ztor as h4rjb2rrup in Rjb to Rrup conversion", "", ""},
  };
  for (const Case& k : cases) {
    Ctl c;
    c.periods = std::string(1, '0');
    c.case_h = k.case_h;
    ASSERT_EQ(run(c), 0) << dir.console_out;
    // The description is the second line of the column file, between the params name and the
    // labels.
    EXPECT_EQ(dir.lines("ts.col")[1], k.line);
    if (k.h.empty()) continue;
    EXPECT_EQ(trim(rows()[0][td::h]), k.h);
    EXPECT_EQ(trim(rows()[0][td::Rrup]), k.rrup);
  }
}

// Three runs in one folder cover the ways to give kappa and stress: log-spaced, listed, and taken
// from the params file. Each run writes the summary anew, so it is read again after each.
TEST_F(Tracesweep, SummaryEchoesOfTheControlValuesAndThePostParamsSteps) {
  Ctl c;
  c.periods = "0";
  c.ik0flag = "0", c.k0 = "2 0.02 0.04";
  c.case_h = "1";
  c.istressflag = "0", c.stresses = "2 50.0 100.0";
  ASSERT_EQ(run(c), 0) << dir.console_out;
  std::vector<std::string> sum = dir.lines("ts.sum");
  std::size_t at = index_of(sum, " Parameter file: td.params");
  // This covers the 21 lines copied below and also sum[at + 22], which is read after the loop.
  ASSERT_LT(at + 22, sum.size());
  const std::vector<std::string> head(sum.begin() + static_cast<long>(at) + 1,
                                      sum.begin() + static_cast<long>(at) + 22);
  const std::vector<std::string> want = {
      "",
      " ik0flag =     0",
      "",
      "",
      " log_spaced_k0, nk0, k0_start, k0_stop:",
      "<T 2 0.02 0.04>",
      "",
      " case_h4rjb2rrup =   1",
      "",
      "",
      " m1, h1, c1, c2, c3, m2, h2 =   4.000E+00  1.000E+01  0.000E+00  0.000E+00  0.000E+00  "
      "8.000E+00  1.000E+01",
      "",
      "",
      " istressflag =     0",
      "",
      "",
      "",
      " log_spaced_stresses, nstress, stress_start, stress_stop:",
      "<T 2 50.0 100.0>",
      "",
      " *** Results computed using tracesweep ***",
  };
  // Lines marked with angle brackets are in free format: their numbers are compared after the
  // leading T, and the spacing is left open. All others must match exactly.
  for (std::size_t i = 0; i < want.size(); ++i) {
    if (want[i].front() == '<') {
      EXPECT_EQ(tokens(head[i]).front(), "T") << head[i];
      expect_numbers(head[i], numbers(want[i].substr(1, want[i].size() - 2)));
    } else {
      // Entry i stands at index at + 1 + i, which is line at + i + 2 when counting from one.
      EXPECT_EQ(head[i], want[i]) << "line " << at + i + 2;
    }
  }
  // Straight after the results line comes the params echo: no date and no time.
  EXPECT_NE(sum[at + 22], "");
  // The stress table follows the params echo. Two log-spaced values are simply the ends of the
  // range, 50 and 100.
  at = index_of(sum, " use_stress_from_params_file =  F");
  ASSERT_LT(at + 5, sum.size());
  EXPECT_EQ(sum[at + 1], "");
  EXPECT_EQ(sum[at + 2], "   i    stress_in");
  EXPECT_EQ(sum[at + 3], "   1  5.00000E+01");
  EXPECT_EQ(sum[at + 4], "   2  1.00000E+02");
  EXPECT_EQ(sum[at + 5], "");

  // Listed kappas and stresses; the kappa and stress of the params file.
  c.ik0flag = "1", c.istressflag = "1";
  ASSERT_EQ(run(c), 0) << dir.console_out;
  sum = dir.lines("ts.sum");
  // The heading is different for a list: the count comes first, then the values, and there is no
  // logical in front.
  at = index_of(sum, " nk0, (k0_in(ik0), ik0 = 1, nk0):");
  ASSERT_LT(at + 2, sum.size());
  expect_numbers(sum[at + 1], {2, 0.02, 0.04});
  EXPECT_EQ(sum[at + 2], "");
  at = index_of(sum, " nstress, (stress_in(istress), istress = 1, nstress):");
  ASSERT_LT(at + 2, sum.size());
  EXPECT_EQ(sum[at - 1], "");
  expect_numbers(sum[at + 1], {2, 50, 100});
  EXPECT_EQ(sum[at + 2], "");
  at = index_of(sum, " use_stress_from_params_file =  F");
  ASSERT_LT(at + 3, sum.size());
  // The params file has a stress of its own, so the summary states that the listed ones were used
  // instead.
  EXPECT_EQ(sum[at + 1],
            " stressc /= 0.0, istressflag /= 0,  so stress_in has been entered from the control "
            "file.");
  EXPECT_EQ(sum[at + 3], "   i    stress_in");

  ASSERT_EQ(run(Ctl{}), 0);
  sum = dir.lines("ts.sum");
  at = index_of(sum, "  Obtain k0 from params file; nk0, k0 =    1 0.0400");
  ASSERT_LT(at + 3, sum.size());
  // With the default flags there is no stress table, and the block of the first case follows after
  // one blank line.
  EXPECT_EQ(sum[at + 1], " use_stress_from_params_file =  T");
  EXPECT_EQ(sum[at + 2], "");
  EXPECT_EQ(sum[at + 3], " damp, nper, amag, rjb, h4rjb2rrup, rrup, f_ff, rmod, stress = ");
}

// Checks the handling around the sweep: a wrong file name at the prompt, a summary name that
// clashes with the params file, and very long names.
TEST_F(Tracesweep, FrameDifferences) {
  Ctl c;
  c.periods = "0";
  c.sum = "TD.PARAMS";
  // The first answer names a file that does not exist, so the program reports it and asks again;
  // the empty second line takes the default. That is why the prompt is counted twice and the
  // complaint once.
  ASSERT_EQ(run(c, "nope.ctl\n\n"), 0) << dir.console_out;
  const std::string& out = dir.console_out;
  EXPECT_EQ(count_of(out, " Enter name of control file (\"Enter\" = tracesweep.ctl; ctl-brk to "
                          "quit): \n"),
            2u);
  EXPECT_EQ(count_of(out, "\n ******* FILE DOES NOT EXIST ******* ENTER A VALID FILE NAME ******* \n"),
            1u);
  EXPECT_NE(out.find(" Control file: tracesweep.ctl\n"
                     " Desired summary file: TD.PARAMS\n"
                     " params file: td.params\n"
                     "\n"
                     " Desired name of summary file is the same as the params file; \n"
                     " rename the summary file by appending \".sum\" to the params file name.\n"
                     "\n"),
            std::string::npos)
      << out;
  // TD.PARAMS and td.params differ in case alone and are treated as the same name, so the summary
  // moves to a name with .sum added.
  EXPECT_TRUE(dir.exists("TD.PARAMS.sum"));

  // Names of up to 300 characters; the name rules compare only their first 200.
  const std::string stem(205, 'p');
  dir.write(stem + ".params", dir.read("td.params"));
  // Both names start with the same 205 characters and differ after that. A comparison of the first
  // 200 finds them equal, so the summary name gets .sum although the full names are different.
  c.params = stem + ".params";
  c.sum = stem + ".other";
  c.col = std::string(250, 'c');
  ASSERT_EQ(run(c), 0) << dir.console_out;
  EXPECT_TRUE(dir.exists(stem + ".other.sum"));
  EXPECT_TRUE(dir.exists(c.col));
  EXPECT_EQ(dir.lines(c.col)[0], " Parameter file: " + c.params);
}

// Each row gives the last console line and how far the run got, seen from whether the summary has
// the results heading and how many lines the column file holds. That pins the order of the checks
// as well as their texts.
TEST_F(Tracesweep, ControlStops) {
  const std::string per_msg =
      " per <= 0.0, which is not allowed--pga and pgv are always computed; QUITTING";
  struct Case {
    const char* what;
    Ctl ctl;
    std::string params;   // params file used (td.params unless given)
    std::string message;  // the last console line
    bool params_read;     // the params echo reached the summary
    int col_lines;        // lines of the column file; -1: not created
  };
  auto with = [](auto edit) {
    Ctl c;
    edit(c);
    return c;
  };
  // The second edit changes the source number from 1 to 4 and leaves the rest of that line alone.
  write_params("src4.params", {{kTimingLine, " 1.3  0.005  20.0  123.0  1  0"},
                               {" 1  2.0  1.0  0.0  0.0", " 4  2.0  1.0  0.0  0.0"}});
  // A box window and a 1 s step: M 6.5 (excitation 5.8 s) runs, M 4 (0.81 s) stops.
  write_params("dt.params", {{kTimingLine, " 1.3  1.0  20.0  123.0  1  0"},
                             {" 1  0.05  0.2  0.05  2.0  1.0", " 0  0.05  0.2  0.05  2.0  1.0"}});
  const Case cases[] = {
      {"a listed period of 0", with([](Ctl& c) { c.periods = "3 0.5 0.0 1.0"; }), "", per_msg,
       false, -1},
      {"a negative listed period", with([](Ctl& c) { c.periods = "1 -0.5"; }), "", per_msg, false,
       -1},
      {"per_start 0, even with nper 0",
       with([](Ctl& c) { c.iperflag = "0", c.periods = "0 0.0 1.0"; }), "",
       " per_start <= 0.0, which is not allowed--pga and pgv are always computed; QUITTING",
       false, -1},
      {"k0_start 0", with([](Ctl& c) { c.ik0flag = "0", c.k0 = "2 0.0 0.04"; }), "",
       " k0_start <= 0.0, which is not allowed ; QUITTING", false, -1},
      {"r_start 0", with([](Ctl& c) { c.irflag = "0", c.dists = "2 0.0 10.0"; }), "",
       " r_start = 0.0, which is not allowed;  use a small nonzero number instead; QUITTING",
       false, -1},
      {"stress_start 0", with([](Ctl& c) { c.istressflag = "0", c.stresses = "2 0.0 100.0"; }),
       "", " stress_start <= 0.0, which is not allowed ; QUITTING", false, -1},
      {"a control-file stress for source 4",
       with([](Ctl& c) { c.istressflag = "1", c.stresses = "1 100.0"; }), "src4.params",
       " Cannot specify stress for source number   4; QUITTING", true, -1},
      {"case_h4rjb2rrup 3", with([](Ctl& c) { c.case_h = "3"; }), "",
       "! Invalid value of case_h4rjb2rrup; QUITTING", true, 1},
      {"a time step beyond the excitation duration of the second case",
       with([](Ctl& c) { c.mags = "2 6.5 4.0"; }), "dt.params",
       " durex (= 0.8094479 ) < dt (= 1.0 ); QUIT!!!", true, 3 + 3},
      {"an unreadable count", with([](Ctl& c) { c.mags = "two 5.0 6.0"; }), "",
       " Error reading file \"tracesweep.ctl\", line 24: expected nmag followed by nmag "
       "magnitudes (\"two\" is not an integer); QUITTING",
       false, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Files from the row before must go first, or they would pass for output of this run. Removing
    // a file that is not there is not an error.
    std::filesystem::remove(dir.path() / "ts.col");
    std::filesystem::remove(dir.path() / "ts.sum");
    Ctl c = k.ctl;
    if (!k.params.empty()) c.params = k.params;
    EXPECT_EQ(run(c), 1);
    const std::string& out = dir.console_out;
    // The text ends with a newline, so the search starts one character before it and finds the one
    // that ends the previous line. What follows is the last line with its newline.
    const std::string tail = out.substr(out.rfind('\n', out.size() - 2) + 1);
    // A reverse search limited to position 0 can match just at the start, which makes this a test
    // for a prefix.
    if (k.message.rfind(" durex", 0) == 0) {
      // The free-format spacing of the two values is our own: compare the numbers.
      EXPECT_EQ(tail.substr(0, 10), " durex (= ") << tail;
      EXPECT_EQ(tail.substr(tail.size() - 11), "); QUIT!!!\n") << tail;
      // The first ten characters are the opening text, so the number runs from there to the first
      // closing bracket.
      EXPECT_NEAR(numbers(tail.substr(10, tail.find(')') - 10))[0], 0.8094479, 2e-6) << tail;
    } else {
      EXPECT_EQ(tail, k.message + "\n");
    }
    const std::string sum = dir.read("ts.sum");
    // The heading is written ahead of the params echo, so its presence must agree with whether the
    // run got that far.
    EXPECT_EQ(sum.find(" *** Results computed using tracesweep ***") != std::string::npos,
              k.params_read);
    if (k.col_lines < 0) {
      EXPECT_FALSE(dir.exists("ts.col"));
    } else {
      EXPECT_EQ(dir.lines("ts.col").size(), static_cast<std::size_t>(k.col_lines));
    }
  }

  // A stress from the params file is fine for source 4.
  Ctl c;
  // The stop above concerns a stress given in the control file; the default flag leaves the stress
  // to the params file, and the same model runs to the end.
  c.params = "src4.params";
  EXPECT_EQ(run(c), 0) << dir.console_out;
}

// The built program on the shipped example, answering its prompt with Enter.
TEST(TracesweepBinary, RunsTheExampleThroughItsPrompt) {
  ProgramFolder dir;
  dir.copy_example("wna.params");
  dir.copy_example("tracesweep.ctl");
  // The program gets no arguments, and its standard input holds the single Enter that accepts the
  // offered control file.
  const testing::BinaryRun run = testing::run_binary(dir, "tracesweep", "", "\n");
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::vector<std::string> col = dir.lines("tracesweep.col");
  ASSERT_EQ(col.size(), 3u + 4u * 6u);  // 2 magnitudes x 2 distances, PGV, PGA and 4 periods
  EXPECT_EQ(col[2], td_column_labels(false, "_wna"));
  // The shipped model keeps its 200 simulations. Four cases are run, yet the file has one head and
  // 200 lines, so it holds the simulations of a single case.
  EXPECT_EQ(dir.lines("SD_sims.out").size(), 1u + 200u);
  const std::vector<std::string> sum = dir.lines("tracesweep.sum");
  ASSERT_FALSE(sum.empty());
  EXPECT_EQ(sum.back().substr(0, 27), " Total elapsed time (sec): ");

  // The checks of the program's own results come first, so they count even where no layout checker
  // is at hand and the rest is skipped.
  TREMO_SKIP_WITHOUT_LAYOUT_CHECKER();
  std::string report;
  EXPECT_TRUE(testing::layout_matches("tracesweep_long", dir.path() / "tracesweep.col", report))
      << report;
}

}  // namespace
}  // namespace tremo
