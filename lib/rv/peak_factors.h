#pragma once
// Peak factors: the expected ratio of the largest peak of a stationary random signal to its rms.
//
// - Vanmarcke (1976) with the peak distribution of Der Kiureghian (1980, eq. 2): the mean of the
//   normalised peak over [0, 6], integrated by a rectangle sum refined by doubling. This is the
//   factor of the reported motion.
// - Cartwright and Longuet-Higgins (1956, eq. 6.8): sqrt(2) * integral over [0, zup] of
//   1 - (1 - xi e^(-z^2))^Ne, by Romberg integration; reported for comparison.
#include <ostream>
#include <span>

namespace tremo {

// The extrema count and regularity of the Cartwright-Longuet-Higgins integrand.
struct Clint {
  float clint_xi = 0, clint_ne = 0;
};

// Integrand of the Cartwright-Longuet-Higgins factor at z, for Ne = clint.clint_ne extrema and
// regularity xi = clint.clint_xi: 2 [1 - (1 - xi e^(-z^2))^Ne].
float cl68_integrand(const Clint& clint, float z);

// Cartwright-Longuet-Higgins peak factor for ne extrema and regularity ratio xi = m2/sqrt(m0 m4).
// zup (changed): the upper limit is first lowered in steps of 0.1 while the integrand vanishes
// there, then raised by one step, so it ends 0.1 above the last point where the integrand is 0.
// Romberg warnings go to `warn`.
float cl68_numrcl_int(float ne, float xi, float& zup, std::ostream& warn);

// Der Kiureghian (1980) eq. 2 density of the normalised peak x for bandwidth deltay and anz zero
// crossings: the derivative of F(x) = (1 - e^(-x^2/2)) exp[-anz (1 - e^(-c x)) / (e^(x^2/2) - 1)]
// with c = sqrt(pi/2) deltay^1.2.
float dk80eq2pdf(float x, float deltay, float anz);

// Vanmarcke peak factor for anz zero crossings and bandwidth deltay, to relative accuracy eps:
// the mean of x over [0, 6], sum of x dk80eq2pdf(x) h over the abscissae k h, k = 2..n-2, with n
// doubled from 20 until the signed relative change (new - old)/old is below eps (so a smaller
// new estimate also ends it). Returns the factor in pk and the intervals of the last pass in n.
// The abscissae are kept in `abscissae` and the densities at them in `densities` (the RV
// scratch; each pass takes over the densities of the pass before at the abscissae they share);
// when the next pass would not fit there the last estimate is kept and the unmet accuracy is
// reported on `warn`.
void pf_dk80eq2pdf(std::span<float> abscissae, std::span<float> densities, float anz,
                   float deltay, float eps, int& n, float& pk, std::ostream& warn);

}  // namespace tremo
