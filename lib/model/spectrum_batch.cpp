// The batch evaluation of the spectrum of a prepared case, compiled once per instruction set
// (Highway's foreach_target) and dispatched at run time. Each lane evaluates the expression of the
// scalar routine (model/spectrum.cpp, source.cpp, path.cpp, site.cpp) in the same order: products
// and sums in double from the stored single-precision values, rounded to float where the scalar
// code stores a float, exp and log by numerics/explog-inl.h; the build has no floating-point
// contraction.
#include "model/spectrum_batch.h"

#ifndef TREMO_MODEL_SPECTRUM_BATCH_ONCE
#define TREMO_MODEL_SPECTRUM_BATCH_ONCE

#include <cmath>
#include <cstddef>
#include <new>
#include <type_traits>

#include "model/model_math.h"
#include "model/path.h"
#include "model/source.h"
#include "model/spectrum.h"

namespace tremo {
namespace spectrum_batch_detail {

// The crustal amplification table is searched in vector form when its frequencies never
// decrease: the segment of f is then the number of table frequencies at or below f.
inline bool non_decreasing(int n, const float* x) {
  for (int i = 0; i + 1 < n; ++i) {
    if (!(x[i] <= x[i + 1])) return false;
  }
  return true;
}

}  // namespace spectrum_batch_detail

// The settings of a case as the kernel reads them (the storage of BatchSpectrum holds them).
struct SpectrumPlan {
  const Model* model = nullptr;
  const PreparedCase* p = nullptr;
  std::ostream* notices = nullptr;
  // Low-cut filter: 1/(1 + (fcut/f)^lowcut_power); none when fcut is 0.
  float fcut = 0;
  int lowcut_power = 0;
  float amp_const_gsprd = 0;
  bool highcut_lanes = false;  // a cosine taper: lane by lane
  // Source shape (lane by lane for a source model the scaling does not know).
  bool shape_lanes = false;
  int numsource = 0;
  SourceFactors source;
  // Crustal amplification: 0 none, 1 vector (non-decreasing table), 2 lane by lane.
  int site = 0;
  int namps = 0;
  const double* famp = nullptr;
  const double* amp = nullptr;
  const double* log_term = nullptr;
  SpectrumBatchScratch* scratch = nullptr;
  // Diminution and Q: Q0 f^q_exponent (q_magnitude), or the three segments with the transition
  // values of the run.
  double tstar_r = 0;
  float kappa = 0, fm = 0;
  bool q_magnitude = false;
  double q_exponent = 0;
  QParams q;
  QFirstCall q_first;
  bool gsprd_lanes = false;  // frequency-dependent spreading: lane by lane
  // Response.
  int iaorins = 1, idva = 0;
  float freq_osc = 0, damp = 0;
};

}  // namespace tremo

#endif  // TREMO_MODEL_SPECTRUM_BATCH_ONCE

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "model/spectrum_batch.cpp"
#include <hwy/foreach_target.h>  // IWYU pragma: keep
#include <hwy/highway.h>

#include "numerics/explog-inl.h"
#include "numerics/float_demote-inl.h"
#include "numerics/near_float-inl.h"

