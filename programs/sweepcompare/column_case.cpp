#include "sweepcompare/column_case.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace tremo {

namespace {

// The source-model number of a column as an integer; a value beyond the range of an integer
// (it is written in two columns, so it shows as asterisks either way) becomes the nearest end.
int source_number(float v) {
  if (v >= -2147483648.0f && v < 2147483648.0f) return static_cast<int>(v);
  return v > 0.0f ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

}  // namespace

ColumnCase column_case(const ColumnValues& values, int which_program, int ncol4gmim) {
  const auto col = [&](int c) { return values[static_cast<std::size_t>(c - 1)]; };
  ColumnCase c;
  if (which_program == 3) {
    c.damp = 9.999f;
    c.per = col(2);
    c.freq = col(1);
    c.m = col(3);
    c.rjb = col(4);
    c.h = col(5);
    c.rrup = col(6);
    c.fff = col(7);
    c.rps = col(8);
    c.k0 = col(9);
    c.numsrc = source_number(col(10));
    c.stress = col(11);
  } else {
    c.damp = col(1);
    c.per = col(2);
    c.freq = col(3);
    c.m = col(4);
    c.rjb = col(5);
    c.h = col(6);
    c.rrup = col(7);
    c.fff = col(8);
    c.rps = col(9);
    c.k0 = col(10);
    c.numsrc = source_number(col(11));
    c.stress = col(12);
  }
  c.y = col(ncol4gmim);
  return c;
}

CaseRatios case_ratios(float y1, float y2) {
  constexpr float missing = -999.0f;
  CaseRatios r{missing, missing, missing, missing};
  if (y1 < 0.0f) return r;
  if (y2 != 0.0f) {
    const double q = static_cast<double>(y1) / y2;
    r.f1_div_f2 = static_cast<float>(q);
    r.f1_div_f2_sq = static_cast<float>(q * q);
  }
  if (y1 != 0.0f) {
    const double q = static_cast<double>(y2) / y1;
    r.f2_div_f1 = static_cast<float>(q);
    r.f2_div_f1_sq = static_cast<float>(q * q);
  }
  return r;
}

bool same_period(float per1, float per2, float epsilon) {
  if (per1 <= 0.0f || per2 <= 0.0f) return per1 == per2;
  return within_epsilon(per1, per2, epsilon);
}

bool within_epsilon(float v1, float v2, float epsilon) {
  if (v2 == 0.0f) return v1 == 0.0f;
  return std::abs(static_cast<double>(v2) - v1) / v2 <= epsilon;
}

}  // namespace tremo
