#include "rvt/moments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <sstream>

#include "rvt/checks.h"
#include "rvt/quadrature.h"

namespace tremo::rvt {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Gauss-Kronrod steps one moment integral of a spectrum function may take (about 20 per panel
// of half a unit of ln f are usual).
constexpr int kFunctionBudget = 4000;

std::string fmt(double x) { return detail::number(x); }

// Breakpoints in u = ln f around an oscillator's resonance: the poles of |H|^2 lie at
// ln fn +- i asin(zeta), so the weight changes on the scale asin(zeta) there.
struct Resonance {
  std::array<double, 11> u{};
  int n = 0;
};

Resonance resonance_breaks(const Response& r) {
  Resonance res;
  if (!r.is_oscillator()) return res;
  const double un = std::log(r.frequency_hz), th = std::asin(r.damping);
  constexpr std::array<double, 11> k = {-16, -8, -4, -2, -1, 0, 1, 2, 4, 8, 16};
  for (double m : k) res.u[res.n++] = un + m * th;
  return res;
}

// Calls integrate(a, b) on [a, b] cut at the breakpoints inside it.
template <class G>
void split_at(const Resonance& res, double a, double b, G&& integrate) {
  double lo = a;
  for (int i = 0; i < res.n; ++i) {
    if (res.u[i] > lo && res.u[i] < b) {
      integrate(lo, res.u[i]);
      lo = res.u[i];
    }
  }
  integrate(lo, b);
}

// The four integrands 2 A^2 |H|^2 (2 pi f)^k f at u = ln f (k = 0, 1, 2, 4), from a2 = A(f)^2.
inline void moment_integrands(const Response& r, double f, double a2, detail::Vec<4>& out) {
  const double w = kTwoPi * f;
  const double base = 2.0 * a2 * response_weight(r, f) * f;
  out[0] = base;
  out[1] = base * w;
  out[2] = base * w * w;
  out[3] = out[2] * w * w;
}

Moments to_moments(const detail::Vec<4>& s) { return {s[0], s[1], s[2], s[3]}; }

double clamp_tol(double rel_tol) {
  if (!(rel_tol > 0)) throw ArgumentError("rel_tol must be > 0, not " + fmt(rel_tol) + ".");
  return std::max(rel_tol, 1e-13);
}


// ----- product integration of a sampled spectrum ------------------------------------------------
//
// In u = ln f the spectral weights S_e(u) = 2 (2 pi)^e A(f)^2 f^(1+e) (e = -2, -1, 0, 1, 2, 4) are
// exp(linear) on each interval. The plan is a binary tree over the intervals; each node holds, for
// its span [ua, ub] (centre c, half-width h, t = (u - c)/h), the integrals of S_e against the
// Lagrange polynomials of the Chebyshev points of degree kDegree on [-1, 1] (e = 0, 1, 2, 4), and
// f^2 at those points. A node whose span the oscillator weight W(u) is smooth enough on contributes
// sum_m g[e][m] W(u_m), exact but for the interpolation of W.

constexpr int kDegree = 10;
constexpr int kPoints = kDegree + 1;
using Coeffs = std::array<double, kPoints>;

// 1/k for the series below (k = 0 unused).
constexpr int kSeriesTerms = 120;  // enough for |s| <= 16 to 1e-18
constexpr std::array<double, kSeriesTerms + kPoints + 1> kReciprocals = [] {
  std::array<double, kSeriesTerms + kPoints + 1> r{};
  for (std::size_t k = 1; k < r.size(); ++k) r[k] = 1.0 / static_cast<double>(k);
  return r;
}();

// The integrals I_j(s) = int_{-1}^{1} e^(s t) t^j dt, j = 0..kDegree, times e^(-|s|).
void exp_moments(double s, Coeffs& out) {
  const double a = std::abs(s);
  if (a <= 16.0) {
    // series: I_j = sum over n with n + j even of 2 s^n / (n! (n + j + 1)), all terms of one sign
    // for s > 0 (s < 0 by I_j(-s) = (-1)^j I_j(s))
    out.fill(0.0);
    double term = 2.0;  // 2 a^n / n!
    for (int n = 0; n < kSeriesTerms; ++n) {
      for (int j = n % 2; j < kPoints; j += 2) out[j] += term * kReciprocals[n + j + 1];
      term *= a * kReciprocals[n + 1];
      if (term < 1e-17 * out[0]) break;
    }
    const double scale = std::exp(-a);
    for (double& v : out) v *= scale;
  } else {
    // upward recurrence, stable for j < |s|: I_j = (e^s - (-1)^j e^-s)/s - (j/s) I_{j-1}
    const double e2 = std::exp(-2.0 * a);
    out[0] = (1.0 - e2) / a;
    for (int j = 1; j < kPoints; ++j)
      out[j] = (1.0 - (j % 2 ? -e2 : e2)) / a - (j / a) * out[j - 1];
  }
  if (s < 0)
    for (int j = 1; j < kPoints; j += 2) out[j] = -out[j];
}

struct ChebyshevBasis {
  Coeffs x{};                             // the points cos((2m + 1) pi / (2 kPoints))
  std::array<Coeffs, kPoints> lagrange{};  // lagrange[m][j]: coefficient of t^j in l_m(t)
  std::array<Coeffs, kPoints> lagrange_t{};  // the same, [j][m]
  std::array<Coeffs, kPoints> binomial{};
  ChebyshevBasis() {
    for (int m = 0; m < kPoints; ++m) x[m] = std::cos((2 * m + 1) * std::numbers::pi / (2 * kPoints));
    for (int m = 0; m < kPoints; ++m) {
      Coeffs p{};
      p[0] = 1.0;
      double denom = 1.0;
      for (int k = 0; k < kPoints; ++k) {
        if (k == m) continue;
        for (int j = kDegree; j >= 1; --j) p[j] = p[j - 1] - x[k] * p[j];
        p[0] = -x[k] * p[0];
        denom *= x[m] - x[k];
      }
      for (int j = 0; j < kPoints; ++j) lagrange[m][j] = p[j] / denom;
    }
    for (int m = 0; m < kPoints; ++m)
      for (int j = 0; j < kPoints; ++j) lagrange_t[j][m] = lagrange[m][j];
    for (int j = 0; j < kPoints; ++j) {
      binomial[j][0] = binomial[j][j] = 1.0;
      for (int m = 1; m < j; ++m) binomial[j][m] = binomial[j - 1][m - 1] + binomial[j - 1][m];
    }
  }
};

// Leaves at most, so that the plan of a long spectrum (an FFT of a record) stays small: beyond
// 4,096 intervals a leaf holds several (its nodes take about 0.5 kB each).
constexpr int kMaxLeaves = 4096;

}  // namespace

struct SampledSpectrum::Plan {
  struct Node {
    double ua = 0, ub = 0;
    int left = -1, right = -1;  // children; -1 for a leaf
    int interval = 0, interval_end = 0;  // the intervals [interval, interval_end) of the span
    Coeffs f2{};                // f^2 at the Chebyshev points of the span
    std::array<Coeffs, 4> g{};  // integrals of S_e l_m over the span, e = 0, 1, 2, 4
  };
  std::vector<Node> nodes;          // nodes[0] is the root
  std::array<double, 6> totals{};   // integrals of S_e over the spectrum, e = -2, -1, 0, 1, 2, 4
};

namespace {

class PlanBuilder {
 public:
  PlanBuilder(const std::vector<double>& log_f, const std::vector<double>& log_a,
              const std::vector<double>& slope, SampledSpectrum::Plan& plan)
      : log_f_(log_f), log_a_(log_a), slope_(slope), plan_(plan),
        leaf_size_(std::max<int>(1, static_cast<int>(log_f.size() - 1) / kMaxLeaves)) {}

