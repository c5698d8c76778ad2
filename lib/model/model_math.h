#pragma once
// Arithmetic shared by the model routines.
//
// Values are stored in single precision; an expression is evaluated in double precision and rounded
// to float where a value is stored. Decimal constants of the model formulas are single-precision
// values (2.41f, 16.05f, ...) promoted to double inside the expression; exact ratios such as 1/3 are
// evaluated in double.
#include <cmath>

#include "numerics/explog.h"

namespace tremo {

// x raised to a real power, as exp(y * ln x).
inline double rpow(double x, double y) { return std::exp(y * std::log(x)); }

// 10 raised to a real power, as exp(y * ln 10).
inline double pow10r(double y) { return rpow(10.0, y); }

// The exponentials and real powers of the Fourier spectrum's factors (source shape, Q,
// diminution, crustal amplification, the response's (2 pi f)^idva) use the suite's own
// table-driven exp and log (numerics/explog.h), whose vector form the batch evaluation of the
// spectrum computes lane for lane with the same bits.
inline double spectrum_exp(double x) { return elem::exp(x); }
inline double spectrum_rpow(double x, double y) { return elem::rpow(x, y); }
// ln 10 rounded to double (what both the C library's log and elem::log give for 10).
inline constexpr double kLn10 = 0x1.26bb1bbb55516p+1;
inline double spectrum_pow10(double y) { return elem::exp(y * kLn10); }

// x raised to an integer power by repeated multiplication (x^0 = 1).
inline double ipow(double x, int n) {
  unsigned k = n < 0 ? static_cast<unsigned>(-n) : static_cast<unsigned>(n);
  double result = 1.0;
  while (k != 0) {
    if (k & 1u) result *= x;
    x *= x;
    k >>= 1u;
  }
  return n < 0 ? 1.0 / result : result;
}

// pi = 4 atan(1), 2 pi and pi/2 in single precision (4 atan(1) rounds to 3.14159274f).
inline constexpr float kPi = static_cast<float>(3.14159265358979323846);
inline constexpr float kTwoPi = 2.0f * kPi;
inline constexpr float kHalfPi = 0.5f * kPi;
// Division by g = 981 cm/s^2, done as a multiplication by this single-precision reciprocal.
inline constexpr float kOneOverG = 0.001019368f;

}  // namespace tremo
