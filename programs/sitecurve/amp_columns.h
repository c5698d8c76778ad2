#pragma once
// The table of sitecurve's output file: a head of labels and one line per output frequency,
// made from one table of columns.
#include <ostream>

namespace tremo {

// One line of the table: the frequency, its log10, the interpolated amplification and the
// amplification rescaled to the output velocity and density.
struct AmpLine {
  float f, logf, amp, amp_modified;
};

void write_amp_head(std::ostream& out);
void write_amp_line(std::ostream& out, const AmpLine& line);

}  // namespace tremo
