// tremo-rvt's command line, input files and CSV, run as a user would.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "support/binary_run.h"
#include "support/program_fixture.h"
#include "tremo_rvt/columns_file.h"

namespace tremo::testing {
namespace {

// A flat spectrum of 1 cm/s on [0.1, 50] Hz, as "frequency amplitude" lines.
const char* const kFlat = "# flat\n0.1 1\n1, 1\n10\t1\n50 1\n";

// The program's own splitter. It is used below to take the period of PSA rows, whose first three
// fields are filled, so its handling of empty fields does not matter there.
std::vector<std::string> fields(const std::string& line) { return split_fields(line); }


// The fields of a CSV line, empty ones kept.
std::vector<std::string> csv(const std::string& line) {
  // Starting with one empty field keeps out.back() valid from the first character; "PGA,,,5" gives
  // four fields, and an empty line gives one empty field.
  std::vector<std::string> out(1);
  for (char c : line) {
    if (c == ',')
      out.emplace_back();
    else
      out.back().push_back(c);
  }
  return out;
}

TEST(TremoRvt, CsvRowsColumnsAndValues) {
  ProgramFolder dir;
  dir.write("fas.txt", kFlat);
  // The periods are given in falling order, so a program that sorted them would fail the row check
  // below.
  const BinaryRun r = run_binary(dir, "tremo-rvt", "fas.txt --duration 10 --periods 1,0.1");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto lines = r.out_lines();
  // A header, PGA, PGV and one PSA row for each of the two periods. The assertion also guards the
  // indexing into lines, motions and periods further down.
  ASSERT_EQ(lines.size(), 5u);
  const auto head = csv(lines[0]);
  ASSERT_GE(head.size(), 4u);
  // The first four columns are fixed by position, since the rows are read as row[0] to row[3]; the
  // later ones are looked up by name and may move.
  EXPECT_EQ(std::vector<std::string>(head.begin(), head.begin() + 4),
            (std::vector<std::string>{"motion", "period_s", "damping", "value"}));
  auto col = [&](const std::vector<std::string>& row, const std::string& name) {
    for (std::size_t i = 0; i < head.size(); ++i)
      if (head[i] == name) return row.at(i);
    // The empty string returned here makes a std::stod around the call throw, which also ends the
    // test as failed.
    ADD_FAILURE() << "no column " << name;
    return std::string();
  };
  const std::vector<std::string> motions = {"PGA", "PGV", "PSA", "PSA"};
  const std::vector<std::string> periods = {"", "", "1", "0.1"};
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const auto row = csv(lines[i]);
    ASSERT_EQ(row.size(), head.size()) << lines[i];
    EXPECT_EQ(row[0], motions[i - 1]);
    EXPECT_EQ(row[1], periods[i - 1]);
    // Rows 3 and 4 are the PSA rows. No --damping is given, so 0.05 is the default; PGA and PGV
    // have neither period nor damping.
    EXPECT_EQ(row[2], i >= 3 ? "0.05" : "");
    EXPECT_EQ(col(row, "status"), "ok");
    const double value = std::stod(row[3]);
    // The tolerances scale with the value, so the CSV must carry enough digits for its columns to
    // reproduce one another to about 1e-8.
    EXPECT_NEAR(value, std::stod(col(row, "peak_factor")) * std::stod(col(row, "rms")),
                1e-8 * value);
    EXPECT_NEAR(std::stod(col(row, "rms")),
                std::sqrt(std::stod(col(row, "m0")) / std::stod(col(row, "rms_duration_s"))),
                1e-8 * value);
    if (i >= 3) {
      // Angular frequency of the oscillator: 6.283 rad/s at 1 s and 62.83 rad/s at 0.1 s. Dividing
      // PSA by it once gives PSV, and twice gives SD.
      const double w = 2 * std::numbers::pi / std::stod(row[1]);
      EXPECT_NEAR(std::stod(col(row, "psa_g")), value / 980.665, 1e-9 * value);
      EXPECT_NEAR(std::stod(col(row, "psv_cm_s")), value / w, 1e-9 * value);
      EXPECT_NEAR(std::stod(col(row, "sd_cm")), value / (w * w), 1e-9 * value);
    }
  }
  // PGA of the flat spectrum: m0 = 2 x 1^2 x (50 - 0.1) and D_rms = D
  EXPECT_NEAR(std::stod(col(csv(lines[1]), "m0")), 99.8, 1e-6);
  // Compared as text, so the duration must print as "10" and not as "10.0".
  EXPECT_EQ(col(csv(lines[1]), "rms_duration_s"), "10");
  EXPECT_EQ(col(csv(lines[2]), "psa_g"), "");
}

// Faults in the contents of the input file end with status 1, whereas faults in the command line
// end with 2, as the next test checks.
TEST(TremoRvt, BadInputNamesFileAndLine) {
  struct Case {
    std::string fas, message;
  };
  const std::vector<Case> cases = {
      {"0.1 1\n1 2 3\n", "\"fas.txt\", line 2: expected two numbers"},
      {"0.1 1\n0.1 2\n", "\"fas.txt\", line 2: the frequencies must increase strictly"},
      {"# c\n0.1 1\n\n1 -2\n", "\"fas.txt\", line 4: the amplitude must be >= 0"},
      {"0 1\n1 2\n", "\"fas.txt\", line 1: the frequency must be > 0 Hz"},
      {"0.1 x1\n", "\"fas.txt\", line 1: expected two numbers"},
      {"frequency_hz,fas_cm_s\n1 1\n", "holds 1 frequencies; at least two are needed"},
  };
  for (const Case& c : cases) {
    ProgramFolder dir;
    dir.write("fas.txt", c.fas);
    const BinaryRun r = run_binary(dir, "tremo-rvt", "fas.txt --duration 10 --periods 1");
    EXPECT_EQ(r.exit_code, 1) << c.fas;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    // Nothing may reach standard output on failure, so a pipe never receives half a table.
    EXPECT_TRUE(r.out.empty());
  }
}

TEST(TremoRvt, BadCommandLinesExitTwo) {
  ProgramFolder dir;
  dir.write("fas.txt", kFlat);
  struct Case {
    std::string args, message;
  };
  // An empty list item is an error both in the middle ("1,,2") and after a trailing comma
  // ("1,2,"). The -o case names the input itself and must be refused before anything is written.
  const std::vector<Case> cases = {
      {"fas.txt --periods 1", "--duration SECONDS"},
      {"fas.txt --duration 0 --periods 1", "--duration needs a duration > 0 s"},
      {"fas.txt --duration 5", "give the periods"},
      {"fas.txt --duration 5 --periods 1,x", "--periods needs numbers"},
      {"fas.txt --duration 5 --periods 1,,2", "--periods has an empty item in \"1,,2\""},
      {"fas.txt --duration 5 --periods 1,2,", "--periods has an empty item"},
      {"fas.txt --duration 5 --periods 1 --damping 1", "--damping needs a ratio"},
      {"fas.txt --duration 5 --periods 1 --peak-factor V76", "--peak-factor must be"},
      {"fas.txt --duration 5 --periods 1 --osc-correction trms4osc", "needs --trms4osc FILE"},
      {"fas.txt --duration 5 --periods 1 -o fas.txt", "would replace the input \"fas.txt\""},
      {"fas.txt --duration 5 --periods 1 --bogus", "unknown option \"--bogus\""},
  };
  for (const Case& c : cases) {
    const BinaryRun r = run_binary(dir, "tremo-rvt", c.args);
    EXPECT_EQ(r.exit_code, 2) << c.args;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
  }
  // All cases share one folder, so this shows that none of them, the -o fas.txt one above all,
  // altered the input.
  EXPECT_EQ(dir.read("fas.txt"), kFlat);
  const BinaryRun help = run_binary(dir, "tremo-rvt", "--help");
  EXPECT_EQ(help.exit_code, 0);
  EXPECT_NE(help.out.find("Usage: tremo-rvt FAS_FILE"), std::string::npos);
  EXPECT_EQ(run_binary(dir, "tremo-rvt", "--version").exit_code, 0);
}

TEST(TremoRvt, OutputFilePeriodsFileAndZeroSpectrum) {
  ProgramFolder dir;
  dir.write("fas.txt", kFlat);
  dir.write("periods.txt", "# periods\n0.5\n2, 3\n");
  // Periods from the command line come first, then those of the file in file order, which may mix
  // separators and comments.
  const BinaryRun r = run_binary(
      dir, "tremo-rvt", "fas.txt --duration 10 --periods 1 --periods-file periods.txt -o out.csv");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_TRUE(r.out.empty());
  std::istringstream in(dir.read("out.csv"));
  std::vector<std::string> periods;
  for (std::string line; std::getline(in, line);)
    if (line.rfind("PSA,", 0) == 0) periods.push_back(fields(line)[1]);
  EXPECT_EQ(periods, (std::vector<std::string>{"1", "0.5", "2", "3"}));
  // Zero amplitudes are valid input, but every spectral moment is then 0 and ratios of moments
  // would be 0/0. The run still succeeds, with a message and a value of 0.
  dir.write("zero.txt", "1 0\n2 0\n");
  const BinaryRun z = run_binary(dir, "tremo-rvt", "zero.txt --duration 10 --periods 1");
  EXPECT_EQ(z.exit_code, 0);
  EXPECT_NE(z.err.find("moments vanish"), std::string::npos) << z.err;
  // The trailing comma pins the whole value field to "0"; without it "0.05" would match too.
  EXPECT_NE(z.out.find("PSA,1,0.05,0,"), std::string::npos) << z.out;
  EXPECT_EQ(z.out.find("nan"), std::string::npos) << z.out;
  // An amplitude below the smallest normal double is a number like any other.
  dir.write("tiny.txt", "0.1 1\n1 4e-320\n");
  // 4e-320 is subnormal, a range in which strtod may report ERANGE although it returns a usable
  // number. The other point keeps the moments above zero, so the status is ok.
  const BinaryRun t = run_binary(dir, "tremo-rvt", "tiny.txt --duration 10 --periods 1");
  EXPECT_EQ(t.exit_code, 0) << t.err;
  EXPECT_NE(t.out.find(",ok\n"), std::string::npos) << t.out;
}

}  // namespace
}  // namespace tremo::testing

