#include "sweepcompare/column_case.h"

#include <cmath>
#include <cstddef>
#include <limits>

namespace tremo {

namespace {

// Where the case fields stand in a layout: 1-based column numbers, 0 for a field the layout does
// not have.
struct CaseColumns {
  int damp, per, freq, m, rjb, h, rrup, fff, rps, k0, numsrc, stress;
};

// The RV and TD loop programs (damp, T, F, M, ...) and the FAS table (f, T, M, ...).
constexpr CaseColumns kLoopColumns{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
constexpr CaseColumns kFasColumns{0, 2, 1, 3, 4, 5, 6, 7, 8, 9, 10, 11};

// The damping shown for a layout without one.
constexpr float kNoDamping = 9.999f;

// The source-model number of a column as an integer; a value beyond the range of an integer
// (it is written in two columns, so it shows as asterisks either way) becomes the nearest end.
int source_number(float v) {
  if (v >= -2147483648.0f && v < 2147483648.0f) return static_cast<int>(v);
  return v > 0.0f ? std::numeric_limits<int>::max() : std::numeric_limits<int>::min();
}

}  // namespace

ColumnCase column_case(const ColumnValues& values, int which_program, int ncol4gmim) {
  const auto col = [&](int c) { return values[static_cast<std::size_t>(c - 1)]; };
  const CaseColumns& at = which_program == 3 ? kFasColumns : kLoopColumns;
  ColumnCase c;
  c.damp = at.damp > 0 ? col(at.damp) : kNoDamping;
  c.per = col(at.per);
  c.freq = col(at.freq);
  c.m = col(at.m);
  c.rjb = col(at.rjb);
  c.h = col(at.h);
  c.rrup = col(at.rrup);
  c.fff = col(at.fff);
  c.rps = col(at.rps);
  c.k0 = col(at.k0);
  c.numsrc = source_number(col(at.numsrc));
  c.stress = col(at.stress);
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
