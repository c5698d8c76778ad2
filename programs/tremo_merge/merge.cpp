/*
 * Joins the outputs of a sweep that was run in shards into one summary and one column file, guided
 * by the manifest each shard left. merge_main reads the command line and merge_shards does the
 * work: it parses the manifests into Shard objects, compares them, orders them by K and then loads
 * the files they name into the same objects. Names, sizes, digests, offsets and slices are checked
 * before Outputs writes anything. A failed check calls stop_program, and merge_main turns the
 * resulting ProgramStop into a message and an exit status.
 */
#include "tremo_merge/merge.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>

#include "run/output_file.h"
#include "run/sha256.h"
#include "run/stop.h"
#include "textio/fortran_format.h"
#include "textio/text.h"

#ifndef TREMO_VERSION
// Stands in when the build defines no version; --version prints it.
#define TREMO_VERSION "unknown"
#endif

namespace tremo {
namespace {

namespace fs = std::filesystem;

// The manifests this merge reads; "tremo-shard 1" (no digests, no line counts) is refused.
constexpr const char* kFormat = "tremo-shard 2";
// Known by name so that such a manifest gets its own message, with the advice to run the shards
// again.
constexpr const char* kOldFormat = "tremo-shard 1";

// The keys every shard of one run has alike.
constexpr const char* kRunKeys[] = {"program",       "version",     "control_file",
                                    "control_digest", "params_file", "params_digest",
                                    "shards",        "total_cases", "summary",
                                    "column",        "timing"};

// A value of a manifest as a message shows it: its first 40 characters, unprintable bytes as
// \xNN (the manifest is a file anyone may have edited).
std::string shown(const std::string& v) {
  // quote_token puts a quote at each end. The messages supply their own quotes, so the first and
  // last characters are dropped here.
  const std::string q = quote_token(v);
  return q.substr(1, q.size() - 2);
}

// One manifest and, later, the files it describes. Keys that occur once are kept as text in kv and
// are converted when asked for; the two keys that may repeat go into vectors matched by position.
// read_manifest fills everything but sum_bytes and col_bytes, which read_shard_files loads once
// the shard's names have been checked.
struct Shard {
  std::string given;  // the manifest's path as given
  std::map<std::string, std::string> kv;
  std::vector<std::string> last_case_files;    // "NAME <- SHARD_NAME"
  std::vector<std::string> last_case_digests;  // "sha256:...", one for each
  fs::path base;                             // the folder the run wrote its names in
  int k = 0;
  // Case numbers count from 1 and both ends belong to the slice. A shard without cases has last =
  // first - 1, such as 5 to 4.
  long long first = 0, last = 0;
  // The whole files, heads and tails included; the offsets in the manifest count from their first
  // byte.
  std::string sum_bytes, col_bytes;

  // Stops the program when the key is absent, so callers need no test of their own. The reference
  // points into kv and stays good while that entry is left alone.
  const std::string& at(const std::string& key) const {
    const auto it = kv.find(key);
    if (it == kv.end()) {
      stop_program(" The shard manifest \"" + given + "\" has no line \"" + key +
                   " = ...\"; QUITTING");
    }
    return it->second;
  }
  // A whole number of 0 or more, digits only, as the shard wrote it.
  long long number(const std::string& key) const {
    const std::string& v = at(key);
    long long n = 0;
    // from_chars skips no blanks and takes no plus sign, and a value too large for long long sets
    // ec. The end test refuses "12x", and the test of the first character refuses "-0", which
    // would otherwise pass as 0.
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec == std::errc() && end == v.data() + v.size() && !v.empty() && v[0] != '-') return n;
    stop_program(" The shard manifest \"" + given + "\": \"" + key + " = " + shown(v) +
                 "\" is not a whole number of 0 or more; QUITTING");
  }
  // An absolute name is used as it stands; a relative one is taken from the run's folder, not from
  // the folder the merge is started in.
  fs::path resolve(const std::string& name) const {
    const fs::path p(name);
    return p.is_absolute() ? p : base / p;
  }
};

// Carriage returns count as blanks here, so a manifest with CRLF line ends gives the same keys and
// values.
std::string trim(const std::string& s) {
  const std::size_t b = s.find_first_not_of(" \t\r");
  if (b == std::string::npos) return "";
  const std::size_t e = s.find_last_not_of(" \t\r");
  return s.substr(b, e - b + 1);
}

// An empty result means the file could not be read; a file of no bytes gives an empty string
// instead, so callers must test the optional and not the text.
std::optional<std::string> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return std::nullopt;
  return bytes;
}

