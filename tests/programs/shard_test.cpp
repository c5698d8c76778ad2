// Shards of a sweep: the slice arithmetic, the names, the replay plan of the RV programs, and
// tremo-merge on shard sets written by peaksweep --shard (a merge equal to the single run, and
// its stops for a missing shard, a repeated shard and shards of two runs).
#include "common/shard.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "peaksweep/peaksweep.h"
#include "program_fixture.h"
#include "tremo_merge/merge.h"

namespace tremo {
namespace {

using testing::ProgramFolder;

RunOptions shard_options(int k, int n) {
  RunOptions o;
  o.shard = ShardChoice{k, n};
  return o;
}

TEST(ShardSlices, BalancedContiguousAndCovering) {
  // For every count and N: the slices follow one another from 0 to total, and each holds
  // floor(total/N) or ceil(total/N) cases.
  for (std::int64_t total : {0, 1, 2, 5, 6, 7, 690, 1000003}) {
    for (int n : {1, 2, 3, 7, 64}) {
      std::int64_t next = 0;
      for (int k = 1; k <= n; ++k) {
        const CaseRange r = shard_cases(total, ShardChoice{k, n});
        EXPECT_EQ(r.first, next) << total << " " << k << "/" << n;
        const std::int64_t size = r.last - r.first;
        EXPECT_TRUE(size == total / n || size == (total + n - 1) / n) << total << " " << k << "/" << n;
        next = r.last;
      }
      EXPECT_EQ(next, total);
    }
  }
  // A hand count: 10 cases in 3 shards are 3, 3 and 4.
  EXPECT_EQ(shard_cases(10, {1, 3}).last, 3);
  EXPECT_EQ(shard_cases(10, {2, 3}).last, 6);
  EXPECT_EQ(shard_cases(10, {3, 3}).first, 6);
}

TEST(ShardSpecs, ParseAndNames) {
  struct Parse {
    const char* text;
    bool ok;
  };
  for (const Parse& p : {Parse{"2/3", true}, Parse{"1/1", true}, Parse{"7/7", true},
                         Parse{"0/3", false}, Parse{"4/3", false}, Parse{"3", false},
                         Parse{"a/b", false}, Parse{"2/0", false}, Parse{"2/3x", false},
                         Parse{"-1/3", false}, Parse{"", false}}) {
    ShardChoice s;
    std::string error;
    EXPECT_EQ(parse_shard_choice(p.text, s, error), p.ok) << p.text;
    if (!p.ok) {
      EXPECT_FALSE(error.empty()) << p.text;
    }
  }
  const ShardChoice s{2, 3};
  EXPECT_EQ(shard_file_name("peaksweep.sum", s), "peaksweep.shard-2-of-3.sum");
  EXPECT_EQ(shard_file_name("out/run", s), "out/run.shard-2-of-3");
  EXPECT_EQ(shard_file_name("dir.v1/run", s), "dir.v1/run.shard-2-of-3");
  EXPECT_EQ(shard_file_name("a.b.col", s), "a.b.shard-2-of-3.col");
}

TEST(ShardReplay, NestedDigitsAndTheLatestOscillator) {
  // The digits of nested loops against the loops themselves.
  const std::string order = "SKTMR";
  auto count = [](char c) { return c == 'S' ? 2 : c == 'K' ? 1 : c == 'T' ? 3 : c == 'M' ? 2 : 4; };
  std::int64_t i = 0;
  for (int s = 0; s < 2; ++s)
    for (int k = 0; k < 1; ++k)
      for (int t = 0; t < 3; ++t)
        for (int m = 0; m < 2; ++m)
          for (int r = 0; r < 4; ++r, ++i) {
            EXPECT_EQ(nested_index(i, order, 'S', count), s);
            EXPECT_EQ(nested_index(i, order, 'T', count), t);
            EXPECT_EQ(nested_index(i, order, 'M', count), m);
            EXPECT_EQ(nested_index(i, order, 'R', count), r);
          }
  // Periods 0.1 s, PGA, 1 s with T outside M and R (8 cases each): a shard starting in the PGA
  // block replays the case before it and the last 0.1 s case (index 7).
  const std::vector<float> per{0.1f, 0.0f, 1.0f};
  auto writes_avib = [&](std::int64_t j) {
    const float p = per[static_cast<std::size_t>(nested_index(j, order, 'T', count))];
    return p != 0.0f && p != -1.0f;
  };
  ReplayPlan plan = rv_replay_plan(12, 2, writes_avib);
  EXPECT_FALSE(plan.all);
  EXPECT_EQ(plan.at[0], 7);
  EXPECT_EQ(plan.at[1], 11);
  plan = rv_replay_plan(0, 2, writes_avib);
  EXPECT_EQ(plan.at[0], -1);
  EXPECT_EQ(plan.at[1], -1);
  EXPECT_TRUE(rv_replay_plan(12, 4, writes_avib).all);  // tables may end an evaluation early
}

// The example peaksweep run in a folder, whole and in shards.
class MergeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.copy_example("peaksweep.ctl");
    dir_.copy_example("wna.params");
  }
  int run_shard(int k, int n) {
    return dir_.run([&](Console& c) { run_peaksweep(c, shard_options(k, n)); }, "\n");
  }
  std::string manifest(int k, int n, const std::string& stem = "peaksweep") const {
    return (dir_.path() / (stem + ".shard-" + std::to_string(k) + "-of-" + std::to_string(n) +
                           ".manifest"))
        .string();
  }
  int merge(std::vector<std::string> args, std::string& out, std::string& err) {
    args.insert(args.begin(), "tremo-merge");
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    std::ostringstream o, e;
    const int rc = merge_main(static_cast<int>(argv.size()), argv.data(), o, e);
    out = o.str();
    err = e.str();
    return rc;
  }
  // The lines of a file without the clock lines.
  std::vector<std::string> unclocked(const std::string& name) const {
    std::vector<std::string> v;
    for (const std::string& line : dir_.lines(name)) {
      if (line.starts_with(" Date: ") || line.starts_with(" Time Start: ") ||
          line.starts_with(" Total elapsed time (sec): ")) {
        continue;
      }
      v.push_back(line);
    }
    return v;
  }
  ProgramFolder dir_;
};

