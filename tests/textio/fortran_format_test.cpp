/*
 * Checks the text of Fortran-style formatted writes in two ways: against rows with a known result,
 * and against what gfortran prints for the same lists and values. For the second way a table of
 * cases is filled from fixed seeds, written to a file and read by a reference program, whose
 * output is cut at markers into one text per case. Texts and cases are then paired by position
 * alone, so table, file and output must keep the same order. The table also owns the characters
 * that its text values point to, so it has to outlive every use of its cases.
 */
#include "textio/fortran_format.h"
#include "support/scratch_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace tremo {
namespace {

// ---------------------------------------------------------------------------------------------
// Hand-derived cases: each expected text follows from the decimal value of the binary number and
// the field rules, worked out in the comment of the row.

struct Row {
  const char* list;
  std::vector<FmtValue> values;
  // Holds the line ends as well, since format_fmt ends each record, the last one too, with a
  // newline.
  const char* expected;
  const char* why;
};

// Uses EXPECT, so a wrong row is reported with its list and reason and the remaining rows still
// run.
void check_rows(const std::vector<Row>& rows) {
  for (const Row& r : rows) {
    EXPECT_EQ(format_fmt(r.list, r.values), r.expected) << r.list << "  (" << r.why << ")";
  }
}

// The f suffix is part of a case. 0.1f and 0.1 are different binary numbers and print different
// digits in F25.15, so dropping a suffix can change the expected text. When a number is too wide,
// the optional leading zero is given up first, and only then is the field filled with asterisks:
// 0.5f with three decimals gives 0.500 in width 5, .500 in width 4 and *** in width 3.
TEST(FormatFields, FixedPoint) {
  check_rows({
      {"F5.2", {0.125f}, " 0.12\n", "0.125 is exact in binary: a tie, to the even digit"},
      {"F5.2", {0.375f}, " 0.38\n", "exact tie, 7 is odd so 8"},
      {"F3.0", {2.5f}, " 2.\n", "exact tie at 2.5 goes to 2"},
      {"F5.2", {0.025f}, " 0.03\n", "0.025f is 0.0250000004 > the tie"},
      {"F5.2", {0.015f}, " 0.01\n", "0.015f is 0.0149999997 < the tie"},
      {"F5.3", {0.5f}, "0.500\n", "leading zero fits in 5"},
      {"F4.3", {0.5f}, ".500\n", "no room for the leading zero"},
      {"F3.3", {0.5f}, "***\n", ".500 needs 4"},
      {"F6.3", {-0.0001f}, "-0.000\n", "negative rounding to zero keeps its sign"},
      {"F5.3", {-0.0001f}, "-.000\n", "sign kept, zero dropped"},
      {"F4.3", {-0.0001f}, "****\n", "-.000 needs 5"},
      {"F6.3", {-0.0f}, "-0.000\n", "negative zero keeps its sign"},
      {"F2.0", {0.4f}, "0.\n", "d = 0: the zero is the only digit and is kept"},
      {"F1.0", {0.4f}, "*\n", "0. needs 2"},
      {"F8.2", {-1234.5f}, "-1234.50\n", "exactly 8"},
      {"F7.2", {-1234.5f}, "*******\n", "one short: asterisks across the field"},
      {"F6.2", {99.995f}, "100.00\n", "99.995f is 99.9950027: rounds up into a 6th character"},
      {"F5.2", {99.995f}, "*****\n", "same value in 5 characters"},
      {"F25.15", {0.1f}, "        0.100000001490116\n", "the exact digits of the float 0.1"},
      {"F25.15", {0.1}, "        0.100000000000000\n", "the double 0.1 is 0.1000000000000000055"},
      {"F0.3", {0.125f}, ".125\n", "F0.d: as narrow as possible, no leading zero"},
  });
}

// ES puts one nonzero digit before the point, E puts a zero there, so the same 1.5 has exponent
// +00 in ES and +01 in E. Rounding comes before the exponent is final: 9.9996 with three decimals
// becomes 10.000, which has to be written as 1.000E+01.
TEST(FormatFields, Exponent) {
  check_rows({
      {"ES10.3", {1234.5f}, " 1.234E+03\n", "1234.5 is exact: a tie, to the even 4"},
      {"ES10.3", {9.9996f}, " 1.000E+01\n", "rounding carries into the exponent"},
      {"ES10.3", {0.0f}, " 0.000E+00\n", "zero has exponent 0"},
      {"ES10.3", {-0.0f}, "-0.000E+00\n", "negative zero keeps its sign"},
      {"ES9.3", {-1.5f}, "*********\n", "-1.500E+00 needs 10"},
      {"ES8.0", {1.5f}, "  2.E+00\n", "d = 0 keeps the point; 1.5 ties to the even 2"},
      {"ES12.3", {1.0e-100}, "   1.000-100\n", "three exponent digits replace the E"},
      {"ES12.3", {1.0e38f}, "   1.000E+38\n", "largest float decade"},
      {"E10.3", {1.5f}, " 0.150E+01\n", "E form: 0.ddd"},
      {"E8.3", {1.5f}, ".150E+01\n", "no room for the leading zero"},
      {"E12.5", {1.0e100}, " 0.10000+101\n", "E form with a three-digit exponent"},
  });
}

// The number of decimals plays no part here, only the width. The long word is used if it fits with
// its sign, then the short one, then asterisks: negative infinity gives -Infinity in width 10,
// -Inf in width 8 and *** in width 3.
TEST(FormatFields, NotANumberAndInfinity) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  check_rows({
      {"F8.3", {nan}, "     NaN\n", "NaN right-aligned"},
      {"F2.0", {nan}, "**\n", "NaN needs 3"},
      {"F7.2", {inf}, "    Inf\n", "Infinity needs 8"},
      {"ES8.1", {inf}, "Infinity\n", "room for the long form"},
      {"F8.3", {-inf}, "    -Inf\n", "-Infinity needs 9"},
      {"ES10.3", {-inf}, " -Infinity\n", "room for the long form"},
      {"F3.0", {-inf}, "***\n", "-Inf needs 4"},
  });
}

