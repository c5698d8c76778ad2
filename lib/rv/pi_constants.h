#pragma once
// pi, 2 pi and pi/2 in single precision, refreshed on entry of each engine routine.
#include <cmath>

#include "model/parameter_set.h"

namespace tremo {

inline void refresh_pi_constants(ConstParams& c) {
  c.pi = static_cast<float>(4.0 * std::atan(1.0));
  c.two_pi = static_cast<float>(2.0 * c.pi);
  c.half_pi = static_cast<float>(c.pi * 0.5);
}

}  // namespace tremo