TEST_F(MergeTest, ThreeShardsMergeToTheSingleRun) {
  ASSERT_EQ(dir_.run([](Console& c) { run_peaksweep(c); }, "\n"), 0);
  const std::string whole_sum = dir_.read("peaksweep.sum"), whole_col = dir_.read("peaksweep.col");
  const auto whole_sum_lines = unclocked("peaksweep.sum");
  for (int k = 1; k <= 3; ++k) ASSERT_EQ(run_shard(k, 3), 0) << dir_.console_out;
  EXPECT_EQ(dir_.read("peaksweep.col"), whole_col);  // a shard leaves the run's files alone
  std::string out, err;
  ASSERT_EQ(merge({manifest(3, 3), manifest(1, 3), manifest(2, 3)}, out, err), 0) << err;
  EXPECT_EQ(dir_.read("peaksweep.col"), whole_col);
  EXPECT_EQ(unclocked("peaksweep.sum"), whole_sum_lines);
  EXPECT_NE(out.find("Merged 3 shards (690 cases)"), std::string::npos) << out;
}

TEST_F(MergeTest, StopsNameTheFiles) {
  for (int k = 1; k <= 3; ++k) ASSERT_EQ(run_shard(k, 3), 0);
  std::string out, err;

  EXPECT_EQ(merge({manifest(1, 3), manifest(3, 3)}, out, err), 1);
  EXPECT_EQ(err, " Shard 2 of 3 is missing (given: " + manifest(1, 3) + ", " + manifest(3, 3) +
                     "); QUITTING\n");

  EXPECT_EQ(merge({manifest(1, 3), manifest(2, 3), manifest(2, 3), manifest(3, 3)}, out, err), 1);
  EXPECT_EQ(err, " Shard 2 of 3 is given twice: \"" + manifest(2, 3) + "\" and \"" +
                     manifest(2, 3) + "\"; QUITTING\n");

  // Shard 2 of another run: the same file names, another title in the control file.
  ProgramFolder other;
  std::string ctl = dir_.read("peaksweep.ctl");
  ctl.replace(ctl.find("WNA generic rock"), 3, "ENA");
  other.write("peaksweep.ctl", ctl);
  other.copy_example("wna.params");
  ASSERT_EQ(other.run([&](Console& c) { run_peaksweep(c, shard_options(2, 3)); }, "\n"), 0);
  const std::string other2 = (other.path() / "peaksweep.shard-2-of-3.manifest").string();
  EXPECT_EQ(merge({manifest(1, 3), other2, manifest(3, 3)}, out, err), 1);
  EXPECT_EQ(err.rfind(" \"" + manifest(1, 3) + "\" and \"" + other2 +
                          "\" are shards of different runs (control_digest: sha256:",
                      0),
            0u)
      << err;
  EXPECT_FALSE(dir_.exists("peaksweep.col"));  // a stop writes nothing
}

}  // namespace
}  // namespace tremo
