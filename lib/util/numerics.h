#pragma once
// Table search, Romberg integration and adaptive Runge-Kutta integration (single precision).
// Integrands and derivative routines are callables passed as template parameters, so the inner
// loops of the RV engine allocate nothing: every work array is a fixed std::array. Warnings go to
// the given error stream, one line each, and the routine carries on with its current estimate.
#include <array>
#include <cmath>
#include <ostream>
#include <span>

namespace tremo {

// Bookkeeping of intermediate ODE points. odeint clears both counters on entry, so no
// intermediate point is ever stored; the saving interval is kept for completeness.
struct OdePath {
  int max_saved = 0, n_saved = 0;
  float dxsav = 0;
};

// Largest number of equations odeint, rkqs and rkck handle.
inline constexpr int kOdeMaxEquations = 50;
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
template <class F>
void trapzd(F&& func, float a, float b, float& s, int n) {
  if (n == 1) {
    s = 0.5f * (b - a) * (func(a) + func(b));
    return;
  }
  int it = 1;
  for (int j = 1; j < n - 1; ++j) it <<= 1;
  const float tnm = static_cast<float>(it);
  const float del = (b - a) / tnm;
  float x = a + 0.5f * del;
  float sum = 0.0f;
  for (int j = 0; j < it; ++j) {
    sum += func(x);
    x += del;
  }
  s = 0.5f * (s + (b - a) * sum / tnm);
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
      if (std::fabs(dss) <= kEps * std::fabs(ss)) return;
    }
    s[j] = s[j - 1];
    h[j] = 0.25f * h[j - 1];
  }
  warn << " Too many steps in qromb\n";
}

// One fifth-order Cash-Karp Runge-Kutta step of size h from (x, y[0..n-1]) with slopes dydx;
// yout is the advanced solution, yerr the embedded fourth-order error estimate.
// derivs(float x, const float* y, float* dydx).
template <class D>
void rkck(const float* y, const float* dydx, int n, float x, float h, float* yout, float* yerr,
          D&& derivs) {
  constexpr float a2 = 0.2f, a3 = 0.3f, a4 = 0.6f, a5 = 1.0f, a6 = 0.875f;
  constexpr float b21 = 0.2f;
  constexpr float b31 = 3.0f / 40.0f, b32 = 9.0f / 40.0f;
  constexpr float b41 = 0.3f, b42 = -0.9f, b43 = 1.2f;
  constexpr float b51 = -11.0f / 54.0f, b52 = 2.5f, b53 = -70.0f / 27.0f, b54 = 35.0f / 27.0f;
  constexpr float b61 = 1631.0f / 55296.0f, b62 = 175.0f / 512.0f, b63 = 575.0f / 13824.0f,
                  b64 = 44275.0f / 110592.0f, b65 = 253.0f / 4096.0f;
  constexpr float c1 = 37.0f / 378.0f, c3 = 250.0f / 621.0f, c4 = 125.0f / 594.0f,
                  c6 = 512.0f / 1771.0f;
  constexpr float dc1 = c1 - 2825.0f / 27648.0f, dc3 = c3 - 18575.0f / 48384.0f,
                  dc4 = c4 - 13525.0f / 55296.0f, dc5 = -277.0f / 14336.0f, dc6 = c6 - 0.25f;
  std::array<float, kOdeMaxEquations> ak2, ak3, ak4, ak5, ak6;
  std::array<float, kOdeMaxEquations> ytemp{};  // zeroed: derivs sees it through a const pointer
  for (int i = 0; i < n; ++i) ytemp[i] = y[i] + b21 * h * dydx[i];
  derivs(x + a2 * h, ytemp.data(), ak2.data());
  for (int i = 0; i < n; ++i) ytemp[i] = y[i] + h * (b31 * dydx[i] + b32 * ak2[i]);
  derivs(x + a3 * h, ytemp.data(), ak3.data());
  for (int i = 0; i < n; ++i) ytemp[i] = y[i] + h * (b41 * dydx[i] + b42 * ak2[i] + b43 * ak3[i]);
  derivs(x + a4 * h, ytemp.data(), ak4.data());
  for (int i = 0; i < n; ++i)
    ytemp[i] = y[i] + h * (b51 * dydx[i] + b52 * ak2[i] + b53 * ak3[i] + b54 * ak4[i]);
  derivs(x + a5 * h, ytemp.data(), ak5.data());
  for (int i = 0; i < n; ++i)
    ytemp[i] = y[i] + h * (b61 * dydx[i] + b62 * ak2[i] + b63 * ak3[i] + b64 * ak4[i] +
                           b65 * ak5[i]);
  derivs(x + a6 * h, ytemp.data(), ak6.data());
  for (int i = 0; i < n; ++i)
    yout[i] = y[i] + h * (c1 * dydx[i] + c3 * ak3[i] + c4 * ak4[i] + c6 * ak6[i]);
  for (int i = 0; i < n; ++i)
    yerr[i] = h * (dc1 * dydx[i] + dc3 * ak3[i] + dc4 * ak4[i] + dc5 * ak5[i] + dc6 * ak6[i]);
}

