#include "rvt/peak_factors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>
#include <sstream>
#include <string>

#include "numerics/explog.h"
#include "rvt/checks.h"

#include "rvt/quadrature.h"

namespace tremo::rvt {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kEulerGamma = 0.5772;  // the constant of Davenport's form as it is used
constexpr double kMinCrossings = 1.33;
constexpr double kMinExtrema = 2.0;
constexpr double kPeakTol = 1e-7;
constexpr double kInfinity = std::numeric_limits<double>::infinity();

using detail::check_duration;

// The integral over [0, inf) of a survival function g (decreasing from 1 to 0) that falls from
// near 1 to near 0 around `mode` on the scale `width` and is negligible (below 1e-18) beyond
// x_max, to relative accuracy kPeakTol: Gauss-Kronrod panels placed on that scale, each halved
// further only while its error estimate exceeds its share of the tolerance.
template <class G>
double integrate_tail(G&& g, double mode, double width, double x_max) {
  auto f = [&](double x, detail::Vec<1>& out) { out[0] = g(x); };
  constexpr std::array<double, 9> kSteps = {-1e300, -4, -1.5, 0, 1.5, 4, 9, 16, 25};
  std::array<double, 11> b{};
  int n = 0;
  for (double k : kSteps) {
    const double x = std::clamp(mode + k * width, 0.0, x_max);
    if (n == 0 || x > b[n - 1]) b[n++] = x;
  }
  if (b[n - 1] < x_max) b[n++] = x_max;
  std::array<double, 10> value{}, error{};
  double total = 0;
  for (int p = 0; p + 1 < n; ++p) {
    detail::Vec<1> err{};
    value[p] = detail::gk15<1>(f, b[p], b[p + 1], err)[0];
    error[p] = err[0];
    total += value[p];
  }
  // each panel may miss an equal share of half the tolerance
  const double share = 0.5 * kPeakTol * total / (n - 1);
  const detail::Vec<1> abs_per_unit = {0.2 * share / x_max};
  double sum = 0;
  int budget = 400;
  for (int p = 0; p + 1 < n; ++p) {
    if (error[p] <= share) {
      sum += value[p];
      continue;
    }
    // the panel failed: its halves, each refined as it needs
    detail::Vec<1> part{};
    const double mid = 0.5 * (b[p] + b[p + 1]);
    detail::gk15_adaptive<1>(f, b[p], mid, 0.5 * kPeakTol, abs_per_unit, part, budget);
    detail::gk15_adaptive<1>(f, mid, b[p + 1], 0.5 * kPeakTol, abs_per_unit, part, budget);
    sum += part[0];
  }
  return sum;
}

// The same integral on the same panels by the 7-point Gauss rule alone, without error estimates
// or refinement: about half the evaluations of integrate_tail. On those panels the survival
// functions here are smooth enough that it stays within 2e-7 relative of the converged value
// over the counts and bandwidths of ground motions (checked in the tests against
// integrate_tail), enough for a peak factor stored in single precision. The survival function
// is evaluated at all the nodes at once: g(x, out, n) sets out[i] = g(x[i]) for i < n.
constexpr int kMaxGauss7Nodes = 7 * 14;
template <bool kSplitFirst, class G>
double integrate_tail_gauss7(G&& g, double mode, double width, double x_max) {
  constexpr std::array<double, 9> kSteps = {-1e300, -4, -1.5, 0, 1.5, 4, 9, 16, 25};
  std::array<double, kMaxGauss7Nodes> x{}, w{}, value{};
  int n = 0;
  double lo = 0;
  bool first = true;
  auto panel = [&](double a, double b) {
    const double c = 0.5 * (a + b), h = 0.5 * (b - a);
    x[n] = c, w[n++] = detail::kGaussWeights[3] * h;
    for (int i = 0; i < 3; ++i) {
      const double dx = h * detail::kKronrodNodes[2 * i + 1];
      x[n] = c - dx, w[n++] = detail::kGaussWeights[i] * h;
      x[n] = c + dx, w[n++] = detail::kGaussWeights[i] * h;
    }
  };
  for (double k : kSteps) {
    const double xk = std::clamp(mode + k * width, 0.0, x_max);
    if (first) {
      lo = xk, first = false;
    } else if (xk > lo) {
      if (kSplitFirst && lo == 0.0) {
        // from 0, where a narrow-band motion's Vanmarcke survival turns on as exp(-a/x): pieces
        // halving towards 0 (the CLH survival is smooth there)
        for (double q : {1.0 / 16, 1.0 / 8, 1.0 / 4, 1.0 / 2}) panel(lo, q * xk), lo = q * xk;
      }
      panel(lo, xk), lo = xk;
    }
  }
  if (lo < x_max) panel(lo, x_max);
  g(x.data(), value.data(), n);
  double sum = 0;
  for (int i = 0; i < n; ++i) sum += w[i] * value[i];
  return sum;
}

class Vanmarcke final : public PeakFactorMethod {
 public:
  std::string_view name() const override { return "vanmarcke"; }
  PeakFactorResult evaluate(const Moments& m, double duration, const Response&) const override {
    const Counts c = counts(m, duration);
    if (c.n_zero == 0) return {};
    const double nz = std::max(c.n_zero, kMinCrossings);
    return {vanmarcke_peak_factor(nz, c.delta), nz, c.n_extrema, c.delta};
  }
  PeakFactorResult evaluate_single(const Moments& m, double duration,
                                   const Response&) const override {
    const Counts c = counts(m, duration);
    if (c.n_zero == 0) return {};
    const double nz = std::max(c.n_zero, kMinCrossings);
    return {vanmarcke_peak_factor_single(nz, c.delta), nz, c.n_extrema, c.delta};
  }
};

class Clh final : public PeakFactorMethod {
 public:
  std::string_view name() const override { return "clh"; }
  PeakFactorResult evaluate(const Moments& m, double duration, const Response&) const override {
    const Counts c = counts(m, duration);
    if (c.n_extrema == 0) return {};
    const double ne = std::max(c.n_extrema, kMinExtrema);
    return {clh_peak_factor(ne, c.xi), c.n_zero, ne, c.xi};
  }
  PeakFactorResult evaluate_single(const Moments& m, double duration,
                                   const Response&) const override {
    const Counts c = counts(m, duration);
    if (c.n_extrema == 0) return {};
    const double ne = std::max(c.n_extrema, kMinExtrema);
    return {clh_peak_factor_single(ne, c.xi), c.n_zero, ne, c.xi};
  }
};

class Davenport final : public PeakFactorMethod {
 public:
  std::string_view name() const override { return "davenport"; }
  PeakFactorResult evaluate(const Moments& m, double duration, const Response&) const override {
    const Counts c = counts(m, duration);
    if (c.n_zero == 0) return {};
    const double nz = std::max(c.n_zero, kMinCrossings);
    return {davenport_peak_factor(nz), nz, c.n_extrema, c.delta};
  }
};

class Dk85 final : public PeakFactorMethod {
 public:
  std::string_view name() const override { return "dk85"; }
  PeakFactorResult evaluate(const Moments& m, double duration, const Response&) const override {
    const Counts c = counts(m, duration);
    if (c.n_zero == 0) return {};
    const double nz = std::max(c.n_zero, kMinCrossings);
    const double ne = std::max(dk85_equivalent_count(nz, c.delta), kMinCrossings);
    return {davenport_peak_factor(ne), nz, c.n_extrema, c.delta};
  }
};

class ToroMcGuire final : public PeakFactorMethod {
 public:
  std::string_view name() const override { return "toro-mcguire"; }
  PeakFactorResult evaluate(const Moments& m, double duration, const Response& r) const override {
    const Counts c = counts(m, duration);
    if (c.n_zero == 0) return {};
    const double nz = std::max(c.n_zero, kMinCrossings);
    const double ne = std::max(toro_mcguire_equivalent_count(nz, c.delta), kMinCrossings);
    double pf = davenport_peak_factor(ne);
    if (r.is_oscillator())
      pf *= toro_mcguire_nonstationarity(r.frequency_hz, r.damping, duration);
    return {pf, nz, c.n_extrema, c.delta};
  }
};

const Vanmarcke kVanmarcke;
const Clh kClh;
const Davenport kDavenport;
const Dk85 kDk85;
const ToroMcGuire kToroMcGuire;
constexpr std::array<const PeakFactorMethod*, 5> kMethods = {&kVanmarcke, &kClh, &kDavenport,
                                                            &kDk85, &kToroMcGuire};
constexpr std::array<std::string_view, 5> kNames = {"vanmarcke", "clh", "davenport", "dk85",
                                                    "toro-mcguire"};

}  // namespace