namespace tremo::testing {
namespace {

// --inverse: the FAS written reads back into tremo-rvt and gives the fit's achieved PSA; units g
// scale the target; a misfit is named on the error output.
TEST(TremoRvtInverse, FasReadsBackAndFitIsReported) {
  // The last target, 0.05 s, is out of order on purpose, to show that the fit file keeps the order
  // of the target file.
  ProgramFolder dir;
  // a target from a smooth spectrum: PSA in g at six periods
  dir.write("target.csv", "# period, psa\nperiod_s,psa_g\n0.03,0.20\n0.1,0.38\n0.3,0.33\n"
                          "1,0.12\n3,0.03\n0.05,0.25\n");
  const BinaryRun r = run_binary(
      dir, "tremo-rvt", "--inverse target.csv --units g --duration 7 -o fas.csv --fit fit.csv");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  EXPECT_NE(r.err.find("tremo-rvt: inverse of 6 periods in"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("warning"), std::string::npos) << r.err;
  // The heading is 22 characters with its newline. The forward run must skip it when fas.csv is
  // read back below.
  EXPECT_EQ(dir.read("fas.csv").substr(0, 22), "frequency_hz,fas_cm_s\n");
  std::istringstream fit(dir.read("fit.csv"));
  std::string line;
  std::getline(fit, line);
  EXPECT_EQ(line, "period_s,target_cm_s2,achieved_cm_s2,misfit");
  std::vector<std::vector<std::string>> rows;
  while (std::getline(fit, line)) rows.push_back(csv(line));
  ASSERT_EQ(rows.size(), 6u);
  EXPECT_EQ(rows[5][0], "0.05");  // the order of the target file
  // The target was given in g and is reported in cm/s^2: 0.38 x 980.665 = 372.6527.
  EXPECT_NEAR(std::stod(rows[1][1]), 0.38 * 980.665, 1e-6);
  std::string periods;
  for (const auto& row : rows) {
    // The misfit column is a fraction, so 1e-3 is the 0.1 % within which a target counts as met.
    EXPECT_LE(std::abs(std::stod(row[3])), 1e-3) << row[0];
    periods += (periods.empty() ? "" : ",") + row[0];
  }
  // The duration must be the 7 s of the fit, since the rms and so the PSA depend on it. The
  // periods are passed as fit.csv prints them, which keeps rows and lines in step.
  const BinaryRun back = run_binary(dir, "tremo-rvt", "fas.csv --duration 7 --periods " + periods);
  ASSERT_EQ(back.exit_code, 0) << back.err;
  const auto lines = back.out_lines();
  ASSERT_EQ(lines.size(), 9u);
  for (std::size_t i = 0; i < rows.size(); ++i)
    EXPECT_NEAR(std::stod(csv(lines[3 + i])[3]) / std::stod(rows[i][2]), 1, 1e-8) << rows[i][0];
}

TEST(TremoRvtInverse, UnmetTargetsAndBadInput) {
  ProgramFolder dir;
  // The middle period asks for 30 times the PSA of its neighbours. Without --units the targets are
  // in cm/s^2, hence the 3000 checked below.
  dir.write("spike.txt", "0.1 100\n0.2 3000\n0.3 100\n1 50\n");
  const BinaryRun r = run_binary(dir, "tremo-rvt", "--inverse spike.txt --duration 6 -o fas.csv");
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_NE(r.err.find("warning: no spectrum found meets the target within 0.1 %"),
            std::string::npos)
      << r.err;
  // The unmet period with its achieved and target PSA and the misfit between them, in per cent.
  double achieved = 0, target = 0, misfit = 0;
  const std::size_t at = r.err.find("T = 0.2 s (achieved");
  // This has to come before the sscanf: adding npos to c_str() would point outside the string.
  ASSERT_NE(at, std::string::npos) << r.err;
  ASSERT_EQ(std::sscanf(r.err.c_str() + at, "T = 0.2 s (achieved %lf, target %lf cm/s^2: misfit %lf %%)",
                        &achieved, &target, &misfit),
            3)
      << r.err;
  EXPECT_NEAR(target, 3000, 1e-9);
  // Here the misfit is in per cent: 2400 achieved against 3000 gives -20, with a tolerance of 0.01
  // x 20 + 0.1 = 0.3.
  EXPECT_NEAR(misfit, 100 * (achieved / target - 1), 0.01 * std::abs(misfit) + 0.1) << r.err;
  EXPECT_LT(misfit, -1) << r.err;  // a spike no oscillator can separate is met from below
  EXPECT_EQ(r.err.find("nan"), std::string::npos) << r.err;
  struct Case {
    std::string file, args, message;
    int status;
  };
  // Target periods may come in any order but not twice, unlike FAS frequencies, which must
  // increase. Bad file contents give status 1 and bad options 2.
  const std::vector<Case> cases = {
      {"0.1 100\n0.1 200\n", "--duration 6", "line 2: the period 0.1 s is given twice", 1},
      {"0.1 100\n0.2 -1\n", "--duration 6", "line 2: the PSA must be > 0", 1},
      {"0.1 100\n", "--duration 6", "holds 1 periods; at least two are needed", 1},
      {"0.1 100\n1 50\n", "--duration 6 --periods 1", "not --periods", 2},
      {"0.1 100\n1 50\n", "--duration 6 -o t.txt", "would replace the input \"t.txt\"", 2},
      {"0.1 100\n1 50\n", "--duration 6 --units kg", "--units must be g or cgs", 2},
  };
  for (const Case& c : cases) {
    dir.write("t.txt", c.file);
    const BinaryRun b = run_binary(dir, "tremo-rvt", "--inverse t.txt " + c.args);
    EXPECT_EQ(b.exit_code, c.status) << c.args << ": " << b.err;
    EXPECT_NE(b.err.find(c.message), std::string::npos) << c.args << ": " << b.err;
  }
  // --fit belongs to --inverse, so a forward run given it is a usage error.
  EXPECT_EQ(run_binary(dir, "tremo-rvt", "fas.csv --duration 6 --periods 1 --fit x.csv").exit_code,
            2);
}

}  // namespace
}  // namespace tremo::testing

namespace tremo::testing {
namespace {

// The Trms4osc tables through tremo-rvt: at a table node (M 5, R 2 km of the example table) the
// rms duration is D times the duration equation of that node's coefficients, and PGA carries the
// node's TD/RV ratio c8; outside the table the rows say so and stay empty.
TEST(TremoRvt, Trms4oscTableAtANodeAndOutside) {
  ProgramFolder dir;
  dir.write("fas.txt", kFlat);
  // The table is copied from the source tree into the test's folder, so the command line can name
  // it as plain t.txt.
  std::ifstream table(std::string(TREMO_SOURCE_DIR) + "/examples/trms4osc_wna_fit.txt");
  std::stringstream text;
  text << table.rdbuf();
  dir.write("t.txt", text.str());
  // The magnitude is left out so that the two runs differ in it alone: 5 hits the node, 9 lies
  // outside the table.
  const std::string args =
      "fas.txt --duration 10 --periods 1 --osc-correction trms4osc --trms4osc t.txt --distance 2";
  const BinaryRun r = run_binary(dir, "tremo-rvt", args + " --magnitude 5");
  ASSERT_EQ(r.exit_code, 0) << r.err;
  const auto lines = r.out_lines();
  const auto head = csv(lines[0]);
  auto col = [&](const std::string& line, const std::string& name) {
    const auto row = csv(line);
    for (std::size_t i = 0; i < head.size(); ++i)
      if (head[i] == name) return std::stod(row.at(i));
    ADD_FAILURE() << name;
    return 0.0;
  };
  // the node "5 2 1.1901058e+00 -2.4692124e-01 1.4340554e+00 5.346572e-01 1.1307373e-01
  // 2.1966016e+00 1.3306484e+00 1.0380447e+00 ..." at x = T/D = 0.1, damping 0.05
  const double c1 = 1.1901058, c2 = -0.24692124, c3 = 1.4340554, c4 = 0.5346572,
               c5 = 0.11307373, c6 = 2.1966016, c7 = 1.3306484, c8 = 1.0380447, x = 0.1;
  // The first factor is about 0.9607 and the second, which carries the damping, about 1.0794. The
  // ratio is then about 1.037, an rms duration near 10.37 s for D = 10 s.
  const double ratio = (c1 + c2 * (1 - std::pow(x, c3)) / (1 + std::pow(x, c3))) *
                       (1 + c4 / (2 * std::numbers::pi * 0.05) *
                                std::pow(x / (1 + c5 * std::pow(x, c6)), c7));
  EXPECT_NEAR(col(lines[3], "rms_duration_s") / (10 * ratio), 1, 2e-6);
  // Without the correction this quotient is 1, as the first test checks; with it, what remains is
  // c8.
  EXPECT_NEAR(col(lines[1], "value") / (col(lines[1], "peak_factor") * col(lines[1], "rms")), c8,
              2e-6);
  const BinaryRun out = run_binary(dir, "tremo-rvt", args + " --magnitude 9");
  // A missing table value is no failure of the run: it exits with 0, names the magnitude and
  // distance on the error output and still writes its rows.
  ASSERT_EQ(out.exit_code, 0) << out.err;
  EXPECT_NE(out.err.find("no Trms4osc table value at magnitude 9 and distance 2 km"),
            std::string::npos)
      << out.err;
  for (const std::string& line : out.out_lines()) {
    if (line.rfind("motion", 0) == 0) continue;
    // csv() keeps empty fields, so index 3 is the value even in PGA and PGV rows, whose period and
    // damping are empty as well.
    EXPECT_EQ(csv(line)[3], "") << line;
    EXPECT_EQ(csv(line).back(), "no table value") << line;
  }
}

}  // namespace
}  // namespace tremo::testing
