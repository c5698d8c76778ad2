// Input that used to be misread without a word: counted lists whose record holds more values
// than the count (a warning on the error output, the values ignored as before), magnitudes of 0
// or less and negative distances (a stop naming the file, the line and the value), and a
// sweepcompare column count that differs from the labels of a column head (a warning). Every
// case is an example control file with one line changed, run through the built program.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/binary_run.h"
#include "support/program_fixture.h"

namespace tremo {
namespace {

using testing::BinaryRun;
using testing::ProgramFolder;
using testing::copy_examples;
using testing::run_binary;

// An example file with one line's text replaced; returns the 1-based number of that line.
int edit_example(const ProgramFolder& dir, const std::string& file, const std::string& from,
                 const std::string& to, const std::string& as) {
  std::string text = dir.read(file);
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << file << ": " << from;
  if (at == std::string::npos) return 0;
  text.replace(at, from.size(), to);
  dir.write(as, text);
  int line = 1;
  for (std::size_t i = 0; i < at; ++i) line += text[i] == '\n';
  return line;
}

// The values of one column of a column file's data lines (after its three head lines).
std::set<double> column_values(const std::vector<std::string>& col, int column) {
  std::set<double> v;
  for (std::size_t i = 3; i < col.size(); ++i) {
    std::istringstream in(col[i]);
    double x = 0;
    for (int k = 0; k < column; ++k) in >> x;
    v.insert(x);
  }
  return v;
}

std::string warning(const std::string& file, int line, const std::string& count, int n,
                    int ignored) {
  return " Warning: file \"" + file + "\", line " + std::to_string(line) + ": " + count + " is " +
         std::to_string(n) + ", but the line holds " + std::to_string(ignored) +
         (ignored == 1 ? " more value, which was ignored\n" : " more values, which were ignored\n");
}

struct ListEdit {
  const char* program;
  const char* file;  // the example file edited (the control file unless stated)
  const char* from;
  const char* to;
  const char* count;  // the count named in the warning ("" for no warning)
  int n, ignored;
  int line_offset;    // the warning's line, counted from the edited line
};

TEST(CountedLists, ValuesBeyondTheCountAreIgnoredWithOneWarning) {
  const ListEdit cases[] = {
      {"peaksweep", "", "6  4.0  5.0  6.0  6.5  7.0  8.0", "5  4.0  5.0  6.0  6.5  7.0  8.0",
       "nmag", 5, 1, 0},
      // A decimal comma: "1,0" is two values, which pushes the last distance off the count.
      {"peaksweep", "", "5  1.0  10.0", "5  1,0  10.0", "nr", 5, 1, 0},
      // The rest of a repeat count is ignored as well.
      {"peaksweep", "", "6  4.0  5.0  6.0  6.5  7.0  8.0", "2  2*6.0  3*7.0", "nmag", 2, 3, 0},
      // A list over two lines: the warning names the line the read ended on.
      {"peaksweep", "", "6  4.0  5.0  6.0  6.5  7.0  8.0", "6  4.0  5.0  6.0\n 6.5 7.0 8.0 9.0",
       "nmag", 6, 1, 1},
      {"peakpairs", "", "2  0.02  0.04", "1  0.02  0.04", "nk0", 1, 1, 0},
      {"peakpairs", "", "2  50.0  100.0", "2  50.0  100.0  200.0  300.0", "nstress", 2, 2, 0},
      {"peaksweep_qdraw", "", "4  0.0  0.1  0.3  1.0", "3  0.0  0.1  0.3  1.0", "nper", 3, 1, 0},
      {"tracesweep", "", "4  0.1  0.3  1.0  3.0", "3  0.1  0.3  1.0  3.0", "nper", 3, 1, 0},
      {"tracesweep", "", "2  10.0  40.0", "1  10.0  40.0", "nr", 1, 1, 0},
      {"specsweep", "", " 3  5.0 6.0 7.0", " 2  5.0 6.0 7.0", "nmag", 2, 1, 0},
      {"sitecurve", "", "0\n! nfreqs, freq_start, freq_stop (Hz):\n25 0.01 100.0",
       "1\n! nfreqs followed by the frequencies:\n2 0.5 5.0 50.0", "nfreqs", 2, 1, 2},
      // No warning: a comment after the values, a slash, exactly the count, a line not read.
      {"peaksweep", "", "6  4.0  5.0  6.0  6.5  7.0  8.0",
       "6  4.0  5.0  6.0  6.5  7.0  8.0  ! M 4 to 8, 6 values", "", 0, 0, 0},
      {"peaksweep", "", "6  4.0  5.0  6.0  6.5  7.0  8.0", "6  4.0  5.0  6.0  6.5  7.0  8.0 / 9.0",
       "", 0, 0, 0},
      {"peaksweep", "", "1  0.04", "1  0.04  0.05  0.06", "", 0, 0, 0},  // ik0flag < 0
  };
  for (const ListEdit& c : cases) {
    ProgramFolder dir;
    copy_examples(dir);
    const std::string ctl = std::string(c.program) + ".ctl";
    const int line = edit_example(dir, ctl, c.from, c.to, "edited.ctl");
    const BinaryRun r = run_binary(dir, c.program, "-q edited.ctl");
    EXPECT_EQ(r.exit_code, 0) << c.program << ": " << c.to << "\n" << r.out;
    const std::string expected =
        *c.count ? warning("edited.ctl", line + c.line_offset, c.count, c.n, c.ignored) : "";
    EXPECT_EQ(r.err, expected) << c.program << ": " << c.to;
    // The warning goes to the error output only: the console lines are those of a clean run.
    ProgramFolder clean;
    copy_examples(clean);
    clean.write("edited.ctl", clean.read(ctl));
    const BinaryRun ok = run_binary(clean, c.program, "-q edited.ctl");
    EXPECT_EQ(r.out, ok.out) << c.program << ": " << c.to;
  }
}

// The lists read as before: what is beyond the count is not used.
TEST(CountedLists, TheIgnoredValuesAreNotUsed) {
  ProgramFolder dir;
  copy_examples(dir);
  edit_example(dir, "peaksweep.ctl", "6  4.0  5.0  6.0  6.5  7.0  8.0",
               "5  4.0  5.0  6.0  6.5  7.0  8.0", "mags.ctl");
  ASSERT_EQ(run_binary(dir, "peaksweep", "-q mags.ctl").exit_code, 0);
  const auto col = dir.lines("peaksweep.col");
  EXPECT_EQ(col.size(), 3u + 23u * 5u * 5u);
  EXPECT_EQ(column_values(col, 4), (std::set<double>{4.0, 5.0, 6.0, 6.5, 7.0}));

  edit_example(dir, "peaksweep.ctl", "5  1.0  10.0", "5  1,0  10.0", "comma.ctl");
  ASSERT_EQ(run_binary(dir, "peaksweep", "-q comma.ctl").exit_code, 0);
  EXPECT_EQ(column_values(dir.lines("peaksweep.col"), 5),
            (std::set<double>{0.0, 1.0, 10.0, 30.0, 100.0}));
}

struct BadValue {
  const char* program;
  const char* from;
  const char* to;
  int line_offset;
  const char* expected;  // the part of the message after the file and line
};

TEST(CountedLists, AMagnitudeOf0OrLessOrANegativeDistanceStops) {
  const BadValue cases[] = {
      {"peaksweep", "6  4.0  5.0  6.0", "6  4.0  5.0  0.0", 0,
       "expected nmag followed by nmag magnitudes, each above 0 (magnitude 3 is 0.0)"},
      {"peaksweep", "6  4.0  5.0  6.0", "6  4.0,,6.0", 0,  // a null value leaves 0
       "expected nmag followed by nmag magnitudes, each above 0 (magnitude 2 is 0.0)"},
      {"peaksweep", "6  4.0  5.0  6.0  6.5  7.0  8.0", "6  4.0  5.0  6.0\n  6.5  -7.0  8.0", 1,
       "expected nmag followed by nmag magnitudes, each above 0 (magnitude 5 is -7.0)"},
      {"peaksweep", "5  1.0  10.0", "5  1.0  -10.0", 0,
       "expected nr followed by nr distances, none below 0 (distance 2 is -10.0)"},
      {"peaksweep_qdraw", "3  10.0  50.0  150.0", "3  10.0  50.0  -150.0", 0,
       "expected nr followed by nr distances, none below 0 (distance 3 is -150.0)"},
      {"tracesweep", "2  5.5  6.5", "2  -5.5  6.5", 0,
       "expected nmag followed by nmag magnitudes, each above 0 (magnitude 1 is -5.5)"},
      {"tracesweep", "2  10.0  40.0", "2  10.0  -0.5", 0,
       "expected nr followed by nr distances (Rjb, km), none below 0 (distance 2 is -0.5)"},
      {"specsweep", " 3  5.0 6.0 7.0", " 3  5.0 6.0 -7.0", 0,
       "expected nmag followed by nmag magnitudes, each above 0 (magnitude 3 is -7.0)"},
      {"specsweep", " 3  5.0 20.0 80.0", " 3  -5.0 20.0 80.0", 0,
       "expected nr followed by nr distances, none below 0 (distance 1 is -5.0)"},
  };
  for (const BadValue& c : cases) {
    ProgramFolder dir;
    copy_examples(dir);
    const int line = edit_example(dir, std::string(c.program) + ".ctl", c.from, c.to, "bad.ctl");
    const BinaryRun r = run_binary(dir, c.program, "bad.ctl");
    EXPECT_EQ(r.exit_code, 1) << c.program << ": " << c.to;
    const auto lines = r.out_lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), " Error reading file \"bad.ctl\", line " +
                                std::to_string(line + c.line_offset) + ": " + c.expected +
                                "; QUITTING");
    // The stop comes while the control file is read: no column file yet.
    EXPECT_FALSE(dir.exists(std::string(c.program) + ".col")) << c.program;
  }
}