// The blanks of a zero in I3.0 are characters of the field and stay in the line, unlike blanks
// from a trailing X, which are dropped. For A the width works both ways: a longer text loses its
// end, a shorter one is moved to the right.
TEST(FormatFields, IntegerLogicalText) {
  check_rows({
      {"I4", {-12}, " -12\n", "right-aligned with its sign"},
      {"I2", {123}, "**\n", "too wide"},
      {"I2", {-5}, "-5\n", "sign counts in the width"},
      {"I5.3", {-7}, " -007\n", "at least 3 digits"},
      {"I3.0", {0}, "   \n", "zero with no minimum digits is all blanks"},
      {"I0", {-45}, "-45\n", "as wide as needed"},
      {"I11", {std::numeric_limits<int>::min()}, "-2147483648\n", "most negative int"},
      {"L1,L3", {true, false}, "T  F\n", "right-aligned T/F"},
      {"A", {std::string_view("abc ")}, "abc \n", "as it stands"},
      {"A3", {std::string_view("abcdef")}, "abc\n", "its first w characters"},
      {"A6", {std::string_view("xy")}, "    xy\n", "blanks in front"},
  });
}

// When the list is used up and values remain, a new line starts at the last outermost group, or at
// the start of the list if it has no group. In the first row I2 takes 1 and the group takes 2 to
// 4; the next two lines use the group alone, so 5 to 10 come out three to a line without another
// I2. Output stops at the first data descriptor that finds no value, after any literals in front
// of it.
TEST(FormatLists, LiteralsBlanksGroupsAndReversion) {
  check_rows({
      {"1X,I2,3(1X,F5.2)", {1, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f, 10.f},
       "  1  2.00  3.00  4.00\n  5.00  6.00  7.00\n  8.00  9.00 10.00\n",
       "reversion to the last group with its repeat count"},
      {"1X,I2,' q',I3", {1, 2, 3, 4, 5}, "  1 q  2\n  3 q  4\n  5 q\n",
       "no group: reversion to the start; the literal before the next I is still written"},
      {"3F7.2", {1.f, 2.f}, "   1.00   2.00\n", "stops at the first F without a value"},
      {"2I3,2X", {1, 2, 3}, "  1  2\n  3\n", "blanks at the end of a line are not written"},
      {"'[',2I3,2X,']'", {1, 2}, "[  1  2  ]\n", "blanks followed by a literal are written"},
      {"I1,//,I1,2/I1", {1, 2, 3}, "1\n\n2\n\n3\n", "slashes end lines, with repeat counts"},
      {"I1,/", {1}, "1\n\n", "a slash after the last value still ends a line"},
      {"I1,:,'x',I1", {1}, "1\n", "colon ends the write when no values remain"},
      {"'abc',I3,'def'", {}, "abc\n", "no values: literals up to the first data descriptor"},
      {"('it''s',\"a\"\"b\",I2)", {7}, "it'sa\"b 7\n", "doubled quotes inside literals"},
      {"( 1x , es 10.3 , 2 ( 1X, f 5.2 ) )", {1.5f, 0.25f, 0.5f},
       "  1.500E+00  0.25  0.50\n", "blanks and lower case are ignored"},
      {"2(I2,2(1X,I1)),'e'", {1, 2, 3, 4, 5, 6, 7}, " 1 2 3 4 5 6e\n 7\n",
       "nested groups; reversion to the outer group"},
  });
}

