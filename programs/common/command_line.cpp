/*
 * Turns the arguments and TREMO_THREADS into a CommandLine value, then acts on it. An
 * ArgumentCursor walks the arguments while a Parse gathers the options and what has been seen so
 * far; the take_ functions each handle one kind of argument and return a message when they refuse
 * it. The first refusal ends the reading, and conditions between options wait for finish, after
 * the last argument. program_main answers help, version and errors itself and otherwise hands the
 * options to the run function through run_program. The texts of help, version and errors are built
 * as strings, so that only program_main writes them to a stream.
 */
#include "common/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <optional>
#include <vector>

#include <unistd.h>

#include "model/params_reader.h"
#include "parallel/thread_count.h"
#include "textio/records.h"
#include "run/stop.h"
#include "textio/text.h"

#ifndef TREMO_VERSION
// Stands in when the build defines no version; version_text joins it to a std::string, so a
// definition has to be a string, quotes included.
#define TREMO_VERSION "unknown"
#endif
#ifndef TREMO_DOC_DIR
#define TREMO_DOC_DIR "/usr/local/share/doc/tremo"
#endif

namespace tremo {
namespace {

// A thread count, by the one rule of the option and of TREMO_THREADS: digits only, 1 to
// kMaxThreads.
bool parse_threads(std::string_view text, int& n) {
  const std::optional<int> v = parse_thread_count(text);
  // n keeps its old value when the text is refused, here and in parse_count.
  if (!v) return false;
  n = *v;
  return true;
}

// A count of 1 or more, digits only (at most 9).
bool parse_count(std::string_view text, int& n) {
  // Nine digits reach at most 999999999, below the 2147483647 of a 32-bit int, so the sum below
  // cannot overflow. Leading zeros count as digits: "0000000001" is refused for its length.
  if (text.empty() || text.size() > 9) return false;
  int v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  // The digits alone let "0" and "000" through; this line refuses them.
  if (v < 1) return false;
  n = v;
  return true;
}

// One wording for the option and the environment variable, so that take_threads and finish state
// the same rule.
const std::string kThreadsRule = "a whole number from 1 to " + std::to_string(kMaxThreads);

std::string in_quotes(std::string_view s) {
  std::string text;
  text.reserve(s.size() + 2);
  text.append(1, '\'').append(s).append(1, '\'');
  return text;
}

// The words of `text` in lines of at most `width` characters (a longer word has a line of its
// own), each line ended.
std::string wrapped(const std::string& text, std::size_t width) {
  std::string out, line;
  std::size_t pos = 0;
  while (pos < text.size()) {
    // Without a further blank, find gives npos and min turns it into the end of the text; pos then
    // lands one past the end and the loop stops.
    const std::size_t end = std::min(text.find(' ', pos), text.size());
    const std::string word = text.substr(pos, end - pos);
    pos = end + 1;
    // The 1 is the blank that would join the word to the line. With width 80, a line of 75 takes a
    // word of 4 (75 + 1 + 4 = 80), while a word of 5 starts a new line. An empty line takes a word
    // of any length, which keeps a long word from looping or being cut.
    if (!line.empty() && line.size() + 1 + word.size() > width) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
  }
  if (!line.empty()) out += line + "\n";
  return out;
}

// The arguments of a command line read one at a time: the current one, and the value of an
// option attached to it ("-CDIR", "--threads=4") or given as the next argument.
class ArgumentCursor {
 public:
  // The span does not own the strings: the arguments must outlive the cursor and the references
  // arg() returns. Those references stay valid when value() moves on, because only the index
  // changes.
  explicit ArgumentCursor(std::span<const std::string> args) : args_(args) {}
  bool next() { return ++i_ < args_.size(); }
  const std::string& arg() const { return args_[i_]; }
  // The current argument is the option `name`: alone, "name=VALUE", or for a one-letter option
  // followed by its value.
  bool is(std::string_view name) const {
    const std::string& a = arg();
    // A common prefix is not enough for a long name: "--records-format" starts with "--records",
    // but the character after it is '-' and not '=', so it is not taken for that option.
    if (a.rfind(name, 0) != 0) return false;
    if (a.size() == name.size() || name.size() == 2) return true;  // -C takes "-CDIR" too
    return a[name.size()] == '=';
  }
  // The value of the option `name` the current argument is; takes the next argument when the
  // value is not attached. False when there is none.
  bool value(std::string_view name, std::string& v) {
    const std::string& a = arg();
    if (a.size() > name.size()) {
      // Expects that is(name) held. A long name has '=' to skip, a one-letter option has not:
      // "--threads=4" is cut at 9 + 1 and gives "4", "-CDIR" is cut at 2 and gives "DIR".
      // "--threads=" gives an empty value and still returns true, so callers check for emptiness
      // where it matters.
      v = a.substr(name.size() + (name.size() > 2 ? 1 : 0));
      return true;
    }
    if (i_ + 1 >= args_.size()) return false;
    // Moving the index keeps the next next() from reading the value as an argument of its own. The
    // value is taken whatever it looks like, even with a leading '-'.
    v = args_[++i_];
    return true;
  }
  // The value the option `name` would take, without moving on (empty when there is none).
  std::string peek_value(std::string_view name) const {
    const std::string& a = arg();
    // Skips one character for the '=', which fits the long names refuse_repeated asks about.
    if (a.size() > name.size()) return a.substr(name.size() + 1);
    return i_ + 1 < args_.size() ? args_[i_ + 1] : std::string();
  }

