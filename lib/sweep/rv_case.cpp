#include "sweep/rv_case.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "model/spectrum.h"
#include "model/spectrum_batch.h"
#include "numerics/explog.h"
#include "rvt/moments.h"

#include "model/model_math.h"
#include "model/model_messages.h"
#include "model/path.h"
#include "textio/list_directed.h"
#include "run/stop.h"

namespace tremo {
namespace {

// The frequency column of a motion: 1/perosc for an oscillator, 999.99 for PGA, the marker
// period otherwise.
float frequency_column(PeriodMotion m, float perosc) {
  switch (m) {
    case PeriodMotion::pga: return 999.99f;
    case PeriodMotion::oscillator: return 1.0f / perosc;
    default: return perosc;
  }
}

// The response of the any-spectrum engine that the prepared case's motion stands for: an
// oscillator of the case's frequency and damping, or (ground motion, the instruments) a spectrum
// taken as it is.
rvt::Response engine_response(const PreparedCase& p) {
  if (p.c.iaorins != Response::oscillator) return rvt::Response::pga();
  return rvt::Response::oscillator(1.0 / static_cast<double>(p.freq_osc), p.c.damp);
}

// The method's peak factor from the result so far, over the ground-motion duration durex.
class MethodPeakFactor final : public PeakFactorOverride {
 public:
  MethodPeakFactor(const rvt::PeakFactorMethod& method, const rvt::Moments* exact)
      : method_(method), exact_(exact), clh_(method.name() == "clh") {}
  float operator()(const PreparedCase& p, const RvResult& r) const override {
    const rvt::Moments m =
        exact_ != nullptr ? *exact_ : rvt::Moments{r.amom0, r.amom1, r.amom2, r.amom4};
    // A duration or moments that are not finite (a source model that cannot scale the case)
    // give a peak factor that is not either, as the specified evaluation's is.
    const double d = r.durex;
    if (!usable(m, d)) return std::numeric_limits<float>::quiet_NaN();
    // The accurate moments' peak factor by the methods' single-precision rule (it is stored as
    // a float); the specified moments' by the converged one, as before.
    const rvt::Response response = engine_response(p);
    if (exact_ == nullptr) return static_cast<float>(method_.evaluate(m, d, response).peak_factor);
    if (clh_) {
      // The same integral as the pk_rms_cl_eq68 column's where the count needs no floor and zup
      // cuts nothing off.
      const rvt::Counts c = rvt::counts(m, d);
      if (c.n_extrema >= 2.0 && cl68_limit(r.zup_cl68) >= rvt::clh_tail_end(c.n_extrema, c.xi)) {
        return r.pk_rms_cl_eq68;
      }
    }
    return static_cast<float>(method_.evaluate_single(m, d, response).peak_factor);
  }
  // The accurate moments' pk_rms_cl_eq68: the integral of the specified estimate, by the fixed
  // rule, with its count floored and its limit as the specified estimate has them.
  bool cl68_factor(const PreparedCase&, const RvResult& r, float zup, float& pk) const override {
    const double d = r.durex;
    if (exact_ == nullptr || !usable(*exact_, d)) return false;
    const rvt::Counts c = rvt::counts(*exact_, d);
    if (!(c.n_extrema > 0.0)) return false;
    const double ne = c.n_extrema <= 1.0 ? static_cast<double>(1.002f) : c.n_extrema;
    pk = static_cast<float>(rvt::clh_peak_factor_single(ne, c.xi, cl68_limit(zup)));
    return true;
  }

