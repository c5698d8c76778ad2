/*
 * Checks that LoopNest visits its cases as nested loops would, the first letter of the order
 * string being the outermost loop. One test compares cases() and at(i) with a recursive reference,
 * both rendered as text. The other records the callbacks of run() as a trace, so levels entered
 * without reaching a case show too.
 */
#include "common/loop_nest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tremo {
namespace {

// The product 2 x 3 x 1 x 2 x 2 gives the 24 cases expected below for every order.
int counts(char level) {
  switch (level) {
    case 'K':
      return 2;
    case 'T':
      return 3;
    case 'M':
      return 1;
    case 'R':
      return 2;
    default:
      return 2;  // S
  }
}

// The cases of an order written out as hand-written loops would give them.
std::vector<std::string> by_hand(const std::string& order) {
  std::vector<std::string> out;
  std::string now(order.size(), '0');
  // A lambda cannot name itself, so it is passed in as self; p is the loop depth.
  const auto walk = [&](auto& self, std::size_t p) -> void {
    if (p == order.size()) {
      std::string c;
      for (char l : std::string("KTMRS")) {
        c.push_back(l);
        // Looking up the letter's position keeps the text in KTMRS order whatever the nesting: the
        // second case of SKTMR is K0T0M0R1S0.
        c.push_back(now[order.find(l)]);
      }
      out.push_back(c);
      return;
    }
    for (int i = 0; i < counts(order[p]); ++i) {
      now[p] = static_cast<char>('0' + i);
      self(self, p + 1);
    }
  };
  walk(walk, 0);
  return out;
}

std::string text(const NestCase& c) {
  std::string s;
  for (char l : std::string("KTMRS")) {
    s.push_back(l);
    s.push_back(static_cast<char>('0' + c[l]));
  }
  return s;
}

TEST(LoopNest, CasesComeInLoopOrderForEachOrder) {
  for (const std::string order : {"KTMRS", "SKTMR", "SKTRM", "STKMR", "SKMRT"}) {
    SCOPED_TRACE(order);
    const LoopNest nest(order, counts);
    const std::vector<std::string> want = by_hand(order);
    ASSERT_EQ(nest.size(), 24);
    std::vector<std::string> got, at;
    for (const NestCase& c : nest.cases()) got.push_back(text(c));
    for (std::int64_t i = 0; i < nest.size(); ++i) at.push_back(text(nest.at(i)));
    EXPECT_EQ(got, want);
    EXPECT_EQ(at, want);
  }
}

// Each level's values as the walk gives them ("K0 S1"), "|" for a case.
std::string walk_of(const LoopNest& nest) {
  std::string trace;
  nest.run(
      [&](char l, int i) {
        trace.push_back(l);
        trace += std::to_string(i) + " ";
      },
      [&](const NestCase&) { trace += "| "; });
  return trace;
}

TEST(LoopNest, LevelsTakeTheirValuesOutermostFirstAndAnEmptyLevelEndsItsBranch) {
  struct Case {
    const char* order;
    int k, t, s;  // the counts
    const char* walk;
    std::int64_t size;
  };
  // In KTS the empty T stops each K before S, leaving "K0 K1 " and no case. TK has no S level, so
  // its zero count changes nothing.
  const Case cases[] = {
      {"KS", 2, 0, 3, "K0 S0 | S1 | S2 | K1 S0 | S1 | S2 | ", 6},
      {"KTS", 2, 0, 2, "K0 K1 ", 0},
      {"TK", 1, 1, 0, "T0 K0 | ", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order);
    const LoopNest nest(c.order, [&](char l) { return l == 'K' ? c.k : l == 'T' ? c.t : c.s; });
    EXPECT_EQ(walk_of(nest), c.walk);
    EXPECT_EQ(nest.size(), c.size);
    EXPECT_EQ(static_cast<std::int64_t>(nest.cases().size()), c.size);
  }
}

}  // namespace
}  // namespace tremo