 private:
  std::span<const std::string> args_;
  // The largest std::size_t, so that the first ++ in next() wraps to 0. arg() may be called only
  // after next() has returned true.
  std::size_t i_ = static_cast<std::size_t>(-1);
};

// What the reading of a command line has gathered so far.
struct Parse {
  CommandLine cl;
  bool threads_given = false, records_format_given = false, options_ended = false;
  // The options that take a value, with the value first given: a second one is refused (-C,
  // which goes on from the one before, and the flags may come again).
  std::map<std::string, std::string, std::less<>> given;
  // Both are kept because rv_method takes the two together, and either option may come first.
  std::string peak_factor, integration;  // --peak-factor, --rv-integration as given
};

// An error of the command line, or nothing.
using Refusal = std::optional<std::string>;

Refusal take_control_file(Parse& p, const std::string& a) {
  // An empty name means that none was given yet. That is why an empty argument is refused below:
  // stored, it could not be told from no control file at all.
  if (!p.cl.options.control_file.empty()) {
    return "more than one control file given (" + in_quotes(p.cl.options.control_file) +
           " and " + in_quotes(a) + ")";
  }
  if (a.empty()) return "an empty control-file name";
  p.cl.options.control_file = a;
  return std::nullopt;
}

// An option that takes a value, given a second time.
Refusal refuse_repeated(Parse& p, const ArgumentCursor& c) {
  for (const char* name : {"--shard", "--threads", "--peak-factor", "--rv-integration",
                           "--records", "--records-format", "--records-limit"}) {
    // At most one name can match, since is() wants the end of the argument or '=' after a long
    // name.
    if (!c.is(name)) continue;
    const std::string value = c.peek_value(name);
    // emplace leaves an existing entry alone, so at->second is still the first value when the
    // insertion fails. The value is recorded before it is checked; a missing one goes in as empty
    // and take_option then reports it.
    const auto [at, first] = p.given.emplace(name, value);
    if (!first) {
      return "option " + in_quotes(name) + " given twice (" + in_quotes(at->second) + " and " +
             in_quotes(value) + ")";
    }
  }
  return std::nullopt;
}

Refusal take_directory(Parse& p, ArgumentCursor& c) {
  // The second character tells "-C" and "-CDIR" from "--directory". It is read before value() can
  // move the cursor to the next argument.
  const std::string_view name = c.arg()[1] == 'C' ? "-C" : "--directory";
  std::string dir;
  if (!c.value(name, dir) || dir.empty()) return "option " + in_quotes(name) + " needs a directory";
  // Like make and tar: a relative DIR is taken from the previous -C.
  std::string& d = p.cl.options.directory;
  // "-C runs -C set1" gives runs/set1, while an absolute second DIR replaces the first, as path's
  // operator/ does. The directory is only noted here; program_main changes to it.
  d = d.empty() ? dir : (std::filesystem::path(d) / dir).string();
  return std::nullopt;
}

Refusal take_threads(Parse& p, ArgumentCursor& c) {
  std::string n;
  if (!c.value("--threads", n)) return "option '--threads' needs a number";
  if (!parse_threads(n, p.cl.options.threads))
    return "option '--threads' needs " + kThreadsRule + " (found " + in_quotes(n) + ")";
  // Makes finish leave TREMO_THREADS unread.
  p.threads_given = true;
  return std::nullopt;
}

Refusal take_rv_method(Parse& p, ArgumentCursor& c) {
  // Settled before value() moves the cursor, after which is() would look at the value instead of
  // the option.
  const bool pf = c.is("--peak-factor");
  const std::string_view name = pf ? "--peak-factor" : "--rv-integration";
  std::string value;
  if (!c.value(name, value) || value.empty())
    return "option " + in_quotes(name) + (pf ? " needs a method name" : " needs a mode");
  (pf ? p.peak_factor : p.integration) = value;
  try {
    // Called again at each of the two options with all that is known so far, the other string
    // being empty until it is given. An invalid_argument is reported under the option just read,
    // even if the trouble lies in the pair.
    p.cl.options.rv_method = rv_method(p.peak_factor, p.integration);
  } catch (const std::invalid_argument& e) {
    return "option " + in_quotes(name) + ": " + e.what();
  }
  return std::nullopt;
}

Refusal take_records_option(Parse& p, ArgumentCursor& c) {
  // Whether --records is there is not asked here, as it may follow later on the line; finish asks.
  RunOptions& o = p.cl.options;
  std::string v;
  if (c.is("--records")) {
    if (!c.value("--records", v) || v.empty()) return "option '--records' needs a directory";
    o.records_dir = v;
  } else if (c.is("--records-format")) {
    if (!c.value("--records-format", v)) return "option '--records-format' needs text or at2";
    if (v == "text") {
      o.records_format = RecordFormat::text;
    } else if (v == "at2") {
      o.records_format = RecordFormat::at2;
    } else {
      return "option '--records-format' needs text or at2 (found " + in_quotes(v) + ")";
    }
    // A flag of its own, because text given in so many words is the same value as the default the
    // help states.
    p.records_format_given = true;
  } else {
    if (!c.value("--records-limit", v)) return "option '--records-limit' needs a number";
    // parse_count refuses 0, so a limit that was given is above 0, which is how finish recognizes
    // it.
    if (!parse_count(v, o.records_limit))
      return "option '--records-limit' needs a whole number of 1 or more (found " +
             in_quotes(v) + ")";
  }
  return std::nullopt;
}

// One option (the current argument, which starts with '-'); help and version end the reading.
Refusal take_option(Parse& p, ArgumentCursor& c, const ProgramInfo& info) {
  const std::string& a = c.arg();
  if (a == "--") {
    // Later arguments are control-file names even with a leading '-', and the limit of one still
    // holds.
    p.options_ended = true;
  } else if (a == "-h" || a == "--help") {
    p.cl.action = CommandLine::Action::help;
  } else if (a == "--version") {
    p.cl.action = CommandLine::Action::version;
  } else if (a == "-q" || a == "--quiet") {
    p.cl.options.quiet = true;
  } else if (c.is("-C") || c.is("--directory")) {
    return take_directory(p, c);
  } else if (c.is("--shard")) {
    // Recognized for every program, unlike the two groups below that info switches on;
    // program_main refuses it where the program takes no shard.
    std::string choice, error;
    if (!c.value("--shard", choice)) return "option '--shard' needs K/N";
    if (!parse_shard_choice(choice, p.cl.options.shard, error)) return error;
  } else if (c.is("--threads")) {
    return take_threads(p, c);
  } else if (info.takes_rv_method && (c.is("--peak-factor") || c.is("--rv-integration"))) {
    // With the flag of info off, the test fails and the option ends as an unknown one, just like a
    // misspelled name.
    return take_rv_method(p, c);
  } else if (info.takes_records &&
             (c.is("--records") || c.is("--records-format") || c.is("--records-limit"))) {
    return take_records_option(p, c);
  } else {
    return "unknown option " + in_quotes(a);
  }
  return std::nullopt;
}

// What the options ask of each other, and the thread count of the environment.
Refusal finish(Parse& p, const char* env_threads) {
  const RunOptions& o = p.cl.options;
  // Possible only after the last argument, since the options may come in any order.
  if (o.records_dir.empty() && (p.records_format_given || o.records_limit > 0)) {
    return std::string("option ") +
           (p.records_format_given ? "'--records-format'" : "'--records-limit'") +
           " needs --records DIR";
  }
  // An empty variable counts as unset. With --threads given the variable is not even parsed, so a
  // bad value there does no harm.
  if (!p.threads_given && env_threads != nullptr && *env_threads != '\0' &&
      !parse_threads(env_threads, p.cl.options.threads)) {
    return "TREMO_THREADS must be " + kThreadsRule + " (found " + in_quotes(env_threads) + ")";
  }
  return std::nullopt;
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string> args, const char* env_threads,
                               const ProgramInfo& info) {
  Parse p;
  ArgumentCursor c(args);
  auto failed = [&p](std::string error) {
    p.cl.action = CommandLine::Action::error;
    p.cl.error = std::move(error);
    return p.cl;
  };
  while (c.next()) {
    const std::string& a = c.arg();
    // A lone "-" is a control-file name, being shorter than any option. An empty argument comes
    // this way too and is refused by take_control_file.
    if (p.options_ended || a.size() < 2 || a[0] != '-') {
      if (Refusal r = take_control_file(p, a)) return failed(*r);
      continue;
    }
    // Has to come before take_option, which may move the cursor on to the option's value.
    if (Refusal r = refuse_repeated(p, c)) return failed(*r);
    if (Refusal r = take_option(p, c, info)) return failed(*r);
    // Returns without finish, so a bad TREMO_THREADS does not keep the help from showing. The
    // order decides: an unknown option after --help goes unseen, one before it is an error.
    if (p.cl.action != CommandLine::Action::run) return p.cl;  // help or version
  }
  if (Refusal r = finish(p, env_threads)) return failed(*r);
  return p.cl;
}

std::string usage_text(const ProgramInfo& info) {
  const std::string name(info.name);
  std::string t;
  t += "Usage: " + name + " [options] [CONTROL_FILE]\n";
  t += "\n";
  t += wrapped(name + ": " + std::string(info.summary), 80);
  t += "\n";
  t += "Without CONTROL_FILE the program asks for the name of its control file; Enter takes\n";
  t += "the default, " + std::string(info.default_ctl) +
       ". With CONTROL_FILE it reads that file without asking.\n";
  t += "The names inside the control file are taken from the working directory.\n";
  t += "\n";
  t += "Options:\n";
  t += "  -h, --help       show this help and exit\n";
  t += "      --version    show the version and the file dates the program accepts, and exit\n";
  t += "  -C DIR           change to DIR first (the control file and the files it names are\n";
  t += "                   then found in DIR, and the outputs written there)\n";
  t += "  -q, --quiet      no per-case progress lines on the console (messages, warnings and\n";
  t += "                   stops still appear)\n";
  t += "      --threads N  threads the cases (in tracesweep, the cases and their simulations)\n";
  t += "                   share, N >= 1\n";
  t += "                   (or TREMO_THREADS=N; the option wins); default: every core the\n";
  t += "                   process may use. The outputs are the same for every N\n";
  // Follows the same flags as take_option, so the help shows these options just where they are
  // accepted; a new option of this kind needs both places.
  if (info.takes_records) {
    t += "      --records DIR\n";
    t += "                   write the acceleration of every simulation into DIR, one text\n";
    t += "                   file per simulation (DIR/case0001_sim0001.txt, ...)\n";
    t += "      --records-format text|at2\n";
    t += "                   the layout of the record files: text (time and cm/s^2 a line, the\n";
    t += "                   default) or at2 (PEER AT2, in g; DIR/case0001_sim0001.AT2, ...)\n";
    t += "      --records-limit N\n";
    t += "                   write the records of the first N simulations of each case only\n";
  }
  if (info.takes_rv_method) {
    t += "      --peak-factor NAME\n";
    t += "                   the peak-factor method of psa, psv, sd and gmim: vanmarcke (the\n";
    t += "                   default), clh, davenport, dk85 or toro-mcguire; the labels name it\n";
    t += "      --rv-integration MODE\n";
    t += "                   specified (the default: single precision to eps_int) or accurate\n";
    t += "                   (double precision, converged); the layout stays, the labels say it\n";
  }
  if (info.takes_shard) {
    t += "      --shard K/N  only the K-th of N equal slices of the cases, in loop order; the\n";
    t += "                   outputs are NAME.shard-K-of-N.EXT with a NAME.shard-K-of-N.manifest,\n";
    t += "                   and tremo-merge joins the N shards into the files of one run\n";
  }
  t += "\n";
  t += "Exit status: 0 normal end, 1 a stop of the program (bad input, a missing file),\n";
  t += "2 a bad command line.\n";
  t += "\n";
  t += "Manual: " + std::string(TREMO_DOC_DIR) + "/" + name + ".md (docs/" + name +
       ".md in the sources)\n";
  return t;
}

std::string version_text(const ProgramInfo& info) {
  std::string t = std::string(info.name) + ", TREMO version " + TREMO_VERSION + "\n";
  t += "control-file date: " + std::string(info.ctl_date) + "\n";
  if (info.reads_params) t += "params-file date: " + std::string(kParamsFileDate) + "\n";
  return t;
}

std::string command_line_error_text(const ProgramInfo& info, const std::string& error) {
  const std::string name(info.name);
  return name + ": " + error + "\n" + "Try '" + name + " --help' for more information.\n";
}

int program_main(int argc, char** argv, const ProgramInfo& info,
                 void (*run)(Console&, const RunOptions&)) {
  // Leaves out the program name. With argc 3 the range is argv + 1 to argv + 3; with argc 0 both
  // ends are argv and the list is empty.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + std::max(argc, 0));
  const CommandLine cl = parse_command_line(args, std::getenv("TREMO_THREADS"), info);
  switch (cl.action) {
    case CommandLine::Action::help:
      std::cout << usage_text(info) << std::flush;
      return 0;
    case CommandLine::Action::version:
      std::cout << version_text(info) << std::flush;
      return 0;
    case CommandLine::Action::error:
      std::cerr << command_line_error_text(info, cl.error) << std::flush;
      return kBadCommandLine;
    case CommandLine::Action::run:
      break;
  }
  // Comes after the switch, so --help and --version are answered even beside a --shard the program
  // does not take.
  if (cl.options.shard.active() && !info.takes_shard) {
    std::cerr << command_line_error_text(info, "option '--shard' is not one of this program's")
              << std::flush;
    return kBadCommandLine;
  }
  Console con = standard_console();
  return run_program(con, [&](Console& c) {
    // Changed before run starts, so that the control file and relative names in it are looked up
    // in DIR. It happens inside the callable, so a stop for a bad directory arises within
    // run_program, as those of run do.
    if (!cl.options.directory.empty()) change_directory(cl.options.directory);
    run(c, cl.options);
  });
}

std::string control_file_argument(const RunOptions& options, std::size_t capacity) {
  // For example "  run.ctl" with a capacity of 20 becomes a buffer of 20 characters; trim_c moves
  // the name to the front and returns 7, and substr drops the padding. A name longer than the
  // capacity is cut before the file is looked for.
  std::string buf = make_buf(options.control_file, capacity);
  const int n = trim_c(buf);
  std::string name = buf.substr(0, static_cast<std::size_t>(n));
  if (!file_exists(name)) {
    stop_program(" ******* CONTROL FILE " + name + " DOES NOT EXIST, QUITTING !!! ******* ");
  }
  return name;
}

void change_directory(const std::string& dir) {
  if (::chdir(dir.c_str()) != 0) {
    // Saved at once, because building the message may call library functions that change errno.
    const int e = errno;
    stop_program(" Cannot change to the directory \"" + dir + "\" (" + std::strerror(e) +
                 "); QUITTING");
  }
}

}  // namespace tremo
