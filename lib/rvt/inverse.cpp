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
// Control points at the top whose amplitudes move the targets' ln PSA by less than kSeen (the
// norm of their Jacobian columns) are held not to rise above the point below them.
constexpr double kSeen = 0.02;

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

// The returned grid within the target frequencies (ln f = lf, ascending), and the reach's ends.
std::vector<double> fit_grid(std::span<const double> lf) {
  std::vector<double> cf(lf.size());
  for (std::size_t k = 0; k < lf.size(); ++k) cf[k] = std::exp(lf[k]);
  const std::vector<double> all = default_grid(cf);
  std::vector<double> g = {all.front()};
  for (double f : all)
    if (f >= cf.front() * (1 - 1e-9) && f <= cf.back() * (1 + 1e-9)) g.push_back(f);
  g.push_back(all.back());
  return g;
}

// The forward problem: ln PSA at the target periods (ln fn = lf) of the curve through the
// control points (ln f = knots: the target frequencies, perhaps with points between them) with
// ln A = la there, sampled on `grid` (within the targets the grid the spectrum is returned on;
// beyond them the power laws, exact between the reach's ends).
class Problem {
 public:
  Problem(std::span<const double> lf, std::span<const double> knots, std::span<const double> grid,
          double duration, const InverseSettings& s)
      : lf_(lf.begin(), lf.end()), grid_(grid.begin(), grid.end()), duration_(duration),
        damping_(s.damping), curve_(knots), sampler_(curve_, grid_) {
    rv_.peak_factor = s.peak_factor;
    rv_.correction = s.correction;
    rv_.rel_tol = kForwardTol;
  }

  void forward(std::span<const double> la, std::vector<double>& out) {
    sampler_.sample(la, a_);
    const SampledSpectrum spectrum(grid_, a_);
    out.resize(lf_.size());
    for (std::size_t i = 0; i < lf_.size(); ++i) {
      const RvValue v =
          rv_value(spectrum, duration_, Response::oscillator(std::exp(-lf_[i]), damping_), rv_);
      out[i] = v.status == Status::ok && v.value > 0 ? std::log(v.value) : -1e3;
    }
  }

  const ControlCurve& curve() const { return curve_; }

 private:
  std::vector<double> lf_, grid_;
  double duration_, damping_;
  RvSettings rv_;
  ControlCurve curve_;
  CurveSampler sampler_;
  std::vector<double> a_;
};

double max_misfit(std::span<const double> ln_psa, std::span<const double> ln_target) {
  double worst = 0;
  for (std::size_t i = 0; i < ln_psa.size(); ++i)
    worst = std::max(worst, std::abs(std::expm1(ln_psa[i] - ln_target[i])));
  return worst;
}