TEST(FormatLists, EnclosingParenthesesAreOptional) {
  const std::vector<FmtValue> v{1, 2.5f, 3, 4.5f};
  EXPECT_EQ(format_fmt("(I2,F5.1)", v), format_fmt("I2,F5.1", v));
  // The outer pair is not a group to return to by itself: the third value goes to I2 again, which
  // is why it must be an int.
  EXPECT_EQ(format_fmt("(I2,F5.1)", v), " 1  2.5\n 3  4.5\n");
  // Two groups side by side are not an enclosing pair: reversion goes to the second.
  const std::vector<FmtValue> w{1, 2.5f, 3.5f};
  // Removing the first and last character without checking that they match would leave
  // "I2),(F5.1", which is no list. After 1 and 2.5 only the second group repeats, so 3.5 starts a
  // new line in F5.1.
  EXPECT_EQ(format_fmt("(I2),(F5.1)", w), " 1  2.5\n  3.5\n");
}

TEST(FormatLists, MalformedListsAndWrongValuesThrow) {
  // The cases fall into three kinds: lists that cannot be read, such as F7 without decimals or an
  // open quote; values of the wrong type for their field; and lists that could never use up their
  // values. In "I2,(1X)" the group to return to takes no data, so without the exception the second
  // value would be repeated for without end.
  const std::vector<std::pair<const char*, std::vector<FmtValue>>> bad{
      {"F7", {1.0f}},        {"(I3", {1}},         {"I3)", {1}},         {"Q5", {1}},
      {"'abc", {}},          {"E8.0", {1.0f}},     {"I3.4", {1}},        {"I3", {1.5f}},
      {"F6.2", {1}},         {"A4", {3}},          {"L2", {1}},          {"'x'", {1}},
      {"I2,(1X)", {1, 2}},   {"3", {1}},           {"0(I2)", {1}},
  };
  for (const auto& [list, values] : bad) {
    EXPECT_THROW(format_fmt(list, values), std::invalid_argument) << list;
  }
}

TEST(FormatLists, HelpersTakeScalarsContainersAndOtherIntegerTypes) {
  const std::vector<float> xs{1.0f, 2.0f};
  const std::array<int, 2> ks{3, 4};
  const std::size_t n = 2;
  // A container counts as one value per element, so the four arguments give six values: one for
  // I2, two for 2F5.1, one for A and two for 2I2.
  EXPECT_EQ(format_line("I2,2F5.1,1X,A,2I2", n, xs, std::string("ab"), ks),
            " 2  1.0  2.0 ab 3 4\n");
  std::ostringstream out;
  write_fmt(out, "1X,F5.3,1X,ES11.5,1X,F6.3", 0.05f, 0.1f, 6.0f);
  EXPECT_EQ(out.str(), " 0.050 1.00000E-01  6.000\n");
  std::string acc = "x";
  const FmtValue one[] = {1};
  append_fmt(acc, "I2", one);
  // The text already in the string stays, and the new line goes behind it.
  EXPECT_EQ(acc, "x 1\n");
  // format_text: the line without its line end; a record break inside stays.
  EXPECT_EQ(format_text("A,I3", " n =", 7), " n =  7");
  // Only the last line end is removed; the one made by the slash separates the two records and has
  // to stay.
  EXPECT_EQ(format_text("I2/I2", 1, 2), " 1\n 2");
}

