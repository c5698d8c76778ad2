#pragma once
// Radix-2 FFT in place on single-precision data, twiddle factors from a double-precision
// trigonometric recurrence. Arrays are 0-based: data[0] holds the first value. No allocation.
#include <vector>

namespace tremo {

// The twiddle factors of one transform size, computed once by the same recurrences the plain
// transforms run at every call, for the transforms below that take them.
// Built for realft of n real values, so also for four1 of n/2 complex values.
class FftTables {
 public:
  FftTables() = default;
  explicit FftTables(int n);  // n a power of two, at least 2
  int size() const { return n_; }

 private:
  friend void four1(float* data, int nn, int isign, const FftTables& tables);
  friend void realft(float* data, int n, int isign, const FftTables& tables);
  int n_ = 0;
  // Index 0 for isign = 1, 1 for isign = -1; interleaved single-precision real and imaginary
  // parts. four1: the factors of the stage with blocks of mmax floats start at entry mmax/2-1.
  std::vector<float> four1_w_[2];
  std::vector<float> split_w_[2];  // realft: the factors of i = 2..n/4, from entry 0
};

// Reorders the nn (a power of two) complex entries data[0..2*nn-1], interleaved real and
// imaginary parts, so that entry j moves to the index whose bits are those of j reversed (the
// first step of four1). The bits of every value are kept.
void bit_reverse_entries(float* data, int nn);

// Complex transform of nn (a power of two) values stored as interleaved real and imaginary
// parts data[0..2*nn-1]. isign = 1: H(k) = sum_j h(j) exp(+2 pi i j k / nn); isign = -1: the
// inverse without normalisation (nn times the inverse transform).
void four1(float* data, int nn, int isign);

// The same with the factors from `tables`, which must be built for 2*nn (std::invalid_argument
// otherwise); the result is the same to the last bit.
void four1(float* data, int nn, int isign, const FftTables& tables);

// Transform of n (a power of two) real values in place. isign = 1: forward, packed as
// data[0] = H(0), data[1] = H(n/2) (both real), data[2k], data[2k+1] = Re, Im of H(k) for
// k = 1..n/2-1 (the sign convention of four1). isign = -1: inverse of the packed form,
// giving n/2 times the original series (scale by 2/n).
void realft(float* data, int n, int isign);

// The same with the factors from `tables`, which must be built for n (std::invalid_argument
// otherwise); the result is the same to the last bit.
void realft(float* data, int n, int isign, const FftTables& tables);

}  // namespace tremo