// Parses one manifest and works out the folder its names are relative to. The format is checked
// before any other key is asked for, so a file of another kind is told so and not that some key is
// missing.
Shard read_manifest(const std::string& given) {
  Shard s;
  s.given = given;
  const auto text = read_file(given);
  if (!text) stop_program(" Cannot read the shard manifest \"" + given + "\"; QUITTING");
  std::istringstream lines(*text);
  std::string line;
  int number = 0;
  while (std::getline(lines, line)) {
    ++number;
    if (trim(line).empty()) continue;
    // The first " = " divides the line, so a value may hold another one: "a = b = c" gives key "a"
    // and value "b = c". The search is made before trimming, which lets "key = " with nothing
    // after it count as an empty value.
    const std::size_t eq = line.find(" = ");
    if (eq == std::string::npos) {
      stop_program(" The shard manifest \"" + given + "\", line " + std::to_string(number) +
                   ": expected \"key = value\"; QUITTING");
    }
    const std::string key = trim(line.substr(0, eq)), value = trim(line.substr(eq + 3));
    if (key == "last_case_file") {
      s.last_case_files.push_back(value);
    } else if (key == "last_case_digest") {
      s.last_case_digests.push_back(value);
    } else {
      // If a key is repeated, its last line counts.
      s.kv[key] = value;
    }
  }
  // Indexing kv adds an empty entry when there is no format line; that entry matches neither
  // format and is refused by the second test.
  if (s.kv["format"] == kOldFormat) {
    stop_program(" The shard manifest \"" + given + "\" is of the format \"" + kOldFormat +
                 "\", which holds no digests of the shard files to check them by: run the "
                 "shards again with this version; QUITTING");
  }
  if (s.kv["format"] != kFormat) {
    stop_program(" \"" + given + "\" is not a shard manifest (its format line is not \"format = " +
                 kFormat + "\"); QUITTING");
  }
  s.k = static_cast<int>(s.number("shard"));
  s.first = s.number("first_case");
  s.last = s.number("last_case");
  // The run's folder: the manifest's folder less the folders of the name the run gave it.
  fs::path base = fs::path(given).parent_path();
  // For example, a manifest given as /data/out/run.shard-1-of-2.manifest whose own name is
  // out/run.shard-1-of-2.manifest starts with base /data/out. The name has one folder, so base
  // goes up once, to /data.
  const fs::path written = fs::path(s.at("manifest_file"));
  if (written.is_absolute()) {
    // An absolute name tells nothing of the folder the run started in, so base is left empty and
    // relative names are then taken from the current folder. This branch also keeps absolute paths
    // out of the loop below, which would not end for them: the parent of "/" is "/" itself.
    base.clear();
  } else {
    for (fs::path p = written.parent_path(); !p.empty(); p = p.parent_path()) {
      base = base.parent_path();
    }
  }
  s.base = base;
  return s;
}

// The shard file behind a manifest key, checked against the size the manifest states.
std::string read_shard_file(const Shard& s, const char* file_key, const char* size_key,
                            const char* digest_key) {
  const fs::path path = s.resolve(s.at(file_key));
  const auto bytes = read_file(path);
  if (!bytes) {
    stop_program(" Cannot read the shard file \"" + path.string() + "\" of \"" + s.given +
                 "\"; QUITTING");
  }
  // A file cut short is reported with both sizes; the digest below then finds a change that keeps
  // the size.
  if (static_cast<long long>(bytes->size()) != s.number(size_key)) {
    stop_program(" The shard file \"" + path.string() + "\" has " + std::to_string(bytes->size()) +
                 " bytes where \"" + s.given + "\" states " + s.at(size_key) +
                 " (changed or incomplete); QUITTING");
  }
  if ("sha256:" + sha256_hex(*bytes) != s.at(digest_key)) {
    stop_program(" The shard file \"" + path.string() + "\" is not the one \"" + s.given +
                 "\" describes (its SHA-256 digest differs: the file was changed after the "
                 "run); QUITTING");
  }
  return *bytes;
}

// Needs `at` between 0 and the size of bytes. The size itself is a line start when the last byte
// ends a line: in "ab\ncd\n" the offsets 0, 3 and 6 pass and 4 does not.
bool line_start(const std::string& bytes, long long at) {
  return at == 0 || bytes[static_cast<std::size_t>(at - 1)] == '\n';
}

// Offsets [begin, end) inside `bytes`, each at the start of a line.
void check_offsets(const Shard& s, long long begin, long long end, const std::string& bytes,
                   const char* what) {
  // The range tests come first because line_start indexes bytes without a test of its own. An
  // empty part, with begin equal to end, is accepted.
  if (begin < 0 || end < begin || end > static_cast<long long>(bytes.size()) ||
      !line_start(bytes, begin) || !line_start(bytes, end)) {
    stop_program(" The shard manifest \"" + s.given + "\" states a " + what +
                 " case part that is not whole lines of its file; QUITTING");
  }
}

