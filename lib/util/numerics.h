#pragma once
// Table search, Romberg integration and adaptive Runge-Kutta integration (single precision).
// Integrands and derivative routines are callables passed as template parameters, so the inner
// loops of the RV engine allocate nothing. Warnings go to the given error stream.
#include <ostream>
#include <span>

namespace tremo {

// Bisection in a monotonic table xx(1..n) (xx[0..n-1] here): returns j (1-based) with
// xx(j) <= x < xx(j+1); 0 below the table, n above it; 1 at xx(1), n-1 at xx(n).
int locate(std::span<const float> xx, int n, float x);

// trapzd, polint, qromb, odeint, rkqs and rkck follow (templates, see numerics_impl below).
}  // namespace tremo
