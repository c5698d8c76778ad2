#include "run/output_file.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "run/stop.h"
#include "support/scratch_folder.h"

namespace tremo {
namespace {

namespace fs = std::filesystem;

class OutputFileTest : public ::testing::Test {
 protected:
  testing::ScratchFolder scratch{"tremo_output_file"};
  const fs::path dir = scratch.path();
  std::string path(const char* name) const { return (dir / name).string(); }
  static std::string read(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string stop_text(const std::function<void()>& f) {
    try {
      f();
    } catch (const ProgramStop& stop) {
      return stop.text();
    }
    return "";
  }
};

TEST_F(OutputFileTest, WritesReplaceTheOldContent) {
  const std::string p = path("a.sum");
  std::ofstream(p) << "an old and longer content\n";
  OutputFile out;
  ASSERT_TRUE(out.open(p, "summary file"));
  out << " line " << 1 << '\n';
  out.finish();
  EXPECT_EQ(read(p), " line 1\n");
  EXPECT_FALSE(out.is_open());
}

TEST_F(OutputFileTest, AFileThatCannotBeCreatedIsLeftToTheCaller) {
  OutputFile out;
  EXPECT_FALSE(out.open(path("no/such/folder/a.col"), "column file"));
  EXPECT_FALSE(out);
  EXPECT_FALSE(out.open("", "column file"));
}

// A full disk: the write that fails (here at close, the text being short) stops the run with
// the file's role and name and the system's reason.
TEST_F(OutputFileTest, AFullDiskStopsNamingTheFile) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  const std::string p = path("full.col");
  fs::create_symlink("/dev/full", p);
  OutputFile out;
  ASSERT_TRUE(out.open(p, "column file"));
  out << "a short line\n";
  EXPECT_EQ(stop_text([&] { out.finish(); }),
            " Cannot write the column file \"" + p + "\" (No space left on device); QUITTING");

  // A long text fails while it is written, as soon as the buffer goes to the disk.
  OutputFile big;
  ASSERT_TRUE(big.open(p, "column file"));
  const std::string text = stop_text([&] {
    for (int i = 0; i < 100000; ++i) big << "a column line of some length\n";
  });
  EXPECT_EQ(text, " Cannot write the column file \"" + p + "\" (No space left on device); QUITTING");
}

// A held file keeps its old content until released; discarded, it is left as it was.
TEST_F(OutputFileTest, AHeldFileKeepsItsContentUntilReleased) {
  const std::string p = path("held.sum");
  std::ofstream(p) << "input data\n";
  {
    OutputFile out;
    ASSERT_TRUE(out.open(p, "summary file", OutputFile::Mode::hold));
    out << "new text\n";
    out.flush();
    EXPECT_EQ(read(p), "input data\n");
    out.discard();
  }
  EXPECT_EQ(read(p), "input data\n");
  {
    OutputFile out;
    ASSERT_TRUE(out.open(p, "summary file", OutputFile::Mode::hold));
    out << "new text\n";
    out.release();
    out << "and more\n";
    out.finish();
  }
  EXPECT_EQ(read(p), "new text\nand more\n");
  {
    // A run that stops while the file is held writes what it has.
    OutputFile out;
    ASSERT_TRUE(out.open(p, "summary file", OutputFile::Mode::hold));
    out << "partial\n";
  }
  EXPECT_EQ(read(p), "partial\n");
}

// A file written by another run (which holds its lock) is neither emptied nor written.
TEST_F(OutputFileTest, AFileLockedByAnotherRunStops) {
  const std::string p = path("shared.col");
  std::ofstream(p) << "the other run's lines\n";
  const int fd = ::open(p.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  OutputFile out;
  EXPECT_EQ(stop_text([&] { out.open(p, "column file"); }),
            " The column file \"" + p +
                "\" is being written by another run (it is locked); QUITTING");
  EXPECT_EQ(read(p), "the other run's lines\n");
  ::close(fd);
  ASSERT_TRUE(out.open(p, "column file"));  // free again
  out.finish();
  EXPECT_EQ(read(p), "");
}

TEST_F(OutputFileTest, SameFileByIdentityOrNormalizedPath) {
  const std::string a = path("a.txt");
  std::ofstream(a) << "x";
  fs::create_symlink(a, path("link.txt"));
  fs::create_hard_link(a, path("hard.txt"));
  fs::create_directories(dir / "sub");
  EXPECT_TRUE(same_file(a, path("link.txt")));
  EXPECT_TRUE(same_file(a, path("hard.txt")));
  EXPECT_TRUE(same_file(a, (dir / "." / "sub" / ".." / "a.txt").string()));
  EXPECT_FALSE(same_file(a, path("b.txt")));
  // Names of files that do not exist yet: by their normalized paths.
  EXPECT_TRUE(same_file(path("new.col"), (dir / "." / "new.col").string()));
  EXPECT_FALSE(same_file(path("new.col"), path("new.sum")));
  EXPECT_FALSE(same_file("", ""));
}

}  // namespace
}  // namespace tremo
