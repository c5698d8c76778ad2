#pragma once
// The argument checks of lib/rvt, each throwing ArgumentError with one sentence naming the
// argument. Private to lib/rvt.
#include <cmath>
#include <cstddef>
#include <sstream>
#include <string>
#include <string_view>

#include "rvt/moments.h"

namespace tremo::rvt::detail {

// A number as the messages show it (up to 17 significant digits, no trailing zeros).
inline std::string number(double x) {
  std::ostringstream s;
  s.precision(17);
  s << x;
  return s.str();
}

inline void check_duration(double duration) {
  if (!(duration > 0) || !std::isfinite(duration))
    throw ArgumentError("duration must be a finite number > 0 s, not " + number(duration) + ".");
}

inline void check_damping(double damping) {
  if (!(damping > 0 && damping < 1))
    throw ArgumentError("damping must lie in (0, 1), not " + number(damping) + ".");
}

// Two arrays of one length, at least two values: "freqs and fas must have the same length".
inline void check_pair(std::string_view a, std::size_t na, std::string_view b, std::size_t nb,
                       std::string_view values) {
  if (na != nb)
    throw ArgumentError(std::string(a) + " and " + std::string(b) +
                        " must have the same length (" + std::to_string(na) + " and " +
                        std::to_string(nb) + ").");
  if (na < 2)
    throw ArgumentError(std::string(a) + " must hold at least two " + std::string(values) +
                        ", not " + std::to_string(na) + ".");
}

}  // namespace tremo::rvt::detail
