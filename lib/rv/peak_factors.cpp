#include "rv/peak_factors.h"

#include <algorithm>
#include <cmath>

#include "model/model_math.h"
#include "textio/fortran_format.h"
#include "numerics/numerics.h"

namespace tremo {

float cl68_integrand(const Clint& clint, float z) {
  const double zd = z;
  const double base = 1.0 - static_cast<double>(clint.clint_xi) * std::exp(-zd * zd);
  return static_cast<float>(2.0 * (1.0 - rpow(base, clint.clint_ne)));
}

float cl68_numrcl_int(float ne, float xi, float& zup, std::ostream& warn) {
  Clint clint;
  clint.clint_ne = ne;
  clint.clint_xi = xi;
  // Where e^(-z^2) no longer changes 1 - xi e^(-z^2) the integrand is exactly 0; integrating far
  // beyond that point only costs Romberg stages. The limit ends one step above the last zero.
  // An integrand that is 0 everywhere (xi = 0 or ne = 0) stops the descent at z = 0; so does a
  // limit so large that a step of 0.1 no longer changes it.
  while (zup > 0.0f && cl68_integrand(clint, zup) == 0.0f) {
    const float lower = zup - 0.1f;
    if (lower == zup) break;
    zup = lower;
  }
  zup += 0.1f;
  float ss = 0.0f;
  qromb([&clint](float z) { return cl68_integrand(clint, z); }, 0.0f, zup, ss, warn);
  return static_cast<float>(ss * 0.70710677f);
}

namespace {

// c = sqrt(pi/2) deltay^1.2, from the single-precision pi/2 (2 atan 1), held in single precision
// like the other terms of the density.
double dk80_c(float deltay) {
  return static_cast<float>(std::sqrt(static_cast<double>(kHalfPi)) * rpow(deltay, 1.2f));
}

float dk80_density(float x, double c, float anz) {
  const double xd = x;
  const float m = static_cast<float>(std::exp(-xd * xd / 2.0));
  const float o = static_cast<float>(std::exp(-c * xd));
  const float r = static_cast<float>((1.0 - m) / m);
  const float t = static_cast<float>(std::exp(-static_cast<double>(anz) * (1.0 - o) / r));
  const double rr = r;
  return static_cast<float>(
      static_cast<double>(t) * m * xd -
      (1.0 - m) * anz * t * (c * o * rr - (1.0 - o) * xd / m) / (rr * rr));
}

}  // namespace

float dk80eq2pdf(float x, float deltay, float anz) { return dk80_density(x, dk80_c(deltay), anz); }

namespace {

// Rectangle sum h * sum of x_k dk80eq2pdf(x_k) over k = 2..n-2 with x_k = k h kept in `x`: the
// first abscissa and the last two, where the integrand of the mean is negligible, are left out.
// `density` holds the density at x_1 .. x_(n-1); with `halved`, the pass before had n/2
// intervals and a step of exactly 2h, so its abscissa j is this pass's 2j (the same float) and
// its densities are taken over.
float dk80_mean_pass(std::span<float> x, std::span<float> density, int n, float h, double c,
                     float anz, bool halved) {
  for (int k = 1; k <= n; ++k) x[k - 1] = static_cast<float>(static_cast<double>(k) * h);
  // From the top down, so that density j of the pass before is read before it is overwritten.
  for (int k = n - 1; k >= 1; --k) {
    density[k - 1] = halved && k % 2 == 0 ? density[k / 2 - 1] : dk80_density(x[k - 1], c, anz);
  }
  float sum = 0.0f;
  for (int k = 2; k <= n - 2; ++k) {
    sum = static_cast<float>(sum + static_cast<double>(x[k - 1]) * density[k - 1]);
  }
  return static_cast<float>(static_cast<double>(h) * sum);
}

}  // namespace

void pf_dk80eq2pdf(std::span<float> abscissae, std::span<float> densities, float anz,
                   float deltay, float eps, int& n, float& pk, std::ostream& warn) {
  std::span<float> x = abscissae;
  const int capacity = static_cast<int>(std::min(x.size(), densities.size()));
  const double c = dk80_c(deltay);
  n = 10;
  float b = dk80_mean_pass(x, densities, n, 0.6f, c, anz, false);
  for (;;) {
    if (2 * n > capacity) {
      // The last pass that fits the abscissa table has been made; keep its estimate.
      write_fmt(warn, "A,I6,A,ES10.3,A",
                " pf_dk80eq2pdf: the peak factor did not reach the relative accuracy after n =",
                n, " intervals (eps =", eps, "); the last estimate is kept");
      pk = b;
      return;
    }
    n *= 2;
    const float h = static_cast<float>(6.0 / n);
    const float g = dk80_mean_pass(x, densities, n, h, c, anz, true);
    pk = g;
    if ((static_cast<double>(g) - b) / b < eps) return;
    b = g;
  }
}

}  // namespace tremo
