// Radix-2 FFT. The butterflies of a stage run in the widest vectors the processor offers
// (chosen at run time); every lane does the arithmetic of the scalar butterfly, so the result is
// the same to the last bit whatever the vector width.
#include "numerics/fft.h"

#ifndef TREMO_UTIL_FFT_SCALAR
#define TREMO_UTIL_FFT_SCALAR

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace tremo {
namespace fft_scalar {
namespace {

// Butterflies of one stage on `count` consecutive complex entries of a block: lower[j] pairs
// with upper[j] (the entry half a block further on) through the twiddle factor w[j], held in
// single precision as interleaved real and imaginary parts. The product is formed in double
// and rounded once to single precision; the sum and difference are single-precision.
inline void butterflies(float* __restrict lower, float* __restrict upper,
                        const float* __restrict w, int count) {
  for (int j = 0; j < 2 * count; j += 2) {
    const double wrs = w[j];
    const double wis = w[j + 1];
    const float tempr = static_cast<float>(wrs * upper[j] - wis * upper[j + 1]);
    const float tempi = static_cast<float>(wrs * upper[j + 1] + wis * upper[j]);
    upper[j] = lower[j] - tempr;
    upper[j + 1] = lower[j + 1] - tempi;
    lower[j] += tempr;
    lower[j + 1] += tempi;
  }
}

// Runs the butterflies of the stage with blocks of `mmax` floats for the twiddle factors
// w[0..2*count-1] of entries first..first+count-1 of each half block. The butterflies of a
// stage touch disjoint pairs, so the order of blocks and entries changes no value. While the
// data fit in a first-level cache (32 KiB), or for a span of few factors, the stage goes factor
// by factor over all blocks (a long loop each); otherwise block by block, in memory order, so
// that each pass brings a block into the cache once.
[[maybe_unused]] void stage_span(float* data, int n, int mmax, int first, int count,
                                 const float* w) {
  constexpr int kMinSpan = 16;
  constexpr int kCachedFloats = 8192;
  const int istep = 2 * mmax;
  if (count >= kMinSpan && n > kCachedFloats) {
    for (int i = 2 * first; i < n; i += istep) butterflies(data + i, data + i + mmax, w, count);
  } else {
    for (int j = 0; j < count; ++j) {
      for (int i = 2 * (first + j); i < n; i += istep) {
        butterflies(data + i, data + i + mmax, w + 2 * j, 1);
      }
    }
  }
}

// Separation step of the real transform for the pairs of complex entries k and n/2 - k,
// k = k0..k0+count-1 (all below n/4), with the twiddle factor of entry k in w[2*(k-k0)..]:
// the packed spectra of the even and odd samples h1 and h2 are formed in single precision and
// each combination is evaluated in double and rounded once where it is stored.
[[maybe_unused]] void split_span(float* data, int n, int k0, int count, const float* w,
                                 float c2) {
  const float c1 = 0.5f;
  for (int j = 0; j < count; ++j) {
    float* a = data + 2 * (k0 + j);
    float* b = data + (n - 2 * (k0 + j));
    const float h1r = c1 * (a[0] + b[0]);
    const float h1i = c1 * (a[1] - b[1]);
    const float h2r = -c2 * (a[1] + b[1]);
    const float h2i = c2 * (a[0] - b[0]);
    const double wr_d = w[2 * j], wi_d = w[2 * j + 1];
    a[0] = static_cast<float>(h1r + wr_d * h2r - wi_d * h2i);
    a[1] = static_cast<float>(h1i + wr_d * h2i + wi_d * h2r);
    b[0] = static_cast<float>(h1r - wr_d * h2r + wi_d * h2i);
    b[1] = static_cast<float>(-h1i + wr_d * h2i + wi_d * h2r);
  }
}

}  // namespace
}  // namespace fft_scalar
}  // namespace tremo

#endif  // TREMO_UTIL_FFT_SCALAR

// The vector butterflies, compiled once for each instruction set (this file is included again
// by foreach_target.h for each one).
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "numerics/fft.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>
#include "numerics/float_demote-inl.h"

