#pragma once
// The oscillator damping of a control file.
#include "common/frame.h"

namespace tremo {

// Reads damp (after the label lines) and stops unless it lies strictly between 0 and 1:
//   " Error reading file "NAME", line N: expected damp, the oscillator damping, above 0 and
//     below 1 (a fraction of critical) (found 0); QUITTING"
float read_damping(RecordReader& ctl);

}  // namespace tremo