 private:
  // The specified integral ends 0.1 above zup where the integrand is not yet 0 there (and in the
  // tail, where the integrand is below 1e-18, when zup is further out).
  static double cl68_limit(float zup) { return zup + 0.1f; }
  static bool usable(const rvt::Moments& m, double d) {
    return d > 0.0 && std::isfinite(d) && std::isfinite(m.m0 + m.m1 + m.m2 + m.m4);
  }
  const rvt::PeakFactorMethod& method_;
  const rvt::Moments* exact_;
  bool clh_;
};

const rvt::PeakFactorMethod& method_or_vanmarcke(const RvMethod& method) {
  return method.peak_factor != nullptr ? *method.peak_factor
                                       : rvt::peak_factor_method("vanmarcke");
}

constexpr double kTwoPiDouble = 6.283185307179586476925286766559;

// The lowest frequency of the accurate moments (Hz): the model's spectra of acceleration,
// velocity and the instruments fall at least as f^1 towards 0 Hz, so that what lies below adds
// less than 1e-9 of a moment.
constexpr double kAccurateLowestFrequency = 1e-4;
// The widest panel in ln f, and the most panel ends (an amplification table of more points than
// fit is cut at the first of them only). Above kAccurateSteepFraction of the upper frequency the
// diminution makes the spectrum fall steeply (by the amplitude cutoff at the upper frequency)
// and the panels are at most kAccuratePanelWidth wide; below it, where the integrand is a smooth
// power law between the cuts, kAccurateLowPanelWidth: the moments stay within 1e-6 of converged
// ones.
constexpr double kAccuratePanelWidth = 0.35;
constexpr double kAccurateLowPanelWidth = 0.7;
constexpr double kAccurateSteepFraction = 0.125;
constexpr int kAccurateMaxBreaks = SpectrumNodes::kMaxBreaks;
// Six-point Gauss-Legendre rule on [-1, 1]: the positive nodes and their weights.
constexpr std::array<double, 3> kGaussNodes = {0.2386191860831969086305017,
                                               0.6612093864662645136613996,
                                               0.9324695142031520278123016};
constexpr std::array<double, 3> kGaussWeights = {0.4679139345726910473898703,
                                                 0.3607615730481386075698335,
                                                 0.1713244923791703450402961};

RvMoments stored(const rvt::Moments& m) {
  return RvMoments{static_cast<float>(m.m0), static_cast<float>(m.m1), static_cast<float>(m.m2),
                   static_cast<float>(m.m4)};
}

// The Gauss weights of a panel of half-width h times A^2 at its six nodes, in pairs c -+ h x
// from the centre c outwards.
void gauss_weighted(double h, const float* a, double* g) {
  std::size_t j = 0;
  for (double w : kGaussWeights) {
    for (int side = 0; side < 2; ++side, ++j) {
      const double aj = a[j];
      g[j] = w * h * aj * aj;
    }
  }
}

// The abscissae of a panel's fit of ln A on [-1, 1]: the Chebyshev points of the first kind,
// inside the panel (its ends may be kinks).
constexpr int kFitPoints = SpectrumNodes::kFitPoints;
constexpr std::array<double, kFitPoints> kFitAbscissae = {
    0.98480775301220806,  0.86602540378443865,  0.64278760968653933,
    0.34202014332566873,  0.0,                  -0.34202014332566873,
    -0.64278760968653933, -0.86602540378443865, -0.98480775301220806};  // cos((2k + 1) pi / 18)
// How far the fit's ln A may be from ln A at the panel's own nodes: a few roundings of the
// spectrum to float.
constexpr double kFitTolerance = 5e-7;

// The value at x of the polynomial of Newton coefficients c on the abscissae t.
double newton_value(const double* t, const double* c, double x) {
  double v = c[kFitPoints - 1];
  for (int i = kFitPoints - 2; i >= 0; --i) v = c[i] + (x - t[i]) * v;
  return v;
}

// The logarithms a panel's fit is made from: of the frequencies of its Chebyshev points and of
// the spectrum there, then of the frequencies of the panel's own nodes and of the spectrum there.
constexpr int kFitLogs = 2 * kFitPoints + 2 * SpectrumNodes::kNodesPerPanel;

// The fit of ln A over panel i of the memo from the spectrum a at its Chebyshev points and the
// logarithms `logs` (kFitLogs of them); unusable where the spectrum is not a positive normal
// float at those points or the panel's own nodes, or the fit misses ln A at the panel's nodes
// by more than kFitTolerance.
void fit_panel(SpectrumNodes& memo, int i, const float* a, const double* logs) {
  const double lo = memo.breaks[i], hi = memo.breaks[i + 1];
  const double c = 0.5 * (lo + hi), inv_h = 2.0 / (hi - lo);
  auto positive = [](float v) { return v >= std::numeric_limits<float>::min() && std::isfinite(v); };
  double* t = memo.fit_t[i].data();
  double* k = memo.fit_c[i].data();
  memo.fit[i] = SpectrumNodes::Fit::unusable;
  for (int j = 0; j < kFitPoints; ++j) {
    if (!positive(a[j])) return;
    t[j] = (logs[j] - c) * inv_h;
    k[j] = logs[kFitPoints + j];
  }
  for (int m = 1; m < kFitPoints; ++m) {
    for (int j = kFitPoints - 1; j >= m; --j) k[j] = (k[j] - k[j - 1]) / (t[j] - t[j - m]);
  }
  const std::size_t at = SpectrumNodes::kNodesPerPanel * static_cast<std::size_t>(i);
  const double* own = logs + 2 * kFitPoints;
  for (int j = 0; j < SpectrumNodes::kNodesPerPanel; ++j) {
    if (!positive(memo.a[at + static_cast<std::size_t>(j)])) return;
    const double x = (own[j] - c) * inv_h;
    const double miss = newton_value(t, k, x) - own[SpectrumNodes::kNodesPerPanel + j];
    if (!(std::fabs(miss) <= kFitTolerance)) return;
  }
  memo.fit[i] = SpectrumNodes::Fit::made;
}

// The spectrum of the prepared case at the n frequencies f: the instruments one frequency at a
// time, everything else as one batch.
void spectrum_at(const Model& model, const PreparedCase& ground, const float* f, float* a,
                 std::size_t n, RvScratch& scratch) {
  if (ground.c.iaorins == Response::two_pole_instrument ||
      ground.c.iaorins == Response::five_pole_instrument) {
    SpectrumScratch one;
    for (std::size_t j = 0; j < n; ++j) a[j] = spect_amp(model, ground, f[j], one);
  } else {
    const BatchSpectrum batch(model, ground, scratch.spectrum);
    batch(f, a, n);
  }
}

// Everything the spectrum of a prepared case (its response not an oscillator) depends on
// besides the model's parameters: the case's fields but the oscillator's period, damping and
// frequency, the model (by its address: one model for a scratch's life) and the upper
// frequency, as bit patterns.
SpectrumNodes::Key spectrum_key(const Model& model, const PreparedCase& p, float fup) {
  // A field added to a case must join the key.
  static_assert(sizeof(PreparedCase) == 200, "a new field of PreparedCase must join the key");
  SpectrumNodes::Key k{};
  std::size_t n = 0;
  auto put = [&](float v) { k[n++] = std::bit_cast<std::uint32_t>(v); };
  auto put_int = [&](int v) { k[n++] = static_cast<std::uint32_t>(v); };
  auto put_double = [&](double v) {
    const auto b = std::bit_cast<std::uint64_t>(v);
    k[n++] = static_cast<std::uint32_t>(b), k[n++] = static_cast<std::uint32_t>(b >> 32);
  };
  const MagDist& md = p.c.magdist;
  for (float v : {md.rjb, md.h4rjb2rrup, md.rrup, md.r, md.f_ff, md.rmod, md.amag}) put(v);
  put_int(static_cast<int>(p.c.iaorins)), put_int(static_cast<int>(p.c.idva));
  for (float v : {p.c.akappa, p.c.dkappadmag, p.c.amagkref}) put(v);
  const QParams& q = p.c.q;
  for (float v : {q.fr1, q.Qr1, q.s1, q.ft1, q.ft2, q.fr2, q.qr2, q.s2, q.c_q}) put(v);
  const SourceFactors& sf = p.source;
  for (float v : {sf.am0, sf.fa, sf.fb, sf.eps_b, sf.pf_a, sf.pd_a, sf.pf_b, sf.pd_b}) put(v);
  put_int(sf.stress.istress_model);
  for (float v : {sf.stress.stressc, sf.stress.stress_slope, sf.stress.stress}) put(v);
  for (float v : {p.r_ref, p.amp_const, p.gsprd, p.gsprd_exponent, p.amp_const_gsprd, p.kappa}) {
    put(v);
  }
  put_double(p.tstar_r), put_double(p.q_exponent);
  put_int(p.q_first_call.done ? 1 : 0);
  for (float v : {p.q_first_call.qt1, p.q_first_call.qt2, p.q_first_call.st, fup}) put(v);
  put_double(static_cast<double>(reinterpret_cast<std::uintptr_t>(&model)));
  return k;
}

}  // namespace

rvt::Moments accurate_moments(const Model& model, const PreparedCase& p, float fup,
                              RvScratch& scratch) {
  // An oscillator: the ground acceleration under the oscillator's weight, scaled from
  // pseudo-acceleration to pseudo-velocity. Ground motion and the instruments: the spectrum of
  // the case as it is.
  PreparedCase ground = p;
  const rvt::Response response = engine_response(p);
  double scale = 1.0;
  if (p.c.iaorins == Response::oscillator) {
    ground.c.iaorins = Response::ground;
    ground.c.idva = Motion::acceleration;
    const double w = kTwoPiDouble * static_cast<double>(p.freq_osc);
    scale = 1.0 / (w * w);
  }
  const double ua = std::log(kAccurateLowestFrequency), ub = std::log(static_cast<double>(fup));
  if (!(ub > ua)) return {};

  // The panels of the spectrum: ua .. ub cut at most kAccurateLowPanelWidth apart below the
  // steep part and kAccuratePanelWidth apart in it, and where the model's spectrum has a kink:
  // the frequencies of the amplification table, the Q transitions, the ends of the high-cut
  // taper and the transitions of the frequency-dependent spreading. The spectrum at their nodes
  // is the same for every period of a case: it is evaluated once and kept in the scratch's memo
  // (with those of the cases before it).
  SpectrumNodesMemo& memo = scratch.spectrum_memo;
  const SpectrumNodes::Key key = spectrum_key(model, ground, fup);
  if (!memo.use(key)) {
    std::vector<double>& breaks = memo.breaks;
    int nb = 0;
    auto add = [&](double f_hz) {
      if (!(f_hz > 0.0) || nb == kAccurateMaxBreaks) return;
      const double u = std::log(f_hz);
      if (u > ua && u < ub) breaks[nb++] = u;
    };
    const double um = std::max(ua, ub + std::log(kAccurateSteepFraction));
    const int lower = static_cast<int>(std::ceil((um - ua) / kAccurateLowPanelWidth));
    for (int i = 0; i < lower; ++i) breaks[nb++] = ua + (um - ua) * i / lower;
    const int uniform = static_cast<int>(std::ceil((ub - um) / kAccuratePanelWidth));
    for (int i = 0; i <= uniform; ++i) breaks[nb++] = um + (ub - um) * i / uniform;
    if (p.c.q.fr1 >= 0.0f) add(p.c.q.ft1), add(p.c.q.ft2);
    const auto& hc = model.highcut_filter__params;
    if (hc.itype_hcfilt != 0) add(hc.fhc1), add(hc.fhc2);
    if (model.gsprd_params.i_gsprd_option >= 1) {
      add(model.kzt_gsprd_params.ft1_kzt_gsprd), add(model.kzt_gsprd_params.ft2_kzt_gsprd);
    }
    const auto& site = model.site_amp_params;
    for (int i = 0; i < site.namps; ++i) add(site.famp[static_cast<std::size_t>(i)]);
    std::sort(breaks.begin(), breaks.begin() + nb);
    memo.hold(std::max(nb - 1, 0));
    // The six Gauss-Legendre nodes of each panel, in pairs c -+ h x from its centre c outwards,
    // as the nearest float frequencies (Hz).
    std::size_t n = 0;
    for (int i = 0; i + 1 < nb; ++i) {
      const double c = 0.5 * (breaks[i] + breaks[i + 1]), h = 0.5 * (breaks[i + 1] - breaks[i]);
      for (double x : kGaussNodes) memo.f_node[n++] = c - h * x, memo.f_node[n++] = c + h * x;
    }
    elem::exp_n(memo.f_node.data(), memo.f_node.data(), n);
    for (std::size_t j = 0; j < n; ++j) {
      memo.f[j] = static_cast<float>(memo.f_node[j]);
      memo.f_node[j] = memo.f[j];
    }
    spectrum_at(model, ground, memo.f.data(), memo.a.data(), n, scratch);
    for (int i = 0; i + 1 < nb; ++i) {
      const double h = 0.5 * (breaks[i + 1] - breaks[i]);
      gauss_weighted(h, &memo.a[6 * static_cast<std::size_t>(i)],
                     &memo.weighted[6 * static_cast<std::size_t>(i)]);
    }
    std::fill(memo.fit.begin(), memo.fit.begin() + std::max(nb - 1, 0),
              SpectrumNodes::Fit::not_made);
    memo.nb = nb;
    memo.key = key;
    memo.valid = true;
  }

  // An oscillator's resonance, where the weight changes by orders of magnitude over a few
  // damping widths: the panels it falls in are cut at fn e^(k asin zeta), k = 0, +-1, 2, 4, 8,
  // 16, into pieces of their own nodes.
  std::array<double, 11> res{};
  int nr = 0;
  if (response.is_oscillator()) {
    const double un = std::log(response.frequency_hz), th = std::asin(response.damping);
    for (double k : {-16.0, -8.0, -4.0, -2.0, -1.0, 0.0, 1.0, 2.0, 4.0, 8.0, 16.0}) {
      const double u = un + k * th;
      if (u > ua && u < ub) res[nr++] = u;
    }
  }
  // The panels the resonance cuts (each cut lies inside one panel or on a panel end), in order,
  // with their cuts.
  struct CutPanel {
    int panel = 0, first = 0, count = 0;  // the panel and its cuts res[first, first + count)
    std::size_t end = 0;                  // the end of its pieces' nodes
  };
  std::array<CutPanel, std::tuple_size_v<decltype(res)>> cut{};
  int nc = 0;
  for (int k = 0, i = 0; k < nr; ++k) {
    while (i + 2 < memo.nb && memo.breaks[i + 1] <= res[k]) ++i;
    if (!(res[k] > memo.breaks[i] && res[k] < memo.breaks[i + 1])) continue;
    if (nc > 0 && cut[nc - 1].panel == i) {
      ++cut[nc - 1].count;
    } else {
      cut[nc++] = {i, k, 1, 0};
    }
  }
  // The pieces of a cut panel between its cuts: calls piece(lo, hi) for each in order.
  auto pieces = [&](const CutPanel& c, auto&& piece) {
    double from = memo.breaks[c.panel];
    for (int k = c.first; k < c.first + c.count; ++k) piece(from, res[k]), from = res[k];
    piece(from, memo.breaks[c.panel + 1]);
  };
  auto fitted = [&](int i) {
    return memo.fit_panels && memo.fit[static_cast<std::size_t>(i)] == SpectrumNodes::Fit::made;
  };
  static_assert(kAccurateMaxBreaks * kFitPoints <=
                std::tuple_size_v<decltype(scratch.pf_abscissae)>);
  float* f = scratch.pf_abscissae.data();
  float* a = scratch.pf_densities.data();
  // The fits of the cut panels that have none yet, from the spectrum at their Chebyshev points,
  // evaluated together.
  if (memo.fit_panels) {
    std::array<int, std::tuple_size_v<decltype(res)>> todo{};
    int nt = 0;
    for (int m = 0; m < nc; ++m) {
      if (memo.fit[cut[m].panel] == SpectrumNodes::Fit::not_made) todo[nt++] = cut[m].panel;
    }
    if (nt > 0) {
      std::array<double, kFitLogs * std::tuple_size_v<decltype(res)>> logs;
      std::size_t n = 0;
      for (int q = 0; q < nt; ++q) {
        const double lo = memo.breaks[todo[q]], hi = memo.breaks[todo[q] + 1];
        const double c = 0.5 * (lo + hi), h = 0.5 * (hi - lo);
        for (double t : kFitAbscissae) logs[n++] = c + h * t;
      }
      elem::exp_n(logs.data(), logs.data(), n);
      for (std::size_t j = 0; j < n; ++j) f[j] = static_cast<float>(logs[j]);
      spectrum_at(model, ground, f, a, n, scratch);
      double* l = logs.data();
      for (int q = 0; q < nt; ++q, l += kFitLogs) {
        const std::size_t at = SpectrumNodes::kNodesPerPanel * static_cast<std::size_t>(todo[q]);
        for (int j = 0; j < kFitPoints; ++j) {
          l[j] = f[kFitPoints * q + j], l[kFitPoints + j] = a[kFitPoints * q + j];
        }
        for (int j = 0; j < SpectrumNodes::kNodesPerPanel; ++j) {
          l[2 * kFitPoints + j] = memo.f[at + static_cast<std::size_t>(j)];
          l[2 * kFitPoints + SpectrumNodes::kNodesPerPanel + j] =
              memo.a[at + static_cast<std::size_t>(j)];
        }
      }
      elem::log_n(logs.data(), logs.data(), static_cast<std::size_t>(kFitLogs * nt));
      for (int q = 0; q < nt; ++q) {
        fit_panel(memo, todo[q], a + kFitPoints * q, logs.data() + kFitLogs * q);
      }
    }
  }
  // The nodes of the pieces, at their places in ln f (their frequencies exponentiated
  // together), with the spectrum from the panel's fit (2 ln A exponentiated together) or, for a
  // panel without one, evaluated anew at the nearest float frequencies.
  AccuratePieces& work = scratch.accurate_pieces;
  double* a2 = work.e.data();
  double* fr = work.e.data() + AccuratePieces::kMaxNodes;
  std::size_t ns = 0;
  for (int m = 0; m < nc; ++m) {
    const int i = cut[m].panel;
    const double lo = memo.breaks[i], hi = memo.breaks[i + 1];
    const double c = 0.5 * (lo + hi), inv_h = 2.0 / (hi - lo);
    const bool fit = fitted(i);
    const double* ft = memo.fit_t[i].data();
    const double* fc = memo.fit_c[i].data();
    pieces(cut[m], [&](double l, double r) {
      const double pc = 0.5 * (l + r), ph = 0.5 * (r - l);
      for (std::size_t k = 0; k < kGaussNodes.size(); ++k) {
        for (double side : {-1.0, 1.0}) {
          const double u = pc + side * ph * kGaussNodes[k];
          fr[ns] = u;
          a2[ns] = fit ? 2.0 * newton_value(ft, fc, (u - c) * inv_h) : 0.0;
          work.w[ns++] = kGaussWeights[k] * ph;
        }
      }
    });
    cut[m].end = ns;
  }
  if (ns > 0) elem::exp_n(fr, fr, ns), elem::exp_n(a2, a2, ns);
  std::size_t n = 0, from = 0;
  for (int m = 0; m < nc; ++m) {
    if (!fitted(cut[m].panel)) {
      for (std::size_t j = from; j < cut[m].end; ++j) f[n++] = static_cast<float>(fr[j]);
    }
    from = cut[m].end;
  }
  if (n > 0) spectrum_at(model, ground, f, a, n, scratch);
  n = 0, from = 0;
  for (int m = 0; m < nc; ++m) {
    if (!fitted(cut[m].panel)) {
      for (std::size_t j = from; j < cut[m].end; ++j, ++n) {
        const double aj = a[n];
        a2[j] = aj * aj;
      }
    }
    from = cut[m].end;
  }
  for (std::size_t j = 0; j < ns; ++j) a2[j] *= work.w[j];

  // 2 sum over the panels of the weights times W A^2 (2 pi f)^k f (the integral in ln f).
  std::array<double, 4> sum{};
  const bool osc = response.is_oscillator();
  const double fn = response.frequency_hz, fn4 = (fn * fn) * (fn * fn);
  // g: the Gauss weight times the half-width times A^2, at the frequencies fq.
  auto accumulate = [&](const double* g, const double* fq, std::size_t count) {
    for (std::size_t j = 0; j < count; ++j) {
      const double fj = fq[j];
      double weight = 1.0;
      if (osc) {
        const double d = fn * fn - fj * fj, e = 2.0 * response.damping * fj * fn;
        weight = fn4 / (d * d + e * e);
      }
      const double base = g[j] * weight * fj;
      const double om = kTwoPiDouble * fj;
      sum[0] += base;
      sum[1] += base * om;
      sum[2] += base * om * om;
      sum[3] += base * om * om * om * om;
    }
  };
  from = 0;
  for (int i = 0, m = 0; i + 1 < memo.nb; ++i) {
    if (m < nc && cut[m].panel == i) {
      accumulate(a2 + from, fr + from, cut[m].end - from);
      from = cut[m].end, ++m;
      continue;
    }
    const std::size_t at = 6 * static_cast<std::size_t>(i);
    accumulate(&memo.weighted[at], &memo.f_node[at], 6);
  }
  const double s = 2.0 * scale;
  return rvt::Moments{s * sum[0], s * sum[1], s * sum[2], s * sum[3]};
}

RvResult rv_from_moments(const Model& model, const PreparedCase& p, const RvMoments& m,
                         const RvResult& before, float durrms_imposed, RvScratch& scratch,
                         const RvMethod& method, const rvt::Moments* exact) {
  if (method.is_default()) {
    return motion_from_moments(model, p, m, before, durrms_imposed, scratch);
  }
  const MethodPeakFactor peak(method_or_vanmarcke(method), exact);
  return motion_from_moments(model, p, m, before, durrms_imposed, scratch, &peak);
}

PeriodMotion motion_of_period(float perosc) {
  if (perosc == -1.0f) return PeriodMotion::pgv;
  if (perosc == 0.0f) return PeriodMotion::pga;
  if (perosc > 0.0f) return PeriodMotion::oscillator;
  if (perosc == -2.0f) return PeriodMotion::two_pole_instrument;
  if (perosc == -3.0f) return PeriodMotion::five_pole_instrument;
  stop_program(free_line(" *** perosc = ", perosc, " is invalid; QUITTING ***"));
}

void set_motion(Case& c, PeriodMotion m) {
  // The response and motion of each PeriodMotion, in its order.
  struct Selection {
    Response iaorins;
    Motion idva;
  };
  constexpr Selection kSelections[] = {
      {Response::ground, Motion::velocity},
      {Response::ground, Motion::acceleration},
      {Response::oscillator, Motion::displacement},
      {Response::two_pole_instrument, Motion::displacement},
      {Response::five_pole_instrument, Motion::displacement},
  };
  const Selection& s = kSelections[static_cast<int>(m)];
  c.iaorins = s.iaorins;
  c.idva = s.idva;
}

RvEvaluation evaluate_rv_case(const Model& model, const Case& cs, RvRunState& run,
                              RvScratch& scratch, StressShown shown, const RvMethod& method) {
  RvEvaluation e;
  e.motion = motion_of_period(cs.perosc);
  Case c = cs;
  set_motion(c, e.motion);
  e.p = prepare(model, c, run);
  if (method.is_default()) {
    e.rv = gm_rv(model, e.p, run, scratch);
  } else if (method.integration == RvIntegration::specified) {
    const MethodPeakFactor peak(method_or_vanmarcke(method), nullptr);
    const PeakFactorOverride* override = &peak;
    e.rv = gm_rv(model, e.p, run, scratch, override);
  } else {
    const rvt::Moments m = accurate_moments(model, e.p, run.fup, scratch);
    const MethodPeakFactor peak(method_or_vanmarcke(method), &m);
    e.rv = finish_gm_rv(model, e.p, stored(m), run, scratch, &peak);
  }
  derive_rv_case_values(model, e, shown);
  return e;
}

void derive_rv_case_values(const Model& model, RvEvaluation& e, StressShown shown) {
  const float perosc = e.p.c.perosc;
  RvCaseValues& v = e.v;
  v.f_col = frequency_column(e.motion, perosc);
  const float g = e.rv.gmim;
  const double two_pi = kTwoPi;

  switch (e.motion) {
    case PeriodMotion::pgv:
      v.psa_cgs = v.psa_g = v.sd_cgs = kMissingCgs;
      v.psv_cgs = g < 0.0f ? kMissingCgs : g;
      v.gmim_g = v.gmim_cgs = v.psv_cgs;
      break;
    case PeriodMotion::pga:
    case PeriodMotion::oscillator:
      if (g < 0.0f) {
        v.psa_cgs = v.psv_cgs = v.sd_cgs = v.gmim_cgs = kMissingCgs;
        v.psa_g = v.gmim_g = kMissingG;
      } else if (e.motion == PeriodMotion::pga) {
        v.psa_cgs = g;
        v.psa_g = g * kOneOverG;
        v.psv_cgs = v.sd_cgs = kMissingCgs;
        v.gmim_cgs = v.psa_cgs;
        v.gmim_g = v.psa_g;
      } else {
        // gm_rv gives the pseudo-spectral velocity of the oscillator.
        v.psa_cgs = static_cast<float>(two_pi / perosc * g);
        v.psa_g = v.psa_cgs * kOneOverG;
        v.psv_cgs = g;
        v.sd_cgs = static_cast<float>(static_cast<double>(g) * perosc / two_pi);
        v.gmim_cgs = v.psa_cgs;
        v.gmim_g = v.psa_g;
      }
      break;
    case PeriodMotion::two_pole_instrument:
    case PeriodMotion::five_pole_instrument:
      v.psa_cgs = v.psa_g = v.sd_cgs = kMissingCgs;
      v.psv_cgs = v.gmim_g = v.gmim_cgs = g;
      break;
  }

  const int numsource = model.source_shape_params.numsource;
  const bool shows_stress = numsource == 1 || numsource == 2 || numsource == 11 ||
                            numsource == 12 ||
                            (numsource == 13 && shown == StressShown::with_model_13);
  v.stress_shown = shows_stress ? e.p.source.stress.stress : 0.0f;
  v.durosc = static_cast<float>(perosc / (two_pi * e.p.c.damp));
  if (v.psa_cgs > 0.0f) {
    v.log_psa_cgs = static_cast<float>(std::log10(static_cast<double>(v.psa_cgs)));
    v.log_psa_g = static_cast<float>(std::log10(static_cast<double>(v.psa_g)));
  } else {
    v.log_psa_cgs = v.log_psa_g = kMissingCgs;
  }
  v.q = perosc <= 0.0f ? kMissingQ : q_(e.p, 1.0f / perosc);
}

void carry_rv_state(const Model& model, const Case& cs, RunState& run) {
  carry_forward(model, prepare(model, cs, run), run);
}

}  // namespace tremo