// ---------------------------------------------------------------------------------------------
// Differential test: the same write statements performed by gfortran (fmt_oracle.f90) and by the
// C++ layer must give the same text byte for byte.

struct OracleCase {
  std::string list;  // with its parentheses, as the Fortran program reads it
  // Has to agree with the kinds and order of the values, because the Fortran program needs to know
  // the type of each item in its output list.
  int shape;         // item order in the Fortran output list (see fmt_oracle.f90)
  // Text values are views, so their characters must live elsewhere for as long as the case is
  // used; OracleTable::keep provides that place.
  std::vector<FmtValue> values;
};

class OracleTable {
 public:
  // Stores the string and returns a view of the stored copy. Text built on the fly must go through
  // here, or the view would point to a temporary that is already gone.
  std::string_view keep(std::string s) { return texts_.emplace_back(std::move(s)); }
  void add(std::string list, int shape, std::vector<FmtValue> values) {
    cases_.push_back({std::move(list), shape, std::move(values)});
  }
  const std::vector<OracleCase>& cases() const { return cases_; }

  // Each case is a line with the list, a line with shape and number of values, then one tagged
  // entry per value. The stream is closed on return, so the file is complete before the reference
  // program starts.
  void write(const std::filesystem::path& path) const {
    std::ofstream f(path);
    for (const OracleCase& c : cases_) {
      f << c.list << '\n' << c.shape << ' ' << c.values.size() << '\n';
      for (const FmtValue& v : c.values) {
        if (const auto* x = std::get_if<float>(&v)) {
          // The bits are written as a signed integer, so no decimal conversion can change the
          // value and negative zero, NaN and subnormals arrive intact. For example 1.0f is written
          // as 1065353216 and -1.0f as -1082130432.
          f << "r " << std::bit_cast<std::int32_t>(*x) << '\n';
        } else if (const auto* y = std::get_if<double>(&v)) {
          f << "d " << std::bit_cast<std::int64_t>(*y) << '\n';
        } else if (const auto* i = std::get_if<int>(&v)) {
          f << "i " << *i << '\n';
        } else if (const auto* b = std::get_if<bool>(&v)) {
          f << "l " << (*b ? 1 : 0) << '\n';
        } else {
          const auto s = std::get<std::string_view>(v);
          // The length comes first so that an empty text and trailing blanks can be told apart
          // when the line is read back.
          f << "a " << s.size() << '\n' << s << '\n';
        }
      }
    }
  }

 private:
  // A deque does not move its elements when it grows at the end, so earlier views stay valid. In a
  // vector, growth would move short strings together with their characters and leave those views
  // dangling.
  std::deque<std::string> texts_;
  std::vector<OracleCase> cases_;
};