  // Builds the node over intervals [lo, hi) and returns its index; m receives its moments
  // int S_e t^j du (e = 0, 1, 2, 4) about its own centre.
  int build(int lo, int hi, std::array<Coeffs, 4>& m) {
    const int index = static_cast<int>(plan_.nodes.size());
    plan_.nodes.emplace_back();
    const double ua = log_f_[lo], ub = log_f_[hi];
    const double c = 0.5 * (ua + ub), h = 0.5 * (ub - ua);
    if (hi - lo == 1) {
      leaf_moments(lo, m);
    } else if (hi - lo <= leaf_size_) {
      // a leaf of several intervals (long spectra): their moments shifted to its centre
      for (auto& row : m) row.fill(0.0);
      std::array<Coeffs, 4> mi{};
      for (int i = lo; i < hi; ++i) {
        leaf_moments(i, mi);
        shift_into(mi, 0.5 * (log_f_[i + 1] - log_f_[i]) / h,
                   (0.5 * (log_f_[i] + log_f_[i + 1]) - c) / h, m);
      }
    } else {
      const int mid = lo + (hi - lo) / 2;
      std::array<Coeffs, 4> ml{}, mr{};
      const int l = build(lo, mid, ml);
      const int r = build(mid, hi, mr);
      for (auto& row : m) row.fill(0.0);
      shift_into(ml, 0.5 * (log_f_[mid] - ua) / h, (0.5 * (ua + log_f_[mid]) - c) / h, m);
      shift_into(mr, 0.5 * (ub - log_f_[mid]) / h, (0.5 * (log_f_[mid] + ub) - c) / h, m);
      plan_.nodes[index].left = l;
      plan_.nodes[index].right = r;
    }
    SampledSpectrum::Plan::Node& node = plan_.nodes[index];
    node.ua = ua;
    node.ub = ub;
    node.interval = lo;
    node.interval_end = hi;
    // f^2 = e^(2c) e^(+-2 h x_k): the points are symmetric about the centre
    const double fc2 = std::exp(2.0 * c);
    for (int k = 0; k < kPoints / 2; ++k) {
      const double e = std::exp(2.0 * h * basis_.x[k]);
      node.f2[k] = fc2 * e;
      node.f2[kDegree - k] = fc2 / e;
    }
    node.f2[kPoints / 2] = fc2;
    for (int e = 0; e < 4; ++e) {
      node.g[e].fill(0.0);
      for (int j = 0; j < kPoints; ++j) {
        const double mj = m[e][j];
        for (int k = 0; k < kPoints; ++k) node.g[e][k] += basis_.lagrange_t[j][k] * mj;
      }
    }
    return index;
  }

