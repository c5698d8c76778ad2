#include "model/banner.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace tremo {
namespace {

TEST(Banner, IsTheNameAndVersionLineBetweenTwoEmptyLines) {
  std::ostringstream out;
  banner(out);
  // 3 blanks, 17 asterisks, " TREMO, ", the version, " Version ", a blank, 24 asterisks.
  const std::string line =
      "   *****************"
      " TREMO, 08Jul22 Version "
      " ************************";
  EXPECT_EQ(out.str(), "\n" + line + "\n\n");
  EXPECT_EQ(line.size(), 69u);
}

}  // namespace
}  // namespace tremo
