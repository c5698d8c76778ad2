#include "sweepcompare/sweepcompare.h"

#include <cstddef>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "sweepcompare/column_case.h"
#include "sweepcompare/ratio_columns.h"
#include "textio/fortran_format.h"
#include "textio/list_directed.h"
#include "run/output_file.h"
#include "textio/records.h"
#include "run/stop.h"
#include "textio/text.h"

namespace tremo {
namespace {

constexpr const char* kDefaultCtl = "sweepcompare.ctl";
constexpr const char* kCtlDate = "03/03/16";
constexpr std::size_t kNameCapacity = 200;
// May not exceed the size of ColumnValues, because read_case lays a span of ncols2read values over
// that array. The message in check_columns spells the limit out as text and has to change with it.
constexpr int kMaxColumns = 60;  // values taken from one data line

// The trimmed content of a buffer of `capacity` characters filled from `text`.
std::string trimmed_buf(const std::string& text, std::size_t capacity) {
  std::string buf = make_buf(text, capacity);
  const int n = trim_c(buf);
  return buf.substr(0, static_cast<std::size_t>(n));
}

// One whole control-file line as text, after the label lines ahead of it; trimmed. A name
// (read_ctl_name) must end within the `capacity` characters read.
std::string read_ctl_text(RecordReader& ctl, std::size_t capacity, const char* what) {
  return read_labelled_line(ctl, capacity, what, false);
}
std::string read_ctl_name(RecordReader& ctl, std::size_t capacity, const char* what) {
  return read_labelled_line(ctl, capacity, what, true);
}

// Asks until the named control file exists; four leading blanks take the default name.
std::string prompt_control_file(Console& con) {
  for (;;) {
    con.out << " Enter name of control file (cr=" << kDefaultCtl << "; ctl-brk to quit): \n";
    con.out.flush();
    std::string reply = make_buf(read_console_line(con), kNameCapacity);
    // An empty reply counts as blank because the buffer is padded to its capacity. A name typed
    // after four or more blanks is replaced by the default too.
    if (reply.compare(0, 4, "    ") == 0) reply = make_buf(kDefaultCtl, kNameCapacity);
    std::string name = trimmed_buf(reply, kNameCapacity);
    if (file_exists(name)) return name;
    con.out << " ******* FILE DOES NOT EXIST ******* \n";
  }
}

// Checks the column counts of one file on the control-file line just read.
void check_columns(const RecordReader& ctl, const InputColumns& in, const char* which) {
  const std::string s = which;
  if (in.ncols2read < 1 || in.ncols2read > kMaxColumns) {
    stop_input_error(ctl, ctl.line_number(), "ncols2read_" + s + " from 1 to 60",
                     "found " + std::to_string(in.ncols2read));
  }
  // The compared column must be among those read, otherwise its value would be the 0 that
  // read_case fills in: with ncols2read 12, an ncol4gmim of 13 stops the run.
  if (in.ncol4gmim < 1 || in.ncol4gmim > in.ncols2read) {
    stop_input_error(ctl, ctl.line_number(),
                     "ncol4gmim_" + s + " from 1 to ncols2read_" + s + " = " +
                         std::to_string(in.ncols2read),
                     "found " + std::to_string(in.ncol4gmim));
  }
}

void open_input(RecordReader& ctl, InputColumns& in, const char* label) {
  in.name = read_ctl_name(ctl, kNameCapacity, label);
  if (!in.file.open(in.name)) {
    stop_input_error(ctl, ctl.line_number(), std::string("the name of an existing ") + label,
                     "\"" + in.name + "\" does not exist");
  }
}

// The column head of a column file is the last of the lines skipped at its top. When that line
// holds labels (it is no "!" comment and not all numbers), a number of them other than ncols2read
// is worth a warning on the error output: the reads of the data lines would run on into the next
// line, or leave columns unread.
void check_column_head(Console& con, InputColumns& in, const char* which) {
  // Nothing to check when no line was skipped, or when the file ended before nskip lines, since
  // the last line read is then not the head.
  if (in.nskip < 1 || in.file.line_number() != in.nskip) return;
  std::string head;
  // Steps back one line and reads it again, which leaves the file at the first data line as
  // before.
  in.file.backspace();
  in.file.next(head);
  std::istringstream words(head);
  int labels = 0;
  bool all_numbers = true;
  for (std::string word; words >> word; ++labels) {
    float v = 0;
    // Each word is read alone as a one-number list; one failure is enough to show that the line is
    // not a row of data.
    RecordReader one = RecordReader::from_text(word, "");
    if (word[0] == '!' || try_read_list(one, {v}).status != ReadStatus::ok) all_numbers = false;
  }
  // With ncols2read 14 and 12 labels the warning says that reads run on; with 10 and 12 it says
  // that two columns stay unread. The run goes on in both cases.
  if (labels == 0 || all_numbers || trimmed(head)[0] == '!' || labels == in.ncols2read) return;
  con.err << " Warning: file \"" << in.name << "\": ncols2read_" << which << " is "
          << in.ncols2read << ", but its column head (line " << in.nskip << ") has " << labels
          << " labels; "
          << (in.ncols2read > labels ? "each read of a data line runs on into the next line"
                                     : "only the first " + std::to_string(in.ncols2read) +
                                           " columns of each line are read")
          << '\n';
}

// Stops after a failed case test: the console gets the error line and the case values.
[[noreturn]] void stop_mismatch(const char* error_line, const char* values_label, int n_tmrs,
                                float v2, float v1) {
  // The value of file 2 comes before that of file 1, in the order the labels name them.
  stop_program(std::string(error_line) + "\n" + free_line(values_label, n_tmrs, v2, v1));
}

}  // namespace

// Returns false at the end of the file and stops the run on a value that cannot be read, so true
// means that a record was taken.
bool read_case(InputColumns& in, ColumnValues& values) {
  // The caller uses one array for both files, so without this a column not read would keep the
  // other file's value. In the loop layouts, ncols2read 10 thus gives a source number and a stress
  // of 0.
  values.fill(0.0f);
  const ReadOutcome outcome = try_read_list(
      in.file, {std::span<float>(values.data(), static_cast<std::size_t>(in.ncols2read))});
  if (outcome.status == ReadStatus::end_of_file) return false;
  if (outcome.status == ReadStatus::error) {
    stop_input_error(in.file, outcome.line,
                     std::to_string(in.ncols2read) + " numbers of a data line", outcome.detail);
  }
  return true;
}

SweepcompareControl read_sweepcompare_control(
    RecordReader& ctl, const std::string& f_ctl,
    const std::function<std::ostream&(SweepcompareOutput, const std::string&)>& open_output) {
  SweepcompareControl c;
  const std::string date_ctl_in = read_ctl_text(ctl, 30, "the date line of the control file");
  if (date_ctl_in != kCtlDate) {
    stop_program(
        " The control file has the wrong date; update your control file and rerun the program!");
  }

  c.f_sum = read_ctl_name(ctl, kNameCapacity, "the name of the summary file");
  std::ostream& sum = open_output(SweepcompareOutput::summary, c.f_sum);
  sum << " Output of program compareruns:\n";
  sum << "   Control file = " << f_ctl << '\n';

  c.f_out = read_ctl_name(ctl, kNameCapacity, "the name of the output file");
  std::ostream& out = open_output(SweepcompareOutput::ratios, c.f_out);
  sum << "   Output file = " << c.f_out << '\n';

  skipcmnt(ctl);
  read_list(ctl, "per_epsilon, the relative tolerance for equal cases", {c.per_epsilon});
  if (!(c.per_epsilon >= 0.0f)) {
    stop_input_error(ctl, ctl.line_number(), "a per_epsilon of 0 or more",
                     "found " + shortest_float(c.per_epsilon));
  }
  write_fmt(sum, "A,1X,ES10.3", " Relative accuracy of periods for equality = ", c.per_epsilon);

  skipcmnt(ctl);
  read_list(ctl, "which_program (1 or 2 for RV and TD column files, 3 for FAS tables)",
            {c.which_program});

  InputColumns& f1 = c.f1;
  InputColumns& f2 = c.f2;
  skipcmnt(ctl);
  read_list(ctl, "nskip_f1, nskip_f2", {f1.nskip, f2.nskip});
  skipcmnt(ctl);
  read_list(ctl, "ncols2read_f1, ncol4gmim_f1, ncols2read_f2, ncol4gmim_f2",
            {f1.ncols2read, f1.ncol4gmim, f2.ncols2read, f2.ncol4gmim});
  check_columns(ctl, f1, "f1");
  check_columns(ctl, f2, "f2");

  open_input(ctl, f1, "column file (input file 1)");
  sum << "   Input file 1 = " << f1.name << '\n';
  out << "   Input file 1 = " << f1.name << '\n';
  open_input(ctl, f2, "column file (input file 2)");
  sum << "   Input file 2 = " << f2.name << '\n';
  out << "   Input file 2 = " << f2.name << '\n';
  return c;
}

namespace {

// No output may replace an input (the two outputs sharing one file is refused when they open).
void check_outputs_against_inputs(const std::string& f_ctl, const SweepcompareControl& c) {
  const struct {
    const char* role;
    const std::string& name;
  } named_inputs[] = {{"control file", f_ctl},
                      {"column file (input file 1)", c.f1.name},
                      {"column file (input file 2)", c.f2.name}};
  const struct {
    const char* role;
    const std::string& name;
  } outputs[] = {{"summary file", c.f_sum}, {"output file", c.f_out}};
  for (const auto& output : outputs) {
    for (const auto& input : named_inputs) {
      if (same_file(output.name, input.name)) {
        stop_program(" The " + std::string(output.role) + " \"" + output.name + "\" is the " +
                     input.role + " \"" + input.name +
                     "\": an output may not replace an input; QUITTING");
      }
    }
  }
}

// The ratio head, then one ratio line a pair of cases, which must agree in period, magnitude
// and distances; the shorter file ends the comparison.
void compare_cases(Console& con, SweepcompareControl& c, std::ostream& sum, std::ostream& out) {
  const int which_program = c.which_program;
  const float per_epsilon = c.per_epsilon;
  InputColumns& f1 = c.f1;
  InputColumns& f2 = c.f2;

  if (which_program < 1 || which_program > 3) {
    // run_program ends the console line.
    stop_program(format_text(
        "A,1X,I3", " Incorrect value of which_program; QUITTING; which_program = ", which_program));
  }
  write_ratio_head(out);

  skip(f1.file, f1.nskip);
  skip(f2.file, f2.nskip);
  check_column_head(con, f1, "f1");
  check_column_head(con, f2, "f2");
  int n_tmrs = 0;

  ColumnValues dum{};
  for (;;) {
    if (!read_case(f1, dum)) break;
    const ColumnCase c1 = column_case(dum, which_program, f1.ncol4gmim);
    if (!read_case(f2, dum)) break;
    const ColumnCase c2 = column_case(dum, which_program, f2.ncol4gmim);
    ++n_tmrs;

    if (!same_period(c1.per, c2.per, per_epsilon)) {
      const char* error_line = " ERROR:  per_f2, per_f1 not equal; QUIT";
      sum << error_line << '\n';
      write_free(sum, " n_tmrs, per_f2, per_f1 = ", n_tmrs, c2.per, c1.per);
      stop_program(error_line);
    }
    if (c2.m != c1.m) {
      stop_mismatch(" ERROR:  m_f2, m_f1  not equal; QUIT", " n_tmrs, m_f2, m_f1 = ", n_tmrs,
                    c2.m, c1.m);
    }
    if (!within_epsilon(c1.rjb, c2.rjb, per_epsilon)) {
      stop_mismatch(" ERROR:  rjb_f2, rjb_f1  not epsilon; QUIT", " n_tmrs, rjb_f2, rjb_f1 = ",
                    n_tmrs, c2.rjb, c1.rjb);
    }
    if (!within_epsilon(c1.rps, c2.rps, per_epsilon)) {
      stop_mismatch(" ERROR:  rps_f2, rps_f1  not within epsilon; QUIT",
                    " n_tmrs, rps_f2, rps_f1 = ", n_tmrs, c2.rps, c1.rps);
    }

    const CaseRatios r = case_ratios(c1.y, c2.y);
    write_ratio_line(out, c1, c2, r);
  }
}

}  // namespace

void run_sweepcompare(Console& con, const RunOptions& options) {
  const std::string f_ctl = options.control_file.empty()
                                ? prompt_control_file(con)
                                : control_file_argument(options, kNameCapacity);
  RecordReader ctl;
  if (!ctl.open(f_ctl)) stop_program(" Cannot open the control file \"" + f_ctl + "\"; QUITTING");

  // Both outputs keep their old content until the names of the input files are known.
  OutputFile sum, out;
  auto open_output = [&](SweepcompareOutput which, const std::string& name) -> std::ostream& {
    const bool summary = which == SweepcompareOutput::summary;
    OutputFile& file = summary ? sum : out;
    const char* role = summary ? "summary file" : "output file";
    if (!summary && same_file(name, sum.name())) {
      stop_program(" The output file \"" + name + "\" is the summary file \"" + sum.name() +
                   "\": two outputs may not share one file; QUITTING");
    }
    if (!file.open(name, role, OutputFile::Mode::hold)) {
      stop_program(" Cannot create the " + std::string(role) + " \"" + name + "\"; QUITTING");
    }
    return file;
  };
  struct Held {
    OutputFile& file;
    const std::vector<std::string>& inputs;
    ~Held() {
      if (!file.held()) return;
      for (const std::string& name : inputs) {
        if (same_file(file.name(), name)) file.discard();
      }
    }
  };
  std::vector<std::string> inputs{f_ctl};
  const Held held_sum{sum, inputs}, held_out{out, inputs};
  SweepcompareControl c = read_sweepcompare_control(ctl, f_ctl, open_output);
  inputs.push_back(c.f1.name);
  inputs.push_back(c.f2.name);

  // No output may replace an input, nor the two outputs share one file.
  check_outputs_against_inputs(f_ctl, c);
  sum.release();
  out.release();

  compare_cases(con, c, sum, out);

  out.finish();
  sum.finish();
}

}  // namespace tremo
