#pragma once
// Radix-2 FFT in place on single-precision data, twiddle factors from a double-precision
// trigonometric recurrence. Arrays are 0-based: data[0] holds the first value. No allocation.

namespace tremo {

// Complex transform of nn (a power of two) values stored as interleaved real and imaginary
// parts data[0..2*nn-1]. isign = 1: H(k) = sum_j h(j) exp(+2 pi i j k / nn); isign = -1: the
// inverse without normalisation (nn times the inverse transform).
void four1(float* data, int nn, int isign);

// Transform of n (a power of two) real values in place. isign = 1: forward, packed as
// data[0] = H(0), data[1] = H(n/2) (both real), data[2k], data[2k+1] = Re, Im of H(k) for
// k = 1..n/2-1 (the sign convention of four1). isign = -1: inverse of the packed form,
// giving n/2 times the original series (scale by 2/n).
void realft(float* data, int n, int isign);

}  // namespace tremo
