#pragma once
// The suite's own exponential and natural logarithm in double precision, table-driven, with one
// scalar form and SIMD batch forms that give the same bits lane by lane on every instruction set.
//
// exp: x = k ln2/256 + r, |r| <= ln2/512; exp(x) = 2^(k/256) exp(r), with 2^(j/256) tabulated as
//      a 26-bit head and a relative tail, exp(r) - 1 - r by its Taylor polynomial (degree 5), and
//      the head times (1 + r) summed exactly from a 27-bit head of r.
// log: x = 2^k z, z in [0.6865, 1.373); z falls in one of 256 intervals, each with a tabulated
//      1/c of 24 significant bits and log c as hi + lo; r = z/c - 1 is formed exactly
//      (|r| <= 2^-9), log(1 + r) - r by its degree-7 Taylor polynomial, and the sum
//      k ln2 + log c + log(1 + r) in extra precision.
// Both are correctly rounded on nearly every argument (the largest error measured is 0.5001 ulp;
// of random arguments about 1 exp result in 150 000 and 1 log result in 10^6 is not correctly
// rounded), so they agree with the C library's wherever its own result is correctly rounded;
// special arguments (0, negative, subnormal, infinite, NaN, overflow and underflow) give the
// values the C library gives.
// The results do not depend on the processor (the C library picks another variant of its exp and
// log where the processor has fused multiply-adds).
// Nothing is contracted into fused multiply-adds: both source files are built without contraction
// and every operation is written in the order it is evaluated.
//
// The batch forms pick the widest instruction set of the running processor at the first call
// (SSSE3, SSE4, AVX2, AVX-512, or a portable form of one lane); numerics/explog-inl.h gives the
// per-vector functions to code that is itself compiled per instruction set.
#include <cstddef>

namespace tremo::elem {

double exp(double x);
double log(double x);

// x raised to a real power, as exp(y * log(x)).
inline double rpow(double x, double y) { return exp(y * log(x)); }

// y[i] = exp(x[i]), y[i] = log(x[i]), and out[i] = rpow(x[i], y[i]) for i < n; the same bits as
// the scalar functions. Input and output may be the same array.
void exp_n(const double* x, double* y, std::size_t n);
void log_n(const double* x, double* y, std::size_t n);
void rpow_n(const double* x, const double* y, double* out, std::size_t n);

// Cheaper forms for code that rounds what it computes to float and checks that the rounding is
// decided (the batch spectrum): within stated bounds of exp and log, not their bits, and not the
// same bits on every instruction set. exp_near for |x| <= kNearExpLimit:
// |exp_near(x) / exp(x) - 1| <= kNearExpDiff; log_near for positive normal finite x:
// |log_near(x) - log(x)| <= kNearLogDiff (1 + |log(x)|). Other arguments give meaningless
// values. The bounds cover the errors of both forms with a margin of more than 16 (the largest
// differences measured are 2^-51 and 2^-54).
inline constexpr double kNearExpLimit = 700.0;
inline constexpr double kNearExpDiff = 0x1p-47;
inline constexpr double kNearLogDiff = 0x1p-47;
void exp_near_n(const double* x, double* y, std::size_t n);
void log_near_n(const double* x, double* y, std::size_t n);

// The rounding to float of a value v whose relative distance from the exact one is at most e
// (numerics/near_float-inl.h), lane by lane: out[i] = float(v[i]), decided[i] = 1 where every
// double within the bound rounds to that float, else 0. And the same for rpow(x[i], y[i]) by
// the cheaper forms, the value and its bound as the batch spectrum forms them.
void near_round_float_n(const double* v, const double* e, float* out, unsigned char* decided,
                        std::size_t n);
void near_rpow_float_n(const double* x, const double* y, float* out, unsigned char* decided,
                       std::size_t n);

// Name of the instruction set the batch forms use on this processor (e.g. "AVX2").
const char* simd_target_name();

}  // namespace tremo::elem
