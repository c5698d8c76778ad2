#include "numerics/numerics.h"

namespace tremo {

int locate(std::span<const float> xx, int n, float x) {
  int jl = 0;
  int ju = n + 1;
  const bool ascending = xx[n - 1] >= xx[0];
  while (ju - jl > 1) {
    const int jm = (ju + jl) / 2;
    if ((x >= xx[jm - 1]) == ascending) {
      jl = jm;
    } else {
      ju = jm;
    }
  }
  if (x == xx[0]) return 1;
  if (x == xx[n - 1]) return n - 1;
  return jl;
}

void polint(const float* xa, const float* ya, int n, float x, float& y, float& dy,
            std::ostream& warn) {
  // The tableau c, d and every difference are stored in single precision; each expression is
  // evaluated in double and rounded once where it is stored.
  std::array<float, kPolintMaxPoints> c{}, d{};
  const double xd = x;
  // Start from the table point nearest to x (the first of equals).
  int ns = 0;
  float dif = static_cast<float>(std::fabs(xd - xa[0]));
  for (int i = 0; i < n; ++i) {
    const float dift = static_cast<float>(std::fabs(xd - xa[i]));
    if (dift < dif) {
      ns = i;
      dif = dift;
    }
    c[i] = ya[i];
    d[i] = ya[i];
  }
  // From here ns is the 1-based index of the tableau entry the path has reached: the next
  // correction is c(ns+1) = c[ns] going up, or d(ns) = d[ns-1] going down.
  y = ya[ns];
  dy = 0.0f;
  for (int m = 1; m < n; ++m) {
    for (int i = 0; i < n - m; ++i) {
      const float ho = static_cast<float>(xa[i] - xd);
      const float hp = static_cast<float>(xa[i + m] - xd);
      const float w = static_cast<float>(static_cast<double>(c[i + 1]) - d[i]);
      float den = static_cast<float>(static_cast<double>(ho) - hp);
      if (den == 0.0f) warn << " denominator = 0 in polint\n";
      den = static_cast<float>(static_cast<double>(w) / den);
      d[i] = static_cast<float>(static_cast<double>(hp) * den);
      c[i] = static_cast<float>(static_cast<double>(ho) * den);
    }
    // Take the correction that keeps the path through the tableau centred on x.
    if (2 * ns < n - m) {
      dy = c[ns];
    } else {
      dy = d[ns - 1];
      --ns;
    }
    y = static_cast<float>(static_cast<double>(y) + dy);
  }
}

}  // namespace tremo
