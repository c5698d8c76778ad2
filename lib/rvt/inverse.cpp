#include "rvt/inverse.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <sstream>

#include "rvt/checks.h"

namespace tremo::rvt {
namespace {

constexpr double kLn10 = std::numbers::ln10;
constexpr double kReach = 10.0;  // the spectrum extends a decade beyond the control points
constexpr double kForwardTol = 1e-8;
constexpr double kStep = 1e-4;   // finite-difference step in ln A

std::string fmt(double x) { return detail::number(x); }

// The curve through the control points (ln A = la at ln f = lf, ascending): a cubic in ln A over
// ln f on each interval whose slopes at the points follow the shape of the points (a limited
// weighted mean of the neighbouring secants: flat at a local peak or trough, between the secants
// elsewhere), so the curve is monotone wherever the points are and overshoots none of them; power
// laws beyond the ends whose slopes continue the outermost intervals (held to [0, 2] below and
// to at most 0 above) and are the curve's slopes at its ends; zero a decade beyond each end.
class ControlCurve {
 public:
  explicit ControlCurve(std::span<const double> lf) : lf_(lf.begin(), lf.end()) {}

  std::size_t size() const { return lf_.size(); }
  double reach_lo() const { return lf_.front() - kLn10; }
  double reach_hi() const { return lf_.back() + kLn10; }

  // The slopes at the control points for ln A = la (d[0] and d[n-1]: the extrapolations').
  void slopes(std::span<const double> la, std::vector<double>& d) const {
    const std::size_t n = lf_.size();
    d.resize(n);
    auto secant = [&](std::size_t k) { return (la[k + 1] - la[k]) / (lf_[k + 1] - lf_[k]); };
    d[0] = std::clamp(secant(0), 0.0, 2.0);
    d[n - 1] = std::min(secant(n - 2), 0.0);
    for (std::size_t k = 1; k + 1 < n; ++k) {
      const double h0 = lf_[k] - lf_[k - 1], h1 = lf_[k + 1] - lf_[k];
      const double s0 = secant(k - 1), s1 = secant(k);
      if (s0 * s1 <= 0) {
        d[k] = 0;
        continue;
      }
      const double mean = (s0 * h1 + s1 * h0) / (h0 + h1);
      d[k] = std::copysign(std::min({std::abs(s0), std::abs(s1), 0.5 * std::abs(mean)}), s0) * 2;
    }
  }

  // ln A at ln f = u (inside the reach) on interval k (the index of the control point at or
  // below u; n - 1 above the last, and below the first the extrapolation).
  double value(std::span<const double> la, std::span<const double> d, std::size_t k,
               double u) const {
    const std::size_t n = lf_.size();
    if (u <= lf_[0]) return la[0] + d[0] * (u - lf_[0]);
    if (k + 1 >= n) return la[n - 1] + d[n - 1] * (u - lf_[n - 1]);
    const double h = lf_[k + 1] - lf_[k], t = (u - lf_[k]) / h;
    const double t2 = t * t, t3 = t2 * t;
    return (2 * t3 - 3 * t2 + 1) * la[k] + (t3 - 2 * t2 + t) * h * d[k] +
           (3 * t2 - 2 * t3) * la[k + 1] + (t3 - t2) * h * d[k + 1];
  }

  // The interval of u (see value).
  std::size_t interval(double u) const {
    const auto it = std::upper_bound(lf_.begin(), lf_.end(), u);
    return it == lf_.begin() ? 0 : static_cast<std::size_t>(it - lf_.begin()) - 1;
  }

 private:
  std::vector<double> lf_;
};

// The curve sampled at fixed frequencies: the amplitudes at ln f = u (within the reach: zero
// beyond it).
class CurveSampler {
 public:
  CurveSampler(const ControlCurve& curve, std::span<const double> freqs) : curve_(curve) {
    const double lo = std::exp(curve.reach_lo()) * (1 - 1e-12);
    const double hi = std::exp(curve.reach_hi()) * (1 + 1e-12);
    for (double f : freqs) {
      const double u = std::log(f);
      u_.push_back(u);
      k_.push_back(curve.interval(u));
      inside_.push_back(f >= lo && f <= hi);
    }
  }

  void sample(std::span<const double> la, std::vector<double>& a) {
    curve_.slopes(la, d_);
    a.resize(u_.size());
    for (std::size_t i = 0; i < u_.size(); ++i)
      a[i] = inside_[i] ? std::exp(curve_.value(la, d_, k_[i], u_[i])) : 0.0;
  }