HWY_BEFORE_NAMESPACE();
namespace tremo {
namespace HWY_NAMESPACE {
namespace {

namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using DF = hn::Rebind<float, D>;
using DI = hn::RebindToSigned<D>;
using V = hn::Vec<D>;

constexpr std::size_t kMaxLanes = HWY_MAX_BYTES / sizeof(double);

// The lambdas of the cheaper forms' factors are inlined (each is called once per vector).
#define TREMO_INLINE_LAMBDA __attribute__((always_inline))

// A double rounded to float and back, as a scalar static_cast<float> stored and read again.
HWY_INLINE V RoundF(D d, V v) {
  const DF df;
  return hn::PromoteTo(d, DemoteToFloat(df, v));
}

HWY_INLINE V Rpow(D d, V x, V y) { return elem::HWY_NAMESPACE::Rpow(d, x, y); }

// ipow: x^n by repeated squaring, the multiplications of the scalar loop in its order.
HWY_INLINE V Ipow(D d, V x, int n) {
  unsigned k = n < 0 ? static_cast<unsigned>(-n) : static_cast<unsigned>(n);
  V result = hn::Set(d, 1.0);
  while (k != 0) {
    if (k & 1u) result = hn::Mul(result, x);
    x = hn::Mul(x, x);
    k >>= 1u;
  }
  return n < 0 ? hn::Div(hn::Set(d, 1.0), result) : result;
}

// The factors with exponentials and logarithms are first computed by the cheaper forms of
// numerics/near_float-inl.h, and evaluated again by the exact forms for a vector whose rounding to
// float the bound does not decide: the results are the exact forms' bits either way.
using Near = elem::HWY_NAMESPACE::Near<D>;
using elem::HWY_NAMESPACE::NearAddSameSign;
using elem::HWY_NAMESPACE::NearDiv;
using elem::HWY_NAMESPACE::NearExact;
using elem::HWY_NAMESPACE::NearExp;
using elem::HWY_NAMESPACE::NearMul;
using elem::HWY_NAMESPACE::NearRoundF;
using elem::HWY_NAMESPACE::NearRpow;

// 1/(1 + x^pf)^pd and its variants: the source shape of spect_shape.
HWY_INLINE V SourceShape(D d, const SpectrumPlan& s, V fd) {
  const SourceFactors& src = s.source;
  const V xa = RoundF(d, hn::Div(fd, hn::Set(d, src.fa)));
  const V xb = RoundF(d, hn::Div(fd, hn::Set(d, src.fb)));
  const V one = hn::Set(d, 1.0);
  const V eps = hn::Set(d, src.eps_b);
  auto pw = [&](V x, double y) { return Rpow(d, x, hn::Set(d, y)); };
  switch (s.numsource) {
    case 1:
      return hn::Div(one, pw(hn::Add(one, pw(xa, src.pf_a)), src.pd_a));
    case 2:
    case 8:
      return hn::Mul(pw(hn::Add(one, hn::Mul(xa, xa)), -0.75),
                     pw(hn::Add(one, hn::Mul(xb, xb)), -0.25));
    case 3:
    case 4:
    case 6:
    case 9:
    case 10:
      return hn::Add(hn::Div(hn::Sub(one, eps), hn::Add(one, hn::Mul(xa, xa))),
                     hn::Div(eps, hn::Add(one, hn::Mul(xb, xb))));
    case 5:
      return hn::Mul(pw(hn::Add(one, Ipow(d, xa, 8)), -0.125),
                     pw(hn::Add(one, Ipow(d, xb, 8)), -0.125));
    case 7: {
      const V r = hn::Div(hn::Set(d, src.fa), fd);
      const V m = hn::IfThenElse(hn::Lt(r, one), r, one);  // std::min(1.0, r)
      return hn::Div(m, hn::Sqrt(hn::Add(one, hn::Mul(xb, xb))));
    }
    case 11:
      return hn::Mul(pw(hn::Add(one, pw(xa, src.pf_a)), -static_cast<double>(src.pd_a)),
                     pw(hn::Add(one, pw(xb, src.pf_b)), -static_cast<double>(src.pd_b)));
    case 12:
      return hn::Add(hn::Div(hn::Sub(one, eps), pw(hn::Add(one, pw(xa, src.pf_a)), src.pd_a)),
                     hn::Div(eps, pw(hn::Add(one, pw(xb, src.pf_b)), src.pd_b)));
    default:  // 13
      return hn::Mul(pw(hn::Add(one, Ipow(d, xa, 4)), -0.25),
                     pw(hn::Add(one, Ipow(d, xb, 4)), -0.25));
  }
}

// The source shape by the cheaper forms, rounded to float; ok is false where the exact forms
// must be taken. For the shapes with powers; a sum only of two terms of the same sign.
HWY_INLINE bool SourceShapeHasNear(const SpectrumPlan& s) {
  switch (s.numsource) {
    case 1: case 2: case 5: case 8: case 11: case 13:
      return true;
    case 12:  // a sum of two terms of the same sign
      return s.source.eps_b >= 0.0f && s.source.eps_b <= 1.0f;
    default:
      return false;
  }
}

HWY_INLINE V SourceShapeNear(D d, const SpectrumPlan& s, V fd, hn::Mask<D>& ok) {
  const SourceFactors& src = s.source;
  const Near xa = NearExact(d, RoundF(d, hn::Div(fd, hn::Set(d, src.fa))));
  // f/fb only for the shapes with a second corner (a division saved for the others).
  auto second = [&]() TREMO_INLINE_LAMBDA {
    return NearExact(d, RoundF(d, hn::Div(fd, hn::Set(d, src.fb))));
  };
  const V one = hn::Set(d, 1.0);
  const Near nearone = NearExact(d, one);
  auto pw = [&](const Near& x, double y) TREMO_INLINE_LAMBDA {
    return NearRpow(d, x, hn::Set(d, y));
  };
  auto onep = [&](const Near& u) TREMO_INLINE_LAMBDA {  // u > 0
    return NearAddSameSign(d, nearone, u);
  };
  auto onep_exact = [&](V u) TREMO_INLINE_LAMBDA { return NearExact(d, hn::Add(one, u)); };
  Near g;
  switch (s.numsource) {
    case 1:
      g = NearDiv(d, nearone, pw(onep(pw(xa, src.pf_a)), src.pd_a));
      break;
    case 2:
    case 8: {
      const Near xb = second();
      g = NearMul(d, pw(onep_exact(hn::Mul(xa.v, xa.v)), -0.75),
                  pw(onep_exact(hn::Mul(xb.v, xb.v)), -0.25));
      break;
    }
    case 5: {
      const Near xb = second();
      g = NearMul(d, pw(onep_exact(Ipow(d, xa.v, 8)), -0.125),
                  pw(onep_exact(Ipow(d, xb.v, 8)), -0.125));
      break;
    }
    case 11: {
      const Near xb = second();
      g = NearMul(d, pw(onep(pw(xa, src.pf_a)), -static_cast<double>(src.pd_a)),
                  pw(onep(pw(xb, src.pf_b)), -static_cast<double>(src.pd_b)));
      break;
    }
    case 12: {
      const Near xb = second();
      const V eps = hn::Set(d, src.eps_b);
      g = NearAddSameSign(d,
                          NearDiv(d, NearExact(d, hn::Sub(one, eps)),
                                  pw(onep(pw(xa, src.pf_a)), src.pd_a)),
                          NearDiv(d, NearExact(d, eps), pw(onep(pw(xb, src.pf_b)), src.pd_b)));
      break;
    }
    default: {  // 13
      const Near xb = second();
      g = NearMul(d, pw(onep_exact(Ipow(d, xa.v, 4)), -0.25),
                  pw(onep_exact(Ipow(d, xb.v, 4)), -0.25));
      break;
    }
  }
  return NearRoundF(d, g, ok);
}

// The terms of the segment of the amplification table that holds f: its end frequencies f0 and
// f1, the amplification a0 at f0 and the segment's logarithmic term. The segment j (1-based) is
// the count of table frequencies at or below f, kept inside the table for the lanes at its ends.
struct SegmentTerms {
  V f0, f1, a0, lt;
};

// Entry j of a table (of at least 16 entries when 16 are looked up in registers).
HWY_INLINE V TableEntry(D d, const double* table, hn::Vec<DI> j, bool in_registers) {
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
  if (in_registers) {
    V v;
    v.raw = _mm512_permutex2var_pd(hn::LoadU(d, table).raw, j.raw, hn::LoadU(d, table + 8).raw);
    return v;
  }
#else
  (void)in_registers;
#endif
  return hn::GatherIndex(d, table, j);
}

HWY_INLINE SegmentTerms Segment(D d, const SpectrumPlan& s, V fd) {
  const DI di;
  const int n = s.namps;
  const V one = hn::Set(d, 1.0);
  V count = hn::Zero(d);
  for (int k = 0; k < n; ++k) {
    count = hn::Add(count, hn::IfThenElseZero(hn::Le(hn::Set(d, s.famp[k]), fd), one));
  }
  const V jd = hn::Min(hn::Max(count, one), hn::Set(d, static_cast<double>(n - 1)));
  const auto j0 = hn::Sub(hn::ConvertTo(di, jd), hn::Set(di, 1));
  // With vectors of eight doubles, a table of up to 17 frequencies (16 segments) is looked up
  // in two registers (the scratch tables are longer, so reading 16 entries stays inside them).
  const bool reg = hn::Lanes(d) == 8 && n <= 17;
  return {TableEntry(d, s.famp, j0, reg), TableEntry(d, s.famp + 1, j0, reg),
          TableEntry(d, s.amp, j0, reg), TableEntry(d, s.log_term, j0, reg)};
}

// Crustal amplification, linear in f and logarithmic in amp, from a non-decreasing table:
// end values outside it.
HWY_INLINE V SiteAmplification(D d, const SpectrumPlan& s, V fd) {
  const int n = s.namps;
  const SegmentTerms t = Segment(d, s, fd);
  const V a0 = t.a0;
  const V y = hn::Div(hn::Mul(hn::Sub(fd, t.f0), t.lt), hn::Sub(t.f1, t.f0));
  const V inside = hn::Mul(a0, elem::HWY_NAMESPACE::Exp(d, hn::Mul(y, hn::Set(d, kLn10))));
  const V first = hn::Set(d, s.amp[0]);
  const V last = hn::Set(d, s.amp[n - 1]);
  V a = hn::IfThenElse(hn::Ge(fd, hn::Set(d, s.famp[n - 1])), last, inside);
  a = hn::IfThenElse(hn::Gt(fd, hn::Set(d, s.famp[0])), a, first);  // !(f > famp(1)): NaN too
  return a;
}

// SiteAmplification rounded to float, by the cheaper exp; ok as for the source shape.
HWY_INLINE V SiteAmplificationNear(D d, const SpectrumPlan& s, V fd, hn::Mask<D>& ok) {
  const int n = s.namps;
  const SegmentTerms t = Segment(d, s, fd);
  const V a0 = t.a0;
  const V y = hn::Div(hn::Mul(hn::Sub(fd, t.f0), t.lt), hn::Sub(t.f1, t.f0));
  hn::Mask<D> inside_ok = hn::FirstN(d, 0);
  const V inside = NearRoundF(
      d, NearMul(d, NearExact(d, a0), NearExp(d, hn::Mul(y, hn::Set(d, kLn10)))), inside_ok);
  const V first = hn::Set(d, s.amp[0]);
  const V last = hn::Set(d, s.amp[n - 1]);
  const auto at_last = hn::Ge(fd, hn::Set(d, s.famp[n - 1]));
  const auto above_first = hn::Gt(fd, hn::Set(d, s.famp[0]));
  V a = hn::IfThenElse(at_last, last, inside);
  a = hn::IfThenElse(above_first, a, first);
  ok = hn::Or(inside_ok, hn::Or(at_last, hn::Not(above_first)));
  return a;
}

// The segment of the three-segment Q at f: Q = coef (f/ref)^expo.
struct QSegment {
  V coef, ref, expo;
};
HWY_INLINE QSegment QualitySegment(D d, const SpectrumPlan& s, V fd) {
  const auto low = hn::Le(fd, hn::Set(d, s.q.ft1));
  const auto mid = hn::Lt(fd, hn::Set(d, s.q.ft2));
  auto pick = [&](float below, float between, float above) {
    return hn::IfThenElse(low, hn::Set(d, below),
                          hn::IfThenElse(mid, hn::Set(d, between), hn::Set(d, above)));
  };
  return {pick(s.q.Qr1, s.q_first.qt1, s.q.qr2), pick(s.q.fr1, s.q.ft1, s.q.fr2),
          pick(s.q.s1, s.q_first.st, s.q.s2)};
}

// Q(f) of the case: Q0 f^eta, or the three segments meeting at ft1 and ft2; 9999 at f = 0.
HWY_INLINE V Quality(D d, const SpectrumPlan& s, V fd) {
  V q;
  if (s.q_magnitude) {
    q = hn::Mul(hn::Set(d, s.q.magnitude_form().q0), Rpow(d, fd, hn::Set(d, s.q_exponent)));
  } else {
    const QSegment g = QualitySegment(d, s, fd);
    q = hn::Mul(g.coef, Rpow(d, hn::Div(fd, g.ref), g.expo));
  }
  q = RoundF(d, q);
  return hn::IfThenElse(hn::Eq(fd, hn::Zero(d)), hn::Set(d, 9999.0), q);
}

// exp(-pi f (t* + kappa)) / sqrt(1 + (f/fm)^8).
HWY_INLINE V Diminution(D d, const SpectrumPlan& s, V fd) {
  const V q = Quality(d, s, fd);
  const V tstar = RoundF(d, hn::Div(hn::Set(d, s.tstar_r), hn::Mul(q, hn::Set(d, s.q.c_q))));
  const V arg = hn::Mul(hn::Mul(hn::Set(d, -static_cast<double>(kPi)), fd),
                        hn::Add(tstar, hn::Set(d, s.kappa)));
  V dm = RoundF(d, elem::HWY_NAMESPACE::Exp(d, arg));
  if (s.fm == 0.0f) return dm;
  const V x = hn::Div(fd, hn::Set(d, s.fm));
  return RoundF(d, hn::Div(dm, hn::Sqrt(hn::Add(hn::Set(d, 1.0), Ipow(d, x, 8)))));
}

// Diminution with Q, rounded where the exact form rounds, by the cheaper forms; ok as for the
// source shape.
HWY_INLINE V DiminutionNear(D d, const SpectrumPlan& s, V fd, hn::Mask<D>& ok) {
  Near qn;
  if (s.q_magnitude) {
    qn = NearMul(d, NearExact(d, hn::Set(d, s.q.Qr1)),
                 NearRpow(d, NearExact(d, fd), hn::Set(d, s.q_exponent)));
  } else {
    const QSegment g = QualitySegment(d, s, fd);
    qn = NearMul(d, NearExact(d, g.coef), NearRpow(d, NearExact(d, hn::Div(fd, g.ref)), g.expo));
  }
  hn::Mask<D> q_ok = hn::FirstN(d, 0);
  V q = NearRoundF(d, qn, q_ok);
  const auto at_zero = hn::Eq(fd, hn::Zero(d));
  q = hn::IfThenElse(at_zero, hn::Set(d, 9999.0), q);
  const V tstar = RoundF(d, hn::Div(hn::Set(d, s.tstar_r), hn::Mul(q, hn::Set(d, s.q.c_q))));
  const V arg = hn::Mul(hn::Mul(hn::Set(d, -static_cast<double>(kPi)), fd),
                        hn::Add(tstar, hn::Set(d, s.kappa)));
  hn::Mask<D> dm_ok = hn::FirstN(d, 0);
  V dm = NearRoundF(d, NearExp(d, arg), dm_ok);
  ok = hn::And(hn::Or(q_ok, at_zero), dm_ok);
  if (s.fm == 0.0f) return dm;
  const V x = hn::Div(fd, hn::Set(d, s.fm));
  return RoundF(d, hn::Div(dm, hn::Sqrt(hn::Add(hn::Set(d, 1.0), Ipow(d, x, 8)))));
}

// Frequencies evaluated together: the factors are taken one after the other over all of them,
// so that the long chains of one vector's exp and log overlap with those of the others.
constexpr std::size_t kChunkVectors = 8;

// Factor-major evaluation of a chunk: a[v] *= factor(fd[v]) for each vector v < nv.
template <class Factor>
HWY_INLINE void Apply(D d, const double* fd, double* a, std::size_t nv, Factor&& factor) {
  const std::size_t lanes = hn::Lanes(d);
  for (std::size_t v = 0; v < nv; ++v) {
    const V x = hn::Load(d, fd + v * lanes);
    hn::Store(hn::Mul(hn::Load(d, a + v * lanes), factor(x)), d, a + v * lanes);
  }
}

// As Apply, the factor by near(x, ok), the cheaper forms, and by exact(x) for a vector where ok
// is not true in every lane.
template <class NearFactor, class ExactFactor>
HWY_INLINE void ApplyNear(D d, const double* fd, double* a, std::size_t nv, NearFactor&& near,
                          ExactFactor&& exact) {
  const std::size_t lanes = hn::Lanes(d);
  for (std::size_t v = 0; v < nv; ++v) {
    const V x = hn::Load(d, fd + v * lanes);
    hn::Mask<D> ok = hn::FirstN(d, 0);
    V f = near(x, ok);
    if (HWY_UNLIKELY(!hn::AllTrue(d, ok))) f = exact(x);
    hn::Store(hn::Mul(hn::Load(d, a + v * lanes), f), d, a + v * lanes);
  }
}

// A factor taken from its scalar routine float(float f) for the first `valid` frequencies of
// the chunk (padding lanes get 1 without a call: a routine may write a notice).
template <class F>
HWY_INLINE void ApplyLanes(const float* f, double* a, std::size_t valid, F&& factor) {
  for (std::size_t k = 0; k < valid; ++k) a[k] *= static_cast<double>(factor(f[k]));
}

// The spectrum at the nf frequencies f of a chunk (nf <= kChunkVectors lanes), into out.
HWY_INLINE void SpectrumChunk(D d, const SpectrumPlan& s, const float* f, std::size_t nf,
                              float* out) {
  const DF df;
  const std::size_t lanes = hn::Lanes(d);
  const std::size_t nv = (nf + lanes - 1) / lanes;
  HWY_ALIGN double fd[kChunkVectors * kMaxLanes];
  HWY_ALIGN double a[kChunkVectors * kMaxLanes];
  // The padding lanes repeat the first frequency.
  for (std::size_t k = 0; k < nv * lanes; ++k) fd[k] = static_cast<double>(f[k < nf ? k : 0]);
  const Model& model = *s.model;
  const PreparedCase& p = *s.p;

  const V one = hn::Set(d, 1.0);
  for (std::size_t v = 0; v < nv; ++v) {
    V x = one;
    if (s.fcut != 0.0f) {
      const V fv = hn::Load(d, fd + v * lanes);
      const V r = hn::Div(hn::Set(d, s.fcut), fv);
      const V b = RoundF(d, hn::Div(one, hn::Add(one, Ipow(d, r, s.lowcut_power))));
      x = hn::IfThenElseZero(hn::Ne(fv, hn::Zero(d)), b);
    }
    hn::Store(hn::Mul(x, hn::Set(d, s.amp_const_gsprd)), d, a + v * lanes);
  }
  if (s.highcut_lanes) {
    ApplyLanes(f, a, nf, [&](float x) { return high_cut_filter(model.highcut_filter__params, x); });
  }
  if (s.shape_lanes) {
    const SourceFactors& src = s.source;
    ApplyLanes(f, a, nf, [&](float x) {
      return spect_shape(x, src.fa, src.fb, src.pf_a, src.pd_a, src.pf_b, src.pd_b, src.eps_b,
                         s.numsource);
    });
  } else if (SourceShapeHasNear(s)) {
    ApplyNear(
        d, fd, a, nv,
        [&](V x, hn::Mask<D>& ok) TREMO_INLINE_LAMBDA { return SourceShapeNear(d, s, x, ok); },
        [&](V x) { return RoundF(d, SourceShape(d, s, x)); });
  } else {
    Apply(d, fd, a, nv, [&](V x) { return RoundF(d, SourceShape(d, s, x)); });
  }
  if (s.site == 1) {
    ApplyNear(
        d, fd, a, nv,
        [&](V x, hn::Mask<D>& ok) TREMO_INLINE_LAMBDA {
          return SiteAmplificationNear(d, s, x, ok);
        },
        [&](V x) { return RoundF(d, SiteAmplification(d, s, x)); });
  } else if (s.site == 2) {
    const auto& site = model.site_amp_params;
    ApplyLanes(f, a, nf, [&](float x) {
      return crustal_amp_factor(x, site.namps, site.famp, site.amp, AmpInterpolation::log_amp,
                                s.scratch->cursor);
    });
  }
  ApplyNear(
      d, fd, a, nv,
      [&](V x, hn::Mask<D>& ok) TREMO_INLINE_LAMBDA { return DiminutionNear(d, s, x, ok); },
      [&](V x) { return Diminution(d, s, x); });
  if (s.gsprd_lanes) {
    const int option = model.gsprd_params.i_gsprd_option;
    ApplyLanes(f, a, nf, [&](float x) {
      return gsprd_freq(x, p.c.magdist.rmod, p.r_ref, option, model.kzt_gsprd_params);
    });
  }
  if (s.iaorins == 2) {
    const V fo = hn::Set(d, s.freq_osc);
    const V scale = hn::Set(d, static_cast<double>(kTwoPi) * s.freq_osc);
    const V two_damp = hn::Set(d, 2.0 * static_cast<double>(s.damp));
    const double two_pi = kTwoPi;
    Apply(d, fd, a, nv, [&](V x) {
      V h;
      if (s.idva == 0) {
        h = hn::Mul(x, x);
      } else if (s.idva == 2) {
        h = hn::Set(d, 1.0 / (two_pi * two_pi));
      } else {
        h = hn::Zero(d);
      }
      const V d1 = hn::Sub(hn::Mul(fo, fo), hn::Mul(x, x));
      const V d2 = hn::Mul(hn::Mul(two_damp, x), fo);
      const V osc = RoundF(d, hn::Div(h, hn::Sqrt(hn::Add(hn::Mul(d1, d1), hn::Mul(d2, d2)))));
      return hn::Mul(scale, osc);
    });
  } else if (s.iaorins == 3 || s.iaorins == 4) {
    ApplyLanes(f, a, nf, [&](float x) { return instrument_amplitude(static_cast<Response>(s.iaorins), x, s.notices); });
  }
  // Ground velocity and acceleration: the spectrum times (2 pi f)^idva, by the cheaper forms
  // where the bound decides the rounding of the product to float.
  const V two_pi = hn::Set(d, static_cast<double>(kTwoPi));
  const V power = hn::Set(d, static_cast<double>(s.idva));
  for (std::size_t v = 0; v < nv; ++v) {
    V av = hn::Load(d, a + v * lanes);
    if (s.idva != 0) {
      const V w = hn::Mul(two_pi, hn::Load(d, fd + v * lanes));
      hn::Mask<D> ok = hn::FirstN(d, 0);
      const Near product = NearMul(d, NearExact(d, av), NearRpow(d, NearExact(d, w), power));
      const V near = NearRoundF(d, product, ok);
      av = HWY_LIKELY(hn::AllTrue(d, ok)) ? near : hn::Mul(av, Rpow(d, w, power));
    }
    const auto r = DemoteToFloat(df, av);
    if ((v + 1) * lanes <= nf) {
      hn::StoreU(r, df, out + v * lanes);
    } else {
      HWY_ALIGN float rest[kMaxLanes];
      hn::Store(r, df, rest);
      for (std::size_t k = v * lanes; k < nf; ++k) out[k] = rest[k - v * lanes];
    }
  }
}

void SpectAmpBatch(const SpectrumPlan& s, const float* f, float* out, std::size_t n) {
  const D d;
  const std::size_t chunk = kChunkVectors * hn::Lanes(d);
  for (std::size_t i = 0; i < n; i += chunk) {
    SpectrumChunk(d, s, f + i, n - i < chunk ? n - i : chunk, out + i);
  }
}

}  // namespace
}  // namespace HWY_NAMESPACE
}  // namespace tremo
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace tremo {

HWY_EXPORT(SpectAmpBatch);

namespace {

// The settings live in the batch's own storage: a trivially copyable object, so the storage
// copies with the batch and needs no destructor.
static_assert(std::is_trivially_copyable_v<SpectrumPlan> &&
              std::is_trivially_destructible_v<SpectrumPlan>);

const SpectrumPlan& settings(const std::byte* storage) {
  return *std::launder(reinterpret_cast<const SpectrumPlan*>(storage));
}

}  // namespace

BatchSpectrum::BatchSpectrum(const Model& model, const PreparedCase& p,
                             SpectrumBatchScratch& scratch, std::ostream* notices) {
  static_assert(sizeof(SpectrumPlan) <= kSettingsBytes && alignof(SpectrumPlan) <= 8);
  SpectrumPlan& s = *::new (static_cast<void*>(settings_)) SpectrumPlan{};
  s.model = &model;
  s.p = &p;
  s.notices = notices;
  s.fcut = model.lowcut_filter__params.fcut;
  s.lowcut_power = 2 * model.lowcut_filter__params.norder;
  s.amp_const_gsprd = p.amp_const_gsprd;
  s.highcut_lanes = model.highcut_filter__params.itype_hcfilt != 0;
  s.numsource = model.source_shape_params.numsource;
  s.source = p.source;
  s.shape_lanes = s.numsource < 1 || s.numsource > 13;  // the scalar routine stops
  const auto& site = model.site_amp_params;
  s.namps = site.namps;
  s.scratch = &scratch;
  scratch.cursor = AmpTableCursor{};
  if (site.namps <= 0) {
    s.site = 0;
  } else if (site.namps >= 2 &&
             spectrum_batch_detail::non_decreasing(site.namps, site.famp.data())) {
    s.site = 1;
    for (int k = 0; k < site.namps; ++k) {
      scratch.famp[k] = site.famp[k];
      scratch.amp[k] = site.amp[k];
    }
    // The term the table cursor takes for each segment (itype 2).
    for (int k = 0; k + 1 < site.namps; ++k) {
      scratch.log_term[k] = std::log10(scratch.amp[k + 1] / scratch.amp[k]);
    }
    s.famp = scratch.famp.data();
    s.amp = scratch.amp.data();
    s.log_term = scratch.log_term.data();
  } else {
    s.site = 2;
  }
  s.tstar_r = p.tstar_r;
  s.kappa = p.kappa;
  s.fm = model.site_dimin_params.fm;
  s.q = p.c.q;
  s.q_magnitude = s.q.is_magnitude_form();
  s.q_exponent = p.q_exponent;
  s.q_first = p.q_first_call;
  const int g = model.gsprd_params.i_gsprd_option;
  s.gsprd_lanes = g >= 1 && g <= 5;
  s.iaorins = static_cast<int>(p.c.iaorins);
  s.idva = power_of(p.c.idva);
  s.freq_osc = p.freq_osc;
  s.damp = p.c.damp;
}

void BatchSpectrum::operator()(const float* f, float* a, std::size_t n) const {
  HWY_DYNAMIC_DISPATCH(SpectAmpBatch)(settings(settings_), f, a, n);
}

bool BatchSpectrum::may_write_notices() const {
  const int iaorins = settings(settings_).iaorins;
  return iaorins == 3 || iaorins == 4;
}

}  // namespace tremo
#endif  // HWY_ONCE
