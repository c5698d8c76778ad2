#pragma once
// sitecurve: resamples a crustal amplification curve at new frequencies and rescales it to
// another source-region shear-wave velocity and density.
#include "common/command_line.h"
#include "common/run_options.h"
#include "util/console.h"

namespace tremo {

// What --help and --version say, and the control file's default name and date.
inline constexpr ProgramInfo kSitecurveInfo{
    "sitecurve",
    "a crustal amplification curve resampled at new frequencies and rescaled to "
    "another velocity and density",
    "sitecurve.ctl", "02/10/15", false};

// The whole program: control-file prompt, control file (with the amplification file), output
// head and table.
// `options`: what the command line asked for.
void run_sitecurve(Console& con, const RunOptions& options = {});

}  // namespace tremo
