// tracesweep's simulated records: the text of one record file, and a run that writes them (one
// file per simulation, the header of its case, the series whose peaks the column file averages)
// beside a run without them that writes the same files otherwise.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_fixture.h"
#include "tracesweep/records.h"
#include "tracesweep/tracesweep.h"

namespace tremo {
namespace {

using testing::ProgramFolder;

// Case `number` of M 6.5 at Rjb 10 km, four simulations, seed 123.
RecordCase example_case(int number) {
  // Rrup is sqrt(10^2 + 10^2) in single precision, the distance for a 10 km depth under an Rjb of
  // 10 km, so the two distances print differently and a swapped pair in a header would show.
  RecordCase c;
  c.number = number;
  c.amag = 6.5f;
  c.rjb = 10.0f;
  c.rrup = 14.142136f;
  c.stress = 100.0f;
  c.kappa = 0.04f;
  c.nsims = 4;
  c.seed = 123.0f;
  return c;
}

// Fourteen header lines come first, then one line per sample. The time is the sample's index times
// dt, so the third sample stands at 2 * 0.005 = 0.010000. File names carry the case number before
// the simulation number, both padded with zeros to four digits.
TEST(RecordText, HeaderOfTheCaseThenTimeAndValue) {
  const RecordCase c = example_case(3);
  // The samples cover a zero, a negative value and a whole number. The middle one has no exact
  // float: the nearest prints as -1.23456782e-02, so the nine digits show the stored value and not
  // the literal.
  const std::vector<float> acc{0.0f, -0.012345678f, 3.0f};
  EXPECT_EQ(record_file_name(3, 2), "case0003_sim0002.txt");
  EXPECT_EQ(record_text(c, 2, acc, 0.005f),
            "# tremo simulated ground acceleration\n"
            "# program: tracesweep\n"
            "# case: 3\n"
            "# M: 6.5\n"
            "# Rjb: 10\n"
            "# Rrup: 14.142136\n"
            "# stress: 100\n"
            "# kappa: 0.04\n"
            "# simulation: 2 of 4\n"
            "# seed: 123\n"
            "# dt: 0.005\n"
            "# npts: 3\n"
            "# units: cm/s^2\n"
            "# columns: time(s) acceleration(cm/s^2)\n"
            "0.000000 0.00000000e+00\n"
            "0.005000 -1.23456782e-02\n"
            "0.010000 3.00000000e+00\n");
}

// Nine significant digits are enough to identify any single-precision value, so the reading must
// return equal floats, not merely close ones. The fixed seed makes a failure repeatable with the
// same standard library.
TEST(RecordText, ValuesReadBackAsTheSameFloats) {
  std::mt19937 gen(5);
  std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
  std::uniform_int_distribution<int> exponent(-30, 30);
  std::vector<float> acc(2000);
  // Scaling by a power of two spreads the samples over many decades, up to about 1e9. The language
  // leaves the order of the two draws open, which does no harm because the check compares against
  // whatever was stored.
  for (float& v : acc) v = std::ldexp(mantissa(gen), exponent(gen));
  // The float next above 1, about 1.00000012, would read back as 1 if the text had fewer digits.
  acc[0] = std::nextafter(1.0f, 2.0f);
  // The smallest subnormal, about 1.4e-45 in size, tests the far end of the exponent range
  // together with the sign.
  acc[1] = -std::numeric_limits<float>::denorm_min();
  const std::string text = record_text(RecordCase{}, 1, acc, 0.01f);
  std::istringstream in(text);
  std::string line;
  std::size_t i = 0;
  while (std::getline(in, line)) {
    if (line[0] == '#') continue;
    // A surplus line has to end the test here, before acc[i] would read past the end; too few
    // lines are caught by the count after the loop.
    ASSERT_LT(i, acc.size());
    // The value follows the first blank, after the time. strtof rounds the text once, straight to
    // single precision, where going through a double could round twice.
    const float back = std::strtof(line.substr(line.find(' ') + 1).c_str(), nullptr);
    EXPECT_EQ(back, acc[i]) << line;
    ++i;
  }
  EXPECT_EQ(i, acc.size());
}

// Values of an AT2 record: the numbers after the four header lines.
std::vector<float> at2_values(const std::string& text, std::string header[4]) {
  // The caller supplies room for four header lines. The values are then taken by whitespace, so
  // the breaks after five values do not matter to the reader; the layout itself is checked
  // separately from the lines.
  std::istringstream in(text);
  for (int i = 0; i < 4; ++i) std::getline(in, header[i]);
  std::vector<float> v;
  for (std::string t; in >> t;) v.push_back(std::strtof(t.c_str(), nullptr));
  return v;
}

// The sample count of 12 is not a multiple of five, so the last line has to be a short one. The
// test checks the header texts, the field widths and then the numeric round trip.
TEST(RecordText, At2HeaderNptsDtAndFiveValuesALineInG) {
  const RecordCase c = example_case(2);
  std::mt19937 gen(11);
  std::uniform_real_distribution<float> mantissa(-1.0f, 1.0f);
  // The exponents keep the samples below 4096 cm/s^2, roughly 4 g.
  std::uniform_int_distribution<int> exponent(-20, 12);
  std::vector<float> acc(12);
  for (float& v : acc) v = std::ldexp(mantissa(gen), exponent(gen));
  acc[0] = 981.0f;  // 1 g, as the column files' factor gives it: 0.99999994
  acc[1] = 0.0f;
  EXPECT_EQ(record_file_name(2, 3, RecordFormat::at2), "case0002_sim0003.AT2");
  const std::string text = record_at2_text(c, 3, acc, 0.005f);
  std::string header[4];
  const std::vector<float> back = at2_values(text, header);
  EXPECT_EQ(header[0], "TREMO SIMULATED GROUND ACCELERATION, PEER AT2 LAYOUT");
  EXPECT_EQ(header[1],
            "tracesweep case 2, simulation 3 of 4: M 6.5, Rjb 10 km, Rrup 14.142136 km, "
            "stress 100 bars, kappa 0.04 s, seed 123");
  EXPECT_EQ(header[2], "ACCELERATION TIME SERIES IN UNITS OF G");
  EXPECT_EQ(header[3], "NPTS=      12, DT= 0.005 SEC");
  // Twelve values: two lines of five and one of two.
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[4].substr(0, 32), "  9.99999940E-01  0.00000000E+00");
  // Each value takes 16 characters, so a full line has 80 and the last one 32. Checking the length
  // also rules out trailing blanks.
  EXPECT_EQ(lines[4].size(), 5 * 16u);
  EXPECT_EQ(lines[6].size(), 2 * 16u);
  // In g as the column files have it (times the float 0.001019368), reading back to the same
  // floats.
  ASSERT_EQ(back.size(), acc.size());
  // The product of two floats is exact in double, since 24 + 24 bits fit into 53, and the cast
  // then rounds once. That makes exact equality a fair demand on the values read back.
  for (std::size_t i = 0; i < acc.size(); ++i) {
    EXPECT_EQ(back[i], static_cast<float>(static_cast<double>(acc[i]) * static_cast<double>(0.001019368f)))
        << acc[i];
  }
}

// A control file of two magnitudes at one distance and two periods, in the program's order.
std::string control_text() {
  // Twenty-one values, each after a label line of its own. The -1 flags take kappa and stress from
  // the params file, so the kappa line \"not read\" is skipped, and the 0 after the distances
  // leaves Rrup equal to Rjb.
  std::string t;
  int k = 0;
  for (const char* v :
       {"03/03/23", "ts.sum", "records", "td.params", "ts.col", "N", "", "0.05", "1", "2 0.2 1.0",
        "1", "2 5.5 6.5", "-1", "not read", "1", "1 20.0", "0", "1.0",
        "4.0 10.0 0.0 0.0 0.0 8.0 10.0", "-1", "1 100.0"}) {
    t += "!label " + std::to_string(++k) + "\n" + v + "\n";
  }
  return t;
}

// Two folders get identical inputs, so one test can run the program twice with different record
// options and compare the remaining outputs byte for byte.
class TracesweepRecords : public ::testing::Test {
 protected:
  void SetUp() override {
    for (ProgramFolder* d : {&with, &without}) {
      d->copy_example("wna.params");
      std::string text = d->read("wna.params");
      const std::string from = " 1.3  0.005  20.0  123.0  200  0";
      // The fifth number is the count of simulations, cut from 200 to 3. If the example no longer
      // held this text, find would return npos and replace would throw std::out_of_range, so a
      // changed example cannot go unnoticed.
      text.replace(text.find(from), from.size(), " 1.3  0.005  20.0  123.0  3  0");
      d->write("td.params", text);
      d->write("tracesweep.ctl", control_text());
    }
  }
  ProgramFolder with, without;
};

TEST_F(TracesweepRecords, OneFilePerSimulationWithItsCaseAndTheMeasuredSeries) {
  RunOptions options;
  options.records_dir = "recs";
  ASSERT_EQ(with.run([&](Console& con) { run_tracesweep(con, options); }, "\n"), 0)
      << with.console_out;
  // With default options no records are asked for, and the folder must not even be created.
  ASSERT_EQ(without.run([](Console& con) { run_tracesweep(con); }, "\n"), 0);
  EXPECT_FALSE(without.exists("recs"));
  // Everything but the records is as without them.
  EXPECT_EQ(with.read("ts.col"), without.read("ts.col"));
  EXPECT_EQ(with.read("SD_sims.out"), without.read("SD_sims.out"));

  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(with.path() / "recs")) {
    names.push_back(e.path().filename().string());
  }
  // A directory is listed in no defined order, so the names are sorted before the comparison. The
  // exact list also shows that no temporary file is left behind.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"case0001_sim0001.txt", "case0001_sim0002.txt",
                                             "case0001_sim0003.txt", "case0002_sim0001.txt",
                                             "case0002_sim0002.txt", "case0002_sim0003.txt"}));

  // The PGA line of each case is the mean of the peaks of its three records (ES10.3).
  const std::vector<std::string> col = with.lines("ts.col");
  for (int c = 1; c <= 2; ++c) {
    double sum_peaks = 0;
    // The peak of each record is found from its printed samples, and the three are summed to be
    // set against the averaged PGA in the column file.
    for (int s = 1; s <= 3; ++s) {
      const std::vector<std::string> lines = with.lines("recs/" + record_file_name(c, s));
      ASSERT_GT(lines.size(), 14u);
      EXPECT_EQ(lines[2], "# case: " + std::to_string(c));
      EXPECT_EQ(lines[3], c == 1 ? "# M: 5.5" : "# M: 6.5");
      EXPECT_EQ(lines[4], "# Rjb: 20");
      EXPECT_EQ(lines[5], "# Rrup: 20");
      EXPECT_EQ(lines[6], "# stress: 100");
      EXPECT_EQ(lines[7], "# kappa: 0.04");
      EXPECT_EQ(lines[8], "# simulation: " + std::to_string(s) + " of 3");
      EXPECT_EQ(lines[9], "# seed: 123");
      EXPECT_EQ(lines[10], "# dt: 0.005");
      // The count starts after the eight characters \"# npts: \".
      const std::size_t npts = std::stoul(lines[11].substr(8));
      EXPECT_EQ(lines.size(), 14 + npts);
      // A power of two has a single bit set, so it shares none with the number below it, as in
      // 4096 & 4095 = 0.
      EXPECT_EQ(npts & (npts - 1), 0u) << "the whole series, a power of two";
      double peak = 0;
      for (std::size_t i = 14; i < lines.size(); ++i) {
        std::istringstream in(lines[i]);
        double t = 0, a = 0;
        in >> t >> a;
        ASSERT_NEAR(t, static_cast<double>(i - 14) * 0.005, 1e-9) << lines[i];
        peak = std::max(peak, std::fabs(a));
      }
      sum_peaks += peak;
    }
    // Line 3 + 4 per case (PGV, PGA, two periods): the PGA line, column 13.
    std::istringstream pga(col[static_cast<std::size_t>(3 + 4 * (c - 1) + 1)]);
    std::vector<std::string> f;
    for (std::string t; pga >> t;) f.push_back(t);
    char want[32];
    // The mean is printed with the column's three decimals and compared as text. In zero-based
    // indices the PGA lines are 3 + 0 + 1 = 4 for the first case and 3 + 4 + 1 = 8 for the second.
    std::snprintf(want, sizeof want, "%.3E", sum_peaks / 3);
    EXPECT_EQ(f[12], want) << "case " << c;
  }
}

