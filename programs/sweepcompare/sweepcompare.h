#pragma once
// sweepcompare: ratios of one ground-motion column between the column files of two runs of the
// loop programs, line by line, after checking that each pair of lines is the same case.
#include <functional>
#include <ostream>
#include <string>

#include "common/command_line.h"
#include "common/run_options.h"
#include "sweepcompare/column_case.h"
#include "run/console.h"
#include "textio/records.h"

namespace tremo {

// What --help and --version say, and the control file's default name and date.
inline constexpr ProgramInfo kSweepcompareInfo{
    "sweepcompare",
    "ratios of one ground-motion column between the column files of two runs",
    "sweepcompare.ctl", "03/03/16", false};

// One of the two column files: each data line is read as `ncols2read` values; the case columns
// take their places by layout, the compared value is column `ncol4gmim`.
struct InputColumns {
  std::string name;
  RecordReader file;
  int nskip = 0, ncols2read = 0, ncol4gmim = 0;
};

struct SweepcompareControl {
  std::string f_sum, f_out;
  float per_epsilon = 0;
  int which_program = 0;
  InputColumns f1, f2;
};

// Reads the next data line of a column file into values (ncols2read of them, the rest 0); false
// at the end of the file. A line that cannot be read stops the program.
bool read_case(InputColumns& in, ColumnValues& values);

enum class SweepcompareOutput { summary, ratios };

// The control file after the prompt: date line, the summary and output names (each handed to
// open_output as soon as it is read, which gives the stream its lines go to), the tolerance,
// the kind of column files, the lines to skip, the column counts and the two column files
// (read whole).
SweepcompareControl read_sweepcompare_control(
    RecordReader& ctl, const std::string& f_ctl,
    const std::function<std::ostream&(SweepcompareOutput, const std::string&)>& open_output);

// The whole program: control-file prompt, control file, heads, the paired pass over the two
// column files.
// `options`: what the command line asked for.
void run_sweepcompare(Console& con, const RunOptions& options = {});

}  // namespace tremo
