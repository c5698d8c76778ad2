#pragma once
// Console texts of the model routines' stops (free_line, of lib/textio/list_directed.h, builds
// the free-format ones).
#include <cmath>
#include <sstream>
#include <string>

#include "textio/list_directed.h"

namespace tremo {

// A real for a message: the free-format form, or NaN / Infinity / -Infinity.
inline std::string real_text(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  return shortest_float(v);
}

}  // namespace tremo