HWY_BEFORE_NAMESPACE();
namespace tremo {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

#if HWY_TARGET == HWY_EMU128 || HWY_TARGET == HWY_SCALAR

// Without vector instructions the stage runs as scalar butterflies.
void StageSpan(float* data, int n, int mmax, int first, int count, const float* w) {
  fft_scalar::stage_span(data, n, mmax, first, count, w);
}

void SplitSpan(float* data, int n, int k0, int count, const float* w, float c2) {
  fft_scalar::split_span(data, n, k0, count, w, c2);
}

#else

// The factors of one vector of complex entries in the form the products take: for each half
// of the vector (in double) wr on both parts of an entry and (-wi, wi).
template <class DF>
struct ExpandedFactors {
  using DD = hn::Rebind<double, hn::Half<DF>>;
  hn::Vec<DD> wr_lo, wi_lo, wr_hi, wi_hi;
};

template <class DF>
HWY_INLINE ExpandedFactors<DF> ExpandFactors(DF, hn::Vec<DF> w) {
  const hn::Half<DF> dh;
  const typename ExpandedFactors<DF>::DD dd;
  ExpandedFactors<DF> e;
  const auto lo = hn::PromoteTo(dd, hn::LowerHalf(dh, w));
  const auto hi = hn::PromoteTo(dd, hn::UpperHalf(dh, w));
  e.wr_lo = hn::DupEven(lo);
  e.wr_hi = hn::DupEven(hi);
  const auto wi_lo = hn::DupOdd(lo);
  const auto wi_hi = hn::DupOdd(hi);
  e.wi_lo = hn::OddEven(wi_lo, hn::Neg(wi_lo));
  e.wi_hi = hn::OddEven(wi_hi, hn::Neg(wi_hi));
  return e;
}

// The products w*u of a vector of complex upper entries u (interleaved real and imaginary
// parts) with their twiddle factors w, each component evaluated in double as
//   Re = wr*ur - wi*ui,  Im = wr*ui + wi*ur
// (the real part as wr*ur + (-wi)*ui, the same value) and rounded once to single precision.
template <class DF>
HWY_INLINE hn::Vec<DF> TwiddleProducts(DF df, hn::Vec<DF> u, const ExpandedFactors<DF>& w) {
  const hn::Half<DF> dh;
  const typename ExpandedFactors<DF>::DD dd;
  const auto half = [&](hn::Vec<decltype(dh)> uh, hn::Vec<decltype(dd)> wr,
                        hn::Vec<decltype(dd)> wi) {
    const auto ud = hn::PromoteTo(dd, uh);
    const auto swapped = hn::Reverse2(dd, ud);  // (ui, ur)
    return DemoteToFloat(dh, hn::Add(hn::Mul(wr, ud), hn::Mul(wi, swapped)));
  };
  const auto lo = half(hn::LowerHalf(dh, u), w.wr_lo, w.wi_lo);
  const auto hi = half(hn::UpperHalf(dh, u), w.wr_hi, w.wi_hi);
  return hn::Combine(df, hi, lo);
}

template <class DF>
HWY_INLINE hn::Vec<DF> TwiddleProducts(DF df, hn::Vec<DF> u, hn::Vec<DF> w) {
  return TwiddleProducts(df, u, ExpandFactors(df, w));
}

// A stage whose half blocks hold count complex entries, fewer than one vector: two vectors of
// consecutive data at a time are rearranged (whole complex entries) into one vector of lower
// entries and one of upper entries, the butterflies run on those, and the entries go back.
void SmallStage(float* HWY_RESTRICT data, int n, int count, const float* HWY_RESTRICT w) {
  const hn::ScalableTag<float> df;
  const hn::Repartition<uint64_t, decltype(df)> du;  // one lane per complex entry
  const int nc = static_cast<int>(hn::Lanes(du));    // complex entries per vector
  const int nf = 2 * nc;
  HWY_ALIGN uint64_t to_halves[HWY_MAX_BYTES / 8];
  HWY_ALIGN uint64_t from_halves[HWY_MAX_BYTES / 8];
  HWY_ALIGN float factors[HWY_MAX_BYTES / 4];
  // Within one vector: first the lower entries of its blocks, then the upper entries.
  int q = 0;
  for (int half = 0; half < 2; ++half) {
    for (int p = 0; p < nc; ++p) {
      if ((p % (2 * count) < count) == (half == 0)) {
        to_halves[q] = static_cast<uint64_t>(p);
        from_halves[p] = static_cast<uint64_t>(q);
        ++q;
      }
    }
  }
  // Entry k of a vector of lower entries belongs to factor k mod count.
  for (int k = 0; k < nc; ++k) {
    factors[2 * k] = w[2 * (k % count)];
    factors[2 * k + 1] = w[2 * (k % count) + 1];
  }
  const auto to_idx = hn::SetTableIndices(du, to_halves);
  const auto from_idx = hn::SetTableIndices(du, from_halves);
  const auto wv = hn::Load(df, factors);
  for (int i = 0; i < n; i += 2 * nf) {
    const auto a = hn::TableLookupLanes(hn::BitCast(du, hn::LoadU(df, data + i)), to_idx);
    const auto b = hn::TableLookupLanes(hn::BitCast(du, hn::LoadU(df, data + i + nf)), to_idx);
    const auto lower = hn::BitCast(df, hn::ConcatLowerLower(du, b, a));
    const auto upper = hn::BitCast(df, hn::ConcatUpperUpper(du, b, a));
    const auto t = TwiddleProducts(df, upper, wv);
    const auto new_lower = hn::BitCast(du, hn::Add(lower, t));
    const auto new_upper = hn::BitCast(du, hn::Sub(lower, t));
    const auto na = hn::TableLookupLanes(hn::ConcatLowerLower(du, new_upper, new_lower), from_idx);
    const auto nb = hn::TableLookupLanes(hn::ConcatUpperUpper(du, new_upper, new_lower), from_idx);
    hn::StoreU(hn::BitCast(df, na), df, data + i);
    hn::StoreU(hn::BitCast(df, nb), df, data + i + nf);
  }
}

// The separation step of the real transform (see fft_scalar::split_span) for whole vectors of
// entries k.. and their partners n/2-k.. (taken in reverse order), the rest one by one.
// With S = a + b and D = a - b in single precision, h1 = c1*(S.re, D.im) and
// h2 = (-c2, c2)*(S.im, D.re); then, in double, with P = wr*h2 and Q = wi*(h2.im, h2.re):
//   a' = (h1 + P) + (-Q.re, Q.im),  b' = ((h1.re, -h1.im) + (-P.re, P.im)) + Q,
// the sums in the order of the scalar expressions.
void SplitSpan(float* HWY_RESTRICT data, int n, int k0, int count, const float* HWY_RESTRICT w,
               float c2) {
  const hn::ScalableTag<float> df;
  const hn::Repartition<uint64_t, decltype(df)> du;
  const hn::Half<decltype(df)> dh;
  const hn::Rebind<double, decltype(dh)> dd;
  const int nc = static_cast<int>(hn::Lanes(du));
  const int nf = 2 * nc;
  const auto c1v = hn::Set(df, 0.5f);
  const auto c2v = hn::OddEven(hn::Set(df, c2), hn::Set(df, -c2));
  const auto sign_even = hn::BitCast(dd, hn::Set(hn::Repartition<uint64_t, decltype(dd)>(),
                                                 uint64_t{0x8000000000000000ull}));
  const auto zero = hn::Zero(dd);
  const auto neg_even = hn::OddEven(zero, sign_even);  // sign bit in the real parts
  const auto neg_odd = hn::OddEven(sign_even, zero);   // sign bit in the imaginary parts
  int j = 0;
  for (; j + nc <= count; j += nc) {
    float* HWY_RESTRICT pa = data + 2 * (k0 + j);
    float* HWY_RESTRICT pb = data + (n - 2 * (k0 + j) - nf + 2);  // entries n/2-k-nc+1..n/2-k
    const auto a = hn::LoadU(df, pa);
    const auto b = hn::BitCast(df, hn::Reverse(du, hn::BitCast(du, hn::LoadU(df, pb))));
    const auto sum = hn::Add(a, b);
    const auto diff = hn::Sub(a, b);
    const auto h1 = hn::Mul(c1v, hn::OddEven(diff, sum));
    const auto h2 = hn::Mul(c2v, hn::Reverse2(df, hn::OddEven(sum, diff)));
    const auto wv = hn::LoadU(df, w + 2 * j);
    const auto half = [&](hn::Vec<decltype(dh)> h1h, hn::Vec<decltype(dh)> h2h,
                          hn::Vec<decltype(dh)> wh, hn::Vec<decltype(dh)>& a_out,
                          hn::Vec<decltype(dh)>& b_out) {
      const auto h1d = hn::PromoteTo(dd, h1h);
      const auto h2d = hn::PromoteTo(dd, h2h);
      const auto wd = hn::PromoteTo(dd, wh);
      const auto p = hn::Mul(hn::DupEven(wd), h2d);
      const auto q = hn::Mul(hn::DupOdd(wd), hn::Reverse2(dd, h2d));
      a_out = DemoteToFloat(dh, hn::Add(hn::Add(h1d, p), hn::Xor(q, neg_even)));
      b_out =
          DemoteToFloat(dh, hn::Add(hn::Add(hn::Xor(h1d, neg_odd), hn::Xor(p, neg_even)), q));
    };
    hn::Vec<decltype(dh)> a_lo, b_lo, a_hi, b_hi;
    half(hn::LowerHalf(dh, h1), hn::LowerHalf(dh, h2), hn::LowerHalf(dh, wv), a_lo, b_lo);
    half(hn::UpperHalf(dh, h1), hn::UpperHalf(dh, h2), hn::UpperHalf(dh, wv), a_hi, b_hi);
    hn::StoreU(hn::Combine(df, a_hi, a_lo), df, pa);
    const auto b_new = hn::BitCast(du, hn::Combine(df, b_hi, b_lo));
    hn::StoreU(hn::BitCast(df, hn::Reverse(du, b_new)), df, pb);
  }
  fft_scalar::split_span(data, n, k0 + j, count - j, w + 2 * j, c2);
}

// The butterflies of entries first..first+count-1 of every half block of the stage with blocks
// of 2*mmax floats (see fft_scalar::stage_span), whole vectors of consecutive entries at a time,
// block by block in memory order.
void StageSpan(float* HWY_RESTRICT data, int n, int mmax, int first, int count,
               const float* HWY_RESTRICT w) {
  const hn::ScalableTag<float> df;
  const int nf = static_cast<int>(hn::Lanes(df));
  if (2 * count < nf) {
    if (first == 0 && 2 * count == mmax && n >= 2 * nf) {
      SmallStage(data, n, count, w);
    } else {
      fft_scalar::stage_span(data, n, mmax, first, count, w);
    }
    return;
  }
  const int istep = 2 * mmax;
  if (2 * first + istep >= n) {  // one block: each factor serves once
    float* HWY_RESTRICT lower = data + 2 * first;
    float* HWY_RESTRICT upper = lower + mmax;
    for (int j = 0; j < 2 * count; j += nf) {
      const auto l = hn::LoadU(df, lower + j);
      const auto t = TwiddleProducts(df, hn::LoadU(df, upper + j), hn::LoadU(df, w + j));
      hn::StoreU(hn::Sub(l, t), df, upper + j);
      hn::StoreU(hn::Add(l, t), df, lower + j);
    }
    return;
  }
  // Several blocks: the factors of a run of entries are expanded once and serve every block.
  constexpr int kRunVectors = 32;
  ExpandedFactors<hn::ScalableTag<float>> expanded[kRunVectors];
  for (int r0 = 0; r0 < 2 * count; r0 += kRunVectors * nf) {
    const int rn = std::min(kRunVectors * nf, 2 * count - r0);
    for (int j = 0; j < rn; j += nf) {
      expanded[j / nf] = ExpandFactors(df, hn::LoadU(df, w + r0 + j));
    }
    for (int i = 2 * first + r0; i < n; i += istep) {
      float* HWY_RESTRICT lower = data + i;
      float* HWY_RESTRICT upper = lower + mmax;
      for (int j = 0; j < rn; j += nf) {
        const auto l = hn::LoadU(df, lower + j);
        const auto t = TwiddleProducts(df, hn::LoadU(df, upper + j), expanded[j / nf]);
        hn::StoreU(hn::Sub(l, t), df, upper + j);
        hn::StoreU(hn::Add(l, t), df, lower + j);
      }
    }
  }
}

#endif

}  // namespace
}  // namespace HWY_NAMESPACE
}  // namespace tremo
HWY_AFTER_NAMESPACE();