// The case part [begin, end) holds the number of lines the manifest states.
void check_lines(const Shard& s, long long begin, long long end, const std::string& bytes,
                 const char* lines_key, const char* what) {
  // Call this after check_offsets, since the offsets are used as iterators unchecked. It finds an
  // offset moved to the start of another line, which check_offsets accepts.
  const long long lines = std::count(bytes.begin() + begin, bytes.begin() + end, '\n');
  if (lines != s.number(lines_key)) {
    stop_program(" The shard manifest \"" + s.given + "\" states " + s.at(lines_key) + " lines of " +
                 what + " cases where its offsets hold " + std::to_string(lines) +
                 " (an edited offset); QUITTING");
  }
}

// Seconds since 1970-01-01 of "YYYY-MM-DD hh:mm:ss.sss" (the calendar as a count of days).
double start_seconds(const Shard& s) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  double sec = 0;
  const std::string& text = s.at("start");
  // Exactly the form the shard writes: read, written again, the same text.
  char again[64] = "";
  // sscanf is looser than the form wanted: "2023-3-3 1:02:03" is read in full, but is written
  // again as "2023-03-03 01:02:03.000" and so differs. After a failed scan `again` stays empty.
  if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%lf", &y, &mo, &d, &h, &mi, &sec) == 6) {
    std::snprintf(again, sizeof again, "%04d-%02d-%02d %02d:%02d:%06.3f", y, mo, d, h, mi, sec);
  }
  // An empty start equals the empty `again`, and is refused by its month of 0. Seconds up to just
  // below 61 leave room for a leap second, and the negated test refuses NaN as well.
  if (text != again || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 ||
      !(sec >= 0.0 && sec < 61.0)) {
    stop_program(" The shard manifest \"" + s.given + "\": \"start = " + shown(text) +
                 "\" is not a date and time YYYY-MM-DD hh:mm:ss.sss; QUITTING");
  }
  // Years are counted from March, which puts the leap day at the end of the year; January and
  // February belong to the year before.
  y -= mo <= 2;
  // An era is 400 years, or 146097 days, after which the calendar repeats. The adjustment for
  // negative years makes the division round down.
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const long long yoe = y - era * 400;
  // Days since 1 March. For 1970-01-01 the year is 1969, era 4, yoe 369, doy 306 and doe 135080; 4
  // * 146097 + 135080 is 719468, so days comes out as 0.
  const long long doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const long long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long long days = era * 146097 + doe - 719468;
  return static_cast<double>(days) * 86400.0 + h * 3600.0 + mi * 60.0 + sec;
}

// A finite number of seconds, 0 or more, and nothing after it.
double elapsed_of(const Shard& s) {
  const std::string& v = s.at("elapsed");
  double e = 0;
  const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), e);
  // from_chars reads "inf" and "nan" as numbers, so isfinite is needed to refuse them.
  if (ec == std::errc() && end == v.data() + v.size() && std::isfinite(e) && e >= 0.0) return e;
  stop_program(" The shard manifest \"" + s.given + "\": \"elapsed = " + shown(v) +
               "\" is not a time of 0 seconds or more; QUITTING");
}

