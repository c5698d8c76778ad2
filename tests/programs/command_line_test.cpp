// The command line of the seven programs: the parser, and every option and exit status through
// the built programs.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/binary_run.h"
#include "common/command_line.h"
#include "support/program_fixture.h"

namespace tremo {
namespace {

using testing::BinaryRun;
using testing::ProgramFolder;
using testing::copy_examples;
using testing::example_programs;
using testing::run_binary;
using testing::without_clock_lines;

// Parses with no ProgramInfo, so an option that a program has to ask for, such as --records,
// counts as unknown here; tests of such options call parse_command_line with a ProgramInfo of
// their own. env stands for the value of TREMO_THREADS, null when the variable is not set.
CommandLine parse(const std::vector<std::string>& args, const char* env = nullptr) {
  return parse_command_line(args, env);
}

// Every row must parse to a run, and all four option fields are compared each time, so a row also
// shows that an option leaves the other fields at their defaults.
TEST(CommandLine, ReadsTheOptionsAndTheControlFile) {
  struct Case {
    std::vector<std::string> args;
    // Null is an unset variable and "" one set to nothing; both leave threads at 0.
    const char* env;
    std::string control_file, directory;
    bool quiet;
    // 0 means that no count was given. It cannot be mistaken for a given count, because a 0 on the
    // command line or in the variable is refused.
    int threads;
  };
  // Among the forms pinned here, a short option takes its value attached or as the next argument,
  // a long one after "=" or as the next argument. After "--" even "-q" is a control-file name, and
  // a lone "-" is a name too.
  const Case cases[] = {
      {{}, nullptr, "", "", false, 0},
      {{"run.ctl"}, nullptr, "run.ctl", "", false, 0},
      {{"-q", "run.ctl"}, nullptr, "run.ctl", "", true, 0},
      {{"run.ctl", "--quiet"}, nullptr, "run.ctl", "", true, 0},
      {{"-C", "runs", "a.ctl"}, nullptr, "a.ctl", "runs", false, 0},
      {{"-Cruns"}, nullptr, "", "runs", false, 0},
      {{"--directory=runs"}, nullptr, "", "runs", false, 0},
      {{"--directory", "runs"}, nullptr, "", "runs", false, 0},
      // As in make and tar, a relative -C goes on from the previous one, an absolute one restarts.
      {{"-C", "a", "-C", "b"}, nullptr, "", "a/b", false, 0},
      {{"-C", "a", "-C", "/b"}, nullptr, "", "/b", false, 0},
      {{"--threads", "4"}, nullptr, "", "", false, 4},
      {{"--threads=16"}, nullptr, "", "", false, 16},
      {{}, "3", "", "", false, 3},
      {{}, "", "", "", false, 0},
      {{"--threads", "5"}, "3", "", "", false, 5},
      {{"--threads", "5"}, "zero", "", "", false, 5},  // the option wins, the variable is unread
      {{"--", "-q"}, nullptr, "-q", "", false, 0},
      {{"-"}, nullptr, "-", "", false, 0},
  };
  for (const Case& c : cases) {
    // Brackets around each argument keep the borders visible in a failure message: [-C] [runs] and
    // [-Cruns] are different rows.
    std::string shown;
    for (const std::string& a : c.args) shown += " [" + a + "]";
    const CommandLine cl = parse(c.args, c.env);
    // An assertion, because the options of a parse that failed say nothing; the parser's own error
    // text is printed with the row.
    ASSERT_EQ(cl.action, CommandLine::Action::run) << shown << ": " << cl.error;
    EXPECT_EQ(cl.options.control_file, c.control_file) << shown;
    EXPECT_EQ(cl.options.directory, c.directory) << shown;
    EXPECT_EQ(cl.options.quiet, c.quiet) << shown;
    EXPECT_EQ(cl.options.threads, c.threads) << shown;
  }
}

// The parser goes from left to right and returns at the first help or version option, so what
// follows is never looked at: the unknown option after -h does no harm, while the same option
// before -h is the one reported.
TEST(CommandLine, HelpAndVersionEndTheParseAtOnce) {
  EXPECT_EQ(parse({"-h", "--no-such-option"}).action, CommandLine::Action::help);
  EXPECT_EQ(parse({"a.ctl", "--help"}).action, CommandLine::Action::help);
  // Without --version the two names x and y would be refused as more than one control file.
  EXPECT_EQ(parse({"--version", "x", "y"}).action, CommandLine::Action::version);
  // An error met before them is reported.
  EXPECT_EQ(parse({"--no-such-option", "-h"}).action, CommandLine::Action::error);
}

// The whole error text is compared, because the programs print it as it stands after their name.
// Values are quoted as they were typed, so a user can see what was read.
TEST(CommandLine, BadCommandLines) {
  struct Case {
    std::vector<std::string> args;
    // The value of TREMO_THREADS, null when unset. A bad value is an error even when the rest of
    // the command line is good, as in the row with "4 cores".
    const char* env;
    const char* error;
  };
  // The message names the option in the spelling used but without "=", so "--directory=" is
  // reported as '--directory'. Short options cannot be bundled: "-qv" is unknown as a whole and is
  // not read as -q followed by v. The bounds are inclusive, so 1025 is the first count refused at
  // the upper end.
  const Case cases[] = {
      {{"--frobnicate"}, nullptr, "unknown option '--frobnicate'"},
      {{"-x"}, nullptr, "unknown option '-x'"},
      {{"-qv"}, nullptr, "unknown option '-qv'"},
      {{"a.ctl", "b.ctl"}, nullptr, "more than one control file given ('a.ctl' and 'b.ctl')"},
      {{"-C"}, nullptr, "option '-C' needs a directory"},
      {{"--directory="}, nullptr, "option '--directory' needs a directory"},
      {{"--threads"}, nullptr, "option '--threads' needs a number"},
      {{"--threads", "0"}, nullptr,
       "option '--threads' needs a whole number from 1 to 1024 (found '0')"},
      {{"--threads=-2"}, nullptr,
       "option '--threads' needs a whole number from 1 to 1024 (found '-2')"},
      {{"--threads", "2.5"}, nullptr,
       "option '--threads' needs a whole number from 1 to 1024 (found '2.5')"},
      {{"--threads", "many"}, nullptr,
       "option '--threads' needs a whole number from 1 to 1024 (found 'many')"},
      {{}, "0", "TREMO_THREADS must be a whole number from 1 to 1024 (found '0')"},
      {{"a.ctl"}, "4 cores", "TREMO_THREADS must be a whole number from 1 to 1024 (found '4 cores')"},
      // One rule for the bound, option and variable alike (99999999 was once taken as 1024 while
      // 4294967295 was refused).
      {{"--threads", "1025"}, nullptr,
       "option '--threads' needs a whole number from 1 to 1024 (found '1025')"},
      {{}, "99999999", "TREMO_THREADS must be a whole number from 1 to 1024 (found '99999999')"},
      {{}, "4294967295",
       "TREMO_THREADS must be a whole number from 1 to 1024 (found '4294967295')"},
      // An option with a value given twice (the last once won).
      {{"--shard", "1/3", "--shard", "2/3"}, nullptr,
       "option '--shard' given twice ('1/3' and '2/3')"},
      {{"--threads=2", "--threads", "4"}, nullptr, "option '--threads' given twice ('2' and '4')"},
  };
  for (const Case& c : cases) {
    const CommandLine cl = parse(c.args, c.env);
    // Expectations and not assertions, so that one wrong message does not hide the rows after it.
    EXPECT_EQ(cl.action, CommandLine::Action::error) << c.error;
    EXPECT_EQ(cl.error, c.error);
  }
}

// takes_records governs two things that have to agree: whether the parser knows --records, and
// whether the usage text lists it. The test checks both with the flag on and off.
TEST(CommandLine, RecordsOnlyWhereTheProgramTakesThem) {
  ProgramInfo td;
  td.name = "tracesweep";
  td.takes_records = true;
  // The vector type is written out for each element, since the loop could not deduce a type from
  // bare nested braces. Both spellings must give the same directory and leave a.ctl as the control
  // file.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--records", "out/recs", "a.ctl"},
        std::vector<std::string>{"--records=out/recs", "a.ctl"}}) {
    const CommandLine cl = parse_command_line(args, nullptr, td);
    ASSERT_EQ(cl.action, CommandLine::Action::run) << cl.error;
    EXPECT_EQ(cl.options.records_dir, "out/recs");
    EXPECT_EQ(cl.options.control_file, "a.ctl");
  }
  // A missing value and an empty one after "=" get the same message, so an empty directory never
  // passes for a given one.
  EXPECT_EQ(parse_command_line(std::vector<std::string>{"--records"}, nullptr, td).error,
            "option '--records' needs a directory");
  EXPECT_EQ(parse_command_line(std::vector<std::string>{"--records="}, nullptr, td).error,
            "option '--records' needs a directory");
  // For a program without records the option is unknown, just like a mistyped one; there is no
  // special message.
  EXPECT_EQ(parse({"--records", "recs"}).error, "unknown option '--records'");
  EXPECT_TRUE(parse({}).options.records_dir.empty());
  EXPECT_NE(usage_text(td).find("      --records DIR\n"), std::string::npos);
  // A copy that differs in the one flag, so a change in the usage text can only come from
  // takes_records.
  ProgramInfo rv = td;
  rv.takes_records = false;
  EXPECT_EQ(usage_text(rv).find("--records"), std::string::npos);
}

