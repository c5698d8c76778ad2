// Expected values follow a Fortran list-directed READ (checked against gfortran) and the
// correctly rounded single-precision value of each decimal constant.
#include "textio/list_directed.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <string>

#include "textio/records.h"
#include "run/stop.h"

namespace tremo {
namespace {

constexpr int kUnset = -7;

RecordReader text(std::string_view s) { return RecordReader::from_text(s, "in.ctl"); }

std::string next_record(RecordReader& r) {
  std::string rec;
  return r.next(rec) ? rec : "<eof>";
}

struct IntCase {
  const char* text;
  std::array<int, 3> values;
  ReadStatus status;
  int line;              // line of the outcome
  const char* after;     // the record the next read starts with
  const char* detail = "";
};

TEST(ReadList, IntegersFollowTheListDirectedRules) {
  const auto ok = ReadStatus::ok;
  const auto err = ReadStatus::error;
  const auto eof = ReadStatus::end_of_file;
  const IntCase cases[] = {
      {"1 2 3\nnext", {1, 2, 3}, ok, 1, "next"},
      {"1,2,3\nnext", {1, 2, 3}, ok, 1, "next"},
      {" 1 ,  2 ,3 \nnext", {1, 2, 3}, ok, 1, "next"},
      {"1\t2\t3\nnext", {1, 2, 3}, ok, 1, "next"},
      // Over several records, empty ones skipped, the rest of the last record ignored.
      {"1\n\n   \n2 3 4 5\nnext", {1, 2, 3}, ok, 4, "next"},
      {"1,\n2\n3 9\nnext", {1, 2, 3}, ok, 3, "next"},
      {"1 2 3 4\n", {1, 2, 3}, ok, 1, "<eof>"},
      // Repeat counts and null values.
      {"3*4\nnext", {4, 4, 4}, ok, 1, "next"},
      {"2*5 6\nnext", {5, 5, 6}, ok, 1, "next"},
      {"1 5*2\nnext", {1, 2, 2}, ok, 1, "next"},
      {"1,,3\nnext", {1, kUnset, 3}, ok, 1, "next"},
      {"1, ,3\nnext", {1, kUnset, 3}, ok, 1, "next"},
      {",5\n6\nnext", {kUnset, 5, 6}, ok, 2, "next"},
      {"1,\n,2\nnext", {1, kUnset, 2}, ok, 2, "next"},
      {",,,\nnext", {kUnset, kUnset, kUnset}, ok, 1, "next"},
      {"1,2,3,\nnext", {1, 2, 3}, ok, 1, "next"},
      {"2* 9\nnext", {kUnset, kUnset, 9}, ok, 1, "next"},
      {"2*,7\nnext", {kUnset, kUnset, 7}, ok, 1, "next"},
      {"1 2 2*\nnext", {1, 2, kUnset}, ok, 1, "next"},
      // The slash ends the read; remaining items keep their values.
      {"1 2 /\nnext", {1, 2, kUnset}, ok, 1, "next"},
      {"1 2/ 3\nnext", {1, 2, kUnset}, ok, 1, "next"},
      {"1/2\nnext", {1, kUnset, kUnset}, ok, 1, "next"},
      {"\n  \n/\nnext", {kUnset, kUnset, kUnset}, ok, 3, "next"},
      {"+5 -0 -2147483648\n", {5, 0, std::numeric_limits<int>::min()}, ok, 1, "<eof>"},
      // Errors: the items before the bad token are filled, the line is the bad token's.
      {"1 2 2.5\n", {1, 2, kUnset}, err, 1, "<eof>", "\"2.5\" is not an integer"},
      {"1 2\nabc\nnext", {1, 2, kUnset}, err, 2, "next", "\"abc\" is not an integer"},
      {"1 2 1e3\n", {1, 2, kUnset}, err, 1, "<eof>", "\"1e3\" is not an integer"},
      {"5. 1 1\n", {kUnset, kUnset, kUnset}, err, 1, "<eof>", "\"5.\" is not an integer"},
      {"1 3x 1\n", {1, kUnset, kUnset}, err, 1, "<eof>", "\"3x\" is not an integer"},
      {"1 - 1\n", {1, kUnset, kUnset}, err, 1, "<eof>", "\"-\" is not an integer"},
      {"1 '2' 1\n", {1, kUnset, kUnset}, err, 1, "<eof>", "\"2\" is not an integer"},
      {"1 2 2147483648\n", {1, 2, kUnset}, err, 1, "<eof>",
       "\"2147483648\" is out of the range of an integer"},
      {"1 2 0*3\n", {1, 2, kUnset}, err, 1, "<eof>", "\"0*3\" has a zero repeat count"},
      // End of file before the list is filled: the line after the last.
      {"1 2\n", {1, 2, kUnset}, eof, 2, "<eof>", "end of file"},
      {"1 2\n\n\n", {1, 2, kUnset}, eof, 4, "<eof>", "end of file"},
      {"", {kUnset, kUnset, kUnset}, eof, 1, "<eof>", "end of file"},
  };
  for (const auto& c : cases) {
    RecordReader r = text(c.text);
    int a = kUnset, b = kUnset, d = kUnset;
    const ReadOutcome out = try_read_list(r, {a, b, d});
    EXPECT_EQ(out.status, c.status) << c.text;
    EXPECT_EQ(out.line, c.line) << c.text;
    EXPECT_EQ(out.detail, c.detail) << c.text;
    EXPECT_EQ((std::array<int, 3>{a, b, d}), c.values) << c.text;
    EXPECT_EQ(next_record(r), c.after) << c.text;
  }
}

TEST(ReadList, RealsTakeTheFortranForms) {
  struct Case {
    const char* token;
    float value;
  };
  const Case cases[] = {
      {"1", 1.0f},          {"1.", 1.0f},          {".5", 0.5f},         {"1e3", 1000.0f},
      {"1.5D-2", 1.5e-2f},  {"+2", 2.0f},          {"-.5e-2", -0.005f},  {"1E+03", 1000.0f},
      {"1.5+3", 1500.0f},   {"1.5-3", 1.5e-3f},    {"1.5q2", 150.0f},    {"-0", -0.0f},
      {"0.1", 0.1f},        {"2.5e-1", 0.25f},     {"007", 7.0f},        {"-5.e+2", -500.0f},
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"1e-46", 0.0f},      {"-1e-46", -0.0f},     {"1e-40", 1e-40f},
      {"1e-99999999999", 0.0f},
      // Rounded once, from the decimal: just above the midpoint of 1 and the next float.
      {"1.0000000596046448", std::nextafter(1.0f, 2.0f)},
      {"1.000000059604644775390625", 1.0f},  // the midpoint itself goes to even
  };
  for (const auto& c : cases) {
    RecordReader r = text(c.token);
    float v = -7.0f;
    const ReadOutcome out = try_read_list(r, {v});
    ASSERT_EQ(out.status, ReadStatus::ok) << c.token << " " << out.detail;
    EXPECT_EQ(v, c.value) << c.token;
    EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.token;
  }

