// Shards of a sweep: the slice arithmetic, the names, the replay plan of the RV programs, and
// tremo-merge on shard sets written by peaksweep --shard (a merge equal to the single run, and
// its stops for a missing shard, a repeated shard and shards of two runs).
#include "common/shard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "support/binary_run.h"
#include "peaksweep/peaksweep.h"
#include "support/program_fixture.h"
#include "tracesweep/tracesweep.h"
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
  // Sets `key = value` in the manifest of shard k of n (0: in all n).
  void edit_manifest(int k, int n, const std::string& key, const std::string& value) {
    for (int j = 1; j <= n; ++j) {
      if (k != 0 && j != k) continue;
      const std::string name = manifest(j, n);
      std::string text(1, '\n');
      text += dir_.read(name.substr(name.rfind('/') + 1));
      const std::size_t at = text.find("\n" + key + " = ");
      ASSERT_NE(at, std::string::npos) << key;
      const std::size_t end = text.find('\n', at + 1);
      text.replace(at + 1, end - at - 1, key + " = " + value);
      dir_.write(name.substr(name.rfind('/') + 1), text.substr(1));
    }
  }
  std::vector<std::string> all(int n) const {
    std::vector<std::string> v;
    for (int k = 1; k <= n; ++k) v.push_back(manifest(k, n));
    return v;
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

// What an edited manifest, an edited shard file or an output named as an input did to a merge
// (files written outside the run's folder, an input replaced, wrong bytes merged, a doubled
// head, a NaN elapsed time): each is refused, naming the manifest, and nothing is written.
TEST_F(MergeTest, EditedManifestsAndShardFilesAreRefused) {
  struct Case {
    const char* what;
    int shard;  // 0: every manifest
    const char* key;
    const char* value;
    const char* message_start;
  };
  const std::string m2 = "\"" + manifest(2, 3) + "\"";
  const Case cases[] = {
      {"a summary outside the folder", 0, "summary", "../escape.sum",
       "\": \"summary = ../escape.sum\" names a file outside the run's folder"},
      {"an absolute summary", 0, "summary", "/tmp/tremo-merge-escape.sum",
       "\": \"summary = /tmp/tremo-merge-escape.sum\" names a file outside the run's folder"},
      {"a shard file named as an input", 2, "summary_file", "wna.params",
       "\": \"summary_file = wna.params\" is not the shard's name \"peaksweep.shard-2-of-3.sum\""},
      {"the case part emptied", 2, "column_cases_end", "", ""},  // set below to its begin
      {"the head doubled", 2, "summary_cases_begin", "0",
       " lines of summary cases where its offsets hold "},
      {"a NaN time", 2, "elapsed", "nan", "\": \"elapsed = nan\" is not a time of 0 seconds"},
      {"an infinite time", 2, "elapsed", "inf", "\": \"elapsed = inf\" is not a time of 0 seconds"},
      {"a negative time", 2, "elapsed", "-5", "\": \"elapsed = -5\" is not a time of 0 seconds"},
      {"a time with junk", 2, "elapsed", "0.5 junk",
       "\": \"elapsed = 0.5 junk\" is not a time of 0 seconds"},
      {"a signed count", 2, "first_case", "+231", "\": \"first_case = +231\" is not a whole number"},
      {"a start with junk", 2, "start", "2027-01-03 11:55:18.310x",
       "\": \"start = 2027-01-03 11:55:18.310x\" is not a date and time"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int k = 1; k <= 3; ++k) ASSERT_EQ(run_shard(k, 3), 0);
    std::string value = c.value, start = c.message_start;
    if (std::string(c.key) == "column_cases_end") {
      value = "752";  // the column head's end: the begin of every shard's case part
      start = " lines of column cases where its offsets hold 0";
    }
    edit_manifest(c.shard, 3, c.key, value);
    std::string out, err;
    EXPECT_EQ(merge(all(3), out, err), 1);
    EXPECT_NE(err.find(start), std::string::npos) << err;
    EXPECT_EQ(err.find(" The shard manifest \""), 0u) << err;
    EXPECT_FALSE(dir_.exists("peaksweep.col"));
    EXPECT_FALSE(dir_.exists("peaksweep.sum"));
    EXPECT_FALSE(std::filesystem::exists(dir_.path().parent_path() / "escape.sum"));
    EXPECT_FALSE(std::filesystem::exists("/tmp/tremo-merge-escape.sum"));
  }

  // A digit of a shard's column file changed in place: the same size, another digest.
  for (int k = 1; k <= 3; ++k) ASSERT_EQ(run_shard(k, 3), 0);
  std::string col = dir_.read("peaksweep.shard-2-of-3.col");
  const std::size_t digit = col.find_first_of("123456789", col.size() / 2);
  col[digit] = col[digit] == '9' ? '8' : '9';
  dir_.write("peaksweep.shard-2-of-3.col", col);
  std::string out, err;
  EXPECT_EQ(merge(all(3), out, err), 1);
  EXPECT_EQ(err, " The shard file \"" + (dir_.path() / "peaksweep.shard-2-of-3.col").string() +
                     "\" is not the one " + m2 +
                     " describes (its SHA-256 digest differs: the file was changed after the "
                     "run); QUITTING\n");
  EXPECT_FALSE(dir_.exists("peaksweep.col"));

  // A manifest of the format before the digests.
  for (int k = 1; k <= 3; ++k) ASSERT_EQ(run_shard(k, 3), 0);
  edit_manifest(1, 3, "format", "tremo-shard 1");
  EXPECT_EQ(merge(all(3), out, err), 1);
  EXPECT_NE(err.find("is of the format \"tremo-shard 1\", which holds no digests"),
            std::string::npos)
      << err;
}

// The merged files may not replace the shards, the manifests, the control or params file, nor
// each other.
TEST_F(MergeTest, AnOutputNamedAsAnInputIsRefused) {
  for (int k = 1; k <= 3; ++k) ASSERT_EQ(run_shard(k, 3), 0);
  const std::string shard_col = dir_.read("peaksweep.shard-1-of-3.col");
  const std::string d = dir_.path().string() + "/";
  struct Case {
    std::vector<std::string> options;
    std::string message;
  };
  const Case cases[] = {
      {{"--summary", d + "x.txt", "--column", d + "x.txt"},
       " The merged column file \"" + d + "x.txt\" is the merged summary file \"" + d +
           "x.txt\": two outputs may not share one file; QUITTING\n"},
      {{"--summary", d + "peaksweep.shard-1-of-3.col"},
       " The merged summary file \"" + d + "peaksweep.shard-1-of-3.col\" is the shard file \"" +
           d + "peaksweep.shard-1-of-3.col\": an output may not replace an input; QUITTING\n"},
      {{"--column", manifest(2, 3)},
       " The merged column file \"" + manifest(2, 3) + "\" is the shard manifest \"" +
           manifest(2, 3) + "\": an output may not replace an input; QUITTING\n"},
      {{"--summary", d + "wna.params"},
       " The merged summary file \"" + d + "wna.params\" is the params file \"" + d +
           "wna.params\": an output may not replace an input; QUITTING\n"},
      {{"--column", d + "peaksweep.ctl"},
       " The merged column file \"" + d + "peaksweep.ctl\" is the control file \"" + d +
           "peaksweep.ctl\": an output may not replace an input; QUITTING\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = c.options;
    for (const std::string& m : all(3)) args.push_back(m);
    std::string out, err;
    EXPECT_EQ(merge(args, out, err), 1) << c.options[1];
    EXPECT_EQ(err, c.message);
  }
  EXPECT_EQ(dir_.read("peaksweep.shard-1-of-3.col"), shard_col);
  EXPECT_TRUE(dir_.exists("wna.params"));
  EXPECT_FALSE(dir_.exists("x.txt"));
}

// tracesweep's SD_sims.out: its manifest line names the merged file and the shard's file, both
// held to the run's folder and to the shard's name.
TEST_F(MergeTest, LastCaseFilesStayInTheRunAndAreTheShardsOwn) {
  dir_.copy_example("tracesweep.ctl");
  auto run_td = [&](int k) {
    return dir_.run([&](Console& c) { run_tracesweep(c, shard_options(k, 2)); }, "\n");
  };
  const std::string tm2 = (dir_.path() / "tracesweep.shard-2-of-2.manifest").string();
  const std::vector<std::string> td = {
      (dir_.path() / "tracesweep.shard-1-of-2.manifest").string(), tm2};
  const std::string params = dir_.read("wna.params");
  for (const char* entry : {"wna.params <- SD_sims.shard-2-of-2.out",
                            "SD_sims.out <- ../outside.txt", "/tmp/SD.out <- /etc/passwd"}) {
    SCOPED_TRACE(entry);
    for (int k = 1; k <= 2; ++k) ASSERT_EQ(run_td(k), 0) << dir_.console_out;
    std::string text = dir_.read("tracesweep.shard-2-of-2.manifest");
    const std::size_t at = text.find("last_case_file = ");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, text.find('\n', at) - at, std::string("last_case_file = ") + entry);
    dir_.write("tracesweep.shard-2-of-2.manifest", text);
    std::string out, err;
    EXPECT_EQ(merge(td, out, err), 1);
    EXPECT_EQ(err, " The shard manifest \"" + tm2 + "\": \"last_case_file = " + entry +
                       "\" is not a file of the run's folder and its shard name; QUITTING\n");
    EXPECT_EQ(dir_.read("wna.params"), params);
    EXPECT_FALSE(dir_.exists("tracesweep.col"));
  }
  // Unedited, it merges, SD_sims.out among the outputs.
  for (int k = 1; k <= 2; ++k) ASSERT_EQ(run_td(k), 0);
  std::string out, err;
  EXPECT_EQ(merge(td, out, err), 0) << err;
  EXPECT_TRUE(dir_.exists("SD_sims.out"));
}

// Writes that fail leave every old output as it was (none of the new ones beside them), with
// the reason; a second merge while one is writing is told so.
TEST_F(MergeTest, AllOutputsOrNoneAndOneMergeAtATime) {
  for (int k = 1; k <= 3; ++k) ASSERT_EQ(run_shard(k, 3), 0);
  const std::filesystem::path out_dir = dir_.path() / "merged";
  std::filesystem::create_directories(out_dir);
  dir_.write("merged/peaksweep.sum", "old summary\n");
  dir_.write("merged/peaksweep.col", "old columns\n");
  // A file-size limit of 400 kB: the summary (about 266 kB) fits, the column file (about 481 kB)
  // does not, as on a disk that fills up in the middle of the merge.
  std::string cmd = "cd '" + dir_.path().string() + "' && ulimit -f 400 && trap '' XFSZ && '" +
                    std::string(TREMO_BINARY_DIR) + "/tremo-merge' -o merged";
  for (int k = 1; k <= 3; ++k) cmd += " peaksweep.shard-" + std::to_string(k) + "-of-3.manifest";
  cmd += " > merge.out 2> merge.err";
  const int status = std::system(("bash -c \"" + cmd + "\"").c_str());
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(dir_.read("merge.err"),
            " Cannot write \"merged/peaksweep.col\" (File too large); the merge wrote none of its "
            "outputs; QUITTING\n");
  EXPECT_EQ(dir_.read("merged/peaksweep.sum"), "old summary\n");
  EXPECT_EQ(dir_.read("merged/peaksweep.col"), "old columns\n");
  std::vector<std::string> left;
  for (const auto& e : std::filesystem::directory_iterator(out_dir)) {
    left.push_back(e.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"peaksweep.col", "peaksweep.sum"}));

  // Another merge holds the temporary file of the summary.
  const std::string temp = (out_dir / "peaksweep.sum.merging").string();
  const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT, 0666);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  std::vector<std::string> args = {"-o", out_dir.string()};
  for (const std::string& m : all(3)) args.push_back(m);
  std::string out, err;
  EXPECT_EQ(merge(args, out, err), 1);
  EXPECT_EQ(err, " Another merge is writing \"" + (out_dir / "peaksweep.sum").string() +
                     "\" (its temporary file \"" + temp +
                     "\" is locked); nothing was written; QUITTING\n");
  EXPECT_EQ(dir_.read("merged/peaksweep.sum"), "old summary\n");
  ::close(fd);
  // Once it is done, the merge goes through.
  EXPECT_EQ(merge(args, out, err), 0) << err;
  EXPECT_NE(dir_.read("merged/peaksweep.col"), "old columns\n");
}

}  // namespace
}  // namespace tremo