// Levenberg-Marquardt steps in ln A at the control points `knots` from la (with y = ln PSA
// there) toward ln PSA = lt, until every misfit is within the tolerance, `max_iterations` pass,
// no step lowers the cost or, with `until_stall`, ten passes have not halved the misfit. The
// smoothness weight starts at `weight` and falls tenfold a pass. Returns the passes made.
int fit(Problem& p, std::span<const double> knots, std::span<const double> lt, double tolerance,
        int max_iterations, bool until_stall, double weight, std::vector<double>& la,
        std::vector<double>& y) {
  const std::size_t n = lt.size(), m = knots.size();
  // the smoothness operator: second differences of ln A per unit ln f, at the inner points
  auto smooth_grad = [&](std::span<const double> x, std::vector<double>& dtdx,
                         std::vector<double>& dtd) {
    dtdx.assign(m, 0.0);
    dtd.assign(m * m, 0.0);
    for (std::size_t k = 1; k + 1 < m; ++k) {
      const double h1 = knots[k] - knots[k - 1], h2 = knots[k + 1] - knots[k];
      const double c[3] = {1.0 / h1, -(1.0 / h1 + 1.0 / h2), 1.0 / h2};
      const double d = c[0] * x[k - 1] + c[1] * x[k] + c[2] * x[k + 1];
      for (int a = 0; a < 3; ++a) {
        dtdx[k - 1 + a] += c[a] * d;
        for (int b = 0; b < 3; ++b) dtd[(k - 1 + a) * m + (k - 1 + b)] += c[a] * c[b];
      }
    }
  };
  auto smooth_cost = [&](std::span<const double> x) {
    double sum = 0;
    for (std::size_t k = 1; k + 1 < m; ++k) {
      const double h1 = knots[k] - knots[k - 1], h2 = knots[k + 1] - knots[k];
      const double d = (x[k + 1] - x[k]) / h2 - (x[k] - x[k - 1]) / h1;
      sum += d * d;
    }
    return sum;
  };
  auto cost = [&](const std::vector<double>& yy, std::span<const double> x) {
    double c = 0;
    for (std::size_t i = 0; i < n; ++i) c += (yy[i] - lt[i]) * (yy[i] - lt[i]);
    return c + weight * smooth_cost(x);
  };

  std::vector<double> y_try, la_try(m), jac(n * m), mat(m * m), rhs(m), dtdx, dtd, yj, history;
  std::vector<double> normal(m * m), grad(m), step(m);
  std::vector<std::size_t> group(m);
  double mu = 1e-3;
  int it = 0;
  bool fresh = false;     // the Jacobian was just computed by differences
  bool renew = true;      // the Jacobian is to be computed by differences
  for (; it < max_iterations; ++it) {
    const double worst = max_misfit(y, lt);
    if (worst <= tolerance) break;
    if (until_stall && it >= 10 && worst > 0.5 * history[it - 10]) break;
    history.push_back(worst);
    // the Jacobian d ln PSA_i / d ln A_j by forward differences at the start and whenever a
    // Broyden-updated one fails to give a step or gives one that cuts the misfit by less than
    // half; Broyden's rank-one update after each step
    if (renew) {
      for (std::size_t j = 0; j < m; ++j) {
        la_try = la;
        la_try[j] += kStep;
        p.forward(la_try, yj);
        for (std::size_t i = 0; i < n; ++i) jac[i * m + j] = (yj[i] - y[i]) / kStep;
      }
      fresh = true;
    }
    // the run of points at the top that the targets barely see
    std::size_t top = m;
    while (top > 1) {
      double seen = 0;
      for (std::size_t i = 0; i < n; ++i) seen += jac[i * m + top - 1] * jac[i * m + top - 1];
      if (seen >= kSeen * kSeen) break;
      --top;
    }
    smooth_grad(la, dtdx, dtd);
    const double c0 = cost(y, la);
    bool accepted = false;
    double c1 = c0;
    // the normal equations (without the damping)
    for (std::size_t a = 0; a < m; ++a) {
      for (std::size_t b = 0; b < m; ++b) {
        double v = 0;
        for (std::size_t i = 0; i < n; ++i) v += jac[i * m + a] * jac[i * m + b];
        normal[a * m + b] = v + weight * dtd[a * m + b];
      }
      double g = 0;
      for (std::size_t i = 0; i < n; ++i) g += jac[i * m + a] * (lt[i] - y[i]);
      grad[a] = g - weight * dtdx[a];
    }
    for (int attempt = 0; attempt < 12 && !accepted; ++attempt) {
      // The damped step. A held point level with the point below that the step would raise
      // above it moves with that point instead (the step is solved again with the two tied):
      // cutting such a step back after the solve would leave it no longer a descent direction,
      // and the fit would stall short of the tolerance.
      std::iota(group.begin(), group.end(), std::size_t{0});
      bool solved = true;
      for (int pass = 0; pass < 2; ++pass) {
        const std::size_t r = group.back() + 1;
        mat.assign(r * r, 0.0);
        rhs.assign(r, 0.0);
        for (std::size_t a = 0; a < m; ++a) {
          for (std::size_t b = 0; b < m; ++b) mat[group[a] * r + group[b]] += normal[a * m + b];
          rhs[group[a]] += grad[a];
        }
        double diag_max = 0;
        for (std::size_t a = 0; a < r; ++a) diag_max = std::max(diag_max, mat[a * r + a]);
        for (std::size_t a = 0; a < r; ++a)
          mat[a * r + a] += mu * (mat[a * r + a] + 1e-6 * diag_max);
        solved = cholesky_solve(mat, rhs, r);
        if (!solved) break;
        for (std::size_t a = 0; a < m; ++a) step[a] = rhs[group[a]];
        if (pass == 1) break;
        bool tied = false;
        for (std::size_t a = 1; a < m; ++a) {
          const bool tie = a >= top && la[a] >= la[a - 1] && step[a] > step[a - 1];
          group[a] = group[a - 1] + (tie ? 0 : 1);
          tied = tied || tie;
        }
        if (!tied) break;
      }
      if (!solved) {
        mu *= 4;
        continue;
      }
      for (std::size_t a = 0; a < m; ++a) la_try[a] = la[a] + std::clamp(step[a], -3.0, 3.0);
      for (std::size_t a = std::max<std::size_t>(top, 1); a < m; ++a)
        la_try[a] = std::min(la_try[a], la_try[a - 1]);
      p.forward(la_try, y_try);
      c1 = cost(y_try, la_try);
      if (c1 < c0) {
        // Broyden: J += (dy - J dx) dx^T / (dx^T dx)
        double dx2 = 0;
        for (std::size_t a = 0; a < m; ++a) dx2 += (la_try[a] - la[a]) * (la_try[a] - la[a]);
        if (dx2 > 0)
          for (std::size_t i = 0; i < n; ++i) {
            double jdx = 0;
            for (std::size_t a = 0; a < m; ++a) jdx += jac[i * m + a] * (la_try[a] - la[a]);
            const double r = (y_try[i] - y[i] - jdx) / dx2;
            for (std::size_t a = 0; a < m; ++a) jac[i * m + a] += r * (la_try[a] - la[a]);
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
  return it;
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
  std::vector<double> lt(n);
  for (std::size_t k = 0; k < n; ++k) lt[k] = std::log(target[k]);
  const std::vector<double> grid = fit_grid(lf);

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

  // First the control points at the target frequencies alone. Where a target's shape between
  // them (a site peak narrower than their spacing) keeps that curve from the targets, a point
  // halfway between each pair is added, on the curve so far, and the fit goes on with those
  // free as well.
  std::vector<double> knots = lf, y;
  int it = 0;
  {
    Problem p(lf, knots, grid, duration, s);
    p.forward(la, y);
    it = fit(p, knots, lt, s.tolerance, s.max_iterations, true, 1e-3, la, y);
  }
  if (max_misfit(y, lt) > s.tolerance && n >= 2) {
    const ControlCurve before(knots);
    std::vector<double> d;
    before.slopes(la, d);
    std::vector<double> knots2, la2;
    for (std::size_t k = 0; k < n; ++k) {
      knots2.push_back(knots[k]);
      la2.push_back(la[k]);
      if (k + 1 < n) {
        const double u = 0.5 * (knots[k] + knots[k + 1]);
        knots2.push_back(u);
        la2.push_back(before.value(la, d, k, u));
      }
    }
    knots = std::move(knots2);
    la = std::move(la2);
    Problem p(lf, knots, grid, duration, s);
    p.forward(la, y);
    it += fit(p, knots, lt, s.tolerance, s.max_iterations, false, 1e-4, la, y);
  }

  InverseResult out;
  out.iterations = it;
  for (std::size_t k = 0; k < knots.size(); ++k) {
    out.control_freqs.push_back(std::exp(knots[k]));
    out.control_fas.push_back(std::exp(la[k]));
  }
  if (s.freqs.empty()) {
    std::vector<double> target_freqs(n);
    for (std::size_t k = 0; k < n; ++k) target_freqs[k] = std::exp(lf[k]);
    out.freqs = default_grid(target_freqs);
  } else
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
