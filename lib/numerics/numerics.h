#pragma once
// Table search, polynomial interpolation and Romberg integration (single precision).
// Every value the algorithms keep is a float; each expression that computes one is evaluated
// in double from the stored floats and rounded once where the value is stored.
// Integrands and derivative routines are callables passed as template parameters, so the inner
// loops of the RV engine allocate nothing: every work array is a fixed std::array. Warnings go to
// the given error stream, one line each, and the routine carries on with its current estimate.
#include <array>
#include <cmath>
#include <ostream>
#include <span>

namespace tremo {

// std::fmax without the library call: the larger of a and b, the other one when one is a NaN.
inline double fmax_inline(double a, double b) {
  if (b != b) return a;
  if (a != a) return b;
  return b > a ? b : a;
}

// Largest table polint interpolates (qromb uses 5 points).
inline constexpr int kPolintMaxPoints = 21;

// Bisection in a monotonic table xx(1..n) (xx[0..n-1] here): returns j (1-based) with
// xx(j) <= x < xx(j+1) (reversed for a descending table); 0 below the table, n above it;
// 1 at xx(1), n-1 at xx(n).
int locate(std::span<const float> xx, int n, float x);

// Neville interpolation through (xa[i], ya[i]), i = 0..n-1 (n <= kPolintMaxPoints), at x:
// y is the value, dy the last correction (the error estimate). Two equal abscissas are
// reported on `warn` and the computation goes on.
void polint(const float* xa, const float* ya, int n, float x, float& y, float& dy,
            std::ostream& warn);

// n-th stage of the extended trapezoid rule for func over [a, b]. n = 1 gives the crude
// estimate; each later stage adds 2^(n-2) interior points and refines the caller-kept s.
// The running abscissa x and the running sum are stored in single precision after every
// addition; each expression is evaluated in double and rounded once where it is stored.
// func takes and returns single-precision values (a wider result is rounded on arrival).
template <class F>
void trapzd(F&& func, float a, float b, float& s, int n) {
  const double width = static_cast<double>(b) - a;
  if (n == 1) {
    const double fa = static_cast<float>(func(a));
    const double fb = static_cast<float>(func(b));
    s = static_cast<float>(0.5 * width * (fa + fb));
    return;
  }
  int it = 1;
  for (int j = 1; j < n - 1; ++j) it <<= 1;
  const float tnm = static_cast<float>(it);
  const float del = static_cast<float>(width / tnm);
  float x = static_cast<float>(a + 0.5 * del);
  float sum = 0.0f;
  for (int j = 0; j < it; ++j) {
    const double fx = static_cast<float>(func(x));
    sum = static_cast<float>(sum + fx);
    x = static_cast<float>(static_cast<double>(x) + del);
  }
  s = static_cast<float>(0.5 * (s + width * sum / tnm));
}

// Romberg integration of func from a to b: trapezoid stages 1..20, extrapolated to zero step
// with a 5-point polynomial from the fifth stage on, until the estimated error is at most
// 1e-6 of the result. After 20 stages the last estimate is returned with a warning.
template <class F>
void qromb(F&& func, float a, float b, float& ss, std::ostream& warn) {
  constexpr float kEps = 1.0e-6f;
  constexpr int kJmax = 20;
  constexpr int kPoints = 5;
  std::array<float, kJmax + 1> s{};
  std::array<float, kJmax + 1> h{};
  float dss = 0.0f;
  h[0] = 1.0f;
  for (int j = 1; j <= kJmax; ++j) {
    trapzd(func, a, b, s[j - 1], j);
    if (j >= kPoints) {
      polint(&h[j - kPoints], &s[j - kPoints], kPoints, 0.0f, ss, dss, warn);
      if (std::fabs(static_cast<double>(dss)) <= kEps * std::fabs(static_cast<double>(ss)))
        return;
    }
    s[j] = s[j - 1];
    h[j] = static_cast<float>(0.25 * h[j - 1]);
  }
  warn << " Too many steps in qromb\n";
}

}  // namespace tremo
