#pragma once
// One data line of a column file seen as a case: the fields that identify it, by the layout of
// the program that wrote it, and the ground-motion value compared.
#include <array>

namespace tremo {

// Values read from one data line (column c in values[c-1]; columns not read hold 0).
using ColumnValues = std::array<float, 60>;

struct ColumnCase {
  float damp = 0, per = 0, freq = 0, m = 0, rjb = 0, h = 0, rrup = 0, fff = 0, rps = 0, k0 = 0,
        stress = 0;
  int numsrc = 0;
  float y = 0;  // the compared value, column ncol4gmim
};

// which_program 1 or 2: the layouts of the RV and TD loop programs (damp, T, F, M, Rjb, h, Rrup,
// F_FF, Rps, k0, numsource, S); 3: the FAS table layout (f, T, M, ..., S), which has no damping,
// shown as 9.999. numsource is truncated to an integer. ncol4gmim is 1-based, 1..60.
ColumnCase column_case(const ColumnValues& values, int which_program, int ncol4gmim);

// The four ratios of a line. A ratio that would divide by zero, and every ratio when y1 is
// negative (a value the writing program marks as unavailable), is -999.0.
struct CaseRatios {
  float f1_div_f2, f2_div_f1, f1_div_f2_sq, f2_div_f1_sq;
};
CaseRatios case_ratios(float y1, float y2);

// Periods agree when both are positive and |per2 - per1|/per2 <= epsilon; a zero or negative
// period marks a peak motion or an instrument response and must match exactly.
bool same_period(float per1, float per2, float epsilon);

// |v2 - v1|/v2 <= epsilon; a zero v2 agrees only with a zero v1.
bool within_epsilon(float v1, float v2, float epsilon);

}  // namespace tremo
