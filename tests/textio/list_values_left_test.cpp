// Numbers left on the record a list read ended on (what a Fortran read ignores), and the warning
// of a counted list that holds more values than its count.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "textio/list_directed.h"
#include "textio/records.h"

namespace tremo {
namespace {

TEST(ListValuesLeft, CountsTheNumbersAfterTheLastValueRead) {
  struct Case {
    const char* text;
    int values;  // read after the count
    int left;
  };
  const Case cases[] = {
      {"5 1 2 3 4 5", 5, 0},
      {"5 1 2 3 4 5 6", 5, 1},
      {"2 1,0 5", 2, 1},               // a decimal comma makes two values
      {"2 3*7.5", 2, 1},               // the rest of a repeat count
      {"1 7 2*8 9", 1, 3},
      {"2 1 2 ! three values", 2, 0},  // text that is no number ends the count
      {"2 1 2 M 3", 2, 0},
      {"2 1 2 / 3 4", 2, 0},           // a slash ends the read
      {"2 1 2 ,, 3", 2, 1},            // null values are no values
      {"2\n1 2 3\n4", 2, 1},           // the record the read ended on, not the next one
      {"0 4.5", 0, 1},
      {"2 1 2 1e3 -4.5d0 .5", 2, 3},
  };
  for (const Case& c : cases) {
    RecordReader r = RecordReader::from_text(c.text, "t.ctl");
    ListStatement read(r);
    int n = 0;
    read.read("n", {n});
    std::vector<float> v(static_cast<std::size_t>(c.values));
    read.read("values", {std::span<float>(v)});
    EXPECT_EQ(read.values_left(), c.left) << c.text;
  }
}

TEST(ListValuesLeft, WarnsOnceOnTheReadersWarningStream) {
  RecordReader r = RecordReader::from_text("!nmag\n3 5.0 6.0\n7.0 8.0 9.0\n", "x.ctl");
  std::ostringstream warnings;
  r.set_warnings(&warnings);
  skipcmnt(r);
  ListStatement read(r);
  int n = 0;
  read.read("n", {n});
  std::vector<float> v(3);
  read.read("values", {std::span<float>(v)});
  warn_values_left(r, read, "nmag", n);
  EXPECT_EQ(warnings.str(),
            " Warning: file \"x.ctl\", line 3: nmag is 3, but the line holds 2 more values, which "
            "were ignored\n");

  // Without a warning stream, or with nothing left, nothing is written.
  RecordReader quiet = RecordReader::from_text("2 1 2 3", "y.ctl");
  ListStatement q(quiet);
  q.read("n", {n});
  std::vector<float> w(2);
  q.read("values", {std::span<float>(w)});
  warn_values_left(quiet, q, "n", n);  // no stream: no output, no crash
  EXPECT_EQ(q.values_left(), 1);
}

}  // namespace
}  // namespace tremo
