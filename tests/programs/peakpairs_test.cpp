// peakpairs end to end: each pair gives the column lines of peaksweep run on that magnitude and
// distance alone; the six loop orders (and a lower-case one); the order check that waits for a
// pair; the MR file's header, its missing, empty and malformed forms; the distance terms redone
// per period; the control echoes; and the built binary on the shipped example.
#include "peakpairs/peakcalc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>

#include "peaksweep/peaksweep.h"
#include "support/binary_run.h"
#include "support/program_fixture.h"
#include "support/rv_ctl.h"

namespace tremo {
namespace {

using testing::PeakpairsCtl;
using testing::PeaksweepCtl;
using testing::ProgramFolder;

struct Pair {
  const char* m;
  const char* r;
};
// The pairs of most tests, and their MR file (a comma between the values of one of them).
const Pair kPairs[] = {{"5.0", "10.0"}, {"6.5", "30.0"}, {"7.2", "80.0"}};
const char* kMr = "   M    Rjb\n 5.0  10.0\n 6.5, 30.0\n 7.2  80.0\n";

std::size_t count_of(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

class PeakpairsTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.copy_example("wna.params"); }

  int run_pairs(const PeakpairsCtl& ctl, const std::string& mr = kMr) {
    for (const char* f : {"s.sum", "s.col", "mr.txt"}) std::filesystem::remove(dir.path() / f);
    dir.write("mr.txt", mr);
    dir.write("peakpairs.ctl", ctl.text());
    return dir.run(run_peakpairs, "\n");
  }

  // peaksweep with the same period, kappa, depth-term and stress values on one pair; its column
  // file is p.col.
  std::vector<std::string> sweep_one_pair(const PeakpairsCtl& pairs, const Pair& p,
                                          const std::string& order) {
    PeaksweepCtl ctl;
    static_cast<testing::RvCtlCommon&>(ctl) = pairs;
    ctl.date = "03/03/23";
    ctl.sum = "p.sum";
    ctl.col = "p.col";
    ctl.order = order;
    ctl.mags = std::string("1 ") + p.m;
    ctl.dists = std::string("1 ") + p.r;
    dir.write("peaksweep.ctl", ctl.text());
    EXPECT_EQ(dir.run(run_peaksweep, "\n"), 0) << dir.console_out;
    return dir.lines("p.col");
  }

  static std::vector<std::string> data(const std::vector<std::string>& col) {
    return col.size() > 3 ? std::vector<std::string>(col.begin() + 3, col.end())
                          : std::vector<std::string>{};
  }