  RecordReader r = text("1e39 0.1");
  double big = 0, d = 0;
  ASSERT_EQ(try_read_list(r, {big, d}).status, ReadStatus::ok);
  EXPECT_EQ(big, 1e39);  // beyond single precision, within double
  EXPECT_EQ(d, 0.1);     // a double item keeps double precision
}

// No model value may be infinite or not a number: such a token is an input error, named with
// its file and line, and the item keeps its value.
TEST(ReadList, NonFiniteRealsAreErrors) {
  struct Case {
    const char* token;
    const char* detail;
  };
  const Case cases[] = {
      {"nan", "\"nan\" is not a finite number"},
      {"-NaN", "\"-NaN\" is not a finite number"},
      {"nan(0x1)", "\"nan(0x1)\" is not a finite number"},
      {"inf", "\"inf\" is not a finite number"},
      {"+Infinity", "\"+Infinity\" is not a finite number"},
      {"-inf", "\"-inf\" is not a finite number"},
      {"1e39", "\"1e39\" is beyond the range of a single-precision number"},
      {"-1E+51", "\"-1E+51\" is beyond the range of a single-precision number"},
      {"1e999", "\"1e999\" is beyond the range of a single-precision number"},
      {"3.4028236e38", "\"3.4028236e38\" is beyond the range of a single-precision number"},
      {"1.5+99999", "\"1.5+99999\" is beyond the range of a single-precision number"},
  };
  for (const auto& c : cases) {
    RecordReader r = RecordReader::from_text(std::string("1\n2 ") + c.token + " 3", "in.ctl");
    std::string rec;
    r.next(rec);
    float a = -7, b = -7, v = -7;
    const ReadOutcome out = try_read_list(r, {a, b, v});
    EXPECT_EQ(out.status, ReadStatus::error) << c.token;
    EXPECT_EQ(out.line, 2) << c.token;
    EXPECT_EQ(out.detail, c.detail) << c.token;
    EXPECT_EQ(a, 2.0f);
    EXPECT_EQ(b, -7.0f) << c.token;
    EXPECT_EQ(input_error_text(r, out.line, "3 numbers", out.detail),
              " Error reading file \"in.ctl\", line 2: expected 3 numbers (" +
                  std::string(c.detail) + "); QUITTING");
  }
  RecordReader r = text("1e999 nan");
  double d = -7;
  EXPECT_EQ(try_read_list(r, {d}).detail,
            "\"1e999\" is beyond the range of a double-precision number");
}

// A token is quoted with at most 40 of its characters and its unprintable bytes escaped, so a
// huge or binary token still gives one short line.
TEST(ReadList, QuotedTokensAreShortAndPrintable) {
  const std::string huge(100000, '7');
  std::string junk = "1.5";
  junk += '\x01';
  junk += "\x7F\xFF";
  const struct {
    std::string token;
    std::string detail;
  } cases[] = {
      {huge + "x", "\"" + std::string(40, '7') + "\xE2\x80\xA6\" is not a number"},
      {junk, "\"1.5\\x01\\x7F\\xFF\" is not a number"},
      {std::string(40, 'a'), "\"" + std::string(40, 'a') + "\" is not a number"},
  };
  for (const auto& c : cases) {
    RecordReader r = text(c.token);
    float v = 0;
    int n = 0;
    EXPECT_EQ(try_read_list(r, {v}).detail, c.detail);
    RecordReader ri = text(c.token);
    const std::string as_int = try_read_list(ri, {n}).detail;
    EXPECT_EQ(as_int.substr(0, as_int.find("\" is ") + 1), c.detail.substr(0, c.detail.find("\" is ") + 1));
  }
}

TEST(ReadList, NonNumericTokensForRealsAreErrors) {
  for (const char* token :
       {"1.5e", ".", "+", "e5", "1..5", "1.e", "abc", "'1.5'", "1+", "T", "1e5.", "1.5d+", "infin",
        "0x10", "1.5E-3X"}) {
    RecordReader r = text(std::string("1 ") + token + " 2");
    float a = -7, b = -7, c = -7;
    const ReadOutcome out = try_read_list(r, {a, b, c});
    EXPECT_EQ(out.status, ReadStatus::error) << token;
    EXPECT_EQ(a, 1.0f);
    EXPECT_EQ(b, -7.0f) << token;
    const std::string shown = token[0] == '\'' ? "1.5" : token;
    EXPECT_EQ(out.detail, "\"" + shown + "\" is not a number") << token;
  }
}

TEST(ReadList, LogicalsAndCharacterItems) {
  struct Case {
    const char* text;
    bool a;
    std::string s1, s2;
    bool b;
  };
  const Case cases[] = {
      {"T abc def F", true, "abc", "def", false},
      {".true. 'a b' \"c,d\" .f", true, "a b", "c,d", false},
      {"true x y false", true, "x", "y", false},
      {".t. x y tx", true, "x", "y", true},
      {"t 2*abc f", true, "abc", "abc", false},
      {"t ab'c \"d\"\"e\" t", true, "ab'c", "d\"e", true},
      {"t 'it''s' a/b t", true, "it's", "a", false},  // "/" ends an unquoted text and the read
      {"t \"abc\n def\" g t", true, "abc def", "g", true},  // a quoted text goes on over records
      {"f abc, ,t", false, "abc", "-", true},
  };
  for (const auto& c : cases) {
    RecordReader r = text(c.text);
    bool a = false, b = false;
    std::string s1 = "-", s2 = "-";
    const ReadOutcome out = try_read_list(r, {a, s1, s2, b});
    ASSERT_EQ(out.status, ReadStatus::ok) << c.text << " " << out.detail;
    EXPECT_EQ(a, c.a) << c.text;
    EXPECT_EQ(s1, c.s1) << c.text;
    EXPECT_EQ(s2, c.s2) << c.text;
    EXPECT_EQ(b, c.b) << c.text;
  }
  for (const char* bad : {"x", ".x", "1", "'T'", "."}) {
    RecordReader r = text(bad);
    bool flag = true;
    const ReadOutcome out = try_read_list(r, {flag});
    EXPECT_EQ(out.status, ReadStatus::error) << bad;
    EXPECT_NE(out.detail.find("is not a logical value"), std::string::npos) << bad;
  }
}

TEST(ReadList, ArraysTakeOneValuePerElementOverRecords) {
  // A table read whole: a count, then as many pairs as the file holds lines.
  RecordReader r = text("3\n0.1 1.0\n0.5, 2.0\n2*10.0 2.5 ignored\nnext");
  int n = 0;
  std::array<float, 6> pairs{};
  read_list(r, "a count", {n});
  read_list(r, "3 pairs", {std::span<float>(pairs)});
  EXPECT_EQ(n, 3);
  EXPECT_EQ(pairs, (std::array<float, 6>{0.1f, 1.0f, 0.5f, 2.0f, 10.0f, 10.0f}));
  EXPECT_EQ(next_record(r), "next");

  // Scalars and arrays in one list; a slash inside an array leaves the rest of it.
  RecordReader r2 = text("7 1 2\n3 /\n");
  int k = 0;
  std::array<int, 5> ks{-1, -1, -1, -1, -1};
  std::vector<float> tail{-1.0f};
  ASSERT_EQ(try_read_list(r2, {k, ks, tail}).status, ReadStatus::ok);
  EXPECT_EQ(k, 7);
  EXPECT_EQ(ks, (std::array<int, 5>{1, 2, 3, -1, -1}));
  EXPECT_EQ(tail[0], -1.0f);

  // A bad element is reported at its own record.
  RecordReader r3 = text("1 2\n3 4.5\n");
  std::array<int, 4> bad{};
  const ReadOutcome out = try_read_list(r3, {bad});
  EXPECT_EQ(out.status, ReadStatus::error);
  EXPECT_EQ(out.line, 2);
}

TEST(ReadList, AnEmptyListConsumesOneRecord) {
  RecordReader r = text("a b c\nnext");
  EXPECT_EQ(try_read_list(r, {}).status, ReadStatus::ok);
  EXPECT_EQ(next_record(r), "next");
  EXPECT_EQ(try_read_list(r, {}).status, ReadStatus::end_of_file);
}

TEST(ReadList, FailureStopsWithFileLineAndWhatWasExpected) {
  RecordReader r = text("label\n3 4\n2.5 1 1\n");
  std::string rec;
  r.next(rec);
  int a = 0, b = 0, c = 0;
  read_list(r, "2 integers: nper, nmag", {a, b});
  try {
    read_list(r, "3 integers: nper, nmag, nr", {a, b, c});
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.text(),
              " Error reading file \"in.ctl\", line 3: expected 3 integers: nper, nmag, nr "
              "(\"2.5\" is not an integer); QUITTING");
  }
  try {
    read_list(r, "fs", {a});
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.text(),
              " Error reading file \"in.ctl\", line 4: expected fs (end of file); QUITTING");
  }
}

