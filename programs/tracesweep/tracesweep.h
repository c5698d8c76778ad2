#pragma once
// tracesweep: ground motions by time-domain simulation for every combination of kappa, stress
// parameter, magnitude and Rjb distance (kappa outermost, distance innermost). Every case
// simulates nsims accelerograms and writes a PGV line, a PGA line and one line per oscillator
// period to the column file, in a long (38 columns) or a short (14 columns) layout.
#include <array>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/frame.h"
#include "common/rv_control.h"
#include "model/case.h"
#include "sweep/td_case.h"
#include "td/gm_td.h"
#include "common/command_line.h"
#include "common/run_options.h"
#include "run/console.h"
#include "textio/fortran_format.h"
#include "textio/records.h"

namespace tremo {

// The control values after the column-file name.
struct TracesweepControl {
  bool short_col = false;
  std::string col_tag = "____";
  float damp = 0;            // oscillator damping, fraction of critical
  int iperflag = 0;          // 0: log-spaced periods; otherwise a list
  int nper = 0;              // 0: PGV and PGA only
  std::vector<float> per;    // oscillator periods (s), all > 0
  int imagflag = 0;          // 1: a list of magnitudes; otherwise start, step, stop
  std::vector<float> amag_in;
  KappaList kappas;
  int irflag = 0;            // 0: log-spaced distances; otherwise a list
  std::vector<float> r_in;   // Rjb (km)
  DepthTerm depth;
  StressList stresses;       // from_params(): the params file's stress model, one pass
};

// Reads the control values in file order, with their checks and summary echoes.
TracesweepControl read_tracesweep_control(Frame& frame, RecordReader& ctl);

// Steps after the params file was read: the params-file kappa when asked for, the stress-source
// line, the check that the source model takes a stress from the control file, the stress table.
void tracesweep_after_params(const Model& ps, std::ostream& sum, TracesweepControl& c);

// The head labels of the column file, each preceded by its blanks; no line end.
std::string td_column_labels(bool short_col, std::string_view col_tag);

// The column lines of one evaluated case: PGV, PGA, then one line per period of `per` (whose
// results are r.psv_*[j]). Q of the period lines is evaluated here, at f = 1/period.
void write_td_case_lines(std::ostream& col, const Model& model, const PreparedCase& p,
                         const TdResults& r, std::span<const float> per, bool short_col);

// The loops over kappa, stress, magnitude and distance, one simulated case per distance. With
// --records (frame.options.records_dir) every simulation's acceleration is written there
// (tracesweep/records.h).
void run_td_loops(Frame& frame, const TracesweepControl& c);

// What --help and --version say, and the control file's default name and date.
inline constexpr ProgramInfo kTracesweepInfo{
    "tracesweep",
    "time-domain simulations: means of PGA, PGV, PSA, Arias intensity and significant durations",
    "tracesweep.ctl", "03/03/23", true, true, true};

// The whole program, from the control-file prompt to the elapsed-time line.
// `options`: what the command line asked for.
void run_tracesweep(Console& con, const RunOptions& options = {});

}  // namespace tremo
