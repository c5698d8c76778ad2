// tremo-merge on shard manifests edited by the fuzzer: a run of the example sweep as two
// shards is made once, in a folder of the working directory; each input replaces the value of
// one key of one manifest (its first bytes choose the manifest and the key), or, with a first
// byte of 255, is a whole manifest of shard 1. The merge must stop with a message or merge.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "peaksweep/peaksweep.h"
#include "tremo_merge/merge.h"

using namespace tremo;
namespace fs = std::filesystem;

namespace {

const fs::path kRun = "fuzz_merge_run";
std::string g_manifest[2];  // the two manifests as the shards wrote them

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The example control and params files of the working directory (the fuzz script's copy of
  // examples/), the sweep cut to a few cases.
  fs::create_directories(kRun / "out");
  std::string ctl = read_all("peaksweep.ctl");
  const std::string mags = "6  4.0  5.0  6.0  6.5  7.0  8.0";
  if (const std::size_t at = ctl.find(mags); at != std::string::npos) {
    ctl.replace(at, mags.size(), "2  5.0  7.0");
  }
  std::ofstream(kRun / "peaksweep.ctl", std::ios::binary) << ctl;
  fs::copy_file("wna.params", kRun / "wna.params", fs::copy_options::overwrite_existing);
  const fs::path here = fs::current_path();
  fs::current_path(kRun);
  for (int k = 1; k <= 2; ++k) {
    fuzz::NullConsole console;
    RunOptions o;
    o.control_file = "peaksweep.ctl";
    o.quiet = true;
    o.shard = ShardChoice{k, 2};
    run_program(console.con, [&](Console& c) { run_peaksweep(c, o); });
  }
  fs::current_path(here);
  for (int k = 0; k < 2; ++k) {
    g_manifest[k] =
        read_all(kRun / ("peaksweep.shard-" + std::to_string(k + 1) + "-of-2.manifest"));
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || g_manifest[0].empty()) return 0;
  std::string text[2] = {g_manifest[0], g_manifest[1]};
  const std::string_view rest = fuzz::as_text(data + 2, size - 2);
  if (data[0] == 255) {
    text[0] = std::string(rest);
  } else {
    // The value of line (data[0] modulo the lines) of manifest data[1] % 2 becomes `rest`.
    std::string& t = text[data[1] % 2];
    std::vector<std::size_t> starts = {0};
    for (std::size_t i = 0; i + 1 < t.size(); ++i) {
      if (t[i] == '\n') starts.push_back(i + 1);
    }
    const std::size_t at = starts[data[0] % starts.size()];
    const std::size_t eq = t.find(" = ", at), end = t.find('\n', at);
    if (eq != std::string::npos && eq < end) t.replace(eq + 3, end - eq - 3, rest);
  }
  std::vector<std::string> names;
  for (int k = 0; k < 2; ++k) {
    const fs::path p = kRun / ("fuzz.shard-" + std::to_string(k + 1) + "-of-2.manifest");
    std::ofstream(p, std::ios::binary) << text[k];
    names.push_back(p.string());
  }
  std::vector<std::string> args = {"tremo-merge", "-o", (kRun / "out").string(), names[0],
                                   names[1]};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  std::ostringstream out, err;
  const int rc = merge_main(static_cast<int>(argv.size()), argv.data(), out, err);
  // One message of bounded length, or a merge.
  if (rc != 0 && rc != 1) __builtin_trap();
  if (err.str().size() > 4000) __builtin_trap();
  return 0;
}