// The format and the limit refine --records and are refused without it. The test covers good
// values, the default limit, bad values and the missing --records.
TEST(CommandLine, RecordsFormatAndLimit) {
  ProgramInfo td;
  td.name = "tracesweep";
  td.takes_records = true;
  // Binds the ProgramInfo that takes records, so that the rows below give only their arguments.
  auto parse_td = [&](std::vector<std::string> args) {
    return parse_command_line(args, nullptr, td);
  };
  const CommandLine cl = parse_td({"--records", "r", "--records-format=at2", "--records-limit",
                                   "3", "a.ctl"});
  ASSERT_EQ(cl.action, CommandLine::Action::run) << cl.error;
  EXPECT_EQ(cl.options.records_format, RecordFormat::at2);
  EXPECT_EQ(cl.options.records_limit, 3);
  EXPECT_EQ(parse_td({"--records", "r", "--records-format", "text"}).options.records_format,
            RecordFormat::text);
  // 0 is the value when no limit is given; a 0 typed by the user is refused below, so the two
  // cases stay apart.
  EXPECT_EQ(parse_td({"--records", "r"}).options.records_limit, 0);
  struct Refused {
    std::vector<std::string> args;
    const char* error;
  };
  // Format names are matched with their case, so AT2 is refused where at2 is taken. When the value
  // is missing the message leaves out the "(found ...)" part. The last two rows are well formed in
  // themselves and fail only because --records is absent.
  const Refused refused[] = {
      {{"--records", "r", "--records-format", "AT2"},
       "option '--records-format' needs text or at2 (found 'AT2')"},
      {{"--records", "r", "--records-format"}, "option '--records-format' needs text or at2"},
      {{"--records", "r", "--records-limit", "0"},
       "option '--records-limit' needs a whole number of 1 or more (found '0')"},
      {{"--records", "r", "--records-limit", "-2"},
       "option '--records-limit' needs a whole number of 1 or more (found '-2')"},
      {{"--records-format", "at2", "a.ctl"}, "option '--records-format' needs --records DIR"},
      {{"--records-limit", "5", "a.ctl"}, "option '--records-limit' needs --records DIR"},
  };
  for (const Refused& r : refused) {
    const CommandLine c = parse_td(r.args);
    EXPECT_EQ(c.action, CommandLine::Action::error) << r.error;
    EXPECT_EQ(c.error, r.error);
  }
  // The dependent options follow takes_records as well: without it they are unknown, and the
  // message about needing --records DIR does not appear.
  EXPECT_EQ(parse({"--records-format", "at2"}).error, "unknown option '--records-format'");
  EXPECT_NE(usage_text(td).find("      --records-format text|at2\n"), std::string::npos);
  EXPECT_NE(usage_text(td).find("      --records-limit N\n"), std::string::npos);
}

