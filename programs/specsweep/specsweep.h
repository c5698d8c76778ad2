#pragma once
// specsweep: tables of the model Fourier amplitude spectrum with its path terms, for every
// combination of kappa, stress parameter, magnitude, Rjb distance and frequency (kappa outermost,
// frequency innermost), one column line per frequency.
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/depth_term.h"
#include "common/frame.h"
#include "common/command_line.h"
#include "common/run_options.h"
#include "model/case.h"
#include "sweep/fas_case.h"
#include "run/console.h"
#include "textio/records.h"

namespace tremo {

// List capacities: counts above them stop the run.
inline constexpr int kSpecsweepMaxFreqs = 3000;
inline constexpr int kSpecsweepMaxMags = 500;
inline constexpr int kSpecsweepMaxDists = 3000;
inline constexpr int kSpecsweepMaxStresses = 3000;
inline constexpr int kSpecsweepMaxKappas = 1000;

// The control values after the column-file name, and the lists built from them.
struct SpecsweepControl {
  std::string col_tag = "____";
  bool freqs_given = false;       // predictor values are frequencies (else periods)
  std::vector<float> freq;        // Hz, in loop order
  std::vector<float> amag_in;     // magnitudes
  int ik0flag = 0;                // < 0 kappa from the params file, 0 log-spaced, > 0 a list
  std::vector<float> k0_in;       // kappa (s)
  std::vector<float> r_in;        // Rjb (km)
  DepthTerm depth;                // no fault_code line: the fault code is 1.0
  int istressflag = 0;            // < 0 stress from the params file, 0 log-spaced, > 0 a list
  bool use_stress_from_params_file = false;
  int nstress = 0;
  float stress_start = 0, stress_stop = 0;
  std::vector<float> stress_in;   // bars; a log-spaced request is filled after the params read
};

// Reads the control values after the column-file name with their checks, and writes their
// summary echoes.
SpecsweepControl read_specsweep_control(Frame& frame, RecordReader& ctl);

// Steps after the params file was read: kappa from the params file when asked for, the
// diagnostics lines, the stress check against the source model and the stress table.
void specsweep_after_params(const Model& ps, std::ostream& sum, std::ostream& console,
                            SpecsweepControl& c);

// The column-file head: params name, the Rjb-to-Rrup conversion line and the 17 headings.
void write_fas_column_head(std::ostream& col, const std::string& f_params,
                           const SpecsweepControl& c);

// The loops over kappa, stress, magnitude, distance and frequency; the distances (each with its
// frequencies) on the threads of the run (Frame::threads), the lines written in loop order.
void run_fas_loops(Frame& frame, const SpecsweepControl& c);

// The same loops over the case cs and the run state `run`; at_distance, when not null, takes the
// place of the frequency loop.
void run_fas_loops(Frame& frame, const SpecsweepControl& c, Case& cs, RunState& run,
                   const std::function<void()>* at_distance);

// One line on the console before the evaluation, then the evaluation and its column line.
void compute_write_fas(const Model& model, const Case& cs, RunState& run, float f,
                       std::ostream& console, std::ostream& col);

// What --help and --version say, and the control file's default name and date.
inline constexpr ProgramInfo kSpecsweepInfo{
    "specsweep",
    "Fourier amplitude spectra of the model with their path terms",
    "specsweep.ctl", "01/24/21", true, false, true};

// The whole program, from the control-file prompt to the elapsed-time line.
// `options`: what the command line asked for.
void run_specsweep(Console& con, const RunOptions& options = {});

}  // namespace tremo
