// The lines of a text holding a field NaN or Infinity, found whatever pieces the text is written
// in.
#include "run/non_finite_scan.h"

#include <gtest/gtest.h>

#include <string>

namespace tremo {
namespace {

struct Expect {
  const char* text;
  long long lines;
  long long first;
  const char* first_text;
};

TEST(NonFiniteScan, FindsTheFieldsInAnyPiecesAndNotInWords) {
  const Expect cases[] = {
      {"  1.0  2.0\n", 0, 0, ""},
      {"  1.0  NaN\n  2.0\n   -Infinity  3.0\n", 2, 1, "  1.0  NaN"},
      {" a\n b\n Inf\n", 1, 3, " Inf"},
      {" +Inf\n", 1, 1, " +Inf"},
      // Words that hold the letters are not values: a tag, a head label, a longer word.
      {" Info NaN_ _NaN NaNs Infinite INFINITY nan\n", 0, 0, ""},
      {" 1.0 NaN", 1, 1, " 1.0 NaN"},  // a last line without its line end
      {"******  1.0E+00\n", 0, 0, ""},
  };
  for (const Expect& e : cases) {
    const std::string text = e.text;
    // Whole, one character at a time, and cut at every place in two.
    for (std::size_t cut = 0; cut <= text.size(); ++cut) {
      NonFiniteScan two;
      two.feed(text.data(), cut);
      two.feed(text.data() + cut, text.size() - cut);
      EXPECT_EQ(two.lines(), e.lines) << text << " cut at " << cut;
      EXPECT_EQ(two.first_line(), e.first) << text << " cut at " << cut;
      EXPECT_EQ(two.first_text(), e.first_text) << text << " cut at " << cut;
    }
    NonFiniteScan ones;
    for (char c : text) ones.feed(&c, 1);
    EXPECT_EQ(ones.lines(), e.lines) << text;
    EXPECT_EQ(ones.first_line(), e.first) << text;
  }
}

TEST(NonFiniteScan, KeepsTheStartOfTheFirstLineOnly) {
  const std::string line = std::string(100, '1') + " NaN\n";
  NonFiniteScan s;
  s.feed(line.data(), line.size());
  s.feed(line.data(), line.size());
  EXPECT_EQ(s.lines(), 2);
  EXPECT_EQ(s.first_text(), std::string(NonFiniteScan::kShown, '1'));
}

}  // namespace
}  // namespace tremo