// The date line of an example control or params file: its first line that is no "!" label.
std::string example_date(const std::string& name) {
  // If the file cannot be opened, the first getline fails and the function returns an empty
  // string, which then shows up in the comparison of the version output.
  std::ifstream in(std::string(TREMO_SOURCE_DIR) + "/examples/" + name);
  for (std::string line; std::getline(in, line);) {
    // Skipping blank lines is also what makes the next line valid: on a line of blanks
    // find_first_not_of gives npos, and substr would throw.
    if (line.empty() || line.find_first_not_of(' ') == std::string::npos) continue;
    const std::string t = line.substr(line.find_first_not_of(' '));
    // Cuts trailing blanks: for "  ab  " t is "ab  ", its last non-blank is at 1, and the first 2
    // characters are returned.
    if (t[0] != '!') return t.substr(0, t.find_last_not_of(' ') + 1);
  }
  return "";
}

// The version set in project() of the top CMakeLists.txt.
std::string project_version() {
  std::ifstream in(std::string(TREMO_SOURCE_DIR) + "/CMakeLists.txt");
  std::stringstream text;
  text << in.rdbuf();
  std::smatch m;
  // Has to be a named string that lives as long as m, because the match holds iterators into it
  // and not copies of the text.
  const std::string s = text.str();
  // The "?" cannot match a real version number, so a changed project() line fails the test with a
  // readable expected text.
  return std::regex_search(s, m, std::regex(R"(project\(tremo VERSION ([0-9.]+))")) ? m[1].str()
                                                                                 : "?";
}

