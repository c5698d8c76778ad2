#include "rv/peak_factors.h"

#include <cmath>

#include "model/model_math.h"
#include "util/fortran_format.h"
#include "util/numerics.h"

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

float dk80eq2pdf(float x, float deltay, float anz) {
  const double xd = x;
  // sqrt(pi/2) from the single-precision pi/2 (2 atan 1); c is held in single precision like
  // the other terms of the density.
  const double c = static_cast<float>(std::sqrt(static_cast<double>(kHalfPi)) * rpow(deltay, 1.2f));
  const float m = static_cast<float>(std::exp(-xd * xd / 2.0));
  const float o = static_cast<float>(std::exp(-c * xd));
  const float r = static_cast<float>((1.0 - m) / m);
  const float t = static_cast<float>(std::exp(-static_cast<double>(anz) * (1.0 - o) / r));
  const double rr = r;
  return static_cast<float>(
      static_cast<double>(t) * m * xd -
      (1.0 - m) * anz * t * (c * o * rr - (1.0 - o) * xd / m) / (rr * rr));
}

namespace {

// Rectangle sum h * sum of x_k dk80eq2pdf(x_k) over k = 2..n-2 with x_k = k h kept in `x`: the
// first abscissa and the last two, where the integrand of the mean is negligible, are left out.
float dk80_mean_pass(std::span<float> x, int n, float h, float deltay, float anz) {
  for (int k = 1; k <= n; ++k) x[k - 1] = static_cast<float>(static_cast<double>(k) * h);
  float sum = 0.0f;
  for (int k = 2; k <= n - 2; ++k) {
    const float xk = x[k - 1];
    sum = static_cast<float>(sum + static_cast<double>(xk) * dk80eq2pdf(xk, deltay, anz));
  }
  return static_cast<float>(static_cast<double>(h) * sum);
}

}  // namespace

void pf_dk80eq2pdf(std::span<float> abscissae, float anz, float deltay, float eps, int& n,
                   float& pk, std::ostream& warn) {
  std::span<float> x = abscissae;
  const int capacity = static_cast<int>(x.size());
  n = 10;
  float b = dk80_mean_pass(x, n, 0.6f, deltay, anz);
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
    const float g = dk80_mean_pass(x, n, h, deltay, anz);
    pk = g;
    if ((static_cast<double>(g) - b) / b < eps) return;
    b = g;
  }
}

}  // namespace tremo
