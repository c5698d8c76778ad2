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

// The control points extended by a point a decade beyond each end (the power-law extrapolation).
void extend(std::span<const double> lf, std::span<const double> la, std::vector<double>& f,
            std::vector<double>& a) {
  const std::size_t n = lf.size();
  const double s_lo = std::clamp((la[1] - la[0]) / (lf[1] - lf[0]), 0.0, 2.0);
  const double s_hi = std::min((la[n - 1] - la[n - 2]) / (lf[n - 1] - lf[n - 2]), 0.0);
  f.resize(n + 2);
  a.resize(n + 2);
  f[0] = std::exp(lf[0] - kLn10);
  a[0] = std::exp(la[0] - s_lo * kLn10);
  for (std::size_t i = 0; i < n; ++i) {
    f[i + 1] = std::exp(lf[i]);
    a[i + 1] = std::exp(la[i]);
  }
  f[n + 1] = std::exp(lf[n - 1] + kLn10);
  a[n + 1] = std::exp(la[n - 1] + s_hi * kLn10);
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

class Problem {
 public:
  Problem(std::vector<double> lf, std::vector<double> target, double duration,
          const InverseSettings& s)
      : lf_(std::move(lf)), target_(std::move(target)), duration_(duration), s_(s) {
    rv_.peak_factor = s.peak_factor;
    rv_.correction = s.correction;
    rv_.rel_tol = kForwardTol;
    ln_target_.resize(target_.size());
    for (std::size_t i = 0; i < target_.size(); ++i) ln_target_[i] = std::log(target_[i]);
  }

  // ln PSA at the control periods of the spectrum with ln A = la.
  void forward(std::span<const double> la, std::vector<double>& out) {
    extend(lf_, la, f_, a_);
    const SampledSpectrum spectrum(f_, a_);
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

 private:
  std::vector<double> lf_, target_, ln_target_;
  double duration_;
  const InverseSettings& s_;
  RvSettings rv_;
  std::vector<double> f_, a_;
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
  std::vector<double> lf(n), la(n), f, a;
  for (std::size_t i = 0; i < n; ++i) {
    lf[i] = std::log(control_freqs[i]);
    la[i] = std::log(control_fas[i]);
  }
  extend(lf, la, f, a);
  const SampledSpectrum s(f, a);
  std::vector<double> out(freqs.size());
  for (std::size_t i = 0; i < freqs.size(); ++i) out[i] = s.amplitude(freqs[i]);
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
  bool fresh_ok = true;   // the last step was accepted (else the Jacobian is recomputed)
  for (; it < s.max_iterations && max_misfit(y, lt) > s.tolerance; ++it) {
    // the Jacobian d ln PSA_i / d ln A_j by forward differences at the start and whenever a
    // Broyden-updated one fails to give a step; Broyden's rank-one update after each step
    if (it == 0 || !fresh_ok) {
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
      if (cost(y_try, la_try) < c0) {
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
    fresh_ok = accepted;
    fresh = false;
  }

  out.iterations = it;
  out.control_freqs.resize(n);
  out.control_fas.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    out.control_freqs[k] = std::exp(lf[k]);
    out.control_fas[k] = std::exp(la[k]);
  }
  if (s.freqs.empty()) {
    const double lo = std::log10(out.control_freqs.front() / kReach);
    const double hi = std::log10(out.control_freqs.back() * kReach);
    const int count = std::max(2, static_cast<int>(std::ceil((hi - lo) * 50.0)) + 1);
    std::vector<double> grid;
    for (int i = 0; i < count; ++i) grid.push_back(std::pow(10.0, lo + (hi - lo) * i / (count - 1)));
    grid.front() = out.control_freqs.front() / kReach;
    grid.back() = out.control_freqs.back() * kReach;
    // with the control points, so that the returned samples are the spectrum itself
    grid.insert(grid.end(), out.control_freqs.begin(), out.control_freqs.end());
    std::sort(grid.begin(), grid.end());
    for (double g : grid)
      if (out.freqs.empty() || g > out.freqs.back() * (1 + 1e-9)) out.freqs.push_back(g);
  } else {
    out.freqs.assign(s.freqs.begin(), s.freqs.end());
  }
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