 private:
  const ControlCurve& curve_;
  std::vector<double> u_;
  std::vector<std::size_t> k_;
  std::vector<char> inside_;
  std::vector<double> d_;
};

// The frequencies of the returned spectrum: 50 a decade over the reach, with the control points
// and the reach's ends.
std::vector<double> default_grid(std::span<const double> control_freqs) {
  const double lo = std::log10(control_freqs.front() / kReach);
  const double hi = std::log10(control_freqs.back() * kReach);
  const int count = std::max(2, static_cast<int>(std::ceil((hi - lo) * 50.0)) + 1);
  std::vector<double> grid, out;
  for (int i = 0; i < count; ++i) grid.push_back(std::pow(10.0, lo + (hi - lo) * i / (count - 1)));
  grid.front() = control_freqs.front() / kReach;
  grid.back() = control_freqs.back() * kReach;
  grid.insert(grid.end(), control_freqs.begin(), control_freqs.end());
  std::sort(grid.begin(), grid.end());
  for (double g : grid)
    if (out.empty() || g > out.back() * (1 + 1e-9)) out.push_back(g);
  return out;
}

// Solves the symmetric positive definite system m x = b (m n x n, row-major) in place into b.
bool cholesky_solve(std::vector<double>& m, std::vector<double>& b, std::size_t n) {
  for (std::size_t j = 0; j < n; ++j) {
    double d = m[j * n + j];
    for (std::size_t k = 0; k < j; ++k) d -= m[j * n + k] * m[j * n + k];
    if (!(d > 0)) return false;
    d = std::sqrt(d);
    m[j * n + j] = d;
    for (std::size_t i = j + 1; i < n; ++i) {
      double s = m[i * n + j];
      for (std::size_t k = 0; k < j; ++k) s -= m[i * n + k] * m[j * n + k];
      m[i * n + j] = s / d;
    }
  }
  for (std::size_t i = 0; i < n; ++i) {
    double s = b[i];
    for (std::size_t k = 0; k < i; ++k) s -= m[i * n + k] * b[k];
    b[i] = s / m[i * n + i];
  }
  for (std::size_t i = n; i-- > 0;) {
    double s = b[i];
    for (std::size_t k = i + 1; k < n; ++k) s -= m[k * n + i] * b[k];
    b[i] = s / m[i * n + i];
  }
  return true;
}

// The fit: ln PSA at the control periods of the curve through ln A = la, sampled on the grid the
// spectrum is returned on (within the control points; beyond them the power laws, exact between
// the reach's ends).
class Problem {
 public:
  Problem(std::vector<double> lf, std::vector<double> target, double duration,
          const InverseSettings& s)
      : lf_(std::move(lf)), target_(std::move(target)), duration_(duration), s_(s), curve_(lf_),
        grid_(fit_grid()), sampler_(curve_, grid_) {
    rv_.peak_factor = s.peak_factor;
    rv_.correction = s.correction;
    rv_.rel_tol = kForwardTol;
    ln_target_.resize(target_.size());
    for (std::size_t i = 0; i < target_.size(); ++i) ln_target_[i] = std::log(target_[i]);
  }

  // ln PSA at the control periods of the spectrum with ln A = la.
  void forward(std::span<const double> la, std::vector<double>& out) {
    sampler_.sample(la, a_);
    const SampledSpectrum spectrum(grid_, a_);
    out.resize(lf_.size());
    for (std::size_t i = 0; i < lf_.size(); ++i) {
      const RvValue v =
          rv_value(spectrum, duration_, Response::oscillator(std::exp(-lf_[i]), s_.damping), rv_);
      out[i] = v.status == Status::ok && v.value > 0 ? std::log(v.value) : -1e3;
    }
  }

  std::size_t size() const { return lf_.size(); }
  const std::vector<double>& lf() const { return lf_; }
  const std::vector<double>& ln_target() const { return ln_target_; }
  const ControlCurve& curve() const { return curve_; }

 private:
  // the returned grid within the control points, and the reach's ends
  std::vector<double> fit_grid() const {
    std::vector<double> cf(lf_.size());
    for (std::size_t k = 0; k < lf_.size(); ++k) cf[k] = std::exp(lf_[k]);
    const std::vector<double> all = default_grid(cf);
    std::vector<double> g = {all.front()};
    for (double f : all)
      if (f >= cf.front() * (1 - 1e-9) && f <= cf.back() * (1 + 1e-9)) g.push_back(f);
    g.push_back(all.back());
    return g;
  }