#if HWY_ONCE

namespace tremo {

HWY_EXPORT(StageSpan);
HWY_EXPORT(SplitSpan);

namespace {

// The butterflies of a stage span (see fft_scalar::stage_span) in the vectors of the processor.
void stage_span(float* data, int n, int mmax, int first, int count, const float* w) {
  HWY_DYNAMIC_DISPATCH(StageSpan)(data, n, mmax, first, count, w);
}

// Calls swap(i, j) for each pair of float indices i < j of complex entries exchanged by the
// bit-reversal reordering of nn entries.
template <typename Swap>
void for_each_bit_reversal_swap(int nn, Swap swap) {
  const int n = 2 * nn;
  int j = 0;  // float index of the entry that goes to float index i
  for (int i = 0; i < n; i += 2) {
    if (j > i) swap(i, j);
    int m = nn;
    while (m >= 2 && j >= m) {
      j -= m;
      m /= 2;
    }
    j += m;
  }
}

// Exchanges the complex entries at float indices i and j, each real and imaginary part moved
// as one 8-byte unit (the bits unchanged).
inline void swap_entries(float* data, int i, int j) {
  std::uint64_t a, b;
  std::memcpy(&a, data + i, sizeof a);
  std::memcpy(&b, data + j, sizeof b);
  std::memcpy(data + i, &b, sizeof b);
  std::memcpy(data + j, &a, sizeof a);
}

int reverse_bits(int value, int bits) {
  int r = 0;
  for (int b = 0; b < bits; ++b) r |= ((value >> b) & 1) << (bits - 1 - b);
  return r;
}

}  // namespace

void bit_reverse_entries(float* data, int nn) {
  // An index of m bits is (h, mid, l), h and l of 3 bits each; its reverse is
  // (rev l, rev mid, rev h). The 64 entries of one mid (8 runs of 8 consecutive entries, a cache
  // line each) therefore go to the 64 entries of rev mid: tile by tile, each line is brought in
  // once instead of once per entry exchanged.
  constexpr int kBits = 3;
  constexpr int kSide = 1 << kBits;
  int m = 0;
  while ((1 << m) < nn) ++m;
  if (m < 2 * kBits) {
    for_each_bit_reversal_swap(nn, [data](int i, int j) { swap_entries(data, i, j); });
    return;
  }
  constexpr int kRev[kSide] = {0, 4, 2, 6, 1, 5, 3, 7};
  const int mid_bits = m - 2 * kBits;
  const int high_shift = m - kBits;
  const auto entry = [&](int h, int mid, int l) {
    return data + 2 * ((h << high_shift) | (mid << kBits) | l);
  };
  std::uint64_t tile_a[kSide * kSide], tile_b[kSide * kSide];
  const auto load = [&](int mid, std::uint64_t* tile) {
    for (int h = 0; h < kSide; ++h) {
      for (int l = 0; l < kSide; ++l) std::memcpy(tile + h * kSide + l, entry(h, mid, l), 8);
    }
  };
  // Entry (x, mid, y) receives the entry (rev y, rev mid, rev x) held in `tile`.
  const auto store = [&](int mid, const std::uint64_t* tile) {
    for (int x = 0; x < kSide; ++x) {
      for (int y = 0; y < kSide; ++y) {
        std::memcpy(entry(x, mid, y), tile + kRev[y] * kSide + kRev[x], 8);
      }
    }
  };
  for (int mid = 0; mid < (1 << mid_bits); ++mid) {
    const int rmid = reverse_bits(mid, mid_bits);
    if (rmid < mid) continue;
    load(mid, tile_a);
    if (rmid != mid) {
      load(rmid, tile_b);
      store(rmid, tile_a);
      store(mid, tile_b);
    } else {
      store(mid, tile_a);
    }
  }
}

namespace {

// Twiddle-factor recurrence w <- w + w*(wpr + i*wpi) in double, wpr = -2 sin^2(theta/2) to keep
// the rounding small; each factor is used in single precision, as the data.
struct Recurrence {
  double wpr, wpi;
  double wr = 1.0;
  double wi = 0.0;
  explicit Recurrence(double theta) {
    const double s = std::sin(0.5 * theta);
    wpr = -2.0 * s * s;
    wpi = std::sin(theta);
  }
  // Stores the current factor in single precision and advances.
  void next(float* w) {
    w[0] = static_cast<float>(wr);
    w[1] = static_cast<float>(wi);
    const double wtemp = wr;
    wr = wr * wpr - wi * wpi + wr;
    wi = wi * wpr + wtemp * wpi + wi;
  }
};

double four1_theta(int isign, int mmax) { return 6.28318530717959 / (isign * mmax); }

// Separation of the transforms of the even and odd samples packed in the half-size complex
// transform, pairing H(k) with H(n/2 - k) for k = 1..n/4-1; H(n/4) pairs with itself and stays
// as it is. `factors(k0, count, w)` stores the twiddle factors of entries k0..k0+count-1 in
// w[0..2*count-1], called for consecutive runs in order.
template <typename Factors>
void realft_split(float* data, int n, float c2, Factors factors) {
  constexpr int kRun = 256;
  float w[2 * kRun];
  const int npairs = n / 4 - 1;
  for (int k0 = 1; k0 <= npairs; k0 += kRun) {
    const int count = std::min(kRun, npairs - k0 + 1);
    const float* run = factors(k0, count, w);
    HWY_DYNAMIC_DISPATCH(SplitSpan)(data, n, k0, count, run, c2);
  }
}

double realft_theta(int n, bool forward) {
  const double theta = 3.141592653589793 / static_cast<double>(n / 2);
  return forward ? theta : -theta;
}

// The zero-frequency and Nyquist terms, before the inverse complex transform or after the
// forward one.
void realft_ends(float* data, bool forward) {
  const float c1 = 0.5f;
  const float h1r = data[0];
  if (forward) {
    data[0] = h1r + data[1];
    data[1] = h1r - data[1];
  } else {
    data[0] = c1 * (h1r + data[1]);
    data[1] = c1 * (h1r - data[1]);
  }
}

}  // namespace

FftTables::FftTables(int n) : n_(n) {
  const int nn = n / 2;
  for (int dir = 0; dir < 2; ++dir) {
    const int isign = dir == 0 ? 1 : -1;
    std::vector<float>& w4 = four1_w_[dir];
    w4.resize(2 * static_cast<std::size_t>(std::max(nn - 1, 0)));
    for (int mmax = 2; mmax < 2 * nn; mmax *= 2) {
      Recurrence r(four1_theta(isign, mmax));
      float* w = w4.data() + (mmax - 2);  // entry mmax/2 - 1
      for (int j = 0; j < mmax / 2; ++j) r.next(w + 2 * j);
    }
    std::vector<float>& ws = split_w_[dir];
    const int nsplit = std::max(n / 4 - 1, 0);
    ws.resize(2 * static_cast<std::size_t>(nsplit));
    const double theta = realft_theta(n, dir == 0);
    Recurrence r(theta);
    r.wr = 1.0 + r.wpr;  // the split starts at the second factor
    r.wi = r.wpi;
    for (int j = 0; j < nsplit; ++j) r.next(ws.data() + 2 * j);
  }
}

void four1(float* data, int nn, int isign) {
  const int n = 2 * nn;
  bit_reverse_entries(data, nn);
  // Danielson-Lanczos butterflies. The factors of a stage are generated in runs of at most
  // kRun, each run applied to every block before the next is generated.
  constexpr int kRun = 256;
  float w[2 * kRun];
  for (int mmax = 2; mmax < n; mmax *= 2) {
    Recurrence r(four1_theta(isign, mmax));
    const int nw = mmax / 2;  // factors of the stage (complex entries per half block)
    for (int first = 0; first < nw; first += kRun) {
      const int count = std::min(kRun, nw - first);
      for (int j = 0; j < count; ++j) r.next(w + 2 * j);
      stage_span(data, n, mmax, first, count, w);
    }
  }
}

void four1(float* data, int nn, int isign, const FftTables& tables) {
  if (tables.size() != 2 * nn) throw std::invalid_argument("four1: FFT tables of another size");
  if (isign != 1 && isign != -1) {
    four1(data, nn, isign);
    return;
  }
  const int n = 2 * nn;
  bit_reverse_entries(data, nn);
  const float* w = tables.four1_w_[isign == 1 ? 0 : 1].data();
  for (int mmax = 2; mmax < n; mmax *= 2) stage_span(data, n, mmax, 0, mmax / 2, w + (mmax - 2));
}

void realft(float* data, int n, int isign) {
  const bool forward = isign == 1;
  if (forward) four1(data, n / 2, 1);
  const double theta = realft_theta(n, forward);
  Recurrence r(theta);
  r.wr = 1.0 + r.wpr;  // the split starts at the second factor
  r.wi = r.wpi;
  realft_split(data, n, forward ? -0.5f : 0.5f, [&r](int, int count, float* w) {
    for (int j = 0; j < count; ++j) r.next(w + 2 * j);
    return static_cast<const float*>(w);
  });
  realft_ends(data, forward);
  if (!forward) four1(data, n / 2, -1);
}

void realft(float* data, int n, int isign, const FftTables& tables) {
  if (tables.size() != n) throw std::invalid_argument("realft: FFT tables of another size");
  const bool forward = isign == 1;
  if (forward) four1(data, n / 2, 1, tables);
  const float* ws = tables.split_w_[forward ? 0 : 1].data();
  realft_split(data, n, forward ? -0.5f : 0.5f,
               [ws](int k0, int, float*) { return ws + 2 * (k0 - 1); });
  realft_ends(data, forward);
  if (!forward) four1(data, n / 2, -1, tables);
}

}  // namespace tremo

#endif  // HWY_ONCE
