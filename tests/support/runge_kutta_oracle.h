#pragma once
// The adaptive fifth-order Cash-Karp Runge-Kutta integration of a system of equations in single
// precision (rkck: one step with its error estimate; rkqs: the step control; odeint: the
// integration from x1 to x2), the reference the driven slope integration
// (numerics/slope_integration.h) and the moment integrals of the RV engine are checked against to
// the last bit. Every value the routines keep is a float; each expression that computes one is
// evaluated in double from the stored floats and rounded once where the value is stored.
// Warnings go to the given error stream, one line each, in the engine's own words.
#include <array>
#include <cmath>
#include <ostream>

#include "numerics/numerics.h"

namespace tremo {

// Bookkeeping of intermediate ODE points. odeint clears both counters on entry, so no
// intermediate point is ever stored; the saving interval is kept for completeness.
struct OdePath {
  int max_saved = 0, n_saved = 0;
  float dxsav = 0;
};

// Largest number of equations odeint, rkqs and rkck handle by default; their template argument
// MaxN sets another (the size of their work arrays), n <= MaxN.
inline constexpr int kOdeMaxEquations = 50;

// One fifth-order Cash-Karp Runge-Kutta step of size h from (x, y[0..n-1]) with slopes dydx;
// yout is the advanced solution, yerr the embedded fourth-order error estimate.
// derivs(float x, const float* y, float* dydx).
// The tableau coefficients are single-precision numbers; every stage abscissa, every
// intermediate solution and both results are evaluated in double from the stored
// single-precision values and rounded once where they are stored.
template <int MaxN = kOdeMaxEquations, class D>
void rkck(const float* y, const float* dydx, int n, float x, float h, float* yout, float* yerr,
          D&& derivs) {
  using F = float;
  constexpr double a2 = 0.2f, a3 = 0.3f, a4 = 0.6f, a5 = 1.0f, a6 = 0.875f;
  constexpr double b21 = 0.2f;
  constexpr double b31 = F(3.0 / 40.0), b32 = F(9.0 / 40.0);
  constexpr double b41 = 0.3f, b42 = -0.9f, b43 = 1.2f;
  constexpr double b51 = F(-11.0 / 54.0), b52 = 2.5f, b53 = F(-70.0 / 27.0), b54 = F(35.0 / 27.0);
  constexpr double b61 = F(1631.0 / 55296.0), b62 = F(175.0 / 512.0), b63 = F(575.0 / 13824.0),
                   b64 = F(44275.0 / 110592.0), b65 = F(253.0 / 4096.0);
  constexpr float c1 = F(37.0 / 378.0), c3 = F(250.0 / 621.0), c4 = F(125.0 / 594.0),
                  c6 = F(512.0 / 1771.0);
  // The error coefficients c - c*, from the single-precision c and c*.
  constexpr double dc1 = F(c1 - double(F(2825.0 / 27648.0))),
                   dc3 = F(c3 - double(F(18575.0 / 48384.0))),
                   dc4 = F(c4 - double(F(13525.0 / 55296.0))), dc5 = F(-277.0 / 14336.0),
                   dc6 = F(c6 - 0.25);
  const double hd = h, xd = x;
  // Zeroed, like ytemp: the compiler cannot see derivs fill the first n slopes of each stage
  // (with MaxN = n, as in the RV engine's single moment, that is a handful of stores).
  std::array<float, MaxN> ak2{}, ak3{}, ak4{}, ak5{}, ak6{};
  std::array<float, MaxN> ytemp{};  // zeroed: derivs sees it through a const pointer
  const float* yt = ytemp.data();
  for (int i = 0; i < n; ++i) ytemp[i] = static_cast<float>(y[i] + b21 * hd * dydx[i]);
  derivs(static_cast<float>(xd + a2 * hd), yt, ak2.data());
  for (int i = 0; i < n; ++i)
    ytemp[i] = static_cast<float>(y[i] + hd * (b31 * dydx[i] + b32 * ak2[i]));
  derivs(static_cast<float>(xd + a3 * hd), yt, ak3.data());
  for (int i = 0; i < n; ++i)
    ytemp[i] = static_cast<float>(y[i] + hd * (b41 * dydx[i] + b42 * ak2[i] + b43 * ak3[i]));
  derivs(static_cast<float>(xd + a4 * hd), yt, ak4.data());
  for (int i = 0; i < n; ++i)
    ytemp[i] = static_cast<float>(
        y[i] + hd * (b51 * dydx[i] + b52 * ak2[i] + b53 * ak3[i] + b54 * ak4[i]));
  derivs(static_cast<float>(xd + a5 * hd), yt, ak5.data());
  for (int i = 0; i < n; ++i)
    ytemp[i] = static_cast<float>(y[i] + hd * (b61 * dydx[i] + b62 * ak2[i] + b63 * ak3[i] +
                                               b64 * ak4[i] + b65 * ak5[i]));
  derivs(static_cast<float>(xd + a6 * hd), yt, ak6.data());
  for (int i = 0; i < n; ++i) {
    yout[i] = static_cast<float>(
        y[i] + hd * (double(c1) * dydx[i] + double(c3) * ak3[i] + double(c4) * ak4[i] +
                     double(c6) * ak6[i]));
    yerr[i] = static_cast<float>(
        hd * (dc1 * dydx[i] + dc3 * ak3[i] + dc4 * ak4[i] + dc5 * ak5[i] + dc6 * ak6[i]));
  }
}

// One accuracy-controlled Runge-Kutta step: tries htry, shrinks it until the scaled error
// max|yerr/yscal| is at most eps, then advances x and y. hdid is the step taken, hnext the
// suggested next step (at most 5 times hdid). The step sizes, x and errmax are stored in
// single precision; each is evaluated in double, the powers of errmax as exp(p ln errmax).
template <int MaxN = kOdeMaxEquations, class D>
void rkqs(float* y, const float* dydx, int n, float& x, float htry, float eps,
          const float* yscal, float& hdid, float& hnext, D&& derivs, std::ostream& warn) {
  constexpr double kSafety = 0.9f, kPgrow = -0.2f, kPshrnk = -0.25f, kErrcon = 1.89e-4f;
  constexpr double kShrinkLimit = 0.1f;  // a retried step is at least a tenth of the last
  std::array<float, MaxN> yerr, ytemp;
  float h = htry;
  float errmax = 0.0f;
  for (;;) {
    rkck<MaxN>(y, dydx, n, x, h, ytemp.data(), yerr.data(), derivs);
    errmax = 0.0f;
    for (int i = 0; i < n; ++i) {
      errmax = static_cast<float>(
          fmax_inline(errmax, std::fabs(static_cast<double>(yerr[i]) / yscal[i])));
    }
    errmax = static_cast<float>(static_cast<double>(errmax) / eps);
    if (errmax <= 1.0f) break;
    const double hd = h;
    const double lnerr = std::log(static_cast<double>(errmax));
    const float htemp = static_cast<float>(kSafety * hd * std::exp(kPshrnk * lnerr));
    const double hmag = std::fmax(std::fabs(double{htemp}), kShrinkLimit * std::fabs(hd));
    h = static_cast<float>(std::copysign(hmag, hd));
    const float xnew = static_cast<float>(static_cast<double>(x) + h);
    if (xnew == x) warn << " stepsize underflow in rkqs\n";
    // No smaller step is left (an error estimate that is not a number never passes): take it.
    if (h == 0.0f) break;
  }
  const double hd = h;
  if (errmax > kErrcon) {
    hnext = static_cast<float>(kSafety * hd *
                               std::exp(kPgrow * std::log(static_cast<double>(errmax))));
  } else {
    hnext = static_cast<float>(5.0 * hd);
  }
  hdid = h;
  x = static_cast<float>(static_cast<double>(x) + h);
  for (int i = 0; i < n; ++i) y[i] = ytemp[i];
}

// Integrates the nvar (<= MaxN, 50 by default) equations derivs from x1 to x2 with adaptive
// Cash-Karp steps to relative accuracy eps, starting with step h1; ystart enters as y(x1) and
// leaves as y(x2).
// nok and nbad count the steps taken as tried and the steps that had to be shrunk.
// Intermediate points are never saved: path's counters are cleared. The scales and the step
// sizes are stored in single precision, each evaluated in double; the overshoot and end tests
// are evaluated in double from the stored x and h.
template <int MaxN = kOdeMaxEquations, class D>
void odeint(float* ystart, int nvar, float x1, float x2, float eps, float h1, float hmin,
            int& nok, int& nbad, D&& derivs, OdePath& path, std::ostream& warn) {
  constexpr int kMaxSteps = 10000;
  constexpr double kTiny = 1.0e-30f;
  std::array<float, MaxN> y, yscal;
  std::array<float, MaxN> dydx{};  // zeroed: the compiler cannot see derivs fill it
  const double x1d = x1, x2d = x2;
  float x = x1;
  float h = (x2d - x1d >= 0.0) ? std::fabs(h1) : -std::fabs(h1);
  nok = 0;
  nbad = 0;
  path.n_saved = 0;
  path.max_saved = 0;
  for (int i = 0; i < nvar; ++i) y[i] = ystart[i];
  for (int nstp = 1; nstp <= kMaxSteps; ++nstp) {
    derivs(x, static_cast<const float*>(y.data()), dydx.data());
    for (int i = 0; i < nvar; ++i) {
      yscal[i] = static_cast<float>(std::fabs(static_cast<double>(y[i])) +
                                    std::fabs(static_cast<double>(h) * dydx[i]) + kTiny);
    }
    const double xh = static_cast<double>(x) + h;
    if ((xh - x2d) * (xh - x1d) > 0.0) h = static_cast<float>(x2d - x);
    float hdid = 0.0f, hnext = 0.0f;
    rkqs<MaxN>(y.data(), dydx.data(), nvar, x, h, eps, yscal.data(), hdid, hnext, derivs, warn);
    if (hdid == h) {
      ++nok;
    } else {
      ++nbad;
    }
    if ((x - x2d) * (x2d - x1d) >= 0.0) {
      for (int i = 0; i < nvar; ++i) ystart[i] = y[i];
      return;
    }
    if (std::fabs(hnext) < hmin) warn << " stepsize smaller than minimum in odeint\n";
    h = hnext;
  }
  warn << " too many steps in odeint\n";
}

}  // namespace tremo
