#include "sweepcompare/sweepcompare.h"

#include <gtest/gtest.h>

#include <limits>

#include <sstream>
#include <string>
#include <vector>

#include "peaksweep/peaksweep.h"
#include "support/program_fixture.h"
#include "specsweep/specsweep.h"
#include "sweepcompare/column_case.h"

namespace tremo {
namespace {

using testing::ConsoleRun;
using testing::ProgramFolder;

// ---------------------------------------------------------------- case tests and ratios

TEST(SweepcompareCase, PeriodTest) {
  struct Case {
    float per1, per2, eps;
    bool same;
  };
  const Case cases[] = {
      {0.0f, 0.0f, 0.001f, true},     // two PGA rows
      {0.0f, -1.0f, 0.001f, false},   // PGA against PGV
      {-1.0f, -1.0f, 0.0f, true},     // PGV rows
      {-2.0f, -3.0f, 10.0f, false},   // instrument responses match exactly, whatever epsilon
      {0.0f, 1e-9f, 10.0f, false},    // a zero period against a positive one
      {1.0f, 1.0f, 0.0f, true},
      {1.0f, 1.11f, 0.1f, true},      // relative to file 2: 0.11/1.11 = 0.099
      {1.11f, 1.0f, 0.1f, false},     // 0.11/1.0
      {2.0f, 2.001f, 0.001f, true},
      {2.0f, 2.01f, 0.001f, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(same_period(c.per1, c.per2, c.eps), c.same) << c.per1 << " " << c.per2;
  }
}

TEST(SweepcompareCase, DistanceTestWithZeroDistances) {
  EXPECT_TRUE(within_epsilon(0.0f, 0.0f, 0.001f));
  EXPECT_FALSE(within_epsilon(1.0f, 0.0f, 0.001f));  // a zero Rjb in file 2, a nonzero in file 1
  EXPECT_FALSE(within_epsilon(0.0f, 1.0f, 0.001f));
  EXPECT_TRUE(within_epsilon(10.0f, 10.005f, 0.001f));
  EXPECT_FALSE(within_epsilon(10.0f, 10.02f, 0.001f));
}

// The source-model column is an integer: a value beyond the range of one (a column file that
// holds something else there) becomes the nearest end of the range, not undefined behaviour.
TEST(SweepcompareCase, SourceNumberBeyondTheRangeOfAnInteger) {
  ColumnValues v{};
  v[10] = 1e14f;
  EXPECT_EQ(column_case(v, 1, 12).numsrc, std::numeric_limits<int>::max());
  v[10] = -1e14f;
  EXPECT_EQ(column_case(v, 1, 12).numsrc, std::numeric_limits<int>::min());
  v[10] = 12.9f;
  EXPECT_EQ(column_case(v, 1, 12).numsrc, 12);
  v[9] = 3e9f;  // the FAS tables keep it one column earlier
  EXPECT_EQ(column_case(v, 3, 12).numsrc, std::numeric_limits<int>::max());
}

TEST(SweepcompareCase, Ratios) {
  struct Case {
    float y1, y2;
    CaseRatios r;
  };
  const Case cases[] = {
      {2.0f, 4.0f, {0.5f, 2.0f, 0.25f, 4.0f}},
      {3.0f, 3.0f, {1.0f, 1.0f, 1.0f, 1.0f}},
      {-9.99f, 5.0f, {-999.0f, -999.0f, -999.0f, -999.0f}},   // unavailable in file 1
      {2.0f, 0.0f, {-999.0f, 0.0f, -999.0f, 0.0f}},           // would divide by y2 = 0
      {0.0f, 2.0f, {0.0f, -999.0f, 0.0f, -999.0f}},           // would divide by y1 = 0
      {0.0f, 0.0f, {-999.0f, -999.0f, -999.0f, -999.0f}},
      {2.0f, -4.0f, {-0.5f, -2.0f, 0.25f, 4.0f}},             // only y1 marks a missing value
  };
  for (const Case& c : cases) {
    const CaseRatios r = case_ratios(c.y1, c.y2);
    EXPECT_EQ(r.f1_div_f2, c.r.f1_div_f2) << c.y1 << " " << c.y2;
    EXPECT_EQ(r.f2_div_f1, c.r.f2_div_f1) << c.y1 << " " << c.y2;
    EXPECT_EQ(r.f1_div_f2_sq, c.r.f1_div_f2_sq) << c.y1 << " " << c.y2;
    EXPECT_EQ(r.f2_div_f1_sq, c.r.f2_div_f1_sq) << c.y1 << " " << c.y2;
  }
}

// ---------------------------------------------------------------- the program

std::string join(const std::vector<std::string>& fields) {
  std::string s;
  for (const auto& f : fields) s += f;
  return s;
}

// Short column files of the RV loop program, written field by field in its layout:
// 1X,F5.3 damp; 1X,ES11.5 T and F (ES11.4 for the PGV row); 1X,F6.3 M; 1X,F7.2 Rjb; 1X,F5.2 h;
// 1X,F7.2 Rrup; 1X,F8.3 F_FF; 1X,F7.2 Rps; 1X,F6.4 k0; 8X,I2 numsource; 1X,F8.2 S;
// 11X,ES13.6 gmim(g); 13X,ES13.6 gmim(cgs).
const std::string kPeakHead =
    " Parameter file: wna.params\n"
    "! No Rjb to Rrup conversion\n"
    "  damp      T:____      F:____      M     Rjb     h    Rrup     F_FF     Rps     k0"
    " numsource   S:____ gmim_V76(useDK80eq2)(g) gmim_V76(useDK80eq2)(cgs)\n";

struct PeakRow {
  std::string t = " 1.00000E+00", f = " 1.00000E+00", m = "  6.000", rjb = "   10.00",
              rps = "   12.03", g = "            1.500000E-01", cgs = "              1.471500E+02";
  std::string line() const {
    return join({" 0.050", t, f, m, rjb, "  5.00", "   11.18", "    4.472", rps, " 0.0400",
                 "         1", "   100.00", g, cgs}) +
           "\n";
  }
};

PeakRow pgv_row() {
  PeakRow r;
  r.t = r.f = " -1.0000E+00";
  r.g = "            1.234567E+01";
  r.cgs = "              1.234567E+01";
  return r;
}
PeakRow pga_row() {
  PeakRow r;
  r.t = " 0.00000E+00";
  r.f = " 9.99990E+02";
  r.g = "            2.500000E-01";
  r.cgs = "              2.452500E+02";
  return r;
}
PeakRow missing_row() {  // T = 2 s where the oscillator-duration table has no value
  PeakRow r;
  r.t = " 2.00000E+00";
  r.f = " 5.00000E-01";
  r.g = "           -9.990000E+00";
  r.cgs = "             -9.999000E+02";
  return r;
}

std::string peak_file(const std::vector<PeakRow>& rows) {
  std::string s = kPeakHead;
  for (const auto& r : rows) s += r.line();
  return s;
}

struct CompareCtl {
  std::string date = "03/03/16";
  std::string epsilon = "0.001";
  std::string which_program = "1";
  std::string nskip = "3 3";
  std::string cols = "14 13 14 13";
  std::string f1 = "run1.col", f2 = "run2.col";
  std::string text() const {
    return "! sweepcompare test control file\n" + date + "\n! summary file\ncmp.sum\n"
           "! output file\ncmp.out\n! per_epsilon\n" + epsilon + "\n! which_program\n" +
           which_program + "\n! nskip_f1, nskip_f2\n" + nskip +
           "\n! ncols2read_f1, ncol4gmim_f1, ncols2read_f2, ncol4gmim_f2\n" + cols +
           "\n! input file 1\n" + f1 + "\n! input file 2\n" + f2 + "\n";
  }
};

ConsoleRun run_compare(ProgramFolder& dir, const CompareCtl& ctl, const std::string& file1,
                       const std::string& file2, const std::string& typed = "\n") {
  dir.write("sweepcompare.ctl", ctl.text());
  dir.write("run1.col", file1);
  dir.write("run2.col", file2);
  return dir.run_console(run_sweepcompare, typed);
}

const std::string kHeading =
    "  damp          per         freq    m  Rjb_f1  Rjb_f2    h_f1    h_f2 Rrup_f1 Rrup_f2"
    "  FFF_f1  FFF_f2  Rps_f1  Rps_f2 k0_f1 k0_f2 numsrc_f1 numsrc_f2  stress_f1  stress_f2"
    "         y_f1         y_f2      f1/f2      f2/f1  (f1/f2)^2  (f2/f1)^2";

// The shared middle of the output lines of the rows above (M to stress of both files).
const std::string kCaseMiddle =
    " 6.00   10.00   10.00    5.00    5.00   11.18   11.18    4.47    4.47   12.03   12.03"
    " 0.040 0.040         1         1     100.00     100.00";
const std::string kOnes = "     1.0000     1.0000     1.0000     1.0000";
const std::string kMissing = "  -999.0000  -999.0000  -999.0000  -999.0000";

const std::vector<std::string> kOutHead = {"   Input file 1 = run1.col",
                                           "   Input file 2 = run2.col", kHeading};

std::vector<std::string> with_head(const std::vector<std::string>& data) {
  std::vector<std::string> v = kOutHead;
  v.insert(v.end(), data.begin(), data.end());
  return v;
}

// Two identical files: ratios of 1 where the value is positive, -999.0 where it is negative.
TEST(Sweepcompare, IdenticalPeakFilesEndToEnd) {
  ProgramFolder dir;
  const std::string file = peak_file({pgv_row(), pga_row(), PeakRow{}, missing_row()});
  const ConsoleRun run = run_compare(dir, CompareCtl{}, file, file);
  ASSERT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(run.out, " Enter name of control file (cr=sweepcompare.ctl; ctl-brk to quit): \n");
  EXPECT_EQ(dir.lines("cmp.out"),
            with_head({
                " 0.050 -1.00000E+00 -1.00000E+00" + kCaseMiddle + "  1.23457E+01  1.23457E+01" +
                    kOnes,
                " 0.050  0.00000E+00  9.99990E+02" + kCaseMiddle + "  2.50000E-01  2.50000E-01" +
                    kOnes,
                " 0.050  1.00000E+00  1.00000E+00" + kCaseMiddle + "  1.50000E-01  1.50000E-01" +
                    kOnes,
                " 0.050  2.00000E+00  5.00000E-01" + kCaseMiddle + " -9.99000E+00 -9.99000E+00" +
                    kMissing,
            }));
  const std::vector<std::string> summary = {
      " Output of program compareruns:",
      "   Control file = sweepcompare.ctl",
      "   Output file = cmp.out",
      " Relative accuracy of periods for equality =   1.000E-03",
      "   Input file 1 = run1.col",
      "   Input file 2 = run2.col",
  };
  EXPECT_EQ(dir.lines("cmp.sum"), summary);
}

// Columns 14 (cgs) of two runs differing by a factor of 2 in one case.
TEST(Sweepcompare, RatiosOfTheChosenColumn) {
  ProgramFolder dir;
  PeakRow doubled;
  doubled.cgs = "              2.943000E+02";
  CompareCtl ctl;
  ctl.cols = "14 14 14 14";
  run_compare(dir, ctl, peak_file({PeakRow{}}), peak_file({doubled}));
  EXPECT_EQ(dir.lines("cmp.out"),
            with_head({" 0.050  1.00000E+00  1.00000E+00" + kCaseMiddle +
                       "  1.47150E+02  2.94300E+02     0.5000     2.0000     0.2500     4.0000"}));
}

// The files are paired by position; the shorter one ends the run quietly.
TEST(Sweepcompare, FilesOfDifferentLengthStopAtTheShorter) {
  const std::string longer = peak_file({pgv_row(), pga_row(), PeakRow{}});
  const std::string shorter = peak_file({pgv_row(), pga_row()});
  for (int shorter_first = 0; shorter_first < 2; ++shorter_first) {
    ProgramFolder dir;
    const ConsoleRun run = shorter_first ? run_compare(dir, CompareCtl{}, shorter, longer)
                                         : run_compare(dir, CompareCtl{}, longer, shorter);
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(run.out_lines().size(), 1u) << run.out;  // the prompt only
    const auto out = dir.lines("cmp.out");
    ASSERT_EQ(out.size(), 5u) << shorter_first;
    EXPECT_EQ(out[4].substr(0, 32), " 0.050  0.00000E+00  9.99990E+02");
  }
}

// Parses the values of a free-format line after its label.
std::vector<double> values_after(const std::string& line, const std::string& label) {
  EXPECT_EQ(line.substr(0, label.size()), label);
  std::istringstream in(line.substr(label.size()));
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// A mismatch in the second pair of lines: the message, the case values, and the first line
// kept in the output file.
TEST(Sweepcompare, MismatchesStopTheRun) {
  struct Case {
    const char* what;
    PeakRow row1, row2;
    std::string error_line, values_label;
    std::vector<double> values;  // n_tmrs, value of file 2, value of file 1
  };
  auto changed = [](PeakRow r, std::string PeakRow::*field, const char* text) {
    r.*field = text;
    return r;
  };
  const Case cases[] = {
      {"PGA against PGV", pga_row(), pgv_row(), " ERROR:  per_f2, per_f1 not equal; QUIT",
       " n_tmrs, per_f2, per_f1 = ", {2, -1, 0}},
      {"periods", PeakRow{}, changed(PeakRow{}, &PeakRow::t, " 1.01000E+00"),
       " ERROR:  per_f2, per_f1 not equal; QUIT", " n_tmrs, per_f2, per_f1 = ", {2, 1.01, 1}},
      {"magnitudes", PeakRow{}, changed(PeakRow{}, &PeakRow::m, "  6.500"),
       " ERROR:  m_f2, m_f1  not equal; QUIT", " n_tmrs, m_f2, m_f1 = ", {2, 6.5, 6}},
      {"Rjb", PeakRow{}, changed(PeakRow{}, &PeakRow::rjb, "   20.00"),
       " ERROR:  rjb_f2, rjb_f1  not epsilon; QUIT", " n_tmrs, rjb_f2, rjb_f1 = ", {2, 20, 10}},
      {"Rjb zero in file 2", PeakRow{}, changed(PeakRow{}, &PeakRow::rjb, "    0.00"),
       " ERROR:  rjb_f2, rjb_f1  not epsilon; QUIT", " n_tmrs, rjb_f2, rjb_f1 = ", {2, 0, 10}},
      {"Rps", PeakRow{}, changed(PeakRow{}, &PeakRow::rps, "   15.00"),
       " ERROR:  rps_f2, rps_f1  not within epsilon; QUIT", " n_tmrs, rps_f2, rps_f1 = ",
       {2, 15, 12.03}},
  };
  for (const Case& c : cases) {
    ProgramFolder dir;
    const ConsoleRun run = run_compare(dir, CompareCtl{}, peak_file({pgv_row(), c.row1}),
                                       peak_file({pgv_row(), c.row2}));
    EXPECT_EQ(run.exit_code, 1) << c.what;
    const auto con = run.out_lines();
    const auto sum = dir.lines("cmp.sum");
    ASSERT_EQ(sum.size(), 6u + (c.error_line.find("per_f2") != std::string::npos ? 2 : 0))
        << c.what;
    std::string values_line;
    if (c.error_line.find("per_f2") != std::string::npos) {
      // The period error goes to the console; the summary also gets the case values.
      ASSERT_EQ(con.size(), 2u) << c.what;
      EXPECT_EQ(con[1], c.error_line) << c.what;
      EXPECT_EQ(sum[6], c.error_line) << c.what;
      values_line = sum[7];
    } else {
      ASSERT_EQ(con.size(), 3u) << c.what;
      EXPECT_EQ(con[1], c.error_line) << c.what;
      values_line = con[2];
    }
    const auto v = values_after(values_line, c.values_label);
    ASSERT_EQ(v.size(), 3u) << c.what << ": " << values_line;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(v[i], c.values[i], 1e-5) << c.what;
    const auto out = dir.lines("cmp.out");
    ASSERT_EQ(out.size(), 4u) << c.what;
    EXPECT_EQ(out[3].substr(0, 32), " 0.050 -1.00000E+00 -1.00000E+00") << c.what;
  }
}

// FAS tables: 1X,ES11.4 f; 1X,ES11.4 T; 1X,F6.3 M; 1X,F8.3 Rjb; 1X,F5.2 h; 1X,F8.3 Rrup;
// 1X,F7.2 F_FF; 1X,F8.3 Rps; 1X,F6.4 k0; 8X,I2 numsource; 1X,ES12.5 S; 1X,ES14.7 fds;
// 1X,ES14.7 fas; 1X,ES13.6 fas(g-s); 1X,ES11.4 gsprd, Q, gsprd*Qop. They carry no damping.
TEST(Sweepcompare, FasTablesShowDamping9999) {
  const std::string head =
      "! Parameter file: wna.params\n! No Rjb to Rrup conversion\n"
      "      f:____      T:____      M      Rjb     h     Rrup    F_FF      Rps     k0"
      " numsource       S:____ fds(cm-s):____ fas(cm/s):____ fas(g-s):____       gsprd"
      "           Q   gsprd*Qop\n";
  const std::string middle =
      "  6.000   10.000  5.00   11.180    4.47   12.027 0.0400         1  1.00000E+02";
  const std::string fas =
      head +
      "  1.0000E+00  1.0000E+00" + middle +
      "  1.2345678E+00  4.8738819E+01  4.968280E-02  8.3146E-02  1.8000E+02  8.1000E-02\n" +
      "  0.0000E+00  9.9990E+03" + middle +
      "  3.0000000E+00  0.0000000E+00  0.000000E+00  8.3146E-02 -9.9900E+02 -9.9900E+02\n";
  ProgramFolder dir;
  CompareCtl ctl;
  ctl.which_program = "3";
  ctl.cols = "17 13 17 13";
  const ConsoleRun run = run_compare(dir, ctl, fas, fas);
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const std::string case_middle =
      " 6.00   10.00   10.00    5.00    5.00   11.18   11.18    4.47    4.47   12.03   12.03"
      " 0.040 0.040         1         1     100.00     100.00";
  EXPECT_EQ(dir.lines("cmp.out"),
            with_head({
                " 9.999  1.00000E+00  1.00000E+00" + case_middle + "  4.87388E+01  4.87388E+01" +
                    kOnes,
                // A zero value in both files: every ratio would divide by zero.
                " 9.999  9.99900E+03  0.00000E+00" + case_middle + "  0.00000E+00  0.00000E+00" +
                    kMissing,
            }));
}

TEST(Sweepcompare, PromptDefaultAndMissingControlFile) {
  ProgramFolder dir;
  const std::string file = peak_file({PeakRow{}});
  // A name after four blanks still selects the default name.
  const ConsoleRun run = run_compare(dir, CompareCtl{}, file, file, "nosuch.ctl\n    other.ctl\n");
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const auto con = run.out_lines();
  ASSERT_EQ(con.size(), 3u);
  EXPECT_EQ(con[1], " ******* FILE DOES NOT EXIST ******* ");
  EXPECT_EQ(con[2], con[0]);
  EXPECT_EQ(dir.lines("cmp.out").size(), 4u);
}

TEST(Sweepcompare, StopsOnBadControlValues) {
  struct Case {
    const char* what;
    CompareCtl ctl;
    std::string message;               // exact console line, or
    std::vector<std::string> mentions;  // pieces of it
    std::size_t out_lines;              // lines the output file holds (0: not written)
  };
  auto with = [](auto change) {
    CompareCtl c;
    change(c);
    return c;
  };
  const Case cases[] = {
      {"wrong date", with([](CompareCtl& c) { c.date = "03/03/15"; }),
       " The control file has the wrong date; update your control file and rerun the program!",
       {}, 0},
      {"which_program 4", with([](CompareCtl& c) { c.which_program = "4"; }),
       " Incorrect value of which_program; QUITTING; which_program =    4", {}, 2},
      {"missing input file 1", with([](CompareCtl& c) { c.f1 = "gone1.col"; }), "",
       {"\"sweepcompare.ctl\"", "line 16", "\"gone1.col\""}, 0},
      {"missing input file 2", with([](CompareCtl& c) { c.f2 = "gone2.col"; }), "",
       {"\"sweepcompare.ctl\"", "line 18", "\"gone2.col\""}, 1},
      {"more columns than 60", with([](CompareCtl& c) { c.cols = "61 13 14 13"; }), "",
       {"\"sweepcompare.ctl\"", "line 14", "ncols2read_f1"}, 0},
      {"value column beyond those read", with([](CompareCtl& c) { c.cols = "14 13 14 15"; }), "",
       {"\"sweepcompare.ctl\"", "line 14", "ncol4gmim_f2"}, 0},
  };
  const std::string file = peak_file({PeakRow{}});
  for (const Case& c : cases) {
    ProgramFolder dir;
    const ConsoleRun run = run_compare(dir, c.ctl, file, file);
    EXPECT_EQ(run.exit_code, 1) << c.what;
    if (!c.message.empty()) {
      EXPECT_EQ(run.last_line(), c.message) << c.what;
    }
    for (const auto& piece : c.mentions) {
      EXPECT_NE(run.last_line().find(piece), std::string::npos)
          << c.what << ": " << run.last_line();
    }
    EXPECT_EQ(dir.lines("cmp.out").size(), c.out_lines) << c.what;
  }
}

// The numbers of a line of blank-separated values.
std::vector<double> numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// Column files written by the model programs on their examples, each compared with itself:
// every output line carries the case of its input line, and ratios of 1 where the compared value
// is positive, -999.0 where it is not (column 13: psa in cgs, -999.9 on PGV lines; the FAS in
// cm/s of a FAS table).
TEST(Sweepcompare, IdenticalColumnFilesOfTheModelPrograms) {
  struct Case {
    const char* program;
    void (*run)(Console&, const RunOptions&);
    const char* which_program;
    int ncols;
    bool fas_table;
  };
  const Case cases[] = {
      {"peaksweep", run_peaksweep, "1", 46, false},
      {"specsweep", run_specsweep, "3", 17, true},
  };
  for (const Case& c : cases) {
    ProgramFolder dir;
    const std::string ctl_name = std::string(c.program) + ".ctl";
    const std::string col_name = std::string(c.program) + ".col";
    dir.copy_example(ctl_name);
    dir.copy_example("wna.params");
    const ConsoleRun model = dir.run_console(c.run, "\n");
    ASSERT_EQ(model.exit_code, 0) << c.program << ": " << model.last_line();
    const auto col = dir.lines(col_name);
    ASSERT_GT(col.size(), 3u) << c.program;

    CompareCtl ctl;
    ctl.which_program = c.which_program;
    const std::string n = std::to_string(c.ncols);
    ctl.cols = n + " 13 " + n + " 13";
    ctl.f1 = ctl.f2 = col_name;
    dir.write("sweepcompare.ctl", ctl.text());
    const ConsoleRun run = dir.run_console(run_sweepcompare, "\n");
    ASSERT_EQ(run.exit_code, 0) << c.program << ": " << run.last_line();
    const auto out = dir.lines("cmp.out");
    ASSERT_EQ(out.size(), col.size()) << c.program;

    int positive = 0, missing = 0;
    for (std::size_t i = 3; i < col.size(); ++i) {
      const auto in = numbers(col[i]);
      const auto v = numbers(out[i]);
      ASSERT_EQ(in.size(), static_cast<std::size_t>(c.ncols)) << col[i];
      ASSERT_EQ(v.size(), 26u) << out[i];
      const double per = in[1], freq = c.fas_table ? in[0] : in[2];  // T is column 2 of both
      EXPECT_EQ(v[0], c.fas_table ? 9.999 : in[0]) << out[i];
      EXPECT_NEAR(v[1], per, 5e-6 * std::abs(per)) << out[i];
      EXPECT_NEAR(v[2], freq, 5e-6 * std::abs(freq)) << out[i];
      const double y = in[12];
      EXPECT_NEAR(v[20], y, 5e-6 * std::abs(y)) << out[i];
      EXPECT_EQ(v[21], v[20]) << out[i];
      const double ratio = y > 0 ? 1.0 : -999.0;
      (y > 0 ? positive : missing) += 1;
      for (std::size_t k = 22; k < 26; ++k) EXPECT_EQ(v[k], ratio) << out[i];
    }
    EXPECT_GT(positive, 0) << c.program;
    if (!c.fas_table) {
      EXPECT_GT(missing, 0) << c.program;
    }
  }
}

// The output of both kinds of comparison (RV column files and FAS tables) against gfortran's
// rendering of its layout (with the ratios of gmim to psa, some too wide for F9.4).
TEST(Sweepcompare, OutputLayoutMatchesGfortran) {
  TREMO_SKIP_WITHOUT_LAYOUT_CHECKER();
  struct Case {
    const char* program;
    void (*run)(Console&, const RunOptions&);
    const char* which_program;
    const char* cols;
  };
  const Case cases[] = {
      {"peaksweep", run_peaksweep, "1", "46 18 46 13"},
      {"specsweep", run_specsweep, "3", "17 13 17 14"},
  };
  for (const Case& c : cases) {
    ProgramFolder dir;
    dir.copy_example(std::string(c.program) + ".ctl");
    dir.copy_example("wna.params");
    const ConsoleRun model = dir.run_console(c.run, "\n");
    ASSERT_EQ(model.exit_code, 0) << c.program << ": " << model.last_line();
    CompareCtl ctl;
    ctl.which_program = c.which_program;
    ctl.cols = c.cols;
    ctl.f1 = ctl.f2 = std::string(c.program) + ".col";
    dir.write("sweepcompare.ctl", ctl.text());
    const ConsoleRun run = dir.run_console(run_sweepcompare, "\n");
    ASSERT_EQ(run.exit_code, 0) << c.program << ": " << run.last_line();
    std::string report;
    EXPECT_TRUE(testing::layout_matches("sweepcompare", dir.path() / "cmp.out", report))
        << c.program << "\n" << report;
  }
}

// A data line that is not numbers (a wrong nskip leaves the column head to be read) stops
// with the file and the line.
TEST(Sweepcompare, UnreadableDataLineNamesFileAndLine) {
  ProgramFolder dir;
  CompareCtl ctl;
  ctl.nskip = "2 3";
  const std::string file = peak_file({PeakRow{}});
  const ConsoleRun run = run_compare(dir, ctl, file, file);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.last_line().find("\"run1.col\", line 3"), std::string::npos) << run.last_line();
  EXPECT_EQ(dir.lines("cmp.out").size(), 3u);
}

}  // namespace
}  // namespace tremo