// Help and version are checked in an empty folder, which shows that neither needs a control or
// params file. The expected dates and version are read from the sources, so the programs and the
// shipped examples cannot drift apart unnoticed.
TEST(CommandLineBinaries, HelpAndVersionOfEveryProgram) {
  ProgramFolder dir;
  // One entry for each of example_programs(), in the same order, true where the program reports a
  // params-file date. A program added to or moved in that list needs the same change here.
  const bool model[] = {true, true, true, true, true, false, false};
  int k = 0;
  for (const auto& p : example_programs()) {
    // Advanced once for each program, outside the loop over the two help options.
    const bool reads_params = model[k++];
    for (const char* opt : {"--help", "-h"}) {
      const BinaryRun help = run_binary(dir, p.name, opt);
      EXPECT_EQ(help.exit_code, 0) << p.name << " " << opt;
      EXPECT_EQ(help.err, "") << p.name;
      const auto lines = help.out_lines();
      // Guards lines[0] and lines.back() below, which need a non-empty list.
      ASSERT_GT(lines.size(), 10u) << p.name;
      EXPECT_EQ(lines[0], "Usage: " + p.name + " [options] [CONTROL_FILE]");
      for (const char* word : {"-h, --help", "--version", "-C DIR", "-q, --quiet", "--threads N",
                               "TREMO_THREADS", "Exit status: 0 normal end, 1 a stop"}) {
        EXPECT_NE(help.out.find(word), std::string::npos) << p.name << ": " << word;
      }
      // The line break is part of the text looked for, so rewrapping this paragraph of the help
      // means changing the test as well.
      EXPECT_NE(help.out.find("Enter takes\nthe default, " + p.name + ".ctl."), std::string::npos)
          << help.out;
      // rfind with position 0 can match only at the start, so a result of 0 means "begins with".
      EXPECT_EQ(lines.back().rfind("Manual: ", 0), 0u) << p.name;
      EXPECT_NE(lines.back().find("/" + p.name + ".md (docs/" + p.name + ".md in the sources)"),
                std::string::npos)
          << lines.back();
    }
    // The manual page --help names exists.
    EXPECT_TRUE(std::filesystem::exists(std::string(TREMO_SOURCE_DIR) + "/docs/" + p.name + ".md"))
        << p.name;

    const BinaryRun version = run_binary(dir, p.name, "--version");
    EXPECT_EQ(version.exit_code, 0) << p.name;
    EXPECT_EQ(version.err, "");
    // The complete output is built and compared, so an extra line, or a params date from a program
    // that reads no params file, fails too.
    std::string expected = p.name + ", TREMO version " + project_version() + "\n" +
                           "control-file date: " + example_date(p.name + ".ctl") + "\n";
    if (reads_params) expected += "params-file date: " + example_date("wna.params") + "\n";
    EXPECT_EQ(version.out, expected);
  }
}

// A bad command line: nothing on the standard output, the error and the hint on the error
// output, exit status 2, and no file written.
TEST(CommandLineBinaries, ABadCommandLineExitsWith2) {
  struct Case {
    const char* args;
    // Either empty or a NAME=VALUE setting for the environment of the run.
    const char* env;
    const char* error;
  };
  const Case cases[] = {
      {"--frobnicate", "", "unknown option '--frobnicate'"},
      {"-q --threads 0 x.ctl", "",
       "option '--threads' needs a whole number from 1 to 1024 (found '0')"},
      {"x.ctl y.ctl", "", "more than one control file given ('x.ctl' and 'y.ctl')"},
      {"-C", "", "option '-C' needs a directory"},
      {"x.ctl", "TREMO_THREADS=none",
       "TREMO_THREADS must be a whole number from 1 to 1024 (found 'none')"},
  };
  for (const auto& p : example_programs()) {
    for (const Case& c : cases) {
      // A new folder for each case, so an output file found at the end can only come from this
      // run.
      ProgramFolder dir;
      copy_examples(dir);
      // The Enter on the console and the copied examples would let a program that went past the
      // bad command line run its default control file and leave outputs, which the check of
      // p.outputs would find.
      const BinaryRun r = run_binary(dir, p.name, c.args, "\n", c.env);
      EXPECT_EQ(r.exit_code, 2) << p.name << " " << c.args;
      EXPECT_EQ(r.out, "") << p.name << " " << c.args;
      // The program's name begins the error line and returns in the hint, so the text is built
      // anew for each program.
      EXPECT_EQ(r.err, p.name + ": " + c.error + "\nTry '" + p.name +
                           " --help' for more information.\n");
      for (const std::string& f : p.outputs) EXPECT_FALSE(dir.exists(f)) << p.name << " " << f;
    }
  }
}

