#include "sitecurve/sitecurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "support/program_fixture.h"
#include "sitecurve/sitecurve_function.h"

namespace tremo {
namespace {

using testing::ConsoleRun;
using testing::ProgramFolder;

// ---------------------------------------------------------------- sitecurve_function

// Between (1 Hz, 1.0) and (10 Hz, 100.0), at 2 Hz: rule 1 1 + 11*1; rule 2 10^(2/9); rule 3
// 1 + 99*log10(2); rule 4 2^2.
TEST(SitecurveFunction, WorkedExampleAtTwoHertz) {
  const std::vector<float> famp{1.0f, 10.0f}, amp{1.0f, 100.0f};
  const double expected[] = {12.0, std::pow(10.0, 2.0 / 9.0), 1.0 + 99.0 * std::log10(2.0), 4.0};
  for (int rule = 1; rule <= 4; ++rule) {
    const double e = expected[rule - 1];
    EXPECT_NEAR(sitecurve_function(2.0f, 2, famp, amp, rule), e, 4e-7 * e) << "rule " << rule;
  }
  // The rounded values of the worked example.
  EXPECT_NEAR(sitecurve_function(2.0f, 2, famp, amp, 2), 1.668, 5e-4);
  EXPECT_NEAR(sitecurve_function(2.0f, 2, famp, amp, 3), 30.80, 5e-3);
}

// A falling second segment tells whether the right pair of points is used: 15 Hz between
// (10, 100) and (20, 50): rule 1 100 - 5*5; rule 2 100*10^(log10(0.5)/10*5) = 100/sqrt(2);
// rule 3 100 - 50*log10(1.5)/log10(2); rule 4 100*1.5^-1.
TEST(SitecurveFunction, SecondSegmentOfAThreePointTable) {
  const std::vector<float> famp{1.0f, 10.0f, 20.0f}, amp{1.0f, 100.0f, 50.0f};
  const double expected[] = {75.0, 100.0 / std::sqrt(2.0),
                             100.0 - 50.0 * std::log10(1.5) / std::log10(2.0), 100.0 / 1.5};
  for (int rule = 1; rule <= 4; ++rule) {
    const double e = expected[rule - 1];
    EXPECT_NEAR(sitecurve_function(15.0f, 3, famp, amp, rule), e, 4e-7 * e) << "rule " << rule;
  }
}

// Outside the table the end amplifications hold; at a table frequency its amplification comes
// back exactly, under every rule.
TEST(SitecurveFunction, EndValuesOutsideAndExactValuesAtTablePoints) {
  const std::vector<float> famp{1.0f, 10.0f, 20.0f}, amp{1.5f, 100.0f, 50.0f};
  struct Case {
    float f, amp;
  };
  const Case cases[] = {
      {0.0f, 1.5f},  {0.5f, 1.5f},  {1.0f, 1.5f},     // at and below the first point
      {10.0f, 100.0f},                                 // an interior point
      {20.0f, 50.0f}, {25.0f, 50.0f}, {1e6f, 50.0f},  // at and above the last point
  };
  for (int rule = 1; rule <= 4; ++rule) {
    for (const Case& c : cases) {
      EXPECT_EQ(sitecurve_function(c.f, 3, famp, amp, rule), c.amp) << "rule " << rule << " f "
                                                                    << c.f;
    }
  }
}

// ---------------------------------------------------------------- the program

// A control file with one label line before each value.
struct SitecurveCtl {
  std::string date = "02/10/15";
  std::string amps = "amps.txt";
  std::string vel_dens_in = "3.5 2.8";
  std::string vel_dens_out = "3.6 2.8";
  std::string ifreqflag = "1";
  std::string freqs = "6\n0.5 1 2 10 50 200";
  std::string interp_type = "4";
  std::string out = "curve.out";

