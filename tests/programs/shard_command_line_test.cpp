// --shard K/N on the command line: the parse, the programs that take it, and a shard run of the
// built programs with the control file as argument.
#include <gtest/gtest.h>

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
using testing::run_binary;

TEST(ShardCommandLine, ParsesKOfN) {
  struct Case {
    std::vector<std::string> args;
    int k, n;  // k = -1: a bad command line
  };
  const Case cases[] = {
      {{"--shard", "2/8"}, 2, 8},  {{"--shard=1/1"}, 1, 1},
      {{"-q", "--shard", "7/7", "a.ctl"}, 7, 7},
      {{}, 0, 0},  // not given: not active
      {{"--shard", "0/8"}, -1, 0}, {{"--shard", "9/8"}, -1, 0}, {{"--shard", "8"}, -1, 0},
      {{"--shard"}, -1, 0},        {{"--shard=2/0"}, -1, 0},
  };
  for (const Case& c : cases) {
    const CommandLine cl = parse_command_line(c.args, nullptr);
    std::string shown;
    for (const std::string& a : c.args) shown += " " + a;
    if (c.k < 0) {
      EXPECT_EQ(cl.action, CommandLine::Action::error) << shown;
      EXPECT_NE(cl.error.find("shard"), std::string::npos) << shown << ": " << cl.error;
      continue;
    }
    ASSERT_EQ(cl.action, CommandLine::Action::run) << shown << ": " << cl.error;
    EXPECT_EQ(cl.options.shard.k, c.k) << shown;
    EXPECT_EQ(cl.options.shard.n, c.n) << shown;
  }
}

TEST(ShardCommandLine, OnlyTheFiveSweepsTakeIt) {
  for (const std::string program : {"sweepcompare", "sitecurve"}) {
    ProgramFolder dir;
    copy_examples(dir);
    const BinaryRun r = run_binary(dir, program, "--shard 1/2", "\n", "");
    EXPECT_EQ(r.exit_code, 2) << program;
    EXPECT_EQ(r.err, program + ": option '--shard' is not one of this program's\nTry '" + program +
                         " --help' for more information.\n");
  }
  // A shard of tracesweep with the control file as argument: its own files and manifest only.
  ProgramFolder dir;
  copy_examples(dir);
  const BinaryRun r = run_binary(dir, "tracesweep", "-q --shard 2/3 tracesweep.ctl", "", "");
  EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const char* f : {"tracesweep.shard-2-of-3.sum", "tracesweep.shard-2-of-3.col",
                        "tracesweep.shard-2-of-3.manifest", "SD_sims.shard-2-of-3.out"}) {
    EXPECT_TRUE(dir.exists(f)) << f;
  }
  for (const char* f : {"tracesweep.sum", "tracesweep.col", "SD_sims.out"}) {
    EXPECT_FALSE(dir.exists(f)) << f;
  }
  const std::string manifest = dir.read("tracesweep.shard-2-of-3.manifest");
  // 4 cases in 3 shards, by hand: cases 1, 2 and 3-4 (numbered from 1).
  EXPECT_NE(manifest.find("first_case = 2\nlast_case = 2\ntotal_cases = 4\n"), std::string::npos)
      << manifest;
  EXPECT_NE(manifest.find("last_case_file = SD_sims.out <- SD_sims.shard-2-of-3.out\n"),
            std::string::npos);
}

}  // namespace
}  // namespace tremo