// The lines of a console output without the control-file prompt.
std::vector<std::string> without_prompt(const std::vector<std::string>& lines) {
  std::vector<std::string> kept;
  for (const std::string& line : lines) {
    // Only the start of the line is compared, because the rest of the prompt holds the default
    // name, which differs between programs.
    if (line.rfind(" Enter name of control file", 0) != 0) kept.push_back(line);
  }
  return kept;
}

// Each example run with its control file named on the command line: no prompt, exit 0, the same
// console lines (the prompt aside) and the same files as the run that answers the prompt; no
// warning on the error output.
TEST(CommandLineBinaries, AControlFileArgumentRunsWithoutAPrompt) {
  for (const auto& p : example_programs()) {
    // Two folders, because both runs write files of the same names and these are compared
    // afterwards.
    ProgramFolder prompted, named;
    copy_examples(prompted);
    copy_examples(named);
    const BinaryRun a = run_binary(prompted, p.name, "", "\n");
    // The console input is empty, so a prompt would meet the end of the input and stop the run
    // with status 1.
    const BinaryRun b = run_binary(named, p.name, p.name + ".ctl", "");
    ASSERT_EQ(a.exit_code, 0) << p.name << a.out;
    ASSERT_EQ(b.exit_code, 0) << p.name << b.out;
    EXPECT_EQ(a.err, "") << p.name;
    EXPECT_EQ(b.err, "") << p.name;
    EXPECT_EQ(b.out.find(" Enter name of control file"), std::string::npos) << p.name;
    EXPECT_NE(a.out.find(" Enter name of control file"), std::string::npos) << p.name;
    // Only the prompted run is filtered. The checks above have shown that its console holds the
    // prompt and that the other does not, so the filter cannot hide a stray prompt.
    EXPECT_EQ(without_prompt(a.out_lines()), b.out_lines()) << p.name;
    for (const std::string& f : p.outputs) {
      ASSERT_TRUE(named.exists(f)) << p.name << " " << f;
      // Lines that show the clock differ from run to run and are taken out on both sides before
      // the comparison.
      EXPECT_EQ(without_clock_lines(prompted.lines(f)), without_clock_lines(named.lines(f)))
          << p.name << " " << f;
    }
  }
}

// A wrong name on the command line is final, while a wrong name typed at the prompt is asked for
// again. The console input offers the name of a good control file, so a program that fell back to
// the prompt would run it, exit with 0 and write the outputs.
TEST(CommandLineBinaries, AMissingControlFileStopsAtOnceWithExit1) {
  for (const auto& p : example_programs()) {
    ProgramFolder dir;
    copy_examples(dir);
    // Console input that a prompt would take: the run must not read it.
    const BinaryRun r = run_binary(dir, p.name, "nosuch.ctl", p.name + ".ctl\n");
    EXPECT_EQ(r.exit_code, 1) << p.name;
    const auto lines = r.out_lines();
    ASSERT_FALSE(lines.empty()) << p.name;
    EXPECT_EQ(lines.back(),
              " ******* CONTROL FILE nosuch.ctl DOES NOT EXIST, QUITTING !!! ******* ");
    EXPECT_EQ(r.out.find(" Enter name of control file"), std::string::npos) << p.name;
    for (const std::string& f : p.outputs) EXPECT_FALSE(dir.exists(f)) << p.name << " " << f;
  }
}

