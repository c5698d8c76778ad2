#pragma once
// tremo-merge: joins the shards of one sweep (written by a program run with --shard K/N) into
// the summary and column files that the run without --shard writes. It reads only the shard
// manifests and cuts the shard files at the offsets they state, so it knows no program's layout.
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tremo {

struct MergeOptions {
  std::vector<std::string> manifests;  // as given on the command line
  std::string output_dir;              // -o DIR; empty: the run's own folder
  std::string summary_name;            // --summary NAME; empty: the run's summary name
  std::string column_name;             // --column NAME; empty: the run's column name
};

struct MergeReport {
  std::vector<std::string> written;  // the files written, in order
  long long cases = 0;
  int shards = 0;
};

// Checks the manifests and writes the merged files. A missing or repeated shard, shards of
// different runs, an unreadable or inconsistent manifest or shard file stop with a ProgramStop
// whose text names the files; nothing is written then.
MergeReport merge_shards(const MergeOptions& options);

// The whole program: the command line (-h/--help, --version, -o DIR, --summary NAME,
// --column NAME, MANIFEST...), the merge, and the exit status (0 done, 1 a stop, 2 a bad
// command line).
int merge_main(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace tremo
