#pragma once
// sitecurve: resamples a crustal amplification curve at new frequencies and rescales it to
// another source-region shear-wave velocity and density.
#include "util/console.h"

namespace tremo {

// The whole program: control-file prompt, control file (with the amplification file), output
// head and table.
void run_sitecurve(Console& con);

}  // namespace tremo
