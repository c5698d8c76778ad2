/*
 * Builds the numeric lists a sweep loops over, either computed from a start, an end and a count or
 * step, or read from a control file as a count followed by its values. Lists that are read are
 * checked against a capacity and, by kind, value by value; a violation stops the run.
 */
#include "common/sweep_lists.h"

#include <cmath>
#include <span>

#include "textio/list_directed.h"
#include "run/stop.h"
#include "textio/text.h"

namespace tremo {

std::vector<float> log_spaced(int n, float a, float b, bool round_exponent) {
  std::vector<float> values;
  if (n < 1) return values;
  // A single value would divide by zero, so its step is 0 and the list is just `a`. For n = 3 from
  // 1 to 100, d is 1 and the values are 1, 10 and 100.
  const float d = n == 1 ? 0.0f
                         : static_cast<float>(static_cast<float>(std::log10(double(b) / a)) /
                                              double(n - 1));
  values.reserve(static_cast<std::size_t>(n));
  for (int i = 1; i <= n; ++i) {
    double e = double(i - 1) * d;
    if (round_exponent) e = static_cast<float>(e);
    values.push_back(static_cast<float>(a * std::exp(e * std::log(10.0))));
  }
  return values;
}

int nmag_in_range(float amag_start, float damag, float amag_stop) {
  if (damag == 0.0f) return 1;
  const float q = static_cast<float>((double(amag_stop) - amag_start) / damag);
  // From 5 to 7 by 0.5, q is 4 and the count 5. Rounding can carry the last value past the stop: 5
  // to 6.8 gives q = 3.6, again 5 values, ending at 7.
  return static_cast<int>(std::lround(q)) + 1;
}

std::vector<float> magnitude_range(float amag_start, float damag, float amag_stop) {
  const int n = nmag_in_range(amag_start, damag, amag_stop);
  std::vector<float> values;
  for (int i = 1; i <= n; ++i) {
    // Each value is computed from the start, so rounding errors do not add up along the list. A
    // count of 0 or less yields an empty list.
    values.push_back(static_cast<float>(amag_start + double(i - 1) * damag));
  }
  return values;
}

bool yes_flag(const std::string& line) {
  std::string text = trimmed(line);
  upstr(text);
  return !text.empty() && text[0] == 'Y';
}

void check_count(int n, int capacity, std::string_view what) {
  if (n > capacity) {
    stop_program(" The number of " + std::string(what) + " (" + std::to_string(n) +
                 ") exceeds the capacity of " + std::to_string(capacity) + "; QUITTING");
  }
}

std::vector<float> read_counted_list(RecordReader& ctl, int& n, int capacity,
                                     std::string_view what, std::string_view expected,
                                     ListValues kind) {
  // The count and the values share this one statement, so values may follow the count on the same
  // record.
  ListStatement read(ctl);
  read.read(expected, {n});
  check_count(n, capacity, what);
  // A negative count gives an empty list, while `n` keeps the number as read.
  std::vector<float> values(static_cast<std::size_t>(std::max(n, 0)));
  // Value by value (the same read statement), so that a value out of range is found on its line.
  for (std::size_t i = 0; i < values.size(); ++i) {
    float& v = values[i];
    read.read(expected, {v});
    // The negated comparisons also catch not-a-number, which a plain v <= 0 would let through.
    const bool bad = (kind == ListValues::magnitudes && !(v > 0.0f)) ||
                     (kind == ListValues::distances && !(v >= 0.0f));
    if (bad) {
      const bool magnitude = kind == ListValues::magnitudes;
      stop_input_error(ctl, ctl.line_number(),
                       std::string(expected) + (magnitude ? ", each above 0" : ", none below 0"),
                       std::string(magnitude ? "magnitude " : "distance ") +
                           std::to_string(i + 1) + " is " + shortest_float(v));
    }
  }
  warn_values_left(ctl, read, expected.substr(0, expected.find(' ')), n);
  return values;
}

}  // namespace tremo