TEST(CountedLists, ADistanceOf0IsAllowed) {
  ProgramFolder dir;
  copy_examples(dir);
  edit_example(dir, "peaksweep.ctl", "5  1.0  10.0", "5  0.0  10.0", "zero.ctl");
  const BinaryRun r = run_binary(dir, "peaksweep", "-q zero.ctl");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(column_values(dir.lines("peaksweep.col"), 5).count(0.0), 1u);
}

// The MR file of peakpairs: a bad pair stops the run at its line; the pairs before it are done.
TEST(MrFile, AMagnitudeOf0OrLessOrANegativeDistanceStops) {
  struct Case {
    const char* pairs;
    const char* expected;
  };
  const Case cases[] = {
      {"  M  Rjb\n 5.0  10.0\n -1.0  20.0\n 6.0  30.0\n",
       " Error reading file \"mr.txt\", line 3: expected a magnitude M above 0 (M is -1.0); "
       "QUITTING"},
      {"  M  Rjb\n 5.0  10.0\n 0.0  20.0\n",
       " Error reading file \"mr.txt\", line 3: expected a magnitude M above 0 (M is 0.0); "
       "QUITTING"},
      {"  M  Rjb\n 5.0  10.0\n 6.0\n -20.0\n",
       " Error reading file \"mr.txt\", line 4: expected a distance Rjb of 0 km or more "
       "(Rjb is -20.0); QUITTING"},
  };
  for (const Case& c : cases) {
    ProgramFolder dir;
    copy_examples(dir);
    dir.write("mr.txt", c.pairs);
    edit_example(dir, "peakpairs.ctl", "\npeakpairs_mr.txt\n", "\nmr.txt\n", "pairs.ctl");
    const BinaryRun r = run_binary(dir, "peakpairs", "-q pairs.ctl");
    EXPECT_EQ(r.exit_code, 1) << c.pairs;
    ASSERT_FALSE(r.out_lines().empty());
    EXPECT_EQ(r.out_lines().back(), c.expected);
    // The first pair's lines stand: 13 periods, 2 kappas and 2 stresses.
    EXPECT_EQ(dir.lines("peakpairs.col").size(), 3u + 13u * 2u * 2u) << c.pairs;
  }
  ProgramFolder dir;
  copy_examples(dir);
  dir.write("mr.txt", "  M  Rjb\n 5.0  0.0\n");
  edit_example(dir, "peakpairs.ctl", "\npeakpairs_mr.txt\n", "\nmr.txt\n", "pairs.ctl");
  const BinaryRun r = run_binary(dir, "peakpairs", "-q pairs.ctl");
  EXPECT_EQ(r.exit_code, 0) << r.out;
  EXPECT_EQ(dir.lines("peakpairs.col").size(), 3u + 13u * 2u * 2u);
}