  std::string text() const {
    return "! sitecurve test control file\n" + date + "\n! amplification file\n" + amps +
           "\n! vel_in, dens_in\n" + vel_dens_in + "\n! vel_out, dens_out\n" + vel_dens_out +
           "\n! ifreqflag\n" + ifreqflag + "\n! frequencies\n" + freqs +
           "\n! interp_type\n" + interp_type + "\n! output file\n" + out + "\n";
  }
};

// Points (1, 1.0), (10, 100.0), (100, 100.0) after two comment lines.
const char* const kAmps = "! test curve\n! namps, then f, amp\n3\n1 1.0\n10 100.0\n100 100.0\n";

const std::string kHeading = "           f        logf         amp amp-modified";

ConsoleRun run_sitecurve_in(ProgramFolder& dir, const SitecurveCtl& ctl,
                            const std::string& amps = kAmps) {
  dir.write("sitecurve.ctl", ctl.text());
  dir.write("amps.txt", amps);
  return dir.run_console(run_sitecurve, "\n");
}

// Rule 4 at listed frequencies below, on and between the points and above the table; the
// rescaling by sqrt(3.6*2.8/(3.5*2.8)) = 1.0141851 (taken with the velocities as stored).
TEST(Sitecurve, ListedFrequenciesRescaledEndToEnd) {
  ProgramFolder dir;
  const ConsoleRun run = run_sitecurve_in(dir, SitecurveCtl{});
  ASSERT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(run.out,
            " Enter name of control file (Enter = sitecurve.ctl; ctl-brk to quit): \n"
            " Working on file amps.txt\n"
            "  namps =  3\n");
  const std::vector<std::string> expected = {
      "! Interpolating crustal amps file: amps.txt",
      "! vel, dens for input amps =  3.50 2.80",
      "! vel, dens for modified amps =  3.60 2.80",
      "!  interp_type =  4; log f, log A",
      "! namps_in, namps_out =     3    6",
      kHeading,
      "  5.0000E-01 -3.0103E-01  1.0000E+00   1.0142E+00",
      "  1.0000E+00  0.0000E+00  1.0000E+00   1.0142E+00",
      "  2.0000E+00  3.0103E-01  4.0000E+00   4.0567E+00",
      "  1.0000E+01  1.0000E+00  1.0000E+02   1.0142E+02",
      "  5.0000E+01  1.6990E+00  1.0000E+02   1.0142E+02",
      "  2.0000E+02  2.3010E+00  1.0000E+02   1.0142E+02",
  };
  EXPECT_EQ(dir.lines("curve.out"), expected);
}

// Log-spaced requests; equal velocities and densities give equal last two columns.
TEST(Sitecurve, LogSpacedFrequencies) {
  struct Case {
    const char* what;
    std::string freqs, interp_type, head4;
    std::vector<std::string> table;
  };
  const Case cases[] = {
      // 2 * 10^(0, 0.5, 1): 2, 6.3245553, 20 Hz; rule 1 gives 1 + 11*(f - 1) below 10 Hz.
      {"three from 2 to 20 Hz, rule 1", "3 2.0 20.0", "1",
       "!  interp_type =  1; linear f, linear A",
       {"  2.0000E+00  3.0103E-01  1.2000E+01   1.2000E+01",
        "  6.3246E+00  8.0103E-01  5.9570E+01   5.9570E+01",
        "  2.0000E+01  1.3010E+00  1.0000E+02   1.0000E+02"}},
      // A single frequency is freq_start; rule 2 at 5 Hz: 10^(8/9) = 7.7426368.
      {"one frequency, rule 2", "1 5.0 50.0", "2", "!  interp_type =  2; linear f, log A",
       {"  5.0000E+00  6.9897E-01  7.7426E+00   7.7426E+00"}},
  };
  for (const Case& c : cases) {
    ProgramFolder dir;
    SitecurveCtl ctl;
    ctl.vel_dens_out = ctl.vel_dens_in;
    ctl.ifreqflag = "0";
    ctl.freqs = c.freqs;
    ctl.interp_type = c.interp_type;
    const ConsoleRun run = run_sitecurve_in(dir, ctl);
    ASSERT_EQ(run.exit_code, 0) << c.what << run.out;
    std::vector<std::string> expected = {
        "! Interpolating crustal amps file: amps.txt", "! vel, dens for input amps =  3.50 2.80",
        "! vel, dens for modified amps =  3.50 2.80", c.head4,
        "! namps_in, namps_out =     3    " + std::to_string(c.table.size()), kHeading};
    expected.insert(expected.end(), c.table.begin(), c.table.end());
    EXPECT_EQ(dir.lines("curve.out"), expected) << c.what;
  }
}

// The whole output file, head lines included, against gfortran's rendering of its layout: 241
// frequencies from 1e-3 to 1e3 Hz (negative, zero and positive logarithms, amplifications below
// one and above a hundred), each rule, a rescaling by another velocity and density.
TEST(Sitecurve, OutputLayoutMatchesGfortran) {
  TREMO_SKIP_WITHOUT_LAYOUT_CHECKER();
  for (const char* rule : {"1", "2", "3", "4"}) {
    ProgramFolder dir;
    SitecurveCtl ctl;
    ctl.vel_dens_in = "0.62 2.0";
    ctl.vel_dens_out = "3.7 2.85";
    ctl.ifreqflag = "0";
    ctl.freqs = "241 0.001 1000.0";
    ctl.interp_type = rule;
    const ConsoleRun run = run_sitecurve_in(
        dir, ctl, "! curve\n4\n0.01 0.5\n1 1.0\n10 100.0\n100 250.0\n");
    ASSERT_EQ(run.exit_code, 0) << run.out;
    std::string report;
    EXPECT_TRUE(testing::layout_matches("sitecurve", dir.path() / "curve.out", report))
        << "rule " << rule << "\n" << report;
  }
}

TEST(Sitecurve, PromptsAgainForAMissingControlFile) {
  ProgramFolder dir;
  dir.write("sitecurve.ctl", SitecurveCtl{}.text());
  dir.write("amps.txt", kAmps);
  const ConsoleRun run = dir.run_console(run_sitecurve, "nosuch.ctl\n    x\n");
  ASSERT_EQ(run.exit_code, 0) << run.out;
  const auto lines = run.out_lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[1], " ******* CONTROL FILE nosuch.ctl DOES NOT EXIST ******* ");
  EXPECT_EQ(lines[2], lines[0]);  // the prompt again; four blanks then took the default name
  EXPECT_EQ(dir.lines("curve.out").size(), 12u);
}

// Inputs that stop the run: the console line and, for an invalid rule, the output file so far.
TEST(Sitecurve, StopsOnBadInput) {
  struct Case {
    const char* what;
    SitecurveCtl ctl;
    std::string amps;
    std::string message;                  // exact console line, or
    std::vector<std::string> mentions;    // pieces the console line holds
  };
  auto with = [](auto change) {
    SitecurveCtl c;
    change(c);
    return c;
  };
  std::string big_amps = "! big\n2001\n";
  for (int i = 1; i <= 2001; ++i) big_amps += std::to_string(i) + " 1.0\n";
  std::string many_freqs = "10001\n";
  for (int i = 1; i <= 10001; ++i) many_freqs += "1.0\n";
  const Case cases[] = {
      {"wrong date", with([](SitecurveCtl& c) { c.date = "01/01/15"; }), kAmps,
       " The control file has the wrong date (01/01/15)\n The correct date is (02/10/15); STOP!",
       {}},
      {"log spacing from 0 Hz",
       with([](SitecurveCtl& c) {
         c.ifreqflag = "0";
         c.freqs = "5 0.0 10";
       }),
       kAmps, " freq_start <= 0.0, which is not allowed for log-spaced frequencies. QUITTING", {}},
      {"frequencies not ascending", SitecurveCtl{}, "! c\n3\n1 1.0\n10 2.0\n10 3.0\n", "",
       {"\"amps.txt\"", "line 5", "point 3"}},
      {"zero amplification under log A", with([](SitecurveCtl& c) { c.interp_type = "2"; }),
       "! c\n3\n1 1.0\n10 0.0\n100 3.0\n", "",
       {"\"amps.txt\"", "line 4", "point 2", "interp_type 2"}},
      {"negative frequency under log f", with([](SitecurveCtl& c) { c.interp_type = "3"; }),
       "! c\n3\n-1 1.0\n10 2.0\n100 3.0\n", "",
       {"\"amps.txt\"", "line 3", "point 1", "interp_type 3"}},
      {"more points than 2000", SitecurveCtl{}, big_amps, "", {"\"amps.txt\"", "line 2", "2000"}},
      {"more frequencies than 10000", with([&](SitecurveCtl& c) { c.freqs = many_freqs; }), kAmps,
       "", {"\"sitecurve.ctl\"", "line 12", "10000"}},
      {"missing amplification file", with([](SitecurveCtl& c) { c.amps = "gone.txt"; }), kAmps, "",
       {"\"sitecurve.ctl\"", "line 4", "\"gone.txt\""}},
      {"amplification pair cut short", SitecurveCtl{}, "! c\n3\n1 1.0\n10 2.0\n100\n", "",
       {"\"amps.txt\"", "point 3"}},
  };
  for (const Case& c : cases) {
    ProgramFolder dir;
    const ConsoleRun run = run_sitecurve_in(dir, c.ctl, c.amps);
    EXPECT_EQ(run.exit_code, 1) << c.what;
    if (!c.message.empty()) {
      EXPECT_TRUE(run.out.ends_with(c.message + "\n")) << c.what << ": " << run.out;
    }
    for (const auto& piece : c.mentions) {
      EXPECT_NE(run.last_line().find(piece), std::string::npos)
          << c.what << ": " << run.last_line();
    }
    EXPECT_FALSE(dir.exists("curve.out")) << c.what;
  }
}

// An invalid rule is reported in the output file after its first three head lines.
TEST(Sitecurve, InvalidInterpTypeEndsTheOutputHead) {
  ProgramFolder dir;
  SitecurveCtl ctl;
  ctl.interp_type = "5";
  const ConsoleRun run = run_sitecurve_in(dir, ctl);
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.last_line().find("\"sitecurve.ctl\", line 15"), std::string::npos)
      << run.last_line();
  const std::vector<std::string> expected = {
      "! Interpolating crustal amps file: amps.txt",
      "! vel, dens for input amps =  3.50 2.80",
      "! vel, dens for modified amps =  3.60 2.80",
      "!  interp_type = 5; not valid--QUIT",
  };
  EXPECT_EQ(dir.lines("curve.out"), expected);
}

// A frequency that is not a number lies outside the table (it once led the search to segment 0
// and a read before the table).
TEST(SitecurveFunction, NotANumberLiesOutsideTheTable) {
  const std::vector<float> famp{1.0f, 10.0f, 20.0f}, amp{1.5f, 100.0f, 50.0f};
  for (int rule = 1; rule <= 4; ++rule) {
    EXPECT_EQ(sitecurve_function(std::numeric_limits<float>::quiet_NaN(), 3, famp, amp, rule),
              1.5f)
        << "rule " << rule;
  }
}

}  // namespace
}  // namespace tremo
