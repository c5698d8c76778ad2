#include "textio/records.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace tremo {
namespace {

std::vector<std::string> all_records(RecordReader& r) {
  std::vector<std::string> out;
  std::string rec;
  while (r.next(rec)) out.push_back(rec);
  return out;
}

TEST(RecordReader, SplitsAtLineEndsOfEitherKind) {
  struct Case {
    std::string text;
    std::vector<std::string> records;
  };
  const Case cases[] = {
      {"", {}},
      {"a\nb\n", {"a", "b"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nlast", {"a", "last"}},  // a last line without a line end
      {"\n\n x \n", {"", "", " x "}},
  };
  for (const auto& c : cases) {
    RecordReader r = RecordReader::from_text(c.text, "t");
    EXPECT_EQ(all_records(r), c.records) << c.text;
  }
}

TEST(RecordReader, BackspaceRereadsTheLastRecord) {
  RecordReader r = RecordReader::from_text("one\ntwo\n", "t");
  std::string rec;
  EXPECT_EQ(r.line_number(), 0);
  r.backspace();  // nothing read yet: stays at the start
  ASSERT_TRUE(r.next(rec));
  ASSERT_TRUE(r.next(rec));
  EXPECT_EQ(rec, "two");
  EXPECT_EQ(r.line_number(), 2);
  r.backspace();
  EXPECT_EQ(r.line_number(), 1);
  ASSERT_TRUE(r.next(rec));
  EXPECT_EQ(rec, "two");
  EXPECT_FALSE(r.next(rec));
  EXPECT_TRUE(r.at_end());
  EXPECT_EQ(r.line_number(), 2);
}

class RecordFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("tremo_records_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(RecordFiles, OpenReadsTheFileAndFailsOnMissingOrDirectory) {
  {
    std::ofstream(path("in.txt"), std::ios::binary) << "line 1\r\nline 2";
  }
  RecordReader r;
  ASSERT_TRUE(r.open(path("in.txt")));
  EXPECT_TRUE(r.is_open());
  EXPECT_EQ(r.name(), path("in.txt"));
  EXPECT_EQ(all_records(r), (std::vector<std::string>{"line 1", "line 2"}));

  RecordReader missing;
  EXPECT_FALSE(missing.open(path("nope.txt")));
  EXPECT_FALSE(missing.is_open());
  EXPECT_FALSE(missing.open(dir_.string()));

  EXPECT_TRUE(file_exists(path("in.txt")));
  EXPECT_FALSE(file_exists(path("nope.txt")));
  EXPECT_FALSE(file_exists(dir_.string()));
  EXPECT_FALSE(file_exists(""));
}

struct SkipCase {
  const char* name;
  std::string text;
  int skipped;    // label and comment lines skipped
  int next_line;  // record the next read takes (0: end of file)
};

TEST(Skipcmnt, TakesTheFirstLineAndMarkedLinesAsComments) {
  const std::string blanks79(79, ' '), blanks80(80, ' ');
  const SkipCase cases[] = {
      {"data follows its label directly", "label\n1 2 3\n", 1, 2},
      {"first line taken whatever it holds", "1.0\n2.0\n", 1, 2},
      {"blanks then ! after comments", "label\n! a\n   ! b\n\t| c\ndata\n", 4, 5},
      {"first line blank", "\n!x\n5\n", 2, 3},
      {"blank line after the label is data", "label\n\n1 2\n", 1, 2},
      {"! not first is data", "label\n x ! y\n", 1, 2},
      {"end of file among comments", "label\n! only\n", 2, 0},
      {"empty file", "", 0, 0},
      // Only the first 80 characters are looked at: a mark in column 80 counts, one in 81 not.
      {"mark in column 80", "label\n" + blanks79 + "! c\n7\n", 2, 3},
      {"mark in column 81", "label\n" + blanks80 + "! c\n7\n", 1, 2},
  };
  for (const auto& c : cases) {
    RecordReader r = RecordReader::from_text(c.text, "t");
    EXPECT_EQ(skipcmnt(r), c.skipped) << c.name;
    std::string rec;
    if (c.next_line == 0) {
      EXPECT_FALSE(r.next(rec)) << c.name;
    } else {
      ASSERT_TRUE(r.next(rec)) << c.name;
      EXPECT_EQ(r.line_number(), c.next_line) << c.name;
    }
  }
}

TEST(Skipcmnt, SecondOfTwoDataLinesIsSwallowedAsALabel) {
  RecordReader r = RecordReader::from_text("label\n1.0\n2.0\n! c\n3.0\n", "t");
  std::string rec;
  EXPECT_EQ(skipcmnt(r), 1);
  ASSERT_TRUE(r.next(rec));
  EXPECT_EQ(rec, "1.0");
  EXPECT_EQ(skipcmnt(r), 2);  // a new call: "2.0" is its label
  ASSERT_TRUE(r.next(rec));
  EXPECT_EQ(rec, "3.0");
}

TEST(Skipcmnt, LeavesTheDataLineAsItStands) {
  RecordReader r = RecordReader::from_text("label\n  ! c\n  data line keeps its blanks\n", "t");
  EXPECT_EQ(skipcmnt(r), 2);
  std::string rec;
  ASSERT_TRUE(r.next(rec));
  EXPECT_EQ(rec, "  data line keeps its blanks");
}

TEST(Skip, DiscardsWholeRecords) {
  struct Case {
    int n;
    bool complete;
    int line_after;
  };
  const Case cases[] = {{0, true, 0}, {-3, true, 0}, {2, true, 2}, {3, true, 3}, {5, false, 3}};
  for (const auto& c : cases) {
    RecordReader r = RecordReader::from_text("1 2 3\n\n4\n", "t");
    EXPECT_EQ(skip(r, c.n), c.complete) << c.n;
    EXPECT_EQ(r.line_number(), c.line_after) << c.n;
  }
}

}  // namespace
}  // namespace tremo
