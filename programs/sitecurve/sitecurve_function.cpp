/*
 * Looks up one amplification in a table: it clamps at both ends, finds the bracketing pair of
 * points and interpolates between them by one of four linear or logarithmic rules. The end tests
 * come first because the bracket search and the formulas rely on f lying strictly inside the
 * table.
 */
#include "sitecurve/sitecurve_function.h"

#include <cmath>
#include <stdexcept>

#include "numerics/numerics.h"

namespace tremo {

float sitecurve_function(float f, int namps, std::span<const float> famp,
                         std::span<const float> amp, int interp_type) {
  const auto last = static_cast<std::size_t>(namps - 1);
  if (!(f > famp[0])) return amp[0];  // not a number too: outside the table
  // A one-point table always returns here or one line up, so the search below has at least two
  // points.
  if (f >= famp[last]) return amp[last];

  // famp(j) <= f < famp(j+1), j 1-based; here x1 = famp[j-1], x2 = famp[j].
  const auto j = static_cast<std::size_t>(locate(famp, namps, f));
  const double x1 = famp[j - 1], x2 = famp[j];
  const double y1 = amp[j - 1], y2 = amp[j];
  const double ln10 = std::log(10.0);

  // Ratios inside a logarithm, the slope and the argument of a power are single precision.
  switch (interp_type) {
    case 1: {
      const float s = static_cast<float>((y2 - y1) / (x2 - x1));
      return static_cast<float>(y1 + s * (f - x1));
    }
    // With points (1, 1) and (3, 100) and f = 2, ry is 100, s and e are 1, and the result is 10.
    case 2: {
      const float ry = static_cast<float>(y2 / y1);
      const float s = static_cast<float>(std::log10(static_cast<double>(ry)) / (x2 - x1));
      const float e = static_cast<float>(s * (f - x1));
      return static_cast<float>(y1 * std::exp(e * ln10));
    }
    case 3: {
      const float rx = static_cast<float>(x2 / x1);
      const float s = static_cast<float>((y2 - y1) / std::log10(static_cast<double>(rx)));
      const float rf = static_cast<float>(f / x1);
      return static_cast<float>(y1 + s * std::log10(static_cast<double>(rf)));
    }
    case 4: {
      const float ry = static_cast<float>(y2 / y1);
      const float rx = static_cast<float>(x2 / x1);
      const float s = static_cast<float>(std::log10(static_cast<double>(ry)) /
                                         std::log10(static_cast<double>(rx)));
      // The base of the logarithms cancels in s, so the natural log serves here: from (1, 1) to
      // (100, 10), s is 0.5 and f = 4 gives 2.
      const float rf = static_cast<float>(f / x1);
      return static_cast<float>(y1 * std::exp(s * std::log(static_cast<double>(rf))));
    }
    default:
      throw std::invalid_argument("sitecurve_function: interp_type must be 1, 2, 3 or 4");
  }
}

}  // namespace tremo