// One accuracy-controlled Runge-Kutta step: tries htry, shrinks it until the scaled error
// max|yerr/yscal| is at most eps, then advances x and y. hdid is the step taken, hnext the
// suggested next step (at most 5 times hdid).
template <class D>
void rkqs(float* y, const float* dydx, int n, float& x, float htry, float eps,
          const float* yscal, float& hdid, float& hnext, D&& derivs, std::ostream& warn) {
  constexpr float kSafety = 0.9f, kPgrow = -0.2f, kPshrnk = -0.25f, kErrcon = 1.89e-4f;
  std::array<float, kOdeMaxEquations> yerr, ytemp;
  float h = htry;
  float errmax = 0.0f;
  for (;;) {
    rkck(y, dydx, n, x, h, ytemp.data(), yerr.data(), derivs);
    errmax = 0.0f;
    for (int i = 0; i < n; ++i) errmax = std::fmax(errmax, std::fabs(yerr[i] / yscal[i]));
    errmax /= eps;
    if (errmax <= 1.0f) break;
    const float htemp = kSafety * h * std::exp(kPshrnk * std::log(errmax));
    h = std::copysign(std::fmax(std::fabs(htemp), 0.1f * std::fabs(h)), h);
    const float xnew = x + h;
    if (xnew == x) warn << " stepsize underflow in rkqs\n";
  }
  if (errmax > kErrcon) {
    hnext = kSafety * h * std::exp(kPgrow * std::log(errmax));
  } else {
    hnext = 5.0f * h;
  }
  hdid = h;
  x += h;
  for (int i = 0; i < n; ++i) y[i] = ytemp[i];
}

// Integrates the nvar (<= 50) equations derivs from x1 to x2 with adaptive Cash-Karp steps to
// relative accuracy eps, starting with step h1; ystart enters as y(x1) and leaves as y(x2).
// nok and nbad count the steps taken as tried and the steps that had to be shrunk.
// Intermediate points are never saved: path's counters are cleared.
template <class D>
void odeint(float* ystart, int nvar, float x1, float x2, float eps, float h1, float hmin,
            int& nok, int& nbad, D&& derivs, OdePath& path, std::ostream& warn) {
  constexpr int kMaxSteps = 10000;
  constexpr float kTiny = 1.0e-30f;
  std::array<float, kOdeMaxEquations> y, dydx, yscal;
  float x = x1;
  float h = (x2 - x1 >= 0.0f) ? std::fabs(h1) : -std::fabs(h1);
  nok = 0;
  nbad = 0;
  path.n_saved = 0;
  path.max_saved = 0;
  for (int i = 0; i < nvar; ++i) y[i] = ystart[i];
  for (int nstp = 1; nstp <= kMaxSteps; ++nstp) {
    derivs(x, static_cast<const float*>(y.data()), dydx.data());
    for (int i = 0; i < nvar; ++i) yscal[i] = std::fabs(y[i]) + std::fabs(h * dydx[i]) + kTiny;
    if ((x + h - x2) * (x + h - x1) > 0.0f) h = x2 - x;
    float hdid = 0.0f, hnext = 0.0f;
    rkqs(y.data(), dydx.data(), nvar, x, h, eps, yscal.data(), hdid, hnext, derivs, warn);
    if (hdid == h) {
      ++nok;
    } else {
      ++nbad;
    }
    if ((x - x2) * (x2 - x1) >= 0.0f) {
      for (int i = 0; i < nvar; ++i) ystart[i] = y[i];
      return;
    }
    if (std::fabs(hnext) < hmin) warn << " stepsize smaller than minimum in odeint\n";
    h = hnext;
  }
  warn << " too many steps in odeint\n";
}

}  // namespace tremo
