#include "textio/records.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "run/stop.h"
#include "support/scratch_folder.h"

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
  std::string path(const char* name) const { return (dir_ / name).string(); }
  testing::ScratchFolder scratch_{"tremo_records"};
  const std::filesystem::path dir_ = scratch_.path();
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

  EXPECT_TRUE(file_exists(path("in.txt")));
  EXPECT_FALSE(file_exists(path("nope.txt")));
  EXPECT_FALSE(file_exists(""));
}

// A directory, a FIFO or a socket is named as such (a FIFO once held the run forever, a
// directory was reported as a missing file), both by file_exists and by open.
TEST_F(RecordFiles, ADirectoryOrAFifoIsNamedAsSuch) {
  ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
  const std::pair<std::string, std::string> cases[] = {
      {dir_.string(), "a directory"}, {path("fifo"), "a FIFO (a named pipe)"}};
  for (const auto& [name, kind] : cases) {
    const std::string message = " The file \"" + name + "\" is " + kind + ", not a text file";
    for (int use = 0; use < 2; ++use) {
      try {
        RecordReader r;
        if (use == 0) file_exists(name); else r.open(name);
        ADD_FAILURE() << name << ": no stop";
      } catch (const ProgramStop& stop) {
        EXPECT_EQ(stop.text(), message + "; QUITTING");
      }
    }
  }
}

// One record holds at most kMaxRecordLength characters: a file without line ends (NULs, a
// device) stops at once, naming the line; long valid lines and many lines read as before.
TEST_F(RecordFiles, ARecordLongerThanTheBoundStops) {
  const std::string label(50'000'000, 'x');
  std::string values;
  for (int i = 0; i < 200'000; ++i) values += " 1.5";
  {
    std::ofstream out(path("long.txt"), std::ios::binary);
    out << "first\n" << label << "\n" << values << "\r\n" << "last";
  }
  RecordReader r;
  ASSERT_TRUE(r.open(path("long.txt")));
  EXPECT_EQ(all_records(r), (std::vector<std::string>{"first", label, values, "last"}));

  // A sparse file of 3 GB of NULs after two lines: only the bound is read.
  {
    std::ofstream(path("nuls"), std::ios::binary) << "a\nb\n";
  }
  std::filesystem::resize_file(path("nuls"), std::uintmax_t{3} << 30);
  for (const std::string& name : {path("nuls"), std::string("/dev/zero")}) {
    if (!std::filesystem::exists(name)) continue;
    RecordReader z;
    ASSERT_TRUE(z.open(name));
    std::string rec;
    const int first = name == "/dev/zero" ? 1 : 3;
    for (int i = 1; i < first; ++i) ASSERT_TRUE(z.next(rec));
    try {
      z.next(rec);
      ADD_FAILURE() << name << ": no stop";
    } catch (const ProgramStop& stop) {
      EXPECT_EQ(stop.text(), " Error reading file \"" + name + "\", line " +
                                 std::to_string(first) +
                                 ": expected a line of at most 67108864 characters (found a "
                                 "longer one: is it a text file?); QUITTING");
    }
  }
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
