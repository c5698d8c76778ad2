#include "peakpairs/mr_pairs.h"

#include <cmath>
#include <limits>

#include "textio/list_directed.h"
#include "run/stop.h"

namespace tremo {

void MrPairs::open(const std::string& name) {
  if (!file_exists(name) || !reader_.open(name)) {
    stop_program(" ******* MR FILE " + name + " DOES NOT EXIST, QUITTING !!! ******* ");
  }
  if (!skip(reader_, 1)) {
    stop_input_error(reader_, 1,
                     "a header line, then one magnitude and distance (M, Rjb in km) per line",
                     "the MR file is empty");
  }
}

bool MrPairs::next(float& amag, float& rjb) {
  // Not-a-number marks a value the record did not supply (a null value, a "/" or a short record).
  constexpr float kUnset = std::numeric_limits<float>::quiet_NaN();
  float m = kUnset, r = kUnset;
  const ReadOutcome out = try_read_list(reader_, {m, r});
  int line = out.line;
  std::string detail;
  if (out.status == ReadStatus::error) {
    detail = out.detail;
  } else if (out.status == ReadStatus::end_of_file) {
    // Blank lines at the end are no pair; a magnitude without its distance is a malformed one.
    if (std::isnan(m)) return false;
    line = reader_.line_number();
    detail = "end of file after the magnitude";
  } else if (std::isnan(m) || std::isnan(r)) {
    detail = "M or Rjb missing or not a number";
  } else {
    // A magnitude of 0 or less, or a negative distance, is no pair to run: the run stops there.
    if (!(m > 0.0f)) {
      stop_input_error(reader_, line, "a magnitude M above 0", "M is " + shortest_float(m));
    }
    if (!(r >= 0.0f)) {
      stop_input_error(reader_, line, "a distance Rjb of 0 km or more",
                       "Rjb is " + shortest_float(r));
    }
    amag = m;
    rjb = r;
    return true;
  }
  end_note_ = " Pair loop ended at line " + std::to_string(line) + " of the MR file \"" +
              reader_.name() + "\": expected M and Rjb (km) (" + detail + ")";
  return false;
}

}  // namespace tremo