// One folder gets AT2 records limited to two per case, the other gets all three as text. The
// column files must still agree, so neither the format nor the limit may touch the results.
TEST_F(TracesweepRecords, At2RecordsOfTheFirstSimulationsHoldTheTextRecordsSamples) {
  RunOptions text, at2;
  text.records_dir = at2.records_dir = "recs";
  at2.records_format = RecordFormat::at2;
  at2.records_limit = 2;
  ASSERT_EQ(with.run([&](Console& con) { run_tracesweep(con, at2); }, "\n"), 0)
      << with.console_out;
  ASSERT_EQ(without.run([&](Console& con) { run_tracesweep(con, text); }, "\n"), 0);
  EXPECT_EQ(with.read("ts.col"), without.read("ts.col"));
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(with.path() / "recs")) {
    names.push_back(e.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  // The third simulation of each case still counts in the averages but has no file.
  EXPECT_EQ(names, (std::vector<std::string>{"case0001_sim0001.AT2", "case0001_sim0002.AT2",
                                             "case0002_sim0001.AT2", "case0002_sim0002.AT2"}));
  for (int c = 1; c <= 2; ++c) {
    for (int s = 1; s <= 2; ++s) {
      std::string header[4];
      const std::vector<float> g =
          at2_values(with.read("recs/" + record_file_name(c, s, RecordFormat::at2)), header);
      const std::vector<std::string> lines = without.lines("recs/" + record_file_name(c, s));
      // The text record has 14 header lines, so equal sample counts leave its line count 14 above
      // the number of AT2 values.
      ASSERT_EQ(g.size() + 14, lines.size());
      // The count is right-aligned in seven places after \"NPTS= \", so 4096 would get three more
      // blanks in front.
      EXPECT_EQ(header[3], "NPTS= " + std::string(7 - std::to_string(g.size()).size(), ' ') +
                               std::to_string(g.size()) + ", DT= 0.005 SEC");
      for (std::size_t i = 0; i < g.size(); ++i) {
        // The substring begins at the blank before the value, which strtof skips. It restores the
        // float the text was written from, so the AT2 value can be demanded exactly.
        const float cgs = std::strtof(lines[14 + i].substr(lines[14 + i].find(' ')).c_str(),
                                      nullptr);
        ASSERT_EQ(g[i], static_cast<float>(static_cast<double>(cgs) * static_cast<double>(0.001019368f))) << i;
      }
    }
  }
}

// With the limit at 2 the run writes simulations 1 and 2 of both cases. The warning's count of
// three is the partial file, simulation 3 of case 1 and the record of case 7; notes.txt does not
// have a record's name and is not counted.
TEST_F(TracesweepRecords, ARerunReplacesItsRecordsAndLeavesOthersWithAWarning) {
  // What a killed run of a larger sweep left: a record cut short under its temporary name, a
  // whole record of a case this run also has, and records of cases and simulations it has not.
  std::filesystem::create_directory(with.path() / "recs");
  with.write("recs/case0001_sim0001.txt.partial", "");
  with.write("recs/case0001_sim0002.txt", "# an old record\n");
  with.write("recs/case0001_sim0003.txt", "# an old record\n");
  with.write("recs/case0007_sim0001.txt", "# an old record\n");
  with.write("recs/notes.txt", "kept, and not a record\n");
  RunOptions options;
  options.records_dir = "recs";
  options.records_limit = 2;
  const testing::ConsoleRun r =
      with.run_console([&](Console& con) { run_tracesweep(con, options); }, "\n");
  ASSERT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(with.console_err,
            " Warning: 3 files in recs (case0001_sim0001.txt.partial and others) are records "
            "this run does not write; they are left as they are\n");
  // The old text under a name this run writes must be gone, while the two other old records below
  // keep theirs.
  EXPECT_NE(with.read("recs/case0001_sim0002.txt").find("# simulation: 2 of 3"), std::string::npos);
  EXPECT_EQ(with.read("recs/case0001_sim0003.txt"), "# an old record\n");
  EXPECT_EQ(with.read("recs/case0007_sim0001.txt"), "# an old record\n");
  EXPECT_TRUE(with.exists("recs/notes.txt"));
  EXPECT_TRUE(with.exists("recs/case0001_sim0001.txt"));
  EXPECT_FALSE(with.exists("recs/case0002_sim0001.txt.partial"));
}

// The parent of the wanted folder is a regular file, so the folder cannot be created on any
// platform. The run must fail and name the path; the test asks for a nonzero status without fixing
// its value.
TEST_F(TracesweepRecords, AFolderThatCannotBeMadeStopsTheRun) {
  with.write("recs", "a file where the folder should be\n");
  RunOptions options;
  options.records_dir = "recs/inner";
  const testing::ConsoleRun r =
      with.run_console([&](Console& con) { run_tracesweep(con, options); }, "\n");
  EXPECT_NE(r.exit_code, 0);
  EXPECT_NE(r.out.find(" Cannot create the records directory recs/inner"), std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace tremo
