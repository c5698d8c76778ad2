#include "textio/text.h"

#include <gtest/gtest.h>

#include <string>

namespace tremo {
namespace {

TEST(MakeBuf, PadsWithBlanksAndCutsAtTheCapacity) {
  EXPECT_EQ(make_buf("ab", 5), "ab   ");
  EXPECT_EQ(make_buf("abcdefg", 4), "abcd");
  EXPECT_EQ(make_buf("", 3), "   ");
  EXPECT_EQ(make_buf("abc", 0), "");
}

struct TrimCase {
  std::string in;
  std::string out;  // the whole buffer afterwards
  int length;
};

TEST(TrimC, MovesContentToTheFrontAndReportsItsLength) {
  const TrimCase cases[] = {
      // Two blanks, "ab", a blank, "c", a tab and a blank: the tab goes, the content moves.
      {"  ab c\t ", "ab c    ", 4},
      {"        ", "        ", 0},  // all blank: unchanged
      {"", "", 0},
      {"abc", "abc", 3},
      {"abc   ", "abc   ", 3},
      {"   x", "x   ", 1},
      {"\tx  ", "x   ", 1},       // a leading tab is a blank
      {"a\tb ", "a b ", 3},       // an inner tab becomes a blank and stays
      {"ab\t  ", "ab   ", 2},     // a trailing tab is cut with the blanks
      {"\t\t  ", "    ", 0},      // only tabs: blanks, length 0
      {" !x\ty z  ", "!x y z   ", 6},
  };
  for (const auto& c : cases) {
    std::string buf = c.in;
    EXPECT_EQ(trim_c(buf), c.length) << '"' << c.in << '"';
    EXPECT_EQ(buf, c.out) << '"' << c.in << '"';
  }
}

TEST(TrimC, WithACapacityWorksOnABufferOfThatSize) {
  std::string buf = "  ab";
  EXPECT_EQ(trim_c(buf, 8), 2);
  EXPECT_EQ(buf, "ab      ");
  buf = "  abcdef";
  EXPECT_EQ(trim_c(buf, 5), 3);  // the buffer holds "  abc"
  EXPECT_EQ(buf, "abc  ");
}

TEST(Upstr, UpperCasesOnlyTheLettersAToZ) {
  std::string buf = "azAZ09 _{`~abc\xe9\x7f";
  upstr(buf);
  EXPECT_EQ(buf, "AZAZ09 _{`~ABC\xe9\x7f");
}

TEST(TabsRmv, ReplacesTabsAmongTheFirstNCharacters) {
  struct Case {
    std::string in;
    int n;
    std::string out;
  };
  const Case cases[] = {
      {"\ta\tb\t", 3, " a b\t"},
      {"\ta\tb\t", 0, "\ta\tb\t"},
      {"\ta\tb\t", -2, "\ta\tb\t"},
      {"\ta\tb\t", 99, " a b "},
  };
  for (const auto& c : cases) {
    std::string buf = c.in;
    tabs_rmv(buf, c.n);
    EXPECT_EQ(buf, c.out) << c.n;
  }
}

TEST(Trimmed, DropsLeadingAndTrailingBlanks) {
  EXPECT_EQ(trimmed("  run.params   "), "run.params");
  EXPECT_EQ(trimmed("a b"), "a b");
  EXPECT_EQ(trimmed("     "), "");
}

}  // namespace
}  // namespace tremo
