#pragma once
// Tables and reduction constants of the table-driven exp and log (see explog.h); the values are
// made by explog_tables.py.
#include <cstdint>

namespace tremo::elem::detail {

#include "numerics/explog_tables.inc"

// Bits of the reduced-argument offset of log, the 2^52 + 2^51 rounding shift of exp.
inline constexpr std::uint64_t kLogOff = 0x3fe5f80000000000ULL;
inline constexpr double kExpShift = 0x1.8p52;
// |x| up to this takes the common path of exp: every intermediate value is normal.
inline constexpr double kExpFastLimit = 700.0;

// Taylor coefficients: exp(r) - 1 - r = r^2 (1/2 + r/6 + r^2/24 + r^3/120);
// log(1 + r) - r = -r^2/2 + r^3/3 - ... + r^7/7.
inline constexpr double kExpC2 = 0.5, kExpC3 = 1.0 / 6.0, kExpC4 = 1.0 / 24.0,
                        kExpC5 = 1.0 / 120.0;
inline constexpr double kLogA2 = -0.5, kLogA3 = 1.0 / 3.0, kLogA4 = -0.25, kLogA5 = 0.2,
                        kLogA6 = -1.0 / 6.0, kLogA7 = 1.0 / 7.0;

}  // namespace tremo::elem::detail
