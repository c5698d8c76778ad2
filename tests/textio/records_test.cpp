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

TEST(GetLun, SearchesDownwardsFrom99AndGivesMinusOneWhenAllAreOpen) {
  ChannelTable table;
  EXPECT_EQ(get_lun(table), 99);
  table.mark_open(99);
  table.mark_open(98);
  EXPECT_EQ(get_lun(table), 97);
  table.mark_closed(99);
  EXPECT_EQ(get_lun(table), 99);
  for (int ch = 10; ch <= 99; ++ch) table.mark_open(ch);
  EXPECT_EQ(get_lun(table), -1);  // console channels below 10 are never handed out
  table.mark_closed(10);
  EXPECT_EQ(get_lun(table), 10);
  EXPECT_FALSE(table.is_open(100));
  EXPECT_FALSE(table.is_open(-1));
}

struct SkipCase {
  const char* name;
  std::string text;
  std::vector<std::string> comments;  // trimmed, without the padding
  int next_line;                      // record the next read takes (0: end of file)
};

TEST(Skipcmnt, TakesTheFirstLineAndMarkedLinesAsComments) {
  const SkipCase cases[] = {
      {"data follows its label directly", "label\n1 2 3\n", {"label"}, 2},
      {"first line taken whatever it holds", "1.0\n2.0\n", {"1.0"}, 2},
      {"blanks then ! after comments", "label\n! a\n   ! b\n\t| c\ndata\n",
       {"label", "! a", "! b", "| c"}, 5},
      {"first line blank", "\n!x\n5\n", {"", "!x"}, 3},
      {"blank line after the label is data", "label\n\n1 2\n", {"label"}, 2},
      {"! not first is data", "label\n x ! y\n", {"label"}, 2},
      {"end of file among comments", "label\n! only\n", {"label", "! only"}, 0},
      {"empty file", "", {}, 0},
  };
  for (const auto& c : cases) {
    RecordReader r = RecordReader::from_text(c.text, "t");
    CommentList list;
    skipcmnt(r, list);
    ASSERT_EQ(list.count, static_cast<int>(c.comments.size())) << c.name;
    ASSERT_EQ(list.lines.size(), c.comments.size()) << c.name;
    for (std::size_t i = 0; i < c.comments.size(); ++i) {
      EXPECT_EQ(list.lines[i], c.comments[i] + std::string(80 - c.comments[i].size(), ' '))
          << c.name;
    }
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
  CommentList list;
  skipcmnt(r, list);
  ASSERT_TRUE(r.next(rec));
  EXPECT_EQ(rec, "1.0");
  skipcmnt(r, list);  // a new call: its count starts again
  ASSERT_EQ(list.count, 2);
  EXPECT_EQ(list.lines[0].substr(0, 4), "2.0 ");
  EXPECT_EQ(list.lines[1].substr(0, 4), "! c ");
  ASSERT_TRUE(r.next(rec));
  EXPECT_EQ(rec, "3.0");
}

TEST(Skipcmnt, LooksAtTheFirst80CharactersAndStoresThemAtTheListCapacity) {
  const std::string long_label = "  ! " + std::string(76, 'x') + "TAIL";  // 84 characters
  const std::string text = "label\n" + long_label + "\n  data line keeps its blanks\n";
  // The line is cut at 80 characters before it is trimmed: 78 are left.
  const std::string kept = "! " + std::string(76, 'x');

  RecordReader r = RecordReader::from_text(text, "t");
  CommentList wide{100, {}, 0};
  skipcmnt(r, wide);
  ASSERT_EQ(wide.count, 2);
  EXPECT_EQ(wide.lines[1], kept + std::string(22, ' '));  // padded to 100
  std::string rec;
  ASSERT_TRUE(r.next(rec));
  EXPECT_EQ(rec, "  data line keeps its blanks");  // the caller sees the record as it stands

  RecordReader r2 = RecordReader::from_text(text, "t");
  CommentList narrow{10, {}, 0};
  skipcmnt(r2, narrow);
  ASSERT_EQ(narrow.count, 2);
  EXPECT_EQ(narrow.lines[0], "label     ");
  EXPECT_EQ(narrow.lines[1], kept.substr(0, 10));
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