// The name of a shard's file: ".shard-K-of-N" before the extension of the last path component
// (the rule the programs name their shard files by).
std::string shard_name(const std::string& name, long long k, long long n) {
  // "out.d/run.sum" as shard 2 of 4 becomes "out.d/run.shard-2-of-4.sum".
  const std::string infix = ".shard-" + std::to_string(k) + "-of-" + std::to_string(n);
  const std::size_t slash = name.find_last_of('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = name.find_last_of('.');
  // A dot in a folder's name or at the start of the file's name begins no extension: "out.d/run"
  // and ".run" get the infix at their end.
  if (dot == std::string::npos || dot <= start) return name + infix;
  return name.substr(0, dot) + infix + name.substr(dot);
}

// Replaces the extension, or adds one where there is none, by the same rule for dots as
// shard_name: "out/run.sum" with ".manifest" gives "out/run.manifest".
std::string with_extension(const std::string& name, const std::string& ext) {
  const std::size_t slash = name.find_last_of('/');
  const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t dot = name.find_last_of('.');
  return (dot == std::string::npos || dot <= start ? name : name.substr(0, dot)) + ext;
}

// A name of the run that the merge writes or reads must lie inside the run's folder: relative,
// with no ".." among its parts.
bool inside_run(const std::string& name) {
  const fs::path p(name);
  // An empty name has no parts and would pass the loop, so it is refused here.
  if (name.empty() || p.is_absolute()) return false;
  for (const fs::path& part : p) {
    // Whole parts are compared, so a file named "a..b" is allowed. The test looks at the text of
    // the name and not at the disk.
    if (part == "..") return false;
  }
  return true;
}

// The shard's file names are those the run's names give (a manifest edited to name another
// file is refused), and lie inside the run's folder.
void check_names(const Shard& s, long long n) {
  auto refuse = [&](const std::string& key, const std::string& why) {
    stop_program(" The shard manifest \"" + s.given + "\": \"" + key + " = " + shown(s.at(key)) +
                 "\" " + why + "; QUITTING");
  };
  // These two are enough: the names derived from them below keep the same folder part.
  for (const char* key : {"summary", "column"}) {
    if (!inside_run(s.at(key))) {
      refuse(key, "names a file outside the run's folder (give the merged names with -o, "
                  "--summary or --column)");
    }
  }
  // The manifest's name comes from the summary's: "run.sum" in shard 1 of 2 gives
  // "run.shard-1-of-2.manifest". read_manifest worked out base from this same manifest_file value.
  const std::pair<const char*, std::string> derived[] = {
      {"summary_file", shard_name(s.at("summary"), s.k, n)},
      {"column_file", shard_name(s.at("column"), s.k, n)},
      {"manifest_file", shard_name(with_extension(s.at("summary"), ".manifest"), s.k, n)}};
  for (const auto& [key, name] : derived) {
    if (s.at(key) != name) refuse(key, "is not the shard's name \"" + name + "\"");
  }
}

std::string list_of(const std::vector<Shard>& shards) {
  std::string out;
  for (const Shard& s : shards) out += (out.empty() ? "" : ", ") + s.given;
  return out;
}

// The outputs, each first written whole under a temporary name beside it ("NAME.merging",
// locked while it is written), then all renamed: a merge leaves all its outputs or none, and a
// second merge of the same names at the same time stops, told that another one is writing.
class Outputs {
 public:
  // Removes the temporary files that were not renamed, as when a stop unwinds through
  // merge_shards. The name goes before the descriptor is closed: closing gives up the lock, and
  // another merge could then take the file and have it removed under it. After commit every fd is
  // -1 and nothing is touched.
  ~Outputs() {
    for (Temp& t : temps_) {
      if (t.fd >= 0) {
        ::unlink(t.name.c_str());
        ::close(t.fd);
      }
    }
  }
  void write(const fs::path& path, const std::string& bytes) {
    // The file is opened without being emptied, since it may belong to another merge that is still
    // writing it. It is cut to zero length further down, once the lock is held.
    Temp t{path.string() + ".merging", path, -1};
    // A link planted under the temporary name is not followed.
    t.fd = ::open(t.name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (t.fd < 0) fail(path, errno);
    // LOCK_NB makes a held lock an error at once instead of a wait.
    if (::flock(t.fd, LOCK_EX | LOCK_NB) != 0) {
      // Kept before close, which may change errno. The file is not yet in temps_, so the
      // destructor does not remove what another merge holds.
      const int error = errno;
      ::close(t.fd);
      if (error == EWOULDBLOCK) {
        stop_program(" Another merge is writing \"" + path.string() + "\" (its temporary file \"" +
                     t.name + "\" is locked); nothing was written; QUITTING");
      }
      fail(path, error);
    }
    // From here on the destructor owns the descriptor and the name, so the failures below need no
    // cleaning up of their own.
    temps_.push_back(t);
    if (::ftruncate(t.fd, 0) != 0) fail(path, errno);
    const char* p = bytes.data();
    std::size_t left = bytes.size();
    while (left > 0) {
      const ssize_t done = ::write(t.fd, p, left);
      if (done < 0 && errno == EINTR) continue;
      // A call that writes nothing and reports no error sets no errno; it is taken as a full disk,
      // which also keeps the loop from running for ever.
      if (done <= 0) fail(path, done < 0 ? errno : ENOSPC);
      p += done;
      left -= static_cast<std::size_t>(done);
    }
    // The bytes are sent to the disk before the rename gives them the output's name. EINVAL comes
    // from files that cannot be synced and is let pass.
    if (::fsync(t.fd) != 0 && errno != EINVAL) fail(path, errno);
  }
  // Every temporary file in place of its output, in order.
  void commit() {
    // Call this after the last write. Each temporary file lies beside its output, so the rename
    // stays on one file system and replaces an old output in one step.
    for (Temp& t : temps_) {
      if (::rename(t.name.c_str(), t.path.c_str()) != 0) fail(t.path, errno);
      ::close(t.fd);
      // Marks the file as handed over, so the destructor leaves it alone.
      t.fd = -1;
    }
  }

 private:
  // The temporary name, the output it will become and the locked descriptor; fd is -1 once the
  // file has been renamed.
  struct Temp {
    std::string name;
    fs::path path;
    int fd;
  };
  [[noreturn]] void fail(const fs::path& path, int error) {
    stop_program(" Cannot write \"" + path.string() + "\" (" + std::strerror(error) +
                 "); the merge wrote none of its outputs; QUITTING");
  }
  std::vector<Temp> temps_;
};

// One run: every shard agrees with the first on the run's keys.
void check_one_run(const std::vector<Shard>& shards) {
  // The first shard is compared with itself too, so a run key it lacks stops the program even when
  // a single manifest is given. Values are compared as text.
  const Shard& one = shards.front();
  for (const Shard& s : shards) {
    for (const char* key : kRunKeys) {
      if (s.at(key) != one.at(key)) {
        stop_program(" \"" + one.given + "\" and \"" + s.given +
                     "\" are shards of different runs (" + key + ": " + shown(one.at(key)) +
                     " / " + shown(s.at(key)) + "); QUITTING");
      }
    }
  }
}

// The shards by K (index 1 to n): every K once, none missing.
std::vector<const Shard*> shards_by_k(const std::vector<Shard>& shards, long long n) {
  // Slot 0 stays unused so that K is the index; 3 shards take 4 slots. The pointers lead into
  // `shards`, which must not grow while they are in use.
  std::vector<const Shard*> by_k(static_cast<std::size_t>(std::max(n, 0LL)) + 1, nullptr);
  for (const Shard& s : shards) {
    // Tested before K is used as an index. With n = 0 any K is refused, so the callers after this
    // can count on at least one shard.
    if (s.k < 1 || s.k > n) {
      stop_program(" \"" + s.given + "\" is shard " + std::to_string(s.k) + " of " +
                   std::to_string(n) + ", which cannot be; QUITTING");
    }
    const Shard*& slot = by_k[static_cast<std::size_t>(s.k)];
    // A filled slot means this K was met before, and its pointer gives the message the other
    // manifest.
    if (slot) {
      stop_program(" Shard " + std::to_string(s.k) + " of " + std::to_string(n) +
                   " is given twice: \"" + slot->given + "\" and \"" + s.given + "\"; QUITTING");
    }
    slot = &s;
  }
  // Gathers all the missing numbers, so one message names them together.
  std::string missing;
  int n_missing = 0;
  for (long long k = 1; k <= n; ++k) {
    if (!by_k[static_cast<std::size_t>(k)]) {
      missing += (missing.empty() ? "" : ", ") + std::to_string(k);
      ++n_missing;
    }
  }
  if (n_missing > 0) {
    stop_program(std::string(n_missing == 1 ? " Shard " : " Shards ") + missing + " of " +
                 std::to_string(n) + (n_missing == 1 ? " is" : " are") +
                 " missing (given: " + list_of(shards) + "); QUITTING");
  }
  return by_k;
}

// Slices that follow one another and cover the run's `total` cases.
void check_slices(const std::vector<const Shard*>& by_k, const Shard& one, long long n,
                  long long total) {
  // The case the next shard must start with. For 10 cases in slices 1-4, 5-7 and 8-10 it goes 1,
  // 5, 8, 11 and ends at total + 1. An empty slice, 5 to 4, leaves it at 5.
  long long next = 1;
  for (long long k = 1; k <= n; ++k) {
    const Shard& s = *by_k[static_cast<std::size_t>(k)];
    if (s.first != next || s.last < s.first - 1) {
      stop_program(" \"" + s.given + "\" holds cases " + std::to_string(s.first) + " to " +
                   std::to_string(s.last) + " where case " + std::to_string(next) +
                   " comes next; QUITTING");
    }
    next = s.last + 1;
  }
  // Slices that follow on without a gap may still end too early or too late.
  if (next != total + 1) {
    stop_program(" The shards of \"" + one.given + "\" end at case " + std::to_string(next - 1) +
                 " of " + std::to_string(total) + "; QUITTING");
  }

}

// The shard files, read and checked before anything is written; the shards in the order of K.
std::vector<Shard*> read_shard_files(const std::vector<const Shard*>& by_k, long long n) {
  std::vector<Shard*> ordered;
  for (long long k = 1; k <= n; ++k) {
    // The objects are elements of the non-const vector in merge_shards, so casting const away is
    // allowed; sum_bytes and col_bytes are all that is changed through it.
    Shard& s = const_cast<Shard&>(*by_k[static_cast<std::size_t>(k)]);
    // Comes before the reading, so the paths opened are those derived from the run's names.
    check_names(s, n);
    s.sum_bytes = read_shard_file(s, "summary_file", "summary_size", "summary_digest");
    s.col_bytes = read_shard_file(s, "column_file", "column_size", "column_digest");
    const long long sb = s.number("summary_cases_begin"), se = s.number("summary_cases_end");
    const long long cb = s.number("column_cases_begin"), ce = s.number("column_cases_end");
    check_offsets(s, sb, se, s.sum_bytes, "summary");
    check_offsets(s, cb, ce, s.col_bytes, "column");
    check_lines(s, sb, se, s.sum_bytes, "summary_cases_lines", "summary");
    check_lines(s, cb, ce, s.col_bytes, "column_cases_lines", "column");
    ordered.push_back(&s);
  }
  return ordered;
}

// The elapsed time of the merged run: the sum of processor times, or the span of wall-clock
// times from the head of the shard that started first (`earliest`).
double merged_elapsed(const std::vector<Shard*>& ordered, const Shard& one,
                      const Shard*& earliest) {
  // Set for both kinds of timing, because the merged files take their heads from this shard. On
  // equal starts the lower K stays, as the comparison is strict.
  earliest = ordered.front();
  for (const Shard* s : ordered) {
    if (start_seconds(*s) < start_seconds(*earliest)) earliest = s;
  }
  double elapsed = 0;
  if (one.at("timing") == "wall_clock") {
    // Shards may overlap in time, so the latest end counts. One starting at 0 s and taking 100 s
    // and another starting at 30 s and taking 90 s give 120 s here; as processor times they would
    // give 190 s.
    double end = start_seconds(*earliest);
    for (const Shard* s : ordered) end = std::max(end, start_seconds(*s) + elapsed_of(*s));
    elapsed = end - start_seconds(*earliest);
  } else {
    for (const Shard* s : ordered) elapsed += elapsed_of(*s);
  }
  return elapsed;
}

// The merged summary and column texts: the head of the earliest shard, every shard's cases in
// order, the tail of the last with the run's elapsed time.
std::pair<std::string, std::string> merged_texts(const std::vector<Shard*>& ordered,
                                                 const Shard& earliest, double elapsed) {
  const Shard& last = *ordered.back();
  const long long elapsed_at = last.number("summary_elapsed_at");
  // Cuts out [b, e) and needs b <= e within the text: a negative length would turn into a huge
  // count. The offsets used here have passed check_offsets.
  auto piece = [](const std::string& bytes, long long b, long long e) {
    return bytes.substr(static_cast<std::size_t>(b), static_cast<std::size_t>(e - b));
  };
  std::string sum = piece(earliest.sum_bytes, 0, earliest.number("summary_cases_begin"));
  std::string col = piece(earliest.col_bytes, 0, earliest.number("column_cases_begin"));
  // Follows K, which check_slices has shown to be the order of the cases.
  for (const Shard* s : ordered) {
    sum += piece(s->sum_bytes, s->number("summary_cases_begin"), s->number("summary_cases_end"));
    col += piece(s->col_bytes, s->number("column_cases_begin"), s->number("column_cases_end"));
  }
  // Stops just before the last shard's own elapsed-time line, which the next statement replaces
  // with the time of the whole run.
  sum += piece(last.sum_bytes, last.number("summary_cases_end"), elapsed_at);
  sum += format_line("A,1X,ES10.3", " Total elapsed time (sec): ", static_cast<float>(elapsed));
  // Finds the end of the replaced line, so that whatever follows it is kept. Without a line end
  // there is nothing more to copy.
  const std::size_t line_end = last.sum_bytes.find('\n', static_cast<std::size_t>(elapsed_at));
  if (line_end != std::string::npos) sum += last.sum_bytes.substr(line_end + 1);
  col += piece(last.col_bytes, last.number("column_cases_end"),
               static_cast<long long>(last.col_bytes.size()));
  return {std::move(sum), std::move(col)};
}

// A file the merge writes.
struct MergedOutput {
  // What messages call the file, such as "summary file".
  std::string role;
  fs::path path;
  std::string bytes;
};
using MergeInputs = std::vector<std::pair<std::string, fs::path>>;

// No output may be an input or another output.
void check_outputs(const std::vector<MergedOutput>& outputs, const MergeInputs& inputs) {
  // Each output is compared with the inputs and with the outputs before it, so each pair of
  // outputs is met once.
  for (std::size_t k = 0; k < outputs.size(); ++k) {
    const std::string out = outputs[k].path.string();
    for (const auto& [role, path] : inputs) {
      if (same_file(out, path.string())) {
        stop_program(" The merged " + outputs[k].role + " \"" + out + "\" is the " + role +
                     " \"" + path.string() + "\": an output may not replace an input; QUITTING");
      }
    }
    for (std::size_t j = 0; j < k; ++j) {
      if (same_file(out, outputs[j].path.string())) {
        stop_program(" The merged " + outputs[k].role + " \"" + out + "\" is the merged " +
                     outputs[j].role + " \"" + outputs[j].path.string() +
                     "\": two outputs may not share one file; QUITTING");
      }
    }
  }

}

}  // namespace

// Does the whole merge in a fixed order: manifests, agreement, order of K, slices, files, texts,
// targets, and writing last. Later steps rely on earlier ones, as read_shard_files needs a full
// by_k and merged_texts needs checked offsets.
MergeReport merge_shards(const MergeOptions& options) {
  if (options.manifests.empty()) stop_program(" No shard manifests given; QUITTING");
  std::vector<Shard> shards;
  // All the manifests are read before a reference or pointer into shards is taken, since growing
  // the vector would leave those dangling.
  for (const std::string& m : options.manifests) shards.push_back(read_manifest(m));

  check_one_run(shards);
  const Shard& one = shards.front();
  const long long n = one.number("shards"), total = one.number("total_cases");

  const std::vector<const Shard*> by_k = shards_by_k(shards, n);
  check_slices(by_k, one, n, total);
  std::vector<Shard*> ordered = read_shard_files(by_k, n);
  const Shard& last = *ordered.back();
  // The tail of the summary is taken from the last shard, so its elapsed offset is the one
  // checked. An offset before the end of the cases would give merged_texts a negative length.
  check_offsets(last, last.number("summary_cases_end"), last.number("summary_elapsed_at"),
                last.sum_bytes, "summary");

  const Shard* earliest = nullptr;
  const double elapsed = merged_elapsed(ordered, one, earliest);
  auto [sum, col] = merged_texts(ordered, *earliest, elapsed);

  // Where the outputs go.
  auto output = [&](const std::string& option, const std::string& run_name) {
    // A folder given with -o wins and keeps just the file's own name: "out/run.sum" goes to
    // DIR/run.sum. Without it, a name from the command line is used as given, while a name of the
    // run is placed in the run's folder.
    fs::path name = option.empty() ? fs::path(run_name) : fs::path(option);
    if (!options.output_dir.empty()) return fs::path(options.output_dir) / name.filename();
    return option.empty() ? one.resolve(run_name) : name;
  };
  std::vector<MergedOutput> outputs;
  outputs.push_back({"summary file", output(options.summary_name, one.at("summary")),
                     std::move(sum)});
  outputs.push_back({"column file", output(options.column_name, one.at("column")),
                     std::move(col)});
  // What the merge reads: no output may replace one of them.
  MergeInputs inputs;
  // The merge has these bytes in memory already, but replacing the files would destroy the shards
  // it was made from.
  for (const Shard* s : ordered) {
    inputs.emplace_back("shard manifest", fs::path(s->given));
    inputs.emplace_back("shard file", s->resolve(s->at("summary_file")));
    inputs.emplace_back("shard file", s->resolve(s->at("column_file")));
  }
  inputs.emplace_back("control file", one.resolve(one.at("control_file")));
  inputs.emplace_back("params file", one.resolve(one.at("params_file")));
  // Files every case rewrites: those of the shard with the last case.
  for (const Shard* s : ordered) {
    // The second test passes over shards without cases. With 3 cases in 4 shards the last slice is
    // 4 to 3: its last case equals the total, yet shard 3 simulated it.
    if (s->last != total || s->last < s->first) continue;
    const std::vector<std::string>& digests = s->last_case_digests;
    for (std::size_t i = 0; i < s->last_case_files.size(); ++i) {
      const std::string& entry = s->last_case_files[i];
      const std::size_t arrow = entry.find(" <- ");
      if (arrow == std::string::npos) {
        stop_program(" The shard manifest \"" + s->given + "\": \"last_case_file = " + shown(entry) +
                     "\" is not NAME <- SHARD_NAME; QUITTING");
      }
      // The 4 is the length of " <- ".
      const std::string name = entry.substr(0, arrow), from = entry.substr(arrow + 4);
      // Checked before the file is opened: `from` must be just what shard_name makes of `name`, so
      // the entry cannot point to some other file.
      if (!inside_run(name) || from != shard_name(name, s->k, n)) {
        stop_program(" The shard manifest \"" + s->given + "\": \"last_case_file = " + shown(entry) +
                     "\" is not a file of the run's folder and its shard name; QUITTING");
      }
      const auto bytes = read_file(s->resolve(from));
      if (!bytes) {
        stop_program(" Cannot read the shard file \"" + s->resolve(from).string() + "\" of \"" +
                     s->given + "\"; QUITTING");
      }
      // An entry without a digest at its position is refused like one whose digest differs.
      if (i >= digests.size() || "sha256:" + sha256_hex(*bytes) != digests[i]) {
        stop_program(" The shard file \"" + s->resolve(from).string() + "\" is not the one \"" +
                     s->given + "\" describes (its SHA-256 digest differs: the file was changed "
                     "after the run); QUITTING");
      }
      inputs.emplace_back("shard file", s->resolve(from));
      // The empty option keeps the run's own name; -o still moves the file to its folder.
      outputs.push_back({"file", output("", name), *bytes});
    }
  }
  // Has to wait until the files of the last case have joined both lists.
  check_outputs(outputs, inputs);
  MergeReport report;
  // Should a write stop the program, leaving this scope runs the destructor, which removes the
  // temporary files. Nothing is renamed until all the outputs have been written in full.
  Outputs files;
  for (const MergedOutput& o : outputs) files.write(o.path, o.bytes);
  files.commit();
  for (const MergedOutput& o : outputs) report.written.push_back(o.path.string());
  report.cases = total;
  report.shards = static_cast<int>(n);
  return report;
}

// Returns the exit status and does not end the process itself. Arguments are taken from left to
// right, so --help or a bad option acts as soon as it is reached.
int merge_main(int argc, char** argv, std::ostream& out, std::ostream& err) {
  MergeOptions options;
  auto usage = [&](std::ostream& o) {
    o << "Usage: tremo-merge [-o DIR] [--summary NAME] [--column NAME] MANIFEST...\n"
      << "Joins the shards of one sweep (runs with --shard K/N) into the summary and column\n"
      << "files of the run without --shard, byte for byte apart from the clock lines.\n"
      << "  MANIFEST        the NAME.shard-K-of-N.manifest files of the N shards\n"
      << "  -o DIR          write the merged files in DIR (default: the run's folder)\n"
      << "  --summary NAME  the merged summary file (default: the run's summary name)\n"
      << "  --column NAME   the merged column file (default: the run's column name)\n"
      << "  -h, --help      this text;  --version  the version\n"
      << "Exit status: 0 merged, 1 the shards do not make one run (or a file is unreadable,\n"
      << "a shard file changed, an output named as an input, a write failed: then none of the\n"
      << "outputs is written), 2 a bad command line.\n";
  };
  for (int a = 1; a < argc; ++a) {
    const std::string arg = argv[a];
    // Takes the next argument as the value and moves the loop past it, even when it begins with a
    // dash. False means there was none and the message has been given.
    auto value = [&](std::string& into) {
      if (a + 1 >= argc) {
        err << "tremo-merge: " << arg << " needs a value (try --help)\n";
        return false;
      }
      into = argv[++a];
      return true;
    };
    if (arg == "-h" || arg == "--help") {
      usage(out);
      return 0;
    } else if (arg == "--version") {
      out << "tremo-merge, TREMO version " << TREMO_VERSION << "\nshard format: " << kFormat
          << '\n';
      return 0;
    } else if (arg == "-o") {
      if (!value(options.output_dir)) return 2;
    } else if (arg == "--summary") {
      if (!value(options.summary_name)) return 2;
    } else if (arg == "--column") {
      // When an option is repeated, its last value counts. Options may also stand between the
      // manifests or after them.
      if (!value(options.column_name)) return 2;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A single "-" does not come here; it is taken as a manifest's name.
      err << "tremo-merge: unknown option \"" << arg << "\" (try --help)\n";
      return 2;
    } else {
      options.manifests.push_back(arg);
    }
  }
  // Here a missing manifest is a bad command line with status 2; the test in merge_shards is for
  // its other callers.
  if (options.manifests.empty()) {
    usage(err);
    return 2;
  }
  try {
    const MergeReport r = merge_shards(options);
    out << " Merged " << r.shards << " shards (" << r.cases << " cases) into";
    for (const std::string& w : r.written) out << ' ' << w;
    out << '\n';
    return 0;
  } catch (const ProgramStop& stop) {
    // The text already holds the whole message, so nothing but a line end is added.
    err << stop.text() << '\n';
    return stop.exit_code();
  }
}

}  // namespace tremo
