/*
 * Checks how two option names become an RV method and how its tag enters a table head. rv_method
 * maps the names, an empty one choosing that half's default; with_method_labels then swaps the
 * default tag in the head for the method's own.
 */
#include "sweep/rv_method.h"

#include <gtest/gtest.h>

#include <string>

namespace tremo {
namespace {

TEST(RvMethod, NamesTagsAndTheProgramsOwnMethod) {
  struct Row {
    const char *peak_factor, *integration, *tag;
    bool is_default;
  };
  const Row rows[] = {
      {"", "", "V76(useDK80eq2)", true},
      {"vanmarcke", "specified", "V76(useDK80eq2)", true},
      {"vanmarcke", "accurate", "V76(useDK80eq2)_accurate", false},
      {"", "accurate", "V76(useDK80eq2)_accurate", false},
      {"clh", "", "CLH56", false},
      {"davenport", "specified", "D64", false},
      {"dk85", "", "DK85", false},
      {"toro-mcguire", "accurate", "TM87_accurate", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.peak_factor) + "/" + r.integration);
    const RvMethod m = rv_method(r.peak_factor, r.integration);
    EXPECT_EQ(rv_method_tag(m), r.tag);
    EXPECT_EQ(m.is_default(), r.is_default);
  }
  // Names must match in full: cl, a mere prefix of clh, throws instead of selecting it.
  EXPECT_THROW(rv_method("cl", ""), rvt::ArgumentError);
  EXPECT_THROW(rv_method("", "fast"), rvt::ArgumentError);
}

// The labels naming the method keep their right ends where the default head has them.
TEST(RvMethod, LabelsStayOverTheirColumns) {
  const std::string head = "  damp               psa(cgs)_V76(useDK80eq2) fa:_wna"
                           "                 R2PF:V76(useDK80eq2) x";
  // The tag shrinks from 15 characters to 5, so the 15 blanks before psa become 25 and the later
  // columns stay put.
  const std::string clh = with_method_labels(head, rv_method("clh", ""));
  EXPECT_EQ(clh, "  damp                         psa(cgs)_CLH56 fa:_wna"
                 "                           R2PF:CLH56 x");
  EXPECT_EQ(clh.size(), head.size());
  // A longer tag takes blanks from before its label, down to one.
  const std::string acc = with_method_labels(head, rv_method("", "accurate"));
  EXPECT_EQ(acc, "  damp      psa(cgs)_V76(useDK80eq2)_accurate fa:_wna"
                 "        R2PF:V76(useDK80eq2)_accurate x");
  EXPECT_EQ(with_method_labels(head, rv_method("", "")), head);
  // Only one blank precedes this label and it must remain, so here the text grows by the 9
  // characters of _accurate.
  EXPECT_EQ(with_method_labels(" a(V76(useDK80eq2))", rv_method("", "accurate")),
            " a(V76(useDK80eq2)_accurate)");
}

}  // namespace
}  // namespace tremo