// The fixed seed gives the same values on each run with the same standard library, so a failure
// can be repeated. The distributions may give other numbers with another library.
std::vector<float> oracle_floats() {
  std::mt19937 rng(20210225);
  std::vector<float> v;
  const float inf = std::numeric_limits<float>::infinity();
  for (float x : {0.0f, 1.0f, 0.5f, 0.05f, 0.005f, 0.0005f, 0.125f, 0.375f, 2.5f, 3.5f, 0.25f,
                  0.75f, 1.5f, 12.5f, 0.0625f, 1234.5f, 9.5f, 9.95f, 9.995f, 99.995f, 999.95f,
                  9999.5f, 0.0001f, 0.0004f, 0.0005f, 0.0006f, 1e-38f, 1e38f, 3.4e38f, 1e10f,
                  1e20f, 1e-10f, 1e-30f, 9.9996f, 0.99995f, 981.0f, 0.001019368f,
                  std::numeric_limits<float>::min(), std::numeric_limits<float>::denorm_min(),
                  std::numeric_limits<float>::max(), inf, std::numeric_limits<float>::quiet_NaN()}) {
    v.push_back(x);
    // The sign is tested apart from the size: this adds negative zero, negative infinity and a NaN
    // with its sign bit changed.
    v.push_back(-x);
  }
  // Values next to the halfway points of fixed and scientific rounding, and the exact ties.
  std::uniform_int_distribution<int> kd(0, 99999);
  for (int d = 0; d <= 6; ++d) {
    for (int i = 0; i < 40; ++i) {
      // With d = 2 and a draw of 12 this is 12.5/100 = 0.125, halfway between 0.12 and 0.13. Most
      // such values are not exact in binary, so the float and its two neighbours put cases on both
      // sides of the halfway point.
      const double tie = (kd(rng) + 0.5) / std::pow(10.0, d);
      const float x = static_cast<float>(tie);
      v.push_back(x);
      v.push_back(std::nextafter(x, inf));
      v.push_back(std::nextafter(x, -inf));
    }
  }
  for (int i = 0; i < 200; ++i) {
    const int k = kd(rng);
    const int j = 1 + i % 10;
    // k is below 2^17 and fits the 24-bit significand of a float, so the cast does not round. k =
    // 5 and j = 2 give exactly 1.25, a true tie at one decimal.
    v.push_back(static_cast<float>(std::ldexp(k, -j)));  // dyadic: many exact ties
  }
  // Just at and beyond the width of a field: 9.9995, 99.995, ... and their neighbours.
  for (int k = 0; k <= 12; ++k) {
    for (int n = 1; n <= 6; ++n) {
      // This equals 10^k - 0.5*10^-n: k = 1 and n = 3 give 9.9995, which rounds to 10.000 at three
      // decimals and needs one more character. For large k the float spacing is wider than the
      // half unit and the cast gives 10^k itself, as for k = 8.
      const float x = static_cast<float>(std::pow(10.0, k) * (1.0 - 0.5 * std::pow(10.0, -n - k)));
      v.push_back(x);
      v.push_back(std::nextafter(x, inf));
      v.push_back(-x);
    }
  }
  // Random magnitudes over many decades, and random bit patterns.
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  std::uniform_int_distribution<int> dec(-12, 12);
  std::uniform_int_distribution<std::uint32_t> bits;
  for (int i = 0; i < 1500; ++i) {
    const double x = mant(rng) * std::pow(10.0, dec(rng));
    v.push_back(static_cast<float>(i % 2 ? x : -x));
  }
  // Any 32-bit pattern may come up, including subnormals, infinities and NaNs with various
  // payloads.
  for (int i = 0; i < 800; ++i) v.push_back(std::bit_cast<float>(bits(rng)));
  return v;
}