Counts counts(const Moments& m, double duration) {
  check_duration(duration);
  Counts c;
  if (!(m.m0 > 0 && m.m2 > 0 && m.m4 > 0)) return c;
  c.n_zero = duration * std::sqrt(m.m2 / m.m0) / kPi;
  c.n_extrema = duration * std::sqrt(m.m4 / m.m2) / kPi;
  // Ratios before products: m0 m2 and m0 m4 leave the double range for spectra of amplitude
  // below about 1e-80 or above 1e75, while the ratios are those of the shape alone.
  const double a = 1.0 - (m.m1 / m.m0) * (m.m1 / m.m2);
  c.delta = a > 0 ? std::sqrt(a) : 0.0;
  c.xi = std::min(1.0, m.m2 / (std::sqrt(m.m0) * std::sqrt(m.m4)));
  return c;
}

namespace {

template <bool kSingle>
double vanmarcke_integral(double n_zero, double delta) {
  const double c = std::sqrt(kPi / 2) * std::pow(delta, 1.2);
  // 1 - F(x) = e^(-x^2/2) - (1 - e^(-x^2/2)) expm1(-N (1 - e^(-c x)) / (e^(x^2/2) - 1)), both
  // terms >= 0, so the tail keeps its relative precision.
  auto survival = [&](double x) {
    if (x <= 0) return 1.0;
    const double em = std::expm1(-0.5 * x * x);  // e^(-x^2/2) - 1
    const double m = 1.0 + em, r = -em / m;        // r = e^(x^2/2) - 1
    const double q = -std::expm1(-c * x);
    return m + em * std::expm1(-n_zero * q / r);
  };
  const double x_max = std::sqrt(2.0 * (std::log1p(std::max(n_zero, 0.0)) + 42.0));
  // The median of the peak, from the Gumbel form of F with the count N (1 - e^(-c x)).
  double mode = std::sqrt(2.0 * std::log(std::max(n_zero, 1.5)));
  for (int i = 0; i < 3; ++i) {
    const double n_eff = n_zero * -std::expm1(-c * mode) / std::numbers::ln2;
    mode = n_eff > 2.0 ? std::sqrt(2.0 * std::log(n_eff)) : 1.18;
  }
  const double width = 1.0 / std::max(mode, 1.0);
  if constexpr (kSingle) {
    // The same survival from exponentials evaluated together: e^y - 1 in place of expm1(y)
    // loses digits only where the terms are far below the integral's resolution (an absolute
    // error of about 1e-16 in each term; relative 1e-16/x^2 in e^(x^2/2) - 1, whose error moves
    // the survival only where it is 1 to within far less).
    auto batch = [&](const double* x, double* out, int n) {
      std::array<double, 2 * kMaxGauss7Nodes> e{};
      for (int i = 0; i < n; ++i) e[i] = -0.5 * x[i] * x[i], e[n + i] = -c * x[i];
      elem::exp_n(e.data(), e.data(), static_cast<std::size_t>(2 * n));
      std::array<double, kMaxGauss7Nodes> y{};
      for (int i = 0; i < n; ++i) {
        const double m = e[i], em = m - 1.0, r = -em / m, q = 1.0 - e[n + i];
        y[i] = q == 0.0 ? 0.0 : -n_zero * q / r;  // -inf where r rounds to 0
      }
      elem::exp_n(y.data(), y.data(), static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        const double m = e[i];
        out[i] = x[i] <= 0 ? 1.0 : m + (m - 1.0) * (y[i] - 1.0);
      }
    };
    return integrate_tail_gauss7<true>(batch, mode, width, x_max);
  }
  return integrate_tail(survival, mode, width, x_max);
}

template <bool kSingle>
double clh_integral(double n_extrema, double xi, double z_limit) {
  xi = std::clamp(xi, 0.0, 1.0);
  auto survival = [&](double z) {
    const double e = xi * std::exp(-z * z);
    return e >= 1.0 ? 1.0 : -std::expm1(n_extrema * std::log1p(-e));
  };
  const double z_max = std::min(clh_tail_end(n_extrema, xi), z_limit);
  if (!(z_max > 0.0)) return 0.0;
  // in z the fall is at sqrt(ln(N xi)) on the scale 1/(2 sqrt(ln(N xi)))
  const double mode = std::sqrt(std::log(std::max(n_extrema * xi / std::numbers::ln2, 1.5)));
  const double width = 0.5 / std::max(mode, 0.5);
  if constexpr (kSingle) {
    // The same survival from logarithms and exponentials evaluated together: log(1 - e) in
    // place of log1p(-e) and 1 - e^y in place of -expm1(y) err by about 1e-16 N absolute, far
    // below the integral's resolution for the counts of ground motions.
    auto batch = [&](const double* z, double* out, int n) {
      std::array<double, kMaxGauss7Nodes> e{};
      for (int i = 0; i < n; ++i) e[i] = -z[i] * z[i];
      elem::exp_n(e.data(), e.data(), static_cast<std::size_t>(n));
      std::array<double, kMaxGauss7Nodes> y{};
      for (int i = 0; i < n; ++i) e[i] *= xi, y[i] = e[i] < 1.0 ? 1.0 - e[i] : 1.0;
      elem::log_n(y.data(), y.data(), static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) y[i] *= n_extrema;
      elem::exp_n(y.data(), y.data(), static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) out[i] = e[i] < 1.0 ? 1.0 - y[i] : 1.0;
    };
    return std::numbers::sqrt2 * integrate_tail_gauss7<false>(batch, mode, width, z_max);
  }
  return std::numbers::sqrt2 * integrate_tail(survival, mode, width, z_max);
}

}  // namespace