 private:
  // Moments of S_e over interval i about its centre; adds the plain integrals to the totals.
  void leaf_moments(int i, std::array<Coeffs, 4>& m) {
    for (auto& row : m) row.fill(0.0);
    if (!std::isfinite(log_a_[i]) || !std::isfinite(log_a_[i + 1])) return;
    const double ua = log_f_[i], ub = log_f_[i + 1];
    const double c = 0.5 * (ua + ub), h = 0.5 * (ub - ua);
    constexpr std::array<int, 6> exps = {-2, -1, 0, 1, 2, 4};
    for (int q = 0; q < 6; ++q) {
      const int e = exps[q];
      // S_e(c + h t) = exp(k0 + beta h t)
      const double beta = 2.0 * slope_[i] + 1.0 + e;
      const double k0 = std::log(2.0) + e * std::log(kTwoPi) + 2.0 * log_a_[i] +
                        2.0 * slope_[i] * (c - ua) + (1.0 + e) * c;
      Coeffs in{};
      exp_moments(beta * h, in);
      const double scale = h * std::exp(k0 + std::abs(beta * h));
      plan_.totals[q] += scale * in[0];
      const int slot = e == 4 ? 3 : e;
      if (e >= 0)
        for (int j = 0; j < kPoints; ++j) m[slot][j] = scale * in[j];
    }
  }

  // Adds moments about a child's centre to the parent's: t_parent = a t_child + b.
  void shift_into(const std::array<Coeffs, 4>& child, double a, double b,
                  std::array<Coeffs, 4>& parent) const {
    Coeffs ap{}, bp{};
    ap[0] = bp[0] = 1.0;
    for (int j = 1; j < kPoints; ++j) {
      ap[j] = ap[j - 1] * a;
      bp[j] = bp[j - 1] * b;
    }
    // shift[q][j] = C(j, q) a^q b^(j - q), zero for j < q; the inner loops run over j
    std::array<Coeffs, kPoints> shift{};
    for (int q = 0; q < kPoints; ++q)
      for (int j = q; j < kPoints; ++j) shift[q][j] = basis_.binomial[j][q] * ap[q] * bp[j - q];
    for (int e = 0; e < 4; ++e)
      for (int q = 0; q < kPoints; ++q) {
        const double c = child[e][q];
        for (int j = 0; j < kPoints; ++j) parent[e][j] += shift[q][j] * c;
      }
  }