TEST(InputErrorText, IsOneLine) {
  RecordReader r = text("");
  EXPECT_EQ(input_error_text(r, 5, "a name", ""),
            " Error reading file \"in.ctl\", line 5: expected a name; QUITTING");
  const RecordReader odd = RecordReader::from_text("", "a\nb");
  EXPECT_EQ(input_error_text(odd, 1, "x", "y").find('\n'), std::string::npos);
}

TEST(ReadTextLine, TakesTheWholeRecordIntoTheBuffer) {
  RecordReader r = text("  run.params, with / and 'quotes'\t\nabcdefghij\n");
  std::string buf;
  read_text_line(r, buf, 40, "the params file name");
  EXPECT_EQ(buf, "  run.params, with / and 'quotes'\t      ");
  ASSERT_TRUE(try_read_text_line(r, buf, 4));
  EXPECT_EQ(buf, "abcd");
  EXPECT_FALSE(try_read_text_line(r, buf, 4));
  try {
    read_text_line(r, buf, 4, "the title");
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.text(),
              " Error reading file \"in.ctl\", line 3: expected the title (end of file); QUITTING");
  }
}

TEST(ReadList, ReadsTheDataLineLeftBySkipcmnt) {
  // A blank line after a label is a data line; the read passes over it to the values.
  RecordReader r = text("label\n\n! not a comment here\n");
  skipcmnt(r);
  int n = 0;
  const ReadOutcome out = try_read_list(r, {n});
  EXPECT_EQ(out.status, ReadStatus::error);
  EXPECT_EQ(out.line, 3);

  RecordReader r2 = text("!label\n\n 12 ! count\n");
  skipcmnt(r2);
  read_list(r2, "a count", {n});
  EXPECT_EQ(n, 12);
}

}  // namespace
}  // namespace tremo

