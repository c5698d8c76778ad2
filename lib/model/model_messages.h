#pragma once
// Console texts of the model routines' stops, built with the free-format rendering of their values.
#include <cmath>
#include <sstream>
#include <string>

#include "util/list_directed.h"

namespace tremo {

// One free-format line as text, without its line end.
template <class... Ts>
std::string free_line(const Ts&... values) {
  std::ostringstream s;
  write_free(s, values...);
  std::string text = s.str();
  if (!text.empty() && text.back() == '\n') text.pop_back();
  return text;
}

// A real for a message: the free-format form, or NaN / Infinity / -Infinity.
inline std::string real_text(float v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  return shortest_float(v);
}

}  // namespace tremo