  std::vector<double> lf_, target_, ln_target_;
  double duration_;
  const InverseSettings& s_;
  RvSettings rv_;
  ControlCurve curve_;
  std::vector<double> grid_, a_;
  CurveSampler sampler_;
};

double max_misfit(std::span<const double> ln_psa, std::span<const double> ln_target) {
  double worst = 0;
  for (std::size_t i = 0; i < ln_psa.size(); ++i)
    worst = std::max(worst, std::abs(std::expm1(ln_psa[i] - ln_target[i])));
  return worst;
}

}  // namespace

std::vector<double> spectrum_from_control(std::span<const double> control_freqs,
                                          std::span<const double> control_fas,
                                          std::span<const double> freqs) {
  const std::size_t n = control_freqs.size();
  std::vector<double> lf(n), la(n), out;
  for (std::size_t i = 0; i < n; ++i) {
    lf[i] = std::log(control_freqs[i]);
    la[i] = std::log(control_fas[i]);
  }
  const ControlCurve curve(lf);
  CurveSampler(curve, freqs).sample(la, out);
  return out;
}

InverseResult inverse_rvt(std::span<const double> periods, std::span<const double> psa,
                          double duration, const InverseSettings& s) {
  detail::check_pair("periods", periods.size(), "psa", psa.size(), "periods");
  detail::check_duration(duration);
  detail::check_damping(s.damping);
  if (!(s.tolerance > 0)) throw ArgumentError("tolerance must be > 0, not " + fmt(s.tolerance) + ".");
  const std::size_t n = periods.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!(periods[i] > 0) || !std::isfinite(periods[i]))
      throw ArgumentError("periods[" + std::to_string(i) + "] must be a finite period > 0 s, not " +
                          fmt(periods[i]) + ".");
    if (!(psa[i] > 0) || !std::isfinite(psa[i]))
      throw ArgumentError("psa[" + std::to_string(i) + "] must be a finite PSA > 0, not " +
                          fmt(psa[i]) + ".");
  }
  for (std::size_t i = 0; i < s.freqs.size(); ++i)
    if (!(s.freqs[i] > 0) || (i > 0 && !(s.freqs[i] > s.freqs[i - 1])))
      throw ArgumentError("freqs must be strictly increasing frequencies > 0 Hz, but freqs[" +
                          std::to_string(i) + "] = " + fmt(s.freqs[i]) + ".");
  // the control points in ascending frequency
  std::vector<std::size_t> order(n);
  std::iota(order.begin(), order.end(), 0);
  std::sort(order.begin(), order.end(), [&](auto x, auto y) { return periods[x] > periods[y]; });
  std::vector<double> lf(n), target(n);
  for (std::size_t k = 0; k < n; ++k) {
    lf[k] = -std::log(periods[order[k]]);
    target[k] = psa[order[k]];
    if (k > 0 && !(lf[k] > lf[k - 1]))
      throw ArgumentError("periods must not repeat, but " + fmt(periods[order[k]]) +
                          " s is given twice.");
  }
  Problem p(lf, target, duration, s);
  const std::vector<double>& lt = p.ln_target();

  // Vanmarcke's narrow-band start: A = PSA / pf sqrt(2 zeta D_rms / (pi fn)), pf from the
  // oscillator's crossings over D.
  std::vector<double> la(n);
  for (std::size_t k = 0; k < n; ++k) {
    const double fn = std::exp(lf[k]);
    const double pf = davenport_peak_factor(std::max(2.0 * fn * duration, 1.33));
    const double to = 1.0 / (2.0 * std::numbers::pi * s.damping * fn);
    la[k] = lt[k] - std::log(pf) + 0.5 * std::log(2.0 * s.damping * (duration + to) /
                                                 (std::numbers::pi * fn));
  }

  // the smoothness operator: second differences of ln A per unit ln f, at the inner points
  auto smooth_grad = [&](std::span<const double> x, std::vector<double>& dtdx,
                         std::vector<double>& dtd) {
    dtdx.assign(n, 0.0);
    dtd.assign(n * n, 0.0);
    for (std::size_t k = 1; k + 1 < n; ++k) {
      const double h1 = lf[k] - lf[k - 1], h2 = lf[k + 1] - lf[k];
      const double c[3] = {1.0 / h1, -(1.0 / h1 + 1.0 / h2), 1.0 / h2};
      const double d = c[0] * x[k - 1] + c[1] * x[k] + c[2] * x[k + 1];
      for (int a = 0; a < 3; ++a) {
        dtdx[k - 1 + a] += c[a] * d;
        for (int b = 0; b < 3; ++b) dtd[(k - 1 + a) * n + (k - 1 + b)] += c[a] * c[b];
      }
    }
  };
  auto smooth_cost = [&](std::span<const double> x) {
    double sum = 0;
    for (std::size_t k = 1; k + 1 < n; ++k) {
      const double h1 = lf[k] - lf[k - 1], h2 = lf[k + 1] - lf[k];
      const double d = (x[k + 1] - x[k]) / h2 - (x[k] - x[k - 1]) / h1;
      sum += d * d;
    }
    return sum;
  };

  std::vector<double> y, y_try, la_try(n), jac(n * n), m(n * n), rhs(n), dtdx, dtd, yj;
  p.forward(la, y);
  double weight = 1e-3, mu = 1e-3;
  auto cost = [&](const std::vector<double>& yy, std::span<const double> x) {
    double c = 0;
    for (std::size_t i = 0; i < n; ++i) c += (yy[i] - lt[i]) * (yy[i] - lt[i]);
    return c + weight * smooth_cost(x);
  };
  InverseResult out;
  int it = 0;
  bool fresh = false;     // the Jacobian was just computed by differences
  bool renew = true;      // the Jacobian is to be computed by differences
  for (; it < s.max_iterations && max_misfit(y, lt) > s.tolerance; ++it) {
    // the Jacobian d ln PSA_i / d ln A_j by forward differences at the start and whenever a
    // Broyden-updated one fails to give a step or gives one that cuts the misfit by less than
    // half; Broyden's rank-one update after each step
    if (renew) {
      for (std::size_t j = 0; j < n; ++j) {
        la_try = la;
        la_try[j] += kStep;
        p.forward(la_try, yj);
        for (std::size_t i = 0; i < n; ++i) jac[i * n + j] = (yj[i] - y[i]) / kStep;
      }
      fresh = true;
    }
    smooth_grad(la, dtdx, dtd);
    const double c0 = cost(y, la);
    bool accepted = false;
    double c1 = c0;
    for (int attempt = 0; attempt < 12 && !accepted; ++attempt) {
      double diag_max = 0;
      for (std::size_t a = 0; a < n; ++a) {
        for (std::size_t b = 0; b < n; ++b) {
          double v = 0;
          for (std::size_t i = 0; i < n; ++i) v += jac[i * n + a] * jac[i * n + b];
          m[a * n + b] = v + weight * dtd[a * n + b];
        }
        diag_max = std::max(diag_max, m[a * n + a]);
        double g = 0;
        for (std::size_t i = 0; i < n; ++i) g += jac[i * n + a] * (lt[i] - y[i]);
        rhs[a] = g - weight * dtdx[a];
      }
      for (std::size_t a = 0; a < n; ++a) m[a * n + a] += mu * (m[a * n + a] + 1e-6 * diag_max);
      if (!cholesky_solve(m, rhs, n)) {
        mu *= 4;
        continue;
      }
      for (std::size_t a = 0; a < n; ++a) la_try[a] = la[a] + std::clamp(rhs[a], -3.0, 3.0);
      p.forward(la_try, y_try);
      c1 = cost(y_try, la_try);
      if (c1 < c0) {
        // Broyden: J += (dy - J dx) dx^T / (dx^T dx)
        double dx2 = 0;
        for (std::size_t a = 0; a < n; ++a) dx2 += (la_try[a] - la[a]) * (la_try[a] - la[a]);
        if (dx2 > 0)
          for (std::size_t i = 0; i < n; ++i) {
            double jdx = 0;
            for (std::size_t a = 0; a < n; ++a) jdx += jac[i * n + a] * (la_try[a] - la[a]);
            const double r = (y_try[i] - y[i] - jdx) / dx2;
            for (std::size_t a = 0; a < n; ++a) jac[i * n + a] += r * (la_try[a] - la[a]);
          }
        la = la_try;
        y = y_try;
        mu = std::max(mu / 3, 1e-9);
        accepted = true;
      } else {
        mu *= 4;
      }
    }
    weight = std::max(weight * 0.1, 1e-12);
    if (!accepted && fresh) break;  // no step lowers the misfit: the best fit is reached
    renew = !fresh && (!accepted || c1 > 0.25 * c0);
    fresh = false;
  }

  out.iterations = it;
  out.control_freqs.resize(n);
  out.control_fas.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    out.control_freqs[k] = std::exp(lf[k]);
    out.control_fas[k] = std::exp(la[k]);
  }
  if (s.freqs.empty())
    out.freqs = default_grid(out.control_freqs);
  else
    out.freqs.assign(s.freqs.begin(), s.freqs.end());
  out.fas = spectrum_from_control(out.control_freqs, out.control_fas, out.freqs);
  out.periods.assign(periods.begin(), periods.end());
  out.target.assign(psa.begin(), psa.end());
  out.achieved.resize(n);
  out.misfit.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    const std::size_t i = order[k];
    out.achieved[i] = std::exp(y[k]);
    out.misfit[i] = std::expm1(y[k] - lt[k]);
    out.max_misfit = std::max(out.max_misfit, std::abs(out.misfit[i]));
  }
  for (std::size_t i = 0; i < n; ++i)
    if (std::abs(out.misfit[i]) > s.tolerance) out.unmet.push_back(i);
  out.converged = out.unmet.empty();
  return out;
}

}  // namespace tremo::rvt