  ProgramFolder dir;
};

TEST_F(PeakpairsTest, EachPairGivesThePeaksweepLinesOfThatMagnitudeAndDistance) {
  // peaksweep orders that visit kappa, stress and period as the peakpairs order does (its
  // single magnitude and distance loops take no part), so that even the PGA and PGV rows, which
  // show the avib values of the oscillator before them, agree.
  struct Case {
    const char *pairs_order, *sweep_order, *short_col;
  };
  const Case cases[] = {
      {"KTS", "KTMRS", "N"}, {"SKT", "SKTMR", "N"}, {"SKT", "SKMRT", "N"}, {"STK", "STKMR", "Y"}};
  for (const Case& c : cases) {
    PeakpairsCtl ctl;
    ctl.order = c.pairs_order;
    ctl.short_col = c.short_col;
    ASSERT_EQ(run_pairs(ctl), 0) << dir.console_out;
    const std::vector<std::string> col = dir.lines("s.col");

    std::vector<std::string> expected;
    for (const Pair& p : kPairs) {
      const std::vector<std::string> one = sweep_one_pair(ctl, p, c.sweep_order);
      ASSERT_EQ(one.size(), 3u + 16u) << c.sweep_order;  // 4 periods, 2 kappas, 2 stresses
      if (expected.empty()) expected.assign(one.begin(), one.begin() + 3);  // the heads
      expected.insert(expected.end(), one.begin() + 3, one.end());
    }
    ASSERT_EQ(col.size(), expected.size()) << c.pairs_order;
    for (std::size_t i = 0; i < col.size(); ++i) {
      EXPECT_EQ(col[i], expected[i]) << c.pairs_order << " against " << c.sweep_order
                                     << ", line " << i + 1;
    }
  }
}

TEST_F(PeakpairsTest, SixLoopOrdersNestKappaStressAndPeriodAsNamed) {
  // Oscillators only, so that every line is the same whatever case ran before it.
  PeakpairsCtl ctl;
  ctl.periods = "3  0.2 1.0 0.5";
  const int nk0 = 2, nstress = 2, nper = 3;
  // Reference lines per pair from peaksweep in the order K, T, S: index (k nper + t) nstress + s.
  std::vector<std::vector<std::string>> ref;
  for (const Pair& p : kPairs) ref.push_back(data(sweep_one_pair(ctl, p, "KTMRS")));

  for (const std::string order : {"KST", "KTS", "SKT", "STK", "TKS", "TSK", "tsk"}) {
    ctl.order = order;
    ASSERT_EQ(run_pairs(ctl), 0) << order << dir.console_out;
    const std::vector<std::string> got = data(dir.lines("s.col"));

    std::string o = order;
    for (char& ch : o) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    auto count = [&](char loop) { return loop == 'K' ? nk0 : loop == 'S' ? nstress : nper; };
    std::vector<std::string> expected;
    for (const std::vector<std::string>& lines : ref) {
      std::map<char, int> at;  // current index of each loop, by its letter
      for (at[o[0]] = 0; at[o[0]] < count(o[0]); ++at[o[0]]) {
        for (at[o[1]] = 0; at[o[1]] < count(o[1]); ++at[o[1]]) {
          for (at[o[2]] = 0; at[o[2]] < count(o[2]); ++at[o[2]]) {
            expected.push_back(lines[static_cast<std::size_t>(
                (at['K'] * nper + at['T']) * nstress + at['S'])]);
          }
        }
      }
    }
    EXPECT_EQ(got, expected) << order;
  }
}

TEST_F(PeakpairsTest, DistanceTermsAreWorkedOutForEveryPeriod) {
  PeakpairsCtl ctl;
  ctl.order = "KST";
  ASSERT_EQ(run_pairs(ctl), 0) << dir.console_out;
  const std::vector<std::string> col = data(dir.lines("s.col"));
  ASSERT_EQ(col.size(), 3u * 16u);

  // h = 8 + (M - 5) km between M 5 and 8, Rrup = sqrt(Rjb^2 + h^2), and the finite-fault factor
  // of the WNA params, log10 f_ff = -0.405 + 0.235 M, added in quadrature.
  for (std::size_t p = 0; p < 3; ++p) {
    const double m = std::stod(kPairs[p].m), rjb = std::stod(kPairs[p].r);
    const double h = 8.0 + (m - 5.0);
    const double rrup = std::sqrt(rjb * rjb + h * h);
    const double f_ff = std::pow(10.0, -0.405 + 0.235 * m);
    const double rps = std::sqrt(rrup * rrup + f_ff * f_ff);
    for (std::size_t i = 16 * p; i < 16 * (p + 1); ++i) {
      std::istringstream s(col[i]);
      double damp, t, f, cm, cr, ch, crrup, cff, crps;
      s >> damp >> t >> f >> cm >> cr >> ch >> crrup >> cff >> crps;
      EXPECT_DOUBLE_EQ(cm, m) << i;
      EXPECT_DOUBLE_EQ(cr, rjb) << i;
      EXPECT_NEAR(ch, h, 0.005) << i;
      EXPECT_NEAR(crrup, rrup, 0.005) << i;
      EXPECT_NEAR(cff, f_ff, 0.0005) << i;
      EXPECT_NEAR(crps, rps, 0.005) << i;
    }
  }

  // The depth-term lines repeat with every period: 3 pairs x 2 kappas x 2 stresses x 4 periods.
  const std::vector<std::string> sum = dir.lines("s.sum");
  EXPECT_EQ(count_of(sum, " case_h4rjb2rrup, h4rjb2rrup = "), 48u);
  EXPECT_EQ(count_of(sum, " 1 9.5"), 16u);  // h at M 6.5
  EXPECT_EQ(count_of(sum, " perosc, amag, rmod, stressc, akappa, fup = "), 48u);
  EXPECT_EQ(count_of(sum, " damp, perosc, amag, rjb, rrup, r, f_ff, rmod, stress = "), 48u);
  // fup once per kappa and pair in KST, where kappa is outermost.
  EXPECT_EQ(std::count_if(sum.begin(), sum.end(),
                          [](const std::string& l) {
                            return l.rfind(" fup calculated in driver = ", 0) == 0;
                          }),
            6);
  EXPECT_EQ(std::count(dir.console_out.begin(), dir.console_out.end(), '+'), 48);
}

TEST_F(PeakpairsTest, LoopOrderIsCheckedOnceAPairIsRead) {
  struct Case {
    const char* order;
    const char* mr;
    int rc;
  };
  const Case cases[] = {
      {"KSTX", "   M    Rjb\n", 0},  // a header-only MR file never meets the check
      {"KST", "   M    Rjb\n", 0},
      {"KSTX", kMr, 1},
      {"SKMRT", kMr, 1},  // a peaksweep order
  };
  for (const Case& c : cases) {
    PeakpairsCtl ctl;
    ctl.order = c.order;
    ASSERT_EQ(run_pairs(ctl, c.mr), c.rc) << c.order << dir.console_out;
    // Both heads are written either way; no result lines.
    const std::vector<std::string> col = dir.lines("s.col");
    ASSERT_EQ(col.size(), 3u) << c.order;
    EXPECT_EQ(col[0], " Parameter file: wna.params");
    EXPECT_EQ(col[2].substr(0, 16), "  damp      T:__");
    const std::vector<std::string> sum = dir.lines("s.sum");
    const auto counts = std::find(sum.begin(), sum.end(), "nper, nstress, nk0 =");
    ASSERT_NE(counts, sum.end()) << c.order;
    EXPECT_EQ(counts[1], " 4 2 2");
    if (c.rc == 0) {
      // The heads, then at once the elapsed time.
      ASSERT_EQ(sum.end() - counts, 4) << c.order;
      EXPECT_EQ(counts[2], "");
      EXPECT_EQ(counts[3].substr(0, 27), " Total elapsed time (sec): ");
    } else {
      EXPECT_TRUE(has(dir.console_out,
                      std::string(" Loop order string ") + c.order + " not valid; QUITTING\n"))
          << dir.console_out;
      EXPECT_FALSE(has(dir.console_out, "+ Compute psa"));
    }
  }
}

TEST_F(PeakpairsTest, MissingOrEmptyMrFileStopsNamingIt) {
  PeakpairsCtl ctl;
  ctl.mr_file = "pairs.txt";
  dir.write("peakpairs.ctl", ctl.text());
  EXPECT_EQ(dir.run(run_peakpairs, "\n"), 1);
  EXPECT_TRUE(
      has(dir.console_out, " ******* MR FILE pairs.txt DOES NOT EXIST, QUITTING !!! ******* "))
      << dir.console_out;
  EXPECT_FALSE(dir.exists("pairs.txt"));  // not created by the attempt
  EXPECT_FALSE(dir.exists("s.col"));

  dir.write("pairs.txt", "");
  EXPECT_EQ(dir.run(run_peakpairs, "\n"), 1);
  EXPECT_TRUE(has(dir.console_out,
                  " Error reading file \"pairs.txt\", line 1: expected a header line, then one "
                  "magnitude and distance (M, Rjb in km) per line (the MR file is empty); "
                  "QUITTING"))
      << dir.console_out;
  EXPECT_FALSE(dir.exists("s.col"));
}

TEST_F(PeakpairsTest, MalformedRecordEndsThePairLoopAndTheSummarySaysWhere) {
  struct Case {
    std::string mr;
    std::size_t pairs_done;
    std::string note;  // empty: a normal end
  };
  const std::string head = "   M    Rjb\n 5.0  10.0\n";
  const Case cases[] = {
      {head + " 6.5  30.0\n 7.0  abc\n 7.2  80.0\n", 2,
       " Pair loop ended at line 4 of the MR file \"mr.txt\": expected M and Rjb (km) (\"abc\" is "
       "not a number)"},
      {head + " 6.5\n", 1,
       " Pair loop ended at line 3 of the MR file \"mr.txt\": expected M and Rjb (km) (end of file "
       "after the magnitude)"},
      {head + " , 30.0\n 7.2  80.0\n", 1,
       " Pair loop ended at line 3 of the MR file \"mr.txt\": expected M and Rjb (km) (M or Rjb "
       "missing or not a number)"},
      {head + "\n\n", 1, ""},  // blank lines at the end
  };
  for (const Case& c : cases) {
    PeakpairsCtl ctl;
    ASSERT_EQ(run_pairs(ctl, c.mr), 0) << c.mr << dir.console_out;
    EXPECT_EQ(data(dir.lines("s.col")).size(), 16u * c.pairs_done) << c.mr;
    const std::vector<std::string> sum = dir.lines("s.sum");
    ASSERT_GE(sum.size(), 4u);
    EXPECT_EQ(sum[sum.size() - 2], "");
    EXPECT_EQ(sum.back().substr(0, 27), " Total elapsed time (sec): ");
    if (c.note.empty()) {
      EXPECT_FALSE(has(dir.console_out, "Pair loop ended"));
      EXPECT_EQ(sum[sum.size() - 3].substr(0, 6), " 0.05 ");  // the last core line
    } else {
      EXPECT_EQ(sum[sum.size() - 3], c.note);
      EXPECT_EQ(sum[sum.size() - 4], "");
      EXPECT_TRUE(has(dir.console_out, c.note + "\n")) << dir.console_out;
    }
  }
}

TEST_F(PeakpairsTest, ControlValuesAreEchoedInTheSummary) {
  struct Case {
    const char *iperflag, *add, *periods;
    std::vector<double> per;
  };
  const Case cases[] = {
      // PGV and PGA in front of the log-spaced 0.1, 10^-0.5, 1.0 s.
      {"0", "Y", "3  0.1 1.0", {-1.0, 0.0, 0.1, 0.316227766, 1.0}},
      {"0", "n", "3  0.1 1.0", {0.1, 0.316227766, 1.0}},
      // A list is used as read.
      {"2", "Y", "2  1.0 0.5", {1.0, 0.5}},
  };
  for (const Case& c : cases) {
    PeakpairsCtl ctl;
    ctl.iperflag = c.iperflag;
    ctl.add_pga_pgv = c.add;
    ctl.periods = c.periods;
    ctl.istressflag = "0";
    ctl.stresses = "3  50.0 200.0";
    ASSERT_EQ(run_pairs(ctl, "M R\n6.0 20.0\n"), 0) << dir.console_out;
    const std::vector<std::string> sum = dir.lines("s.sum");
    const auto mr = std::find(sum.begin(), sum.end(), " MRfile: mr.txt");
    ASSERT_NE(mr, sum.end());
    EXPECT_EQ(mr[1], std::string(" iperflag =     ") + c.iperflag);
    EXPECT_EQ(mr[2], " nper =     " + std::to_string(c.per.size()));
    for (std::size_t i = 0; i < c.per.size(); ++i) {
      std::istringstream s(mr[3 + i]);
      int index = 0;
      double value = 0;
      s >> index >> value;
      EXPECT_EQ(index, static_cast<int>(i + 1)) << c.periods;
      EXPECT_NEAR(value, c.per[i], 1e-6) << c.periods;
    }
    EXPECT_EQ(mr[3 + c.per.size()], " ik0flag =     1");
    // Log-spaced stresses: the peakpairs echo, then the table after the params file.
    const auto s = std::find(sum.begin(), sum.end(), " nstress, stress_start, stress_stop=");
    ASSERT_NE(s, sum.end());
    EXPECT_EQ(s[1], " 3 50.0 200.0");
    const auto table = std::find(sum.begin(), sum.end(), "   i    stress_in");
    ASSERT_NE(table, sum.end());
    EXPECT_EQ(table[1], "   1  5.00000E+01");
    EXPECT_EQ(table[2], "   2  1.00000E+02");
    EXPECT_EQ(table[3], "   3  2.00000E+02");
    EXPECT_NE(std::find(sum.begin(), sum.end(), " *** Results computed using peakpairs ***"),
              sum.end());
    const auto counts = std::find(sum.begin(), sum.end(), "nper, nstress, nk0 =");
    ASSERT_NE(counts, sum.end());
    EXPECT_EQ(counts[1], " " + std::to_string(c.per.size()) + " 3 2");
    EXPECT_EQ(data(dir.lines("s.col")).size(), c.per.size() * 3 * 2);
  }

  // 0.01 to 10 s in 21 periods: d = log10(1000)/20 = 0.15f = 0.150000006, and the exponent
  // (i - 1) d stays in double precision: the last period is 0.01f * 10^3.00000012 = 10.0000029
  // (with the exponent rounded to single precision it would be 10 itself).
  {
    PeakpairsCtl ctl;
    ctl.iperflag = "0";
    ctl.periods = "21  0.01 10.0";
    ctl.k0 = "1  0.04";
    ctl.stresses = "1  100.0";
    ASSERT_EQ(run_pairs(ctl, "M R\n6.0 20.0\n"), 0) << dir.console_out;
    const std::vector<std::string> sum = dir.lines("s.sum");
    const auto nper = std::find(sum.begin(), sum.end(), " nper =    21");
    ASSERT_LT(nper + 21, sum.end());
    EXPECT_EQ(nper[21], " 21 10.000003");
  }

  // A stress range from zero stops after its echo.
  PeakpairsCtl ctl;
  ctl.istressflag = "0";
  ctl.stresses = "3  0.0 200.0";
  EXPECT_EQ(run_pairs(ctl), 1);
  EXPECT_TRUE(has(dir.console_out, " stress_start <= 0.0, which is not allowed ; QUITTING"));
  const std::vector<std::string> sum = dir.lines("s.sum");
  EXPECT_EQ(sum.back(), " 3 0.0 200.0");
  // peaksweep's date is not peakpairs'.
  ctl = PeakpairsCtl();
  ctl.date = "03/03/23";
  EXPECT_EQ(run_pairs(ctl), 1);
  EXPECT_TRUE(has(dir.console_out, "wrong date (03/03/23); the proper date is 03/02/23"));
}

TEST(PeakpairsBinary, ExampleRunsFromItsFolderWithEnter) {
  ProgramFolder dir;
  for (const char* f : {"peakpairs.ctl", "peakpairs_mr.txt", "wna.params"}) dir.copy_example(f);
  const testing::BinaryRun run = testing::run_binary(dir, "peakpairs", "", "\n");
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::vector<std::string> col = dir.lines("peakpairs.col");
  // 12 pairs, 13 periods (PGV, PGA and 11 oscillators), 2 kappas, 2 stresses.
  ASSERT_EQ(col.size(), 3u + 12u * 13u * 2u * 2u);
  EXPECT_EQ(col[3].substr(0, 45), " 0.050 -1.0000E+00 -1.0000E+00  4.000    5.00");
  EXPECT_EQ(col.back().substr(0, 45), " 0.050 1.00000E+01 1.00000E-01  7.500  200.00");
  const std::vector<std::string> sum = dir.lines("peakpairs.sum");
  ASSERT_FALSE(sum.empty());
  EXPECT_EQ(sum.back().substr(0, 27), " Total elapsed time (sec): ");

  // Every field of the column file against gfortran's rendering of the layout.
  TREMO_SKIP_WITHOUT_LAYOUT_CHECKER();
  std::string report;
  EXPECT_TRUE(testing::layout_matches("peaksweep_long", dir.path() / "peakpairs.col", report))
      << report;
}

}  // namespace
}  // namespace tremo
