/*
 * Runs the Frame on small control files with steps that compute nothing, so the prompt, the date
 * check, the file names and the summary head are tested apart from any program's numbers. A test
 * writes a control file into its ProgramFolder, passes console input through dir.run to
 * Frame::run, then looks at the exit status, the console text and the files written. NoSteps
 * leaves marks in the column file, and MarkerSteps adds marks in the summary to show when the
 * hooks are called. The control files must keep the order in which control() writes their items. A
 * last test checks make_col_tag alone.
 */
#include "common/frame.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/program_fixture.h"

namespace tremo {
namespace {

using testing::ProgramFolder;

// A program with no values of its own: the frame alone.
class NoSteps : public FrameSteps {
 public:
  // Reads nothing, which fits control(): its text ends with the column-file name, so no program
  // values are left to read.
  void read_control(Frame&, RecordReader&) override {}
  // The two words written here and in run_loops are the whole column file, so its content shows
  // that both were called, and in which order.
  void write_column_head(Frame& f) override { f.columns() << "head\n"; }
  void run_loops(Frame& f) override { f.columns() << "loops\n"; }
};

// The date has to match the one in the control files of the tests. Tests that need other wording
// change the copy they get.
FrameConfig dummy_config() {
  FrameConfig c;
  c.program = "dummy";
  c.default_ctl = "dummy.ctl";
  c.ctl_date = "03/03/23";
  return c;
}

// Each value stands below a "!" label line, in the order the frame reads them. The values go in
// unchanged, so a test can pass blanks, a wrong date or an empty title.
std::string control(const std::string& date, const std::string& sum, const std::string& title,
                    const std::string& params, const std::string& col) {
  return "!date\n" + date + "\n!summary file\n" + sum + "\n!title\n" + title +
         "\n!params\n" + params + "\n!column file\n" + col + "\n";
}

// Googletest builds a new fixture object for each test, so every test begins with its own folder.
class FrameTest : public ::testing::Test {
 protected:
  // The frame stops when the params file is missing, so the tests that should run to the end need
  // a real one.
  void SetUp() override { dir.copy_example("wna.params"); }
  int run(const std::string& input, FrameConfig config = dummy_config()) {
    // The frame and its steps are made inside the callback because they need the Console that
    // dir.run hands over. The result is the exit status: 0 for a normal end, 1 for a stop.
    return dir.run(
        [&](Console& con) {
          NoSteps steps;
          Frame frame(con, config);
          frame.run(steps);
        },
        input);
  }
  std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    // The search goes on one character after each hit, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
    return n;
  }
  ProgramFolder dir;
};

// Holds the default name of dummy_config(), so the two have to be changed together.
const char* kPrompt =
    " Enter name of control file (\"Enter\" = dummy.ctl; ctl-brk to quit): \n";

TEST_F(FrameTest, DefaultNameOnEnterAndHeadLines) {
  dir.write("dummy.ctl", control("  03/03/23 ", "out.sum", "A test run", "wna.params", "out.col"));
  ASSERT_EQ(run("\n"), 0) << dir.console_out;
  // Takes everything from the prompt to the end of the console text, so this also shows that a
  // good run prints nothing after the prompt.
  EXPECT_EQ(dir.console_out.substr(dir.console_out.find(" Enter")), kPrompt);
  const std::vector<std::string> sum = dir.lines("out.sum");
  // Other lines may stand before the head, so its first line is looked up and the rest are counted
  // from there.
  const auto at = std::find(sum.begin(), sum.end(), " Summary file: out.sum");
  ASSERT_NE(at, sum.end());
  EXPECT_EQ(at[1], " Control file: dummy.ctl");
  EXPECT_EQ(at[2], "A test run");
  EXPECT_EQ(at[3], " Parameter file: wna.params");
  EXPECT_EQ(at[4], " *** Results computed using dummy ***");
  EXPECT_EQ(at[5], "");
  EXPECT_EQ(at[6].substr(0, 7), " Date: ");
  // " Date: " has 7 characters and the date 10, which gives 17; likewise 13 and 12 give the 25 of
  // the start time.
  EXPECT_EQ(at[6].size(), 17u);  // yyyy/mm/dd
  EXPECT_EQ(at[7].substr(0, 13), " Time Start: ");
  EXPECT_EQ(at[7].size(), 25u);  // hh:mm:ss.sss
  EXPECT_EQ(at[8], "");
  ASSERT_GE(sum.size(), 2u);
  EXPECT_EQ(sum[sum.size() - 2], "");
  const std::string& last = sum.back();
  EXPECT_EQ(last.substr(0, 28), " Total elapsed time (sec):  ");
  // The text has 27 characters, then one blank and a number 10 wide, 38 in all; the 28 characters
  // compared above include that blank.
  EXPECT_EQ(last.size(), 27u + 11u);  // the text, then 1X, ES10.3
  EXPECT_EQ(dir.lines("out.col"), (std::vector<std::string>{"head", "loops"}));
}

// The two control files name different summary files, so the one that appears tells which control
// file was read. With four blanks in front the typed name is ignored; with three it is trimmed at
// both ends and used.
TEST_F(FrameTest, FourLeadingBlanksTakeTheDefaultFewerAreTrimmed) {
  dir.write("dummy.ctl", control("03/03/23", "a.sum", "t", "wna.params", "a.col"));
  dir.write("other.ctl", control("03/03/23", "b.sum", "t", "wna.params", "b.col"));
  ASSERT_EQ(run("    other.ctl\n"), 0);
  EXPECT_TRUE(dir.exists("a.sum"));
  ASSERT_EQ(run("   other.ctl  \n"), 0);
  EXPECT_TRUE(dir.exists("b.sum"));
}

TEST_F(FrameTest, MissingControlFilePromptsAgain) {
  dir.write("dummy.ctl", control("03/03/23", "a.sum", "t", "wna.params", "a.col"));
  // Two names that do not exist, then Enter for the default: three prompts and two messages.
  ASSERT_EQ(run("nope.ctl\nstill-no.ctl\n\n"), 0);
  EXPECT_EQ(count(dir.console_out, kPrompt), 3u);
  EXPECT_EQ(count(dir.console_out,
                  " ******* FILE DOES NOT EXIST, ENTER A VALID FILE NAME ******* \n"),
            2u);
}

// A program's wording is data: the missing-file texts with the name in place of {file}, the
// name echoes, the order and labels of the summary head and the date lines follow its config.
TEST_F(FrameTest, TheWordingOfTheConfigIsWhatTheFrameWrites) {
  FrameConfig config = dummy_config();
  // The head lists its items in another order than the default and gives the title an empty label,
  // so its line is the bare title.
  config.wording = {.missing_ctl = " no {file} here \n",
                    .missing_params = " no params {file}",
                    .ctl_echo = " ctl: ",
                    .sum_echo = " sum: ",
                    .params_echo = " params: ",
                    .head = {{"", FrameWording::Item::title},
                             {" p = ", FrameWording::Item::params},
                             {" c = ", FrameWording::Item::ctl},
                             {" s = ", FrameWording::Item::sum}}};
  dir.write("dummy.ctl", control("03/03/23", "a.sum", "the title", "wna.params", "a.col"));
  ASSERT_EQ(run("nope.ctl\n\n", config), 0) << dir.console_out;
  EXPECT_EQ(count(dir.console_out, " no nope.ctl here \n"), 1u);
  EXPECT_EQ(count(dir.console_out, " ctl: dummy.ctl\n"), 1u);
  EXPECT_EQ(count(dir.console_out, " sum: a.sum\n"), 1u);
  EXPECT_EQ(count(dir.console_out, " params: wna.params\n"), 1u);
  const std::vector<std::string> sum = dir.lines("a.sum");
  const auto at = std::find(sum.begin(), sum.end(), "the title");
  ASSERT_NE(at, sum.end());
  EXPECT_EQ(at[1], " p = wna.params");
  EXPECT_EQ(at[2], " c = dummy.ctl");
  EXPECT_EQ(at[3], " s = a.sum");
  EXPECT_EQ(at[4], " *** Results computed using dummy ***");
  // This wording asks for no date lines, so neither may turn up anywhere in the summary.
  EXPECT_TRUE(std::none_of(sum.begin(), sum.end(), [](const std::string& l) {
    return l.rfind(" Date: ", 0) == 0 || l.rfind(" Time Start: ", 0) == 0;
  }));

  dir.write("dummy.ctl", control("03/03/23", "b.sum", "t", "none.params", "b.col"));
  EXPECT_EQ(run("\n", config), 1);
  // missing_params carries no line end of its own, yet the console shows one after it.
  EXPECT_EQ(count(dir.console_out, " no params none.params\n"), 1u) << dir.console_out;
}

// The only line names a missing file, so the second prompt meets the end of the input; the frame
// must stop there with status 1 and not keep asking.
TEST_F(FrameTest, ClosedConsoleStopsTheSearch) {
  EXPECT_EQ(run("nope.ctl\n"), 1);
  EXPECT_NE(dir.console_out.find(" End of input at the console; QUITTING"), std::string::npos);
}

TEST_F(FrameTest, WrongDatesStopBeforeAnyOutput) {
  // A longer year, missing zeros and extra text after a correct date: the whole trimmed line has
  // to equal ctl_date, not just its beginning or its meaning.
  for (const char* date : {"03/03/2023", "3/3/23", "03/03/23 and more"}) {
    dir.write("dummy.ctl", control(date, "a.sum", "t", "wna.params", "a.col"));
    EXPECT_EQ(run("\n"), 1);
    const std::string expected = std::string(" The control file has the wrong date (") + date +
                                 "); the proper date is 03/03/23\n STOP!\n";
    EXPECT_EQ(dir.console_out.substr(dir.console_out.size() - expected.size()), expected);
    // The date is checked before any output file is opened, so a refused control file cannot
    // overwrite earlier results.
    EXPECT_FALSE(dir.exists("a.sum"));
  }
}

TEST_F(FrameTest, MissingParamsFileStopsBeforeAnyOutput) {
  dir.write("dummy.ctl", control("03/03/23", "a.sum", "t", "none.params", "a.col"));
  EXPECT_EQ(run("\n"), 1);
  const std::string expected =
      " ******* PARAMS FILE none.params DOES NOT EXIST, QUITTING !!! ******* \n";
  EXPECT_EQ(dir.console_out.substr(dir.console_out.size() - expected.size()), expected);
  EXPECT_FALSE(dir.exists("a.sum"));
}

TEST_F(FrameTest, SummaryAndColumnNamesEqualToParamsNameAreRenamed) {
  // The names differ from wna.params only in case and still count as the same file. The suffix
  // goes on the name as spelled in the control file, so WNA.PARAMS becomes WNA.PARAMS.sum.
  dir.write("dummy.ctl", control("03/03/23", "WNA.PARAMS", "", "wna.params", "Wna.Params"));
  ASSERT_EQ(run("\n"), 0) << dir.console_out;
  EXPECT_TRUE(dir.exists("WNA.PARAMS.sum"));
  EXPECT_TRUE(dir.exists("Wna.Params.col"));
  EXPECT_NE(dir.console_out.find(
                " Desired name of summary file is the same as the params file; \n"
                " rename the summary file by appending \".sum\" to the params file name.\n\n"),
            std::string::npos);
  EXPECT_NE(dir.console_out.find(
                " Desired name of column file is the same as the params file; \n"
                " rename the column file by appending \".col\" to the params file name.\n\n"),
            std::string::npos);
  // A blank run title gives an empty fourth head line.
  const std::vector<std::string> sum = dir.lines("WNA.PARAMS.sum");
  const auto at = std::find(sum.begin(), sum.end(), " Summary file: WNA.PARAMS.sum");
  ASSERT_NE(at, sum.end());
  EXPECT_EQ(at[2], "");
}

TEST_F(FrameTest, ControlFileEndingEarlyNamesFileAndLine) {
  dir.write("dummy.ctl", "!date\n03/03/23\n!summary file\n");
  EXPECT_EQ(run("\n"), 1);
  EXPECT_NE(dir.console_out.find(" Error reading file \"dummy.ctl\", line 4: expected the "
                                 "summary-file name (end of file); QUITTING"),
            std::string::npos)
      << dir.console_out;
}

// Writes a marker line into the summary at each of the program's hooks.
class MarkerSteps : public NoSteps {
 public:
  // The summary must already be open when each hook is called, since both write straight into it.
  void before_params(Frame& f) override { f.summary() << "before params\n"; }
  void after_params(Frame& f) override { f.summary() << "after params\n"; }
};

TEST_F(FrameTest, BeforeParamsHookFollowsTheStartTimeAndPrecedesTheParamsEcho) {
  dir.write("dummy.ctl", control("03/03/23", "out.sum", "t", "wna.params", "out.col"));
  // Calls dir.run itself, because the fixture's run() is tied to NoSteps.
  ASSERT_EQ(dir.run(
                [&](Console& con) {
                  MarkerSteps steps;
                  FrameConfig config = dummy_config();
                  Frame frame(con, config);
                  frame.run(steps);
                },
                "\n"),
            0)
      << dir.console_out;
  const std::vector<std::string> sum = dir.lines("out.sum");
  const auto start = std::find_if(sum.begin(), sum.end(), [](const std::string& l) {
    return l.rfind(" Time Start: ", 0) == 0;
  });
  ASSERT_NE(start, sum.end());
  EXPECT_EQ(start[1], "");
  EXPECT_EQ(start[2], "before params");
  // The params echo lies between the two hooks: it quotes the params title.
  const auto after = std::find(sum.begin(), sum.end(), "after params");
  ASSERT_NE(after, sum.end());
  // The search covers only the lines between the two marks; find_if returns its end, here after,
  // when the title is not among them.
  const auto title = std::find_if(start, after, [](const std::string& l) {
    return l.find("WNA generic rock") != std::string::npos;
  });
  EXPECT_NE(title, after);
}

// The tag has four characters in these cases: the name is trimmed, cut to its first four
// characters if longer, and filled with underscores on the left if shorter. So "  abcdef " gives
// "abcd", "ab" gives "__ab" and a blank name gives four underscores.
TEST(ColTag, LastCharactersReplaced) {
  EXPECT_EQ(make_col_tag("ab"), "__ab");
  EXPECT_EQ(make_col_tag("  abcdef "), "abcd");
  EXPECT_EQ(make_col_tag("   "), "____");
  EXPECT_EQ(make_col_tag("xyz"), "_xyz");
}

}  // namespace
}  // namespace tremo
