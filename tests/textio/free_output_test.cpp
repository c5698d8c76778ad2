/*
 * Pins the text that shortest_float gives a float and the lines that write_free builds from mixed
 * arguments. A table and random bit patterns test shortest_float alone. The last test sends five
 * write_free calls to one stream, so its expected string is their lines in call order.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <span>
#include <sstream>
#include <vector>

#include "textio/list_directed.h"

namespace tremo {
namespace {

TEST(ShortestFloat, ReadableForms) {
  struct Case {
    float v;
    const char* text;
  };
  const float inf = std::numeric_limits<float>::infinity();
  // The table brackets the change to exponent form: 1.0e-4 stays "0.0001" but 9.9e-5 does not, and
  // 1234567.0 stays plain but 1.0e7 does not.
  const Case cases[] = {
      {0.05f, "0.05"},          {1500.0f, "1500.0"},       {1.5e-7f, "1.5E-07"},
      {0.0f, "0.0"},            {-0.0f, "-0.0"},           {0.1f, "0.1"},
      {-2.5f, "-2.5"},          {1.0e-4f, "0.0001"},       {9.9e-5f, "9.9E-05"},
      {1234567.0f, "1234567.0"}, {1.0e7f, "1.0E+07"},      {1.0e25f, "1.0E+25"},
      {0.001019368f, "0.001019368"},  // the reciprocal of g as the suite stores it
      {std::numeric_limits<float>::max(), "3.4028235E+38"},
      {std::numeric_limits<float>::denorm_min(), "1.0E-45"},
      {inf, "Infinity"},        {-inf, "-Infinity"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN"},
  };
  for (const Case& c : cases) EXPECT_EQ(shortest_float(c.v), c.text) << c.text;
}

// Every finite float comes back bit for bit from its text, and the text reads as a real.
TEST(ShortestFloat, RoundTripsAndLooksLikeAReal) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<std::uint32_t> bits;
  int checked = 0;
  while (checked < 20000) {
    const float v = std::bit_cast<float>(bits(rng));
    // Infinities and NaNs are skipped uncounted, so 20000 finite values are still checked.
    if (!std::isfinite(v)) continue;
    const std::string s = shortest_float(v);
    ASSERT_NE(s.find_first_of(".E"), std::string::npos) << s;
    char* end = nullptr;
    const float back = std::strtof(s.c_str(), &end);
    ASSERT_EQ(*end, '\0') << s;
    // Comparing bits tells -0.0 from 0.0, which == would treat as equal.
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(v)) << s;
    ++checked;
  }
}

TEST(WriteFree, OneBlankBeforeEachNumberTextAsItStands) {
  std::ostringstream out;
  write_free(out, 3, -7, 0.05f, true, false, 2.5);
  // Two blanks follow "iflag =" in the result: the text's own and the one put before 7.
  write_free(out, " In rmod_calc, iflag = ", 7, " is not valid; QUITTING");
  write_free(out);
  const std::vector<float> kappas{0.04f, 0.1f};
  write_free(out, 2, std::span<const float>(kappas));
  write_free(out, 0.1, 1.0e30);  // doubles are written as the float they round to
  EXPECT_EQ(out.str(),
            " 3 -7 0.05 T F 2.5\n"
            " In rmod_calc, iflag =  7 is not valid; QUITTING\n"
            "\n"
            " 2 0.04 0.1\n"
            " 0.1 1.0E+30\n");
}

}  // namespace
}  // namespace tremo
