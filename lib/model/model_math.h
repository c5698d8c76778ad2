#pragma once
// Arithmetic shared by the model routines.
//
// Values are stored in single precision; an expression is evaluated in double precision and rounded
// to float where a value is stored. Decimal constants of the model formulas are single-precision
// values (2.41f, 16.05f, ...) promoted to double inside the expression; exact ratios such as 1/3 are
// evaluated in double.
#include <cmath>

#include "model/parameter_set.h"

namespace tremo {

// x raised to a real power, as exp(y * ln x).
inline double rpow(double x, double y) { return std::exp(y * std::log(x)); }

// 10 raised to a real power, as exp(y * ln 10).
inline double pow10r(double y) { return rpow(10.0, y); }

// pi = 4 atan(1), 2 pi and pi/2 in single precision.
inline float model_pi() { return static_cast<float>(4.0 * std::atan(1.0)); }

// Refreshes pi, two_pi and half_pi of the parameter set, as every model routine does on entry.
inline void set_angle_constants(ParameterSet& ps) {
  const float pi = model_pi();
  ps.const_params.pi = pi;
  ps.const_params.two_pi = static_cast<float>(2.0 * pi);
  ps.const_params.half_pi = static_cast<float>(0.5 * pi);
}

}  // namespace tremo