std::vector<double> oracle_doubles() {
  std::mt19937_64 rng(1021);
  std::vector<double> v;
  for (double x : {0.0, 0.1, 0.125, 2.5, 1.005, 1.125, 1.135, 9.9995, 1e-100, 1e100, 1e200,
                   1e-300, 1e300, 1e-320, std::numeric_limits<double>::max(),
                   std::numeric_limits<double>::min(), std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    v.push_back(x);
    v.push_back(-x);
  }
  std::uniform_real_distribution<double> mant(1.0, 10.0);
  std::uniform_int_distribution<int> dec(-12, 12);
  std::uniform_int_distribution<int> wide(-320, 308);
  std::uniform_int_distribution<std::uint64_t> bits;
  for (int i = 0; i < 700; ++i) {
    // Every third value takes its exponent from the wide range, which reaches subnormals at the
    // low end and three-digit exponents on both sides. At 308 a factor above about 1.8 overflows
    // to infinity, which is a valid case too.
    const double x = mant(rng) * std::pow(10.0, i % 3 ? dec(rng) : wide(rng));
    v.push_back(i % 2 ? x : -x);
  }
  for (int i = 0; i < 300; ++i) v.push_back(std::bit_cast<double>(bits(rng)));
  std::uniform_int_distribution<int> kd(0, 99999);
  for (int d = 0; d <= 8; ++d) {
    for (int i = 0; i < 20; ++i) v.push_back((kd(rng) + 0.5) / std::pow(10.0, d));
  }
  return v;
}

std::vector<int> oracle_ints() {
  std::vector<int> v{0,     1,      -1,      9,       10,      -9,         -10,       99,
                     100,   -99,    -100,    999,     12345,   -12345,     99999,     100000,
                     -99999, 2147483647, std::numeric_limits<int>::min()};
  std::mt19937 rng(7);
  std::uniform_int_distribution<int> small(-2000, 2000);
  std::uniform_int_distribution<int> any(std::numeric_limits<int>::min(),
                                         std::numeric_limits<int>::max());
  // Two of three values are small enough to fit common widths; the third comes from the full range
  // and mostly overflows narrow fields.
  for (int i = 0; i < 300; ++i) v.push_back(i % 3 ? small(rng) : any(rng));
  return v;
}

template <class T>
std::vector<FmtValue> as_values(const std::vector<T>& xs) {
  // Each element becomes the alternative of its own type, which later decides the tag written to
  // the file.
  return std::vector<FmtValue>(xs.begin(), xs.end());
}

// Builds all cases in a fixed order. The layouts below draw from one generator, so a new draw in
// the middle changes the values of the cases after it. Returning the table moves it at most, which
// leaves the kept texts where they are; a copy would still hold views into the original.
OracleTable oracle_table() {
  OracleTable t;
  const auto floats = as_values(oracle_floats());
  const auto doubles = as_values(oracle_doubles());
  const auto ints = as_values(oracle_ints());

  // Each list with one descriptor takes every value in turn, one line each, by reversion.
  for (const char* f : {"F1.0", "F2.0", "F3.0", "F6.0", "F2.1", "F3.1", "F4.1", "F9.1", "F3.2",
                        "F4.2", "F5.2", "F7.2", "F11.2", "F4.3", "F5.3", "F6.3", "F8.3", "F10.4",
                        "F12.6", "F15.8", "F20.10", "F25.15", "F40.30", "F0.0", "F0.3",
                        "ES5.0", "ES6.0", "ES7.1", "ES8.1", "ES9.3", "ES10.3", "ES11.4",
                        "ES11.5", "ES12.5", "ES13.6", "ES14.7", "ES20.12", "ES30.20", "E6.1",
                        "E7.1", "E8.3", "E9.3", "E10.3", "E11.4", "E12.5", "E14.7"}) {
    t.add(std::string("(") + f + ")", 1, floats);
  }
  for (const char* f : {"F5.2", "F8.3", "F12.5", "F25.15", "F30.2", "ES10.3", "ES11.4",
                        "ES12.5", "ES24.16", "E10.3", "E12.5"}) {
    t.add(std::string("(") + f + ")", 2, doubles);
  }
  for (const char* f : {"I1", "I2", "I3", "I5", "I6", "I11", "I12", "I0", "I4.2", "I5.5",
                        "I3.0", "I1.0", "I6.3", "1X,I5"}) {
    t.add(std::string("(") + f + ")", 3, ints);
  }
  t.add("(L1)", 4, {true, false});
  t.add("(L2,L3)", 4, {true, false, false, true, true});
  t.add("(3L4)", 4, {false, true, true, false});
  std::vector<FmtValue> texts;
  for (const char* s : {"", "a", "abc", "abcdef", " lead", "trail ", "with,comma", "it's", "/"}) {
    texts.push_back(t.keep(s));
  }
  for (const char* f : {"(A)", "(A1)", "(A3)", "(A5)", "(A8)", "(1X,A)", "(2A4)", "(A,'|')"}) {
    t.add(f, 5, texts);
  }

  // Layouts of several fields, reversion, termination, literals, blanks and slashes.
  std::mt19937 rng(99);
  std::uniform_int_distribution<std::size_t> pick(0, floats.size() - 1);
  auto some_floats = [&](int n) {
    std::vector<FmtValue> v;
    for (int i = 0; i < n; ++i) v.push_back(floats[pick(rng)]);
    return v;
  };
  for (int n = 0; n <= 12; ++n) {
    // The braces make a vector with the single value n, not n elements. The value is printed
    // first, so each layout shows how many floats should follow.
    std::vector<FmtValue> v{n};
    for (const FmtValue& x : some_floats(n)) v.push_back(x);
    // n = 0 stops after the integer, n = 3 fills the line exactly, and n = 4 puts the last float
    // on a second line made by the group alone.
    t.add("(1X,I2,3(1X,F5.2))", 6, v);
    t.add("(1X,I3,':',2(1X,ES10.3),' end')", 6, v);
    t.add("(I4,3X,2(F6.1,2X))", 6, v);
    t.add("((1X,I2),2(1X,F5.2))", 6, v);
    t.add("(I3,(F6.2))", 6, v);
  }
  for (int m = 0; m <= 5; ++m) {
    std::vector<FmtValue> pairs;
    for (int i = 0; i < m; ++i) {
      pairs.push_back(floats[pick(rng)]);
      // Integers are taken at fixed steps instead of by a draw, so they do not depend on the
      // generator's state.
      pairs.push_back(ints[static_cast<std::size_t>(i * 37) % ints.size()]);
    }
    for (const char* f : {"(F6.2,I4)", "(2(F6.2,I4),2X)", "('[',F6.2,'|',I4,']')",
                          "(F6.2,:,' sep ',I4)", "(F6.2,I4,/)", "(F6.2,3X,I4,2X)",
                          "(1x,es10.3,i3)", "( 1X , ES 10.3 , 2X, I 4 )", "(F8.3/I5)",
                          "('x',2(1X,F7.2,1X,I3),' y')"}) {
      t.add(f, 7, pairs);
    }
    std::vector<FmtValue> triples;
    for (int i = 0; i < m; ++i) {
      triples.push_back(ints[static_cast<std::size_t>(i * 11) % ints.size()]);
      for (const FmtValue& x : some_floats(2)) triples.push_back(x);
    }
    t.add("(2(I3,F6.2,F6.2),'|')", 9, triples);
    t.add("(1X,I2,1X,F5.2,1X,F5.2)", 9, triples);
    std::vector<FmtValue> labelled{t.keep(" name:")};
    for (const FmtValue& x : some_floats(2 * m)) labelled.push_back(x);
    t.add("(A,3(1X,ES10.3))", 8, labelled);
    t.add("(A10,(1X,F8.3))", 8, labelled);
    std::vector<FmtValue> mixed{t.keep("row"), m, m % 2 == 0};
    for (const FmtValue& x : some_floats(m + 2)) mixed.push_back(x);
    // The first line holds four floats. With m = 5 there are seven, and the other three go on a
    // second line that repeats only the last group, without text, integer or logical.
    t.add("(A,1X,I5,1X,L2,4(1X,F7.2))", 10, mixed);
    std::vector<FmtValue> named;
    for (int i = 0; i < m; ++i) {
      // Texts of zero to four letters run up to the full width of A4. They are temporaries, so
      // they have to be kept in the table.
      named.push_back(t.keep(std::string(static_cast<std::size_t>(i), 'n')));
      named.push_back(i * 101);
    }
    t.add("(2(A4,I3),'x')", 11, named);
    std::vector<FmtValue> dr;
    for (int i = 0; i < m; ++i) {
      dr.push_back(doubles[static_cast<std::size_t>(i * 53) % doubles.size()]);
      dr.push_back(floats[pick(rng)]);
    }
    t.add("(F12.5,1X,F8.3)", 12, dr);
    t.add("(ES12.5,1X,ES12.5)", 12, dr);
  }
  // A layout of the suite: damping, period, magnitude.
  t.add("(1X,F5.3,1X,ES11.5,1X,F6.3)", 1, some_floats(300));
  t.add("('it''s',I3,\"a\"\"b\")", 3, {1, 2});
  t.add("('abc',I3,'def')", 3, {});
  t.add("(I1,//,I1,2/I1)", 3, {1, 2, 3});
  t.add("(I1,/)", 3, {1});
  t.add("(I2,3X,/,'x')", 3, {1});
  t.add("(2I3,2X)", 3, {1, 2, 3, 4, 5});
  t.add("(I2,X,I2)", 3, {1, 2, 3});
  t.add("(1X,I2,2(1X,I1),'z',1X,I1)", 3, {1, 2, 3, 4, 5, 6, 7, 8});
  t.add("(2(I2,2(1X,I1)),'e')", 3, {1, 2, 3, 4, 5, 6, 7, 8, 9});
  t.add("(A1,3X,A)", 5, {t.keep("1"), t.keep("")});
  return t;
}

// Binary mode keeps line ends as they are for a comparison by bytes. A file that cannot be opened
// gives an empty string, which the check on the number of texts then catches.
std::string read_file(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string describe(const FmtValue& v) {
  std::ostringstream s;
  // 17 significant digits identify any double, and so any float, without doubt.
  s.precision(17);
  std::visit([&](const auto& x) { s << x; }, v);
  return s.str();
}

TEST(FormatOracle, SameTextAsGfortran) {
  // The reference writer is compiled into the build folder when gfortran is at hand.
  const std::string exe = TREMO_FMT_ORACLE;
  if (exe.empty()) {
    GTEST_SKIP() << "gfortran was not found when the build was configured (install gfortran, "
                    "then run cmake again)";
  }
  const testing::ScratchFolder scratch("tremo_fmt_oracle");
  const std::filesystem::path& dir = scratch.path();
  const OracleTable table = oracle_table();
  table.write(dir / "cases.txt");
  // The single quotes keep paths with blanks in one piece when the shell reads the command.
  const std::string run = "'" + exe + "' '" + (dir / "cases.txt").string() + "' > '" +
                          (dir / "out.txt").string() + "'";
  ASSERT_EQ(std::system(run.c_str()), 0) << run;
  const std::string ref = read_file(dir / "out.txt");

  // Split gfortran's output into the text of each write statement.
  std::vector<std::string> texts;
  std::size_t pos = 0;
  while (pos < ref.size()) {
    // Each statement's text follows a line "@@". If it is not found here, the pieces would no
    // longer belong to their cases, so the test ends at once.
    ASSERT_EQ(ref.compare(pos, 3, "@@\n"), 0) << "marker expected at " << pos;
    pos += 3;
    std::size_t next = pos;
    while (next < ref.size() && ref.compare(next, 3, "@@\n") != 0) {
      // Moves from line start to line start, so a marker counts only as a line of its own. In
      // "@@\n 1\n 2\n@@\n" the search goes from 3 to 6 to 9, and the first text is " 1\n 2\n".
      next = ref.find('\n', next) + 1;
    }
    texts.push_back(ref.substr(pos, next - pos));
    pos = next;
  }
  // Must hold before the loop, which uses the same index for texts and cases.
  ASSERT_EQ(texts.size(), table.cases().size());

  std::size_t lines = 0, failures = 0;
  for (std::size_t k = 0; k < texts.size(); ++k) {
    const OracleCase& c = table.cases()[k];
    const std::string mine = format_fmt(c.list, c.values);
    lines += static_cast<std::size_t>(std::count(mine.begin(), mine.end(), '\n'));
    if (mine == texts[k]) continue;
    // Report the first differing line with the values of the statement.
    std::istringstream a(mine), b(texts[k]);
    std::string la, lb;
    int ln = 0;
    while (true) {
      const bool ga = static_cast<bool>(std::getline(a, la));
      const bool gb = static_cast<bool>(std::getline(b, lb));
      ++ln;
      if (!ga && !gb) break;
      // The second condition covers one side ending early, when the other still has a line to
      // show.
      if (la != lb || ga != gb) break;
    }
    std::string vals;
    for (std::size_t i = 0; i < c.values.size() && i < 12; ++i) vals += describe(c.values[i]) + " ";
    // In a list with one descriptor, line n shows value n, so this finds the value at fault. In
    // other layouts there may be more lines than values: (I1,/) makes two lines from one value,
    // and the message then shows a dash.
    const std::size_t at = static_cast<std::size_t>(ln - 1);
    // All failures are counted, but only the first 20 are printed, so that one wrong rule does not
    // flood the log.
    if (++failures <= 20) {
      ADD_FAILURE() << c.list << " line " << ln << ": C++ '" << la << "' gfortran '" << lb
                    << "' (values " << vals << (c.values.size() > 12 ? "...; " : "; ")
                    << "value " << ln << ": "
                    << (at < c.values.size() ? describe(c.values[at]) : "-") << ")";
    }
  }
  EXPECT_EQ(failures, 0u);
  // The float lists alone give 46 * 3658 = 168268 lines. A much smaller count means that lists or
  // values were lost and the agreement above proves little.
  EXPECT_GT(lines, 100000u);  // the table is the size it was meant to be
}

}  // namespace
}  // namespace tremo
