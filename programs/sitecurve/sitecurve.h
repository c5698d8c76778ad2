#pragma once
// sitecurve: resamples a crustal amplification curve at new frequencies and rescales it to
// another source-region shear-wave velocity and density.
#include <string>
#include <vector>

#include "common/command_line.h"
#include "common/run_options.h"
#include "run/console.h"
#include "textio/records.h"

namespace tremo {

// What --help and --version say, and the control file's default name and date.
inline constexpr ProgramInfo kSitecurveInfo{
    "sitecurve",
    "a crustal amplification curve resampled at new frequencies and rescaled to "
    "another velocity and density",
    "sitecurve.ctl", "02/10/15", false};

// The input curve, with the line of the amplification file on which each point was read.
struct AmpCurve {
  RecordReader file;  // kept for the file name in messages
  std::vector<float> famp, amp;
  std::vector<int> line;
};

// Reads the amplification file `name` (named on line `ctl_line` of the control file): namps,
// then namps points with ascending frequencies. Writes the "namps" line on the console.
AmpCurve read_amp_file(Console& con, const std::string& name, const RecordReader& ctl,
                       int ctl_line);

// What the control file asks for, after its date line.
struct SitecurveControl {
  std::string f_crustal_amps;
  AmpCurve curve;
  float vel_in = 0, dens_in = 0, vel_out = 0, dens_out = 0;
  int nfreqs = 0;
  std::vector<float> freq_out;
  int interp_type = 0;
  int interp_line = 0;  // control-file line of interp_type
  std::string f_out;
};

// The control file after the prompt: date line, amplification file (read whole), velocities and
// densities, output frequencies, interpolation rule, output name.
SitecurveControl read_sitecurve_control(Console& con, RecordReader& ctl);

// The whole program: control-file prompt, control file (with the amplification file), output
// head and table.
// `options`: what the command line asked for.
void run_sitecurve(Console& con, const RunOptions& options = {});

}  // namespace tremo
