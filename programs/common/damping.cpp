#include "common/damping.h"

#include "textio/list_directed.h"

namespace tremo {

float read_damping(RecordReader& ctl) {
  const float damp =
      read_ctl_value<float>(ctl, "damp (oscillator damping, fraction of critical)");
  // An undamped or overdamped oscillator has no response the programs can report.
  if (!(damp > 0.0f && damp < 1.0f)) {
    stop_input_error(ctl, ctl.line_number(),
                     "damp, the oscillator damping, above 0 and below 1 (a fraction of critical)",
                     "found " + shortest_float(damp));
  }
  return damp;
}

}  // namespace tremo