  const std::vector<double>& log_f_;
  const std::vector<double>& log_a_;
  const std::vector<double>& slope_;
  SampledSpectrum::Plan& plan_;
  int leaf_size_;  // intervals a leaf holds at most
  ChebyshevBasis basis_;
};

// Whether W is interpolated to the accuracy over [ua, ub]: both poles (ln fn + i theta and
// ln fn + i (pi - theta)) lie outside the Bernstein ellipse of parameter rho_min of the span
// (sum of the distances to its ends at least 2 a_min h), and the span is at most h_max wide.
struct Acceptance {
  double un, y1, y2, a2, h_max;
  bool operator()(double ua, double ub) const {
    const double h = 0.5 * (ub - ua);
    if (h > h_max) return false;
    const double da = un - ua, db = un - ub, lim = a2 * h;
    const double d1 = std::sqrt(da * da + y1 * y1) + std::sqrt(db * db + y1 * y1);
    if (d1 < lim) return false;
    const double d2 = std::sqrt(da * da + y2 * y2) + std::sqrt(db * db + y2 * y2);
    return d2 >= lim;
  }
};

Acceptance acceptance(const Response& r, double rel_tol) {
  const double rho = std::pow(0.05 * rel_tol, -1.0 / kPoints);
  const double theta = std::asin(r.damping);
  // h_max keeps the e^(-4u) fall of W above resonance within the interpolation's reach.
  const double h_max = std::min(0.3, 0.5 * std::pow(4e6 * rel_tol, 1.0 / kPoints));
  return {std::log(r.frequency_hz), theta, std::numbers::pi - theta, rho + 1.0 / rho, h_max};
}

constexpr std::array<double, 5> kGl10Nodes = {0.14887433898163122, 0.43339539412924721,
                                              0.67940956829902444, 0.86506336668898454,
                                              0.97390652851717174};
constexpr std::array<double, 5> kGl10Weights = {0.29552422471475298, 0.26926671930999652,
                                                0.21908636251598201, 0.14945134915058036,
                                                0.066671344308688069};

}  // namespace

Response Response::oscillator(double period_s, double damping) {
  if (!(period_s > 0) || !std::isfinite(period_s))
    throw ArgumentError("period must be a finite number > 0 s, not " + fmt(period_s) + ".");
  detail::check_damping(damping);
  return {Motion::psa, 1.0 / period_s, damping};
}

double response_weight(const Response& r, double f) {
  switch (r.motion) {
    case Motion::pga:
      return 1.0;
    case Motion::pgv: {
      const double w = kTwoPi * f;
      return 1.0 / (w * w);
    }
    case Motion::psa: {
      const double fn = r.frequency_hz, d = fn * fn - f * f, e = 2.0 * r.damping * f * fn;
      return (fn * fn) * (fn * fn) / (d * d + e * e);
    }
  }
  return 0.0;
}

SampledSpectrum::SampledSpectrum(std::span<const double> freqs_hz, std::span<const double> fas) {
  detail::check_pair("freqs", freqs_hz.size(), "fas", fas.size(), "frequencies");
  const std::size_t n = freqs_hz.size();
  for (std::size_t i = 0; i < n; ++i) {
    const double f = freqs_hz[i], a = fas[i];
    if (!std::isfinite(f) || !(f > 0))
      throw ArgumentError("freqs[" + std::to_string(i) + "] must be a finite frequency > 0 Hz, not " +
                          fmt(f) + ".");
    if (i > 0 && !(f > freqs_hz[i - 1]))
      throw ArgumentError("freqs must be strictly increasing, but freqs[" + std::to_string(i) +
                          "] = " + fmt(f) + " follows " + fmt(freqs_hz[i - 1]) + ".");
    if (!std::isfinite(a) || a < 0)
      throw ArgumentError("fas[" + std::to_string(i) + "] must be a finite amplitude >= 0, not " +
                          fmt(a) + ".");
    if (a > 0) all_zero_ = false;
  }
  freqs_.assign(freqs_hz.begin(), freqs_hz.end());
  amps_.assign(fas.begin(), fas.end());
  log_f_.resize(n);
  log_a_.resize(n);
  slope_.assign(n - 1, 0.0);
  for (std::size_t i = 0; i < n; ++i) {
    log_f_[i] = std::log(freqs_[i]);
    log_a_[i] = amps_[i] > 0 ? std::log(amps_[i]) : -HUGE_VAL;
  }
  for (std::size_t i = 0; i + 1 < n; ++i)
    if (amps_[i] > 0 && amps_[i + 1] > 0)
      slope_[i] = (log_a_[i + 1] - log_a_[i]) / (log_f_[i + 1] - log_f_[i]);
  auto plan = std::make_shared<Plan>();
  plan->nodes.reserve(2 * std::min<std::size_t>(n, 4 * kMaxLeaves));
  std::array<Coeffs, 4> root{};
  PlanBuilder(log_f_, log_a_, slope_, *plan).build(0, static_cast<int>(n - 1), root);
  plan_ = std::move(plan);
}

double SampledSpectrum::amplitude(double f) const {
  if (!(f >= freqs_.front() && f <= freqs_.back())) return 0.0;
  const auto it = std::upper_bound(freqs_.begin(), freqs_.end(), f);
  std::size_t i = static_cast<std::size_t>(it - freqs_.begin());
  if (i == freqs_.size()) return amps_.back();
  i -= 1;
  if (f == freqs_[i]) return amps_[i];
  if (amps_[i] == 0 || amps_[i + 1] == 0) return 0.0;
  return std::exp(log_a_[i] + slope_[i] * (std::log(f) - log_f_[i]));
}

Moments moments(const SampledSpectrum& fas, const Response& r, double rel_tol) {
  rel_tol = clamp_tol(rel_tol);
  if (fas.all_zero_) return {};
  const SampledSpectrum::Plan& plan = *fas.plan_;
  const auto& t = plan.totals;  // e = -2, -1, 0, 1, 2, 4
  if (r.motion == Motion::pga) return {t[2], t[3], t[4], t[5]};
  if (r.motion == Motion::pgv) return {t[0], t[1], t[2], t[4]};
  const Acceptance accept = acceptance(r, rel_tol);
  const double inv_fn2 = 1.0 / (r.frequency_hz * r.frequency_hz);
  const double z2 = 4.0 * r.damping * r.damping;
  auto weight_of_f2 = [&](double f2) {
    const double q = f2 * inv_fn2, d = 1.0 - q;
    return 1.0 / (d * d + z2 * q);
  };
  detail::Vec<4> sum{};
  std::array<int, 128> stack;
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const SampledSpectrum::Plan::Node& node = plan.nodes[stack[--top]];
    if (accept(node.ua, node.ub)) {
      for (int k = 0; k < kPoints; ++k) {
        const double w = weight_of_f2(node.f2[k]);
        for (int e = 0; e < 4; ++e) sum[e] += node.g[e][k] * w;
      }
    } else if (node.left >= 0) {
      stack[top++] = node.right;
      stack[top++] = node.left;
    } else {
      // A leaf too wide for the resonance: Gauss-Legendre panels on the exact product of each of
      // its intervals, halved until each meets the acceptance and the spectrum's exponent varies
      // by at most 2 on it.
      for (int i = node.interval; i < node.interval_end; ++i) {
        if (!std::isfinite(fas.log_a_[i]) || !std::isfinite(fas.log_a_[i + 1])) continue;
        const double s = fas.slope_[i], la = fas.log_a_[i], u0 = fas.log_f_[i];
        const double beta = std::max(std::abs(2.0 * s + 1.0), std::abs(2.0 * s + 5.0));
        struct Panel {
          double a, b;
          int depth;
        };
        std::array<Panel, 64> panels;
        int np = 0;
        panels[np++] = {fas.log_f_[i], fas.log_f_[i + 1], 0};
        while (np > 0) {
          const Panel p = panels[--np];
          const double h = 0.5 * (p.b - p.a);
          if ((!accept(p.a, p.b) || beta * h > 2.0) && p.depth < 50) {
            const double m = 0.5 * (p.a + p.b);
            panels[np++] = {m, p.b, p.depth + 1};
            panels[np++] = {p.a, m, p.depth + 1};
            continue;
          }
          const double c = 0.5 * (p.a + p.b);
          for (int k = 0; k < 10; ++k) {
            const double u = k < 5 ? c - h * kGl10Nodes[k] : c + h * kGl10Nodes[k - 5];
            const double wq = kGl10Weights[k < 5 ? k : k - 5] * h;
            const double f = std::exp(u);
            const double a2 = std::exp(2.0 * (la + s * (u - u0)));
            detail::Vec<4> v;
            moment_integrands(r, f, a2, v);
            for (int e = 0; e < 4; ++e) sum[e] += wq * v[e];
          }
        }
      }
    }
  }
  return to_moments(sum);
}