// The folder change has to come before any file is looked up: the control file, the params file
// named inside it and the outputs are all relative to the new folder. The results are compared
// with a plain run inside the examples.
TEST(CommandLineBinaries, DirectoryOptionChangesToTheDirectoryFirst) {
  ProgramFolder dir;
  std::filesystem::create_directories(dir.path() / "runs" / "wna");
  ProgramFolder examples;
  copy_examples(examples);
  for (const char* f : {"peaksweep.ctl", "wna.params"}) {
    // Only these two files are put there, and none in the top folder, so the run can succeed only
    // from inside runs/wna.
    std::filesystem::copy_file(examples.path() / f, dir.path() / "runs" / "wna" / f);
  }
  const BinaryRun here = run_binary(examples, "peaksweep", "peaksweep.ctl");
  ASSERT_EQ(here.exit_code, 0);

  // The last two forms name no control file; the Enter given as input then takes the default
  // peaksweep.ctl, which must also be looked for after the change of folder.
  for (const char* args : {"-C runs/wna peaksweep.ctl", "-C runs -C wna peaksweep.ctl",
                           "-Cruns/wna", "--directory=runs/wna -q"}) {
    // Takes away the result of the previous pass, so each form has to write its own. On the first
    // pass there is nothing to remove, which is no error.
    std::filesystem::remove(dir.path() / "runs" / "wna" / "peaksweep.col");
    const BinaryRun r = run_binary(dir, "peaksweep", args, "\n");
    EXPECT_EQ(r.exit_code, 0) << args << r.out;
    EXPECT_FALSE(dir.exists("peaksweep.col")) << args;
    EXPECT_EQ(dir.lines("runs/wna/peaksweep.col"), examples.lines("peaksweep.col")) << args;
  }
  // The two programs without the frame take -C alike.
  for (const char* program : {"sweepcompare", "sitecurve"}) {
    // These runs leave the reference outputs in the examples folder, which the comparisons below
    // read.
    ASSERT_EQ(run_binary(examples, program, std::string(program) + ".ctl").exit_code, 0);
  }
  ProgramFolder parent;
  std::filesystem::create_directories(parent.path() / "ex");
  // The copy is made after the reference runs and so holds their .out files too; that is why each
  // one is removed before the run that should write it.
  std::filesystem::copy(examples.path(), parent.path() / "ex",
                        std::filesystem::copy_options::recursive);
  for (const char* program : {"sweepcompare", "sitecurve"}) {
    const std::string out = std::string(program) + ".out";
    std::filesystem::remove(parent.path() / "ex" / out);
    const BinaryRun r = run_binary(parent, program, std::string("-C ex ") + program + ".ctl");
    EXPECT_EQ(r.exit_code, 0) << program << r.out;
    // Two empty files would compare equal, so the reference must have some content for the next
    // check to mean anything.
    EXPECT_GT(examples.lines(out).size(), 3u) << program;
    EXPECT_EQ(parent.lines("ex/" + out), examples.lines(out)) << program;
  }

  // The command line itself is well formed, so this is a stop of the program with status 1 and not
  // a usage error with status 2, and its message goes to the standard output.
  const BinaryRun missing = run_binary(dir, "peaksweep", "-C nosuch peaksweep.ctl");
  EXPECT_EQ(missing.exit_code, 1);
  EXPECT_EQ(missing.out,
            " Cannot change to the directory \"nosuch\" (No such file or directory); QUITTING\n");
}

// The console lines a run writes for each case (and, in tracesweep, for each simulation).
bool progress_line(const std::string& line) {
  // The starts are matched character by character, with the leading "+", blank or carriage return,
  // so a change to a progress text in a program has to be made here as well.
  for (const char* start : {"+ Compute psa for per, rjb, f_ff, rmod, m, stress, k0 = ",
                            " freq, amag, r, f_ff, rmod, stress, k0 = ",
                            " damp, amag, rjb, rrup, f_ff, rmod, stress, k0 = ",
                            "\r Compute accelerogram # "}) {
    if (line.rfind(start, 0) == 0) return true;
  }
  return false;
}

