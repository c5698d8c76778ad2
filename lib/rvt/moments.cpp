#include "rvt/moments.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <sstream>

#include "rvt/quadrature.h"

namespace tremo::rvt {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

std::string fmt(double x) {
  std::ostringstream s;
  s.precision(17);
  s << x;
  return s.str();
}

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

}  // namespace

Response Response::oscillator(double period_s, double damping) {
  if (!(period_s > 0) || !std::isfinite(period_s))
    throw ArgumentError("period must be a finite number > 0 s, not " + fmt(period_s) + ".");
  if (!(damping > 0 && damping < 1))
    throw ArgumentError("damping must lie in (0, 1), not " + fmt(damping) + ".");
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
  if (freqs_hz.size() != fas.size())
    throw ArgumentError("freqs and fas must have the same length (" +
                        std::to_string(freqs_hz.size()) + " and " + std::to_string(fas.size()) +
                        ").");
  if (freqs_hz.size() < 2)
    throw ArgumentError("freqs must hold at least two frequencies, not " +
                        std::to_string(freqs_hz.size()) + ".");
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
  const Resonance res = resonance_breaks(r);
  const std::size_t n = fas.freqs_.size();
  // The integrand on interval i in u = ln f: A^2 = exp(2 (ln A_i + s_i (u - u_i))).
  std::size_t interval = 0;
  auto f = [&](double u, detail::Vec<4>& out) {
    const double lf = fas.log_f_[interval];
    const double a2 = std::exp(2.0 * (fas.log_a_[interval] + fas.slope_[interval] * (u - lf)));
    moment_integrands(r, std::exp(u), a2, out);
  };
  // A first estimate of the whole, then each piece to rel_tol of its own value or of its share.
  detail::Vec<4> total{};
  for (interval = 0; interval + 1 < n; ++interval) {
    if (fas.amps_[interval] == 0 || fas.amps_[interval + 1] == 0) continue;
    split_at(res, fas.log_f_[interval], fas.log_f_[interval + 1], [&](double a, double b) {
      detail::Vec<4> err{};
      const auto k = detail::gk15<4>(f, a, b, err);
      for (int j = 0; j < 4; ++j) total[j] += k[j];
    });
  }
  const double width = fas.log_f_.back() - fas.log_f_.front();
  detail::Vec<4> abs_per_unit{};
  for (int j = 0; j < 4; ++j) abs_per_unit[j] = 0.1 * rel_tol * total[j] / width;
  detail::Vec<4> sum{};
  for (interval = 0; interval + 1 < n; ++interval) {
    if (fas.amps_[interval] == 0 || fas.amps_[interval + 1] == 0) continue;
    split_at(res, fas.log_f_[interval], fas.log_f_[interval + 1], [&](double a, double b) {
      detail::gk15_adaptive<4>(f, a, b, 0.5 * rel_tol, abs_per_unit, sum);
    });
  }
  return to_moments(sum);
}

Moments moments(SpectrumFunction fas, double f_lo, double f_hi, const Response& r,
                double rel_tol) {
  rel_tol = clamp_tol(rel_tol);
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
      split_at(res, a, b, integrate_u);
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
  if (f_split > f_lo) detail::gk15_adaptive<4>(in_f, f_lo, f_split, 0.5 * rel_tol, abs_f, sum);
  if (f_hi > f_split)
    for_pieces([&](double a, double b) {
      detail::gk15_adaptive<4>(in_u, a, b, 0.5 * rel_tol, abs_u, sum);
    });
  return to_moments(sum);
}

}  // namespace tremo::rvt