namespace tremo {
namespace {

// A count followed by that many values in one statement: the values may follow the count on its
// line or run over the next records, and the rest of the last record is ignored.
TEST(ListStatement, CountThenValuesInOneStatement) {
  struct Case {
    const char* text;
    std::vector<float> expected;
    float next_value;
  };
  const Case cases[] = {
      {"3 0.1 0.2 0.3 99\n7\n", {0.1f, 0.2f, 0.3f}, 7.0f},
      {"3\n0.1,\n0.2 0.3\n7\n", {0.1f, 0.2f, 0.3f}, 7.0f},
      {"2, 1.5 2.5 /\n7\n", {1.5f, 2.5f}, 7.0f},
  };
  for (const Case& c : cases) {
    RecordReader r = RecordReader::from_text(c.text, "list.ctl");
    {
      ListStatement read(r);
      int n = 0;
      read.read("a count and values", {n});
      std::vector<float> values(static_cast<std::size_t>(n));
      read.read("a count and values", {std::span<float>(values)});
      EXPECT_EQ(values, c.expected) << c.text;
    }
    float next = 0;
    read_list(r, "the next value", {next});
    EXPECT_EQ(next, c.next_value) << c.text;
  }
}

TEST(ListStatement, ShortListStopsWithFileAndLine) {
  RecordReader r = RecordReader::from_text("! label\n3 1.0 2.0\n", "short.ctl");
  skipcmnt(r);
  ListStatement read(r);
  int n = 0;
  read.read("nper followed by nper periods", {n});
  std::vector<float> values(3);
  try {
    read.read("nper followed by nper periods", {std::span<float>(values)});
    FAIL() << "no stop";
  } catch (const ProgramStop& stop) {
    EXPECT_EQ(stop.text(),
              " Error reading file \"short.ctl\", line 3: expected nper followed by nper periods"
              " (end of file); QUITTING");
  }
}

}  // namespace
}  // namespace tremo