// Runs each program with and without -q, takes the progress lines out of the loud console and
// expects exactly the quiet console. The output files have to agree as well, so the option touches
// nothing but the screen.
TEST(CommandLineBinaries, QuietDropsThePerCaseLinesAndNothingElse) {
  struct Case {
    std::string program;
    std::size_t progress_lines;  // cases (tracesweep: two lines per case)
  };
  // The products follow the grids of the example control files: peaksweep gives 23 * 6 * 5 = 690
  // lines and tracesweep 2 * 2 * 2 = 8. A change to an example's grid needs the same change here.
  const Case cases[] = {
      {"peaksweep", 23u * 6u * 5u},       // PGV, PGA, 21 periods; 6 magnitudes; 5 distances
      {"peakpairs", 13u * 2u * 2u * 12u},  // 13 periods, 2 kappas, 2 stresses, 12 pairs
      {"peaksweep_qdraw", 4u * 3u * 3u},   // 4 periods, 3 magnitudes, 3 distances
      {"specsweep", 50u * 3u * 3u},        // 50 frequencies, 3 magnitudes, 3 distances
      {"tracesweep", 2u * 2u * 2u},        // 2 magnitudes, 2 distances
  };
  for (const Case& c : cases) {
    ProgramFolder loud_dir, quiet_dir;
    copy_examples(loud_dir);
    copy_examples(quiet_dir);
    const BinaryRun loud = run_binary(loud_dir, c.program, c.program + ".ctl");
    const BinaryRun quiet = run_binary(quiet_dir, c.program, "-q " + c.program + ".ctl");
    ASSERT_EQ(loud.exit_code, 0) << c.program;
    ASSERT_EQ(quiet.exit_code, 0) << c.program;
    // What is left of the loud console once the progress lines (and the empty line before the
    // simulations of a tracesweep case) are taken out.
    const auto lines = loud.out_lines();
    std::vector<std::string> kept;
    std::size_t dropped = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // Looks one line ahead, with the bound tested first so that the last line has no successor
      // read. Other empty lines are kept, since the quiet run must still write them, and the ones
      // dropped here do not count as progress lines.
      const bool before_sims =
          lines[i].empty() && i + 1 < lines.size() && lines[i + 1].rfind("\r Compute", 0) == 0;
      if (progress_line(lines[i])) {
        ++dropped;
      } else if (!before_sims) {
        kept.push_back(lines[i]);
      }
    }
    // Needed beside the next check: if the loud run wrote no progress lines at all, kept would
    // still equal the quiet console, and only this count would tell.
    EXPECT_EQ(dropped, c.progress_lines) << c.program;
    EXPECT_EQ(quiet.out_lines(), kept) << c.program;
    EXPECT_NE(quiet.out.find("TREMO, 08Jul22 Version"), std::string::npos) << c.program;
    // Looks up the program's entry by name to learn which output files to compare.
    for (const auto& p : example_programs()) {
      if (p.name != c.program) continue;
      for (const std::string& f : p.outputs) {
        EXPECT_EQ(without_clock_lines(loud_dir.lines(f)), without_clock_lines(quiet_dir.lines(f)))
            << c.program << " " << f;
      }
    }
  }
}

// Replaces the first `from` in `text` by `to`; false when there is none.
bool replace_once(std::string& text, const std::string& from, const std::string& to) {
  // The callers assert the result, so an example file whose wording has changed fails at the edit
  // and not later as a puzzling difference in the output.
  const std::size_t at = text.find(from);
  if (at == std::string::npos) return false;
  text = text.substr(0, at) + to + text.substr(at + from.size());
  return true;
}

// Quiet must hide progress only. The first run has to succeed and still show its warning and its
// ordinary messages; the second has to show why it stopped.
TEST(CommandLineBinaries, QuietKeepsMessagesWarningsAndStops) {
  ProgramFolder dir;
  copy_examples(dir);
  std::string ctl = dir.read("peaksweep.ctl");
  // Six magnitudes where the count says five: a warning; then a bad distance: a stop.
  ASSERT_TRUE(replace_once(ctl, "6  4.0  5.0", "5  4.0  5.0"));
  dir.write("warn.ctl", ctl);
  const BinaryRun warned = run_binary(dir, "peaksweep", "-q warn.ctl");
  EXPECT_EQ(warned.exit_code, 0);
  // The complete error output is compared, so the warning must come once and alone. With the count
  // lowered to 5 the sixth magnitude on the line is the 1 value left over.
  EXPECT_EQ(warned.err,
            " Warning: file \"warn.ctl\", line 32: nmag is 5, but the line holds 1 more value, "
            "which was ignored\n");
  EXPECT_NE(warned.out.find(" After call get_params: numsource, stressc =  1 100.0"),
            std::string::npos);

  // Edits the text already changed above, so stop.ctl holds the low count as well. The count 5 is
  // followed by 1.0 and -10.0, which makes the bad value distance 2 in the message.
  ASSERT_TRUE(replace_once(ctl, "5  1.0  10.0", "5  1.0  -10.0"));
  dir.write("stop.ctl", ctl);
  const BinaryRun stopped = run_binary(dir, "peaksweep", "--quiet stop.ctl");
  EXPECT_EQ(stopped.exit_code, 1);
  const auto lines = stopped.out_lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(),
            " Error reading file \"stop.ctl\", line 40: expected nr followed by nr distances, "
            "none below 0 (distance 2 is -10.0); QUITTING");
}

