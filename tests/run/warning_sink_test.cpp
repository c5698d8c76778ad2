#include "run/warning_sink.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tremo {
namespace {

int count_lines(const std::string& text, const std::string& line) {
  int n = 0;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) n += l == line;
  return n;
}

// The first 20 warnings of a kind pass; the rest are counted, and the count is one line at the
// end. Kinds are counted apart; a kind that stayed within the limit gets no count line.
TEST(WarningSink, PassesTheFirstTwentyOfAKindAndCountsTheRest) {
  std::ostringstream err;
  WarningSink sink(err);
  for (int i = 0; i < 1000; ++i) sink.stream() << " stepsize underflow in rkqs\n";
  for (int i = 0; i < 3; ++i) sink.warn(" too many steps in odeint");
  EXPECT_EQ(count_lines(err.str(), " stepsize underflow in rkqs"), 20);
  EXPECT_EQ(count_lines(err.str(), " too many steps in odeint"), 3);
  EXPECT_EQ(sink.count(" stepsize underflow in rkqs"), 1000);
  sink.finish();
  const std::string text = err.str();
  EXPECT_EQ(text.substr(text.find(" The warning")),
            " The warning \"stepsize underflow in rkqs\" came 1000 times in all; 980 were not "
            "shown\n");
  EXPECT_EQ(count_lines(text, " too many steps in odeint"), 3);
}

TEST(WarningSink, NothingBeyondTheLimitWritesNothingMore) {
  std::ostringstream err;
  WarningSink sink(err);
  for (int i = 0; i < 20; ++i) sink.stream() << " denominator = 0 in polint" << '\n';
  sink.stream() << " a line without its end";
  sink.finish();
  EXPECT_EQ(count_lines(err.str(), " denominator = 0 in polint"), 20);
  EXPECT_EQ(count_lines(err.str(), " a line without its end"), 1);
  EXPECT_EQ(err.str().find("The warning"), std::string::npos);
}

}  // namespace
}  // namespace tremo