TEST(SweepcompareHead, WarnsWhenNcols2readDiffersFromTheLabels) {
  struct Case {
    const char* cols;
    const char* err;
  };
  const char* f1 = "sweepcompare_inputs/rv_short_k0.040.col";
  const char* f2 = "sweepcompare_inputs/rv_short_k0.020.col";
  auto more = [](const char* f, const char* which, int n) {
    return std::string(" Warning: file \"") + f + "\": ncols2read_" + which + " is " +
           std::to_string(n) +
           ", but its column head (line 3) has 14 labels; each read of a data line runs on into "
           "the next line\n";
  };
  auto fewer = [](const char* f, const char* which, int n) {
    return std::string(" Warning: file \"") + f + "\": ncols2read_" + which + " is " +
           std::to_string(n) + ", but its column head (line 3) has 14 labels; only the first " +
           std::to_string(n) + " columns of each line are read\n";
  };
  const std::string both_fewer = fewer(f1, "f1", 13) + fewer(f2, "f2", 13);
  const std::string f2_more = more(f2, "f2", 20);
  const Case cases[] = {
      {"14 13 14 13", ""},
      {"13 13 13 13", both_fewer.c_str()},
      {"14 13 20 13", f2_more.c_str()},
  };
  for (const Case& c : cases) {
    ProgramFolder dir;
    copy_examples(dir);
    edit_example(dir, "sweepcompare.ctl", "14 13 14 13", c.cols, "cmp.ctl");
    const BinaryRun r = run_binary(dir, "sweepcompare", "cmp.ctl");
    EXPECT_EQ(r.err, c.err) << c.cols;
  }
}

}  // namespace
}  // namespace tremo