Moments moments(SpectrumFunction fas, double f_lo, double f_hi, const Response& r,
                double rel_tol, std::span<const double> breakpoints_hz) {
  rel_tol = clamp_tol(rel_tol);
  for (std::size_t i = 0; i < breakpoints_hz.size(); ++i)
    if (!(breakpoints_hz[i] > 0) || (i > 0 && !(breakpoints_hz[i] > breakpoints_hz[i - 1])))
      throw ArgumentError("breakpoints must be strictly increasing frequencies > 0 Hz, but breakpoints[" +
                          std::to_string(i) + "] = " + fmt(breakpoints_hz[i]) + ".");
  if (!(f_lo >= 0) || !std::isfinite(f_lo))
    throw ArgumentError("f_lo must be a finite frequency >= 0 Hz, not " + fmt(f_lo) + ".");
  if (!(f_hi > f_lo) || !std::isfinite(f_hi))
    throw ArgumentError("f_hi must be a finite frequency above f_lo = " + fmt(f_lo) + " Hz, not " +
                        fmt(f_hi) + ".");
  const Resonance res = resonance_breaks(r);
  // Below f_split the integral is taken in f itself (so that f_lo may be 0), above it in ln f.
  const double f_split = f_lo > 0 ? f_lo : std::min(f_hi, 1e-2);
  auto in_f = [&](double f, detail::Vec<4>& out) {
    const double a = fas(f);
    moment_integrands(r, f, a * a, out);
    for (double& v : out) v /= f;
  };
  auto in_u = [&](double u, detail::Vec<4>& out) {
    const double f = std::exp(u);
    const double a = fas(f);
    moment_integrands(r, f, a * a, out);
  };
  const double ua = std::log(f_split), ub = std::log(f_hi);
  const int panels = std::max(1, static_cast<int>(std::ceil((ub - ua) / 0.5)));
  const double step = (ub - ua) / panels;
  auto for_pieces = [&](auto&& integrate_u) {
    for (int p = 0; p < panels; ++p) {
      const double a = ua + p * step, b = p + 1 == panels ? ub : ua + (p + 1) * step;
      double lo = a;
      for (double fb : breakpoints_hz) {
        const double u = std::log(fb);
        if (u > lo && u < b) {
          split_at(res, lo, u, integrate_u);
          lo = u;
        }
      }
      split_at(res, lo, b, integrate_u);
    }
  };
  detail::Vec<4> total{}, err{};
  if (f_split > f_lo) {
    const auto k = detail::gk15<4>(in_f, f_lo, f_split, err);
    for (int j = 0; j < 4; ++j) total[j] += k[j];
  }
  if (f_hi > f_split)
    for_pieces([&](double a, double b) {
      const auto k = detail::gk15<4>(in_u, a, b, err);
      for (int j = 0; j < 4; ++j) total[j] += k[j];
    });
  detail::Vec<4> sum{}, abs_u{}, abs_f{};
  for (int j = 0; j < 4; ++j) {
    abs_u[j] = 0.1 * rel_tol * total[j] / std::max(ub - ua, 1e-300);
    abs_f[j] = 0.01 * rel_tol * total[j] / std::max(f_split - f_lo, 1e-300);
  }
  int budget = kFunctionBudget;
  if (f_split > f_lo)
    detail::gk15_adaptive<4>(in_f, f_lo, f_split, 0.5 * rel_tol, abs_f, sum, budget);
  if (f_hi > f_split)
    for_pieces([&](double a, double b) {
      detail::gk15_adaptive<4>(in_u, a, b, 0.5 * rel_tol, abs_u, sum, budget);
    });
  return to_moments(sum);
}

}  // namespace tremo::rvt
