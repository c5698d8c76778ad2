#pragma once
// sweepcompare: ratios of one ground-motion column between the column files of two runs of the
// loop programs, line by line, after checking that each pair of lines is the same case.
#include "util/console.h"

namespace tremo {

// The whole program: control-file prompt, control file, heads, the paired pass over the two
// column files.
void run_sweepcompare(Console& con);

}  // namespace tremo
