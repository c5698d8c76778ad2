#pragma once
// Value lists of the sweep programs: log-spaced ranges, evenly spaced magnitudes, counted lists
// read from a control file, the yes/no flag lines, and the capacity checks of the lists.
#include <string>
#include <string_view>
#include <vector>

#include "util/records.h"

namespace tremo {

// n values from a to b, evenly spaced in log10: d = log10(b/a)/(n-1) held in single precision
// (0 when n = 1), value i = a*10^((i-1)*d). With round_exponent the exponent (i-1)*d is rounded to
// single precision before the power is taken (so that b itself comes out when the ratio is a
// power of ten); otherwise it is kept in double precision.
std::vector<float> log_spaced(int n, float a, float b, bool round_exponent = false);

// Number of magnitudes of an evenly spaced range: (stop - start)/step rounded to single
// precision, then to the nearest whole number (halves away from zero), plus 1. A zero step gives
// the single magnitude `start`.
int nmag_in_range(float amag_start, float damag, float amag_stop);
std::vector<float> magnitude_range(float amag_start, float damag, float amag_stop);

// True when the first character of the trimmed line, upper-cased, is "Y".
bool yes_flag(const std::string& line);

// Stops the run when a list count exceeds the capacity of its list:
//   " The number of <what> (<n>) exceeds the capacity of <capacity>; QUITTING"
void check_count(int n, int capacity, std::string_view what);

// One free-format read of a count followed by that many values ("nper followed by nper
// periods"). The count is checked against `capacity` before the values are read.
std::vector<float> read_counted_list(RecordReader& ctl, int& n, int capacity,
                                     std::string_view what, std::string_view expected);

}  // namespace tremo
