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

}  // namespace tremo::testing