TEST(CommandLineBinaries, ThreadsAreAcceptedAndLeaveTheRunAsItIs) {
  ProgramFolder plain, option, env;
  // A list of pointers, because a braced list of the folders themselves would copy them.
  for (const ProgramFolder* d : {&plain, &option, &env}) copy_examples(*d);
  ASSERT_EQ(run_binary(plain, "tracesweep", "tracesweep.ctl").exit_code, 0);
  ASSERT_EQ(run_binary(option, "tracesweep", "--threads 4 tracesweep.ctl").exit_code, 0);
  // The three runs differ only in where the thread count comes from: not given, the option with 4,
  // the variable with 3.
  ASSERT_EQ(run_binary(env, "tracesweep", "tracesweep.ctl", "", "TREMO_THREADS=3").exit_code, 0);
  for (const char* f : {"tracesweep.col", "SD_sims.out"}) {
    // The files are compared as raw text without a clock filter, so any digit that depended on the
    // number of threads would show.
    EXPECT_EQ(plain.read(f), option.read(f)) << f;
    EXPECT_EQ(plain.read(f), env.read(f)) << f;
  }
}

// Writing records must not disturb the ordinary results, and without the option no record folder
// may appear. Both folders get the same shortened params file, so the plain run stays a valid
// reference.
TEST(CommandLineBinaries, RecordsOfTracesweepAndOnlyOfIt) {
  ProgramFolder plain, recs;
  for (const ProgramFolder* d : {&plain, &recs}) {
    copy_examples(*d);
    std::string params = d->read("wna.params");
    const std::string timing = " 1.3  0.005  20.0  123.0  200  0";  // two simulations a case
    // Lowers the 200 to 2 and leaves the other values alone. If the example no longer held this
    // line, find would give npos and replace would throw, ending the test here.
    params.replace(params.find(timing), timing.size(), " 1.3  0.005  20.0  123.0  2  0");
    d->write("wna.params", params);
  }
  ASSERT_EQ(run_binary(plain, "tracesweep", "tracesweep.ctl").exit_code, 0);
  ASSERT_EQ(run_binary(recs, "tracesweep", "--records out tracesweep.ctl").exit_code, 0);
  for (const char* f : {"tracesweep.col", "SD_sims.out"}) EXPECT_EQ(plain.read(f), recs.read(f));
  EXPECT_FALSE(plain.exists("out"));
  // The example's 4 cases of two simulations each.
  EXPECT_TRUE(recs.exists("out/case0001_sim0001.txt"));
  // Cases and simulations both count from 1 and are padded to four digits. The last expected file
  // exists, and the two checks below show that neither number runs one further.
  EXPECT_TRUE(recs.exists("out/case0004_sim0002.txt"));
  EXPECT_FALSE(recs.exists("out/case0005_sim0001.txt"));
  EXPECT_FALSE(recs.exists("out/case0004_sim0003.txt"));
  // Here --records is a usage error, because peaksweep takes no records; hence status 2 and not 1.
  EXPECT_EQ(run_binary(recs, "peaksweep", "--records out peaksweep.ctl").exit_code, 2);
}

// Exit status 1 for every stop of a program: bad input, a missing file named inside the control
// file, the end of the console input at the prompt.
TEST(CommandLineBinaries, AStopOfTheProgramExitsWith1) {
  ProgramFolder dir;
  copy_examples(dir);
  std::string ctl = dir.read("specsweep.ctl");
  // The control file itself stays valid, so the run gets as far as looking for the params file and
  // stops there.
  ASSERT_TRUE(replace_once(ctl, "wna.params", "nosuch.params"));
  dir.write("noparams.ctl", ctl);
  const BinaryRun noparams = run_binary(dir, "specsweep", "noparams.ctl");
  EXPECT_EQ(noparams.exit_code, 1);
  EXPECT_EQ(noparams.out_lines().back(),
            " ******* FILE nosuch.params DOES NOT EXIST, QUITTING ******* ");

  std::string date = dir.read("sitecurve.ctl");
  // One digit of the date is enough for the file to be refused.
  ASSERT_TRUE(replace_once(date, "02/10/15", "02/10/16"));
  dir.write("date.ctl", date);
  const BinaryRun wrong_date = run_binary(dir, "sitecurve", "date.ctl");
  EXPECT_EQ(wrong_date.exit_code, 1);
  // Compared as a whole: the program writes nothing else before or after the two lines.
  EXPECT_EQ(wrong_date.out, " The control file has the wrong date (02/10/16)\n"
                            " The correct date is (02/10/15); STOP!\n");

  // No control file is named and the input is empty, so the prompt gets no answer. The run must
  // stop and not go on asking.
  ProgramFolder empty;
  const BinaryRun eof = run_binary(empty, "tracesweep", "", "");
  EXPECT_EQ(eof.exit_code, 1);
  EXPECT_EQ(eof.out_lines().back(), " End of input at the console; QUITTING");
}

}  // namespace
}  // namespace tremo
