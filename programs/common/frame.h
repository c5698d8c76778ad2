#pragma once
// The driver frame shared by the five model programs: banner, control-file prompt, date check,
// frame file names, summary head, params read and echo, column file, elapsed-time report.
// A program describes how its frame differs in a FrameConfig and supplies its own steps
// (control values, post-params steps, column head, loops) through FrameSteps.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/run_options.h"
#include "common/shard.h"
#include "model/model.h"
#include "run/message_sink.h"
#include "run/clock.h"
#include "run/console.h"
#include "textio/list_directed.h"
#include "run/output_file.h"
#include "run/warning_sink.h"
#include "textio/records.h"

namespace tremo {

// The wording of the frame's console and summary lines, which differs between programs. In the
// texts "{file}" stands for the file name concerned. Filled by designated initialisers; a text
// left out is empty (no echo, nothing before the rename note), and the date is left out of the
// summary unless date_in_summary.
struct FrameWording {
  // Console line after a typed control-file name of no file (the prompt follows again).
  std::string_view missing_ctl{};
  // The stop for a params-file name of no file.
  std::string_view missing_params{};
  // Console echoes of the control, summary and params names as they are read ("" for none).
  std::string_view ctl_echo{}, sum_echo{}, params_echo{};
  // Written on the console before the note that a summary or column file is renamed.
  std::string_view before_rename{};
  // The four lines of the summary head after the banner, in their order: the label before the
  // summary, control or params name, or the run title.
  enum class Item { sum, ctl, params, title };
  struct HeadLine {
    std::string_view label{};
    Item item = Item::sum;
  };
  HeadLine head[4]{};
  bool date_in_summary = false;  // the date and start time follow the results line
};

// The three RV sweeps; tracesweep and specsweep have their own.
inline constexpr FrameWording kSweepWording{
    .missing_ctl = " ******* FILE DOES NOT EXIST, ENTER A VALID FILE NAME ******* \n",
    .missing_params = " ******* PARAMS FILE {file} DOES NOT EXIST, QUITTING !!! ******* ",
    .head = {{" Summary file: ", FrameWording::Item::sum},
             {" Control file: ", FrameWording::Item::ctl},
             {"", FrameWording::Item::title},
             {" Parameter file: ", FrameWording::Item::params}},
    .date_in_summary = true};

// How a program's frame differs from another's: names, buffer sizes, wording, the clock.
struct FrameConfig {
  std::string_view program;        // name in the results line
  std::string_view default_ctl;    // "peaksweep.ctl"
  std::string_view ctl_date;       // proper control-file date, 8 characters
  std::size_t name_capacity = 200; // buffers of the control, summary, params and column names
  std::size_t name_compare = 200;  // leading characters compared by the summary/column name rules
  bool td_flag = false;            // params file holds the window and timing lines
  FrameWording wording = kSweepWording;

  // The clock of the total elapsed time: processor time, or the time of day (wall clock).
  enum class Timing { processor, wall_clock };
  Timing timing = Timing::processor;
};

class Frame;

// The names of the frame's files and the run title, trimmed, as the control file gives them.
struct FrameNames {
  std::string ctl, sum, title, params, col;
};

// The program's own steps, called by the frame at their places in the run.
class FrameSteps {
 public:
  virtual ~FrameSteps() = default;
  // Control-file values after the column-file name; the control file closes after this.
  virtual void read_control(Frame& frame, RecordReader& ctl) = 0;
  // Steps after the results line and the start time, before the params file is read (a program's
  // own input files opened at that point).
  virtual void before_params(Frame&) {}
  // Steps after the params file was read and echoed, before the column file is opened.
  virtual void after_params(Frame&) {}
  // The column-file head, written right after the column file is opened.
  virtual void write_column_head(Frame& frame) = 0;
  // The loops over the cases.
  virtual void run_loops(Frame& frame) = 0;
};

class Frame {
 public:
  Frame(Console& con, const FrameConfig& config, const RunOptions& options = RunOptions{})
      : con(con), config(config), options(options) {}

  Console& con;
  const FrameConfig& config;
  const RunOptions options;  // from the command line: the control file, --quiet, ...

  // Where the per-case progress lines go: the console, or nowhere with --quiet.
  std::ostream& progress() { return options.quiet ? discard_ : con.out; }
  // The threads the run's cases share: --threads or TREMO_THREADS, else every core the process
  // may use (parallel/thread_count.h); 1 is the one-thread run.
  int threads() const;
  // The threads the cases share: threads(), but 1 in a shard run (whose replay of the cases
  // before its slice and whose discarded output work on one thread).
  int case_threads() const { return shard_.active() ? 1 : threads(); }

