#include "common/frame.h"

#include "common/command_line.h"

#include <cmath>
#include <cstdlib>

#include "model/banner.h"
#include "model/params_echo.h"
#include "model/params_reader.h"
#include "run/clock.h"
#include "textio/fortran_format.h"
#include "textio/list_directed.h"
#include "run/output_file.h"
#include "numerics/stats.h"
#include "run/stop.h"
#include "parallel/thread_count.h"
#include "textio/text.h"
#include "run/warning_sink.h"

namespace tremo {

int Frame::threads() const {
  return resolve_thread_count(options.threads, std::getenv(kThreadsVariable));
}
namespace {

// The trimmed content of a buffer of `capacity` characters filled from `text`.
std::string trimmed_buf(const std::string& text, std::size_t capacity) {
  std::string buf = make_buf(text, capacity);
  int n = trim_c(buf);
  return buf.substr(0, static_cast<std::size_t>(n));
}

std::string upper_prefix(const std::string& text, std::size_t n) {
  std::string s = text.substr(0, std::min(n, text.size()));
  upstr(s);
  return s;
}

// `text` with "{file}" replaced by `name`.
std::string with_file(std::string_view text, const std::string& name) {
  std::string s(text);
  const std::size_t at = s.find("{file}");
  if (at != std::string::npos) s.replace(at, 6, name);
  return s;
}

// Writes `text` on `out` followed by `name` and a newline, unless `text` is empty.
void echo_name(std::ostream& out, std::string_view text, const std::string& name) {
  if (!text.empty()) out << text << name << '\n';
}

std::string two_digits(int v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

std::string non_finite_warning(const OutputFile& file, const std::string& name) {
  const NonFiniteScan& scan = file.non_finite();
  if (scan.lines() == 0) return {};
  const long long n = scan.lines();
  return " Warning: " + std::to_string(n) + (n == 1 ? " line" : " lines") +
         " of the column file \"" + name + (n == 1 ? "\" holds" : "\" hold") +
         " a value that is not finite (NaN or Infinity); the first is line " +
         std::to_string(scan.first_line()) + ": \"" + trimmed(scan.first_text()) + "\"";
}

std::string make_col_tag(const std::string& line) {
  std::string text = trimmed(line);
  std::string tag = "____";
  std::size_t k = std::min<std::size_t>(text.size(), 4);
  tag.replace(4 - k, k, text.substr(0, k));
  return tag;
}

std::string read_ctl_text(RecordReader& ctl, std::size_t capacity, const char* what) {
  return read_labelled_line(ctl, capacity, what, false);
}

std::string read_ctl_name(RecordReader& ctl, std::size_t capacity, const char* what) {
  return read_labelled_line(ctl, capacity, what, true);
}

void Frame::note_input(std::string role, std::string name) {
  inputs_.push_back({std::move(role), std::move(name)});
}

void Frame::note_output(std::string role, std::string name) {
  outputs_.push_back({std::move(role), std::move(name)});
}

std::vector<Frame::NamedFile> Frame::input_files() const {
  std::vector<NamedFile> in{{"control file", names_.ctl}, {"params file", names_.params}};
  in.insert(in.end(), inputs_.begin(), inputs_.end());
  const Model& m = *model_;
  if (!config.td_flag && m.rv.osc_crrctn >= 3 && m.rv.osc_crrctn <= 5) {
    in.push_back({"WNA Trms4osc coefficient file", trimmed(m.trms4osc_files.trms4osc_wna_file)});
    in.push_back({"ENA Trms4osc coefficient file", trimmed(m.trms4osc_files.trms4osc_ena_file)});
  }
  return in;
}

std::string Frame::name_clash() const {
  const std::vector<NamedFile> in = input_files();
  const std::string& col_name = names_.col;
  std::vector<NamedFile> out{{"summary file", shard_.file(names_.sum)},
                             {"column file", col_name.empty() ? col_name : shard_.file(col_name)}};
  out.insert(out.end(), outputs_.begin(), outputs_.end());
  auto text = [](const NamedFile& a, const NamedFile& b, const char* why) {
    return " The " + a.role + " \"" + a.name + "\" is the " + b.role + " \"" + b.name + "\": " +
           why + "; QUITTING";
  };
  for (std::size_t k = 0; k < out.size(); ++k) {
    if (out[k].name.empty()) continue;
    for (const NamedFile& i : in) {
      if (!i.name.empty() && same_file(out[k].name, i.name)) {
        return text(out[k], i, "an output may not replace an input");
      }
    }
    for (std::size_t j = 0; j < k; ++j) {
      if (!out[j].name.empty() && same_file(out[k].name, out[j].name)) {
        return text(out[k], out[j], "two outputs may not share one file");
      }
    }
  }
  return {};
}

bool Frame::summary_is_an_input() const {
  if (names_.sum.empty()) return false;
  for (const NamedFile& f : input_files()) {
    if (!f.name.empty() && same_file(shard_.file(names_.sum), f.name)) return true;
  }
  return false;
}

std::string Frame::ask_control_file() const {
  const std::size_t cap = config.name_capacity;
  // A control file named on the command line is read without a prompt.
  if (!options.control_file.empty()) return control_file_argument(options, cap);
  // Prompt until the control file exists; four leading blanks (or an empty reply) take the
  // default name.
  for (;;) {
    con.out << " Enter name of control file (\"Enter\" = " << config.default_ctl
            << "; ctl-brk to quit): \n";
    con.out.flush();
    std::string reply = make_buf(read_console_line(con), cap);
    if (reply.compare(0, 4, "    ") == 0) reply = make_buf(config.default_ctl, cap);
    std::string name = trimmed_buf(reply, cap);
    if (file_exists(name)) return name;
    con.out << with_file(config.wording.missing_ctl, name);
  }
}

void Frame::read_control_head(RecordReader& ctl) {
  const FrameWording& words = config.wording;
  const std::size_t cap = config.name_capacity;
  // The date line must be the program's own: a control file of another layout stops the run.
  const std::string date_ctl_correct = make_buf(config.ctl_date, 8);
  const std::string date_ctl_in = read_ctl_text(ctl, 30, "the date line of the control file");
  if (trimmed(date_ctl_correct) != date_ctl_in) {
    stop_program(" The control file has the wrong date (" + date_ctl_in +
                 "); the proper date is " + date_ctl_correct + "\n STOP!");
  }
  // Summary name, run title, params name.
  names_.sum = read_ctl_name(ctl, cap, "the summary-file name");
  echo_name(con.out, words.sum_echo, names_.sum);
  names_.title = read_ctl_text(ctl, 80, "the run title");
  names_.params = read_ctl_name(ctl, cap, "the params-file name");
  if (!file_exists(names_.params)) stop_program(with_file(words.missing_params, names_.params));
  echo_name(con.out, words.params_echo, names_.params);
}

void Frame::rename_like_params(std::string& name, const char* ext, const char* kind) const {
  // A summary or column name equal to the params name (ignoring case) gets ".sum" or ".col".
  const std::size_t n = config.name_compare;
  if (upper_prefix(name, n) != upper_prefix(names_.params, n)) return;
  name = trimmed_buf(name + ext, config.name_capacity);
  con.out << config.wording.before_rename;
  con.out << " Desired name of " << kind << " file is the same as the params file; \n"
          << " rename the " << kind << " file by appending \"" << ext
          << "\" to the params file name.\n\n";
}

void Frame::write_summary_head() {
  banner(sum_);
  for (const FrameWording::HeadLine& line : config.wording.head) {
    using Item = FrameWording::Item;
    const std::string& text = line.item == Item::sum      ? names_.sum
                              : line.item == Item::ctl    ? names_.ctl
                              : line.item == Item::params ? names_.params
                                                          : names_.title;
    sum_ << line.label << text << '\n';
  }
}

Frame::RunStart Frame::write_results_line() {
  // Results line, date and start time; the clock readings the elapsed time is measured from.
  sum_ << " *** Results computed using " << config.program << " ***\n";
  RunStart start{clock_now(), 0.0f};
  time_start_text_ = time_hhmmss(start.wall);
  if (config.wording.date_in_summary) {
    const ClockReading& w = start.wall;
    sum_ << '\n'
        << " Date: " << w.year << '/' << two_digits(w.month) << '/' << two_digits(w.day) << '\n'
        << " Time Start: " << two_digits(w.hour) << ':' << two_digits(w.minute) << ':'
        << time_start_text_.substr(4) << '\n'
        << '\n';
  }
  start.processor = static_cast<float>(processor_seconds());
  return start;
}

void Frame::read_model(FrameSteps& steps) {
  // The program's own input files open first, then the params file is read and echoed in the
  // summary.
  steps.before_params(*this);
  get_params(*model_, names_.params, config.td_flag, con.out);
  write_params(*model_, sum_, config.td_flag);
  steps.after_params(*this);
  // No output may be an input or another output; then the summary's old content goes.
  const std::string clash = name_clash();
  if (!clash.empty()) stop_program(clash);
  sum_.release();
}

void Frame::finish(const RunStart& start) {
  // Values that are not finite are written as they come; the run then says so and ends with
  // exit status 3.
  const std::string non_finite = non_finite_warning(col_, names_.col);
  if (!non_finite.empty()) sum_ << non_finite << '\n';
  // The total elapsed time on the program's clock closes the summary.
  const bool wall_clock = config.timing == FrameConfig::Timing::wall_clock;
  float elapsed = 0.0f;
  if (wall_clock) {
    elapsed = time_diff(time_start_text_, time_hhmmss(clock_now()));
  } else {
    const float time_stop = static_cast<float>(processor_seconds());
    elapsed = time_stop - start.processor;
  }
  sum_ << '\n';
  shard_.mark_elapsed(sum_);
  write_fmt(sum_, "A,1X,ES10.3", " Total elapsed time (sec): ", elapsed);
  sum_.finish();
  if (shard_.active()) {
    const ClockReading& w = start.wall;
    const double second = w.second + w.millisecond / 1000.0;
    shard_.write_manifest(*this,
                         {w.year, w.month, w.day, w.hour, w.minute, second, elapsed, wall_clock});
  }
  if (!non_finite.empty()) throw ProgramStop(non_finite, kExitNonFinite);
}

void Frame::run(FrameSteps& steps) {
  shard_.choice = options.shard;
  // The numerical routines' warnings: the count lines at the end of the run, also at a stop.
  struct WarningsEnd {
    WarningSink& sink;
    ~WarningsEnd() { sink.finish(); }
  } warnings_end{*warnings_};

  banner(con.out);
  names_.ctl = ask_control_file();
  RecordReader ctl;
  if (!ctl.open(names_.ctl)) {
    stop_program(" Cannot open the control file \"" + names_.ctl + "\"; QUITTING");
  }
  ctl.set_warnings(&con.err);
  echo_name(con.out, config.wording.ctl_echo, names_.ctl);
  read_control_head(ctl);
  rename_like_params(names_.sum, ".sum", "summary");

  // Summary file and its head. Its old content stays until the names of all the files of the
  // run are known and checked; a stop before that writes what it has, unless the name is one of
  // an input file.
  if (!sum_.open(shard_.file(names_.sum), "summary file", OutputFile::Mode::hold)) {
    stop_program(" Cannot create the summary file \"" + names_.sum + "\"; QUITTING");
  }
  struct HeldSummary {
    Frame& frame;
    ~HeldSummary() {
      if (frame.sum_.held() && frame.summary_is_an_input()) frame.sum_.discard();
    }
  } held_summary{*this};
  write_summary_head();

  names_.col = read_ctl_name(ctl, config.name_capacity, "the column-file name");
  rename_like_params(names_.col, ".col", "column");
  // The program's own control values; then the control file is closed.
  steps.read_control(*this, ctl);
  const RunStart start = write_results_line();
  read_model(steps);

  // Column file, its head, the loops.
  if (!col_.open(shard_.file(names_.col), "column file")) {
    stop_program(" Cannot create the column file \"" + names_.col + "\"; QUITTING");
  }
  col_.watch_non_finite();
  steps.write_column_head(*this);
  steps.run_loops(*this);
  shard_.end_cases();
  col_.finish();
  finish(start);
}

void run_frame_program(Console& con, const FrameConfig& config, FrameSteps& steps,
                       const RunOptions& options) {
  Frame frame(con, config, options);
  frame.run(steps);
}

}  // namespace tremo
