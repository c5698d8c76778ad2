/*
 * Writes the opening lines of a run to the stream passed in.
 */
#include "model/banner.h"

#include <string>

namespace tremo {

void banner(std::ostream& out) {
  out << '\n';
  // A version text longer than seven characters widens the line past 69.
  out << "   " << std::string(17, '*') << " TREMO, " << kTremoVersion << " Version "
      << ' ' << std::string(24, '*') << '\n';
  out << '\n';
}

}  // namespace tremo
