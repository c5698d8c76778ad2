#pragma once
// Control files of the program tests: value lines, each written after one comment line (which
// the programs skip), so that a test sets the values by name and the builder keeps their order.
#include <string>
#include <vector>

namespace tremo::testing {

// The text of a control file: "!label k" before the k-th value line.
inline std::string labelled(const std::vector<const std::string*>& values) {
  std::string t;
  int k = 0;
  for (const std::string* v : values) t += "!label " + std::to_string(++k) + "\n" + *v + "\n";
  return t;
}

// The kappa, distance, depth-term and stress lines the peaksweep and tracesweep suites start
// from: kappa and stress from the params file (their value lines unread), one distance of 10 km,
// no depth term.
struct SweepCtlLines {
  std::string ik0flag = "-1", k0 = "this line is not read";
  std::string irflag = "1", dists = "1 10.0";
  std::string case_h = "0", fault_code = "1.0", depth = "4.0 10.0 0.0 0.0 0.0 8.0 10.0";
  std::string istressflag = "-1", stresses = "1 100.0";
};

}  // namespace tremo::testing