double vanmarcke_peak_factor(double n_zero, double delta) {
  return vanmarcke_integral<false>(n_zero, delta);
}
double clh_tail_end(double n_extrema, double xi) {
  return std::sqrt(std::log1p(std::max(n_extrema * std::clamp(xi, 0.0, 1.0), 0.0)) + 42.0);
}
double clh_peak_factor(double n_extrema, double xi) {
  return clh_integral<false>(n_extrema, xi, kInfinity);
}
double vanmarcke_peak_factor_single(double n_zero, double delta) {
  return vanmarcke_integral<true>(n_zero, delta);
}
double clh_peak_factor_single(double n_extrema, double xi) {
  return clh_integral<true>(n_extrema, xi, kInfinity);
}
double clh_peak_factor_single(double n_extrema, double xi, double z_limit) {
  return clh_integral<true>(n_extrema, xi, z_limit);
}

double davenport_peak_factor(double n) {
  const double x = std::sqrt(2.0 * std::log(n));
  return x + kEulerGamma / x;
}

double dk85_equivalent_count(double n_zero, double delta) {
  if (delta <= 0.1) return std::max(2.1, 2.0 * delta * n_zero);
  if (delta <= 0.69) return (1.63 * std::pow(delta, 0.45) - 0.38) * n_zero;
  return n_zero;
}

double toro_mcguire_equivalent_count(double n_zero, double delta) {
  return n_zero * (1.63 * std::pow(delta, 0.45) - 0.38);
}

double toro_mcguire_nonstationarity(double frequency_hz, double damping, double duration) {
  const double e = -4.0 * kPi * damping * frequency_hz * duration;
  return e < -10.0 ? 1.0 : std::sqrt(-std::expm1(e));
}

const PeakFactorMethod& peak_factor_method(std::string_view name) {
  for (const PeakFactorMethod* m : kMethods)
    if (m->name() == name) return *m;
  std::string known;
  for (std::string_view n : kNames) known += (known.empty() ? "" : ", ") + std::string(n);
  throw ArgumentError("peak_factor must be one of " + known + ", not '" + std::string(name) +
                      "'.");
}

std::span<const std::string_view> peak_factor_names() { return kNames; }

}  // namespace tremo::rvt
