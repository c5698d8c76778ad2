#pragma once
// Interpolation of a crustal amplification table (amplification against ascending frequency).
#include <span>

namespace tremo {

// Amplification at frequency f from the table famp(1..namps), amp(1..namps) (famp[0..namps-1]
// here, ascending) by rule interp_type: 1 linear f, linear A; 2 linear f, log A;
// 3 log f, linear A; 4 log f, log A. Below the table it is amp(1), above it amp(namps):
// the curve is never extrapolated. Rules with a logarithm need positive frequencies (rules 3, 4)
// or amplifications (rules 2, 4) in the table; the caller checks them. An interp_type outside
// 1..4 throws std::invalid_argument.
float sitecurve_function(float f, int namps, std::span<const float> famp,
                         std::span<const float> amp, int interp_type);

}  // namespace tremo
