#pragma once
// Value lists of the sweep programs: log-spaced ranges, evenly spaced magnitudes, counted lists
// read from a control file, the yes/no flag lines, and the capacity checks of the lists.
#include <string>
#include <string_view>
#include <vector>

#include "textio/records.h"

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

// What the values of a counted list must be: anything, magnitudes (above 0) or distances
// (0 km or more).
enum class ListValues { any, magnitudes, distances };

// One free-format read of a count followed by that many values ("nper followed by nper
// periods"; the count is named by the first word of `expected`). The count is checked against
// `capacity` before the values are read. A magnitude of 0 or less, or a negative distance, stops
// the run with a message naming the file, its line and the value:
//   " Error reading file "NAME", line N: expected nmag followed by nmag magnitudes, each above 0
//     (magnitude 3 is -6); QUITTING"
// When the record the read ended on holds more numbers than the count asks for, they are
// ignored and a warning says so on ctl.warnings() (warn_values_left, textio/list_directed.h).
std::vector<float> read_counted_list(RecordReader& ctl, int& n, int capacity,
                                     std::string_view what, std::string_view expected,
                                     ListValues kind = ListValues::any);

}  // namespace tremo