  // The model of the run, read from the params file (after before_params); const from then on.
  const Model& model() const { return *model_; }
  // Where the engine's notices and warnings go: the console's output and error streams.
  // Warnings pass through a counting sink: after the first 20 of a kind only their number is
  // kept, written in one line at the end of the run.
  MessageSink sink() const { return MessageSink(con.out, warnings_->stream()); }
  // The counting sink itself, for a run that hands it the warnings its workers collected.
  WarningSink& warnings() { return *warnings_; }

  // The names of the control, summary, params and column files and the run title.
  const FrameNames& names() const { return names_; }
  // For a harness that reads the head of a control file itself (the fuzz targets).
  void set_names(FrameNames names) { names_ = std::move(names); }
  OutputFile& summary() { return sum_; }  // open from the summary head to the end
  OutputFile& columns() { return col_; }  // open from its head to the end
  // --shard K/N: the slice of the cases this run does.
  ShardRun& shard() { return shard_; }
  const ShardRun& shard() const { return shard_; }

  // Runs the whole program; a stop propagates as ProgramStop (run_program reports it).
  void run(FrameSteps& steps);

  // The files a program reads or writes besides the frame's own (the control, params, summary
  // and column files and the Trms4osc files): no output may be one of the inputs or another
  // output. The summary file keeps its old content until these are checked, after the
  // program's own steps before the column file opens.
  void note_input(std::string role, std::string name);
  void note_output(std::string role, std::string name);

 private:
  FrameNames names_;
  OutputFile sum_;
  OutputFile col_;
  std::string time_start_text_;  // time of day of the summary head, "hhmmss.sss"
  ShardRun shard_;
  std::unique_ptr<Model> model_ = std::make_unique<Model>();
  std::ostream discard_{nullptr};  // writes nothing

  struct NamedFile {
    std::string role, name;
  };
  std::vector<NamedFile> inputs_, outputs_;
  std::vector<NamedFile> input_files() const;  // the frame's inputs, then the program's
  // The text of the stop for the first output that is an input or an earlier output, or "".
  std::string name_clash() const;
  bool summary_is_an_input() const;

  // The steps of run(), in their order.
  std::string ask_control_file() const;  // the control file's name: the argument or the prompt
  void read_control_head(RecordReader& ctl);  // date line, summary name, title, params name
  // A summary or column name equal to the params name (ignoring case) gets `ext` appended.
  void rename_like_params(std::string& name, const char* ext, const char* kind) const;
  void write_summary_head();
  // The clock readings at the results line, which the elapsed time is measured from.
  struct RunStart {
    ClockReading wall;
    float processor;
  };
  RunStart write_results_line();
  void read_model(FrameSteps& steps);  // the params file and the program's steps around it
  void finish(const RunStart& start);  // the non-finite warning, the elapsed time, the manifest
  // The numerical routines' warnings of the run, counted after the first 20 of a kind.
  std::unique_ptr<WarningSink> warnings_ = std::make_unique<WarningSink>(con.err);
};

// Reads one whole control-file line as text (after skipping comment lines), trimmed.
std::string read_ctl_text(RecordReader& ctl, std::size_t capacity, const char* what);
// The same for a file name, which must end within the `capacity` characters read.
std::string read_ctl_name(RecordReader& ctl, std::size_t capacity, const char* what);

// Reads one free-format value (after skipping comment lines); a failed read stops the program
// with a message naming `expected`.
template <class T>
T read_ctl_value(RecordReader& ctl, std::string_view expected) {
  skipcmnt(ctl);
  T v{};
  read_list(ctl, expected, {v});
  return v;
}

// Runs a whole program: its frame `config` around its `steps`.
void run_frame_program(Console& con, const FrameConfig& config, FrameSteps& steps,
                       const RunOptions& options);

// The same with steps of type Steps made for the run.
template <class Steps>
void run_frame_program(Console& con, const FrameConfig& config, const RunOptions& options) {
  Steps steps;
  run_frame_program(con, config, steps, options);
}

// The exit status of a run that wrote every line but some of them hold a value that is not
// finite.
inline constexpr int kExitNonFinite = 3;

// The warning of a run whose column file `file` (named `name`) holds values that are not
// finite, naming the first such line and their count; "" when it holds none:
//   " Warning: 2 lines of the column file "peaksweep.col" hold a value that is not finite (NaN or
//   Infinity); the first is line 12: "0.010 ...""
std::string non_finite_warning(const OutputFile& file, const std::string& name);

// "____" with its last min(n, 4) characters replaced by the first min(n, 4) characters of the
// trimmed text (n its trimmed length).
std::string make_col_tag(const std::string& line);

}  // namespace tremo
