#include "td/oscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

namespace tremo {
namespace {

using cd = std::complex<double>;

// A damped oscillator d'' + 2 zeta w d' + w^2 d = -a(t) started from rest, in closed form. Its
// impulse response is -(e^{l+ t} - e^{l- t})/(2 i wd), l+- = -zeta w +- i wd.
struct ExactOscillator {
  double w, zeta, wd;
  cd lp, lm;
  ExactOscillator(double w_, double zeta_)
      : w(w_), zeta(zeta_), wd(w_ * std::sqrt(1.0 - zeta_ * zeta_)),
        lp(-zeta_ * w_, wd), lm(-zeta_ * w_, -wd) {}

  // Displacement and velocity from G(l) = integral_0^t e^{l (t-s)} a(s) ds at l+ and l-.
  void combine(cd gp, cd gm, cd& d, cd& v) const {
    const cd two_i_wd(0.0, 2.0 * wd);
    d = -(gp - gm) / two_i_wd;
    v = -(lp * gp - lm * gm) / two_i_wd;
  }

  // Constant ground acceleration a0 from t = 0.
  void step(double a0, double t, double& d, double& v) const {
    const double e = std::exp(-zeta * w * t);
    d = -a0 / (w * w) * (1.0 - e * (std::cos(wd * t) + zeta * w / wd * std::sin(wd * t)));
    v = -a0 / wd * e * std::sin(wd * t);
  }

  // Ground acceleration e^{i W t}, exactly.
  void harmonic(double big_w, double t, cd& d, cd& v) const {
    const cd iw(0.0, big_w);
    const cd zt = std::exp(iw * t);
    auto g = [&](cd l) { return (zt - std::exp(l * t)) / (iw - l); };
    combine(g(lp), g(lm), d, v);
  }

  // Ground acceleration linear between the samples e^{i W k dt}, at t = n dt: the sum over the
  // steps of the exact integrals of e^{l (t-s)} times each linear piece, a geometric series.
  void interpolated_harmonic(double big_w, double dt, int n, cd& d, cd& v) const {
    const cd z = std::exp(cd(0.0, big_w * dt));
    const cd zn = std::exp(cd(0.0, big_w * dt * n));
    auto g = [&](cd l) {
      const cd e = std::exp(-l * dt);
      const cd i0 = (1.0 - e) / l;
      const cd i1 = (1.0 - e * (1.0 + l * dt)) / (l * l);
      const cd w_ratio = z * e;
      return (std::exp(l * (dt * n)) - zn) / (1.0 - w_ratio) * (i0 + (z - 1.0) * i1 / dt);
    };
    combine(g(lp), g(lm), d, v);
  }
};

TEST(Oscillator, ConstantAccelerationOverManyPeriods) {
  struct Case {
    float period, damp, dt;
  };
  const Case cases[] = {{0.5f, 0.05f, 0.005f}, {2.0f, 0.2f, 0.01f}, {0.05f, 0.02f, 0.001f}};
  for (const Case& c : cases) {
    const float omega = static_cast<float>(2.0 * std::numbers::pi / c.period);
    const ExactOscillator exact(omega, c.damp);
    const OscillatorStep step = oscillator_step(omega, c.damp, c.dt);
    const int n = static_cast<int>(100.0f * c.period / c.dt);  // 100 periods
    const std::vector<float> acc(static_cast<std::size_t>(n), 981.0f);
    double d = 0.0, v = 0.0, peak = 0.0;
    for (int k = 1; k < n; ++k) {
      advance_oscillator(step, acc.data() + k - 1, 2, d, v);
      double de = 0.0, ve = 0.0;
      exact.step(981.0, static_cast<double>(c.dt) * k, de, ve);
      const double dscale = 981.0 / (static_cast<double>(omega) * omega);
      ASSERT_NEAR(d, de, 1e-12 * dscale) << c.period << " s, step " << k;
      ASSERT_NEAR(v, ve, 1e-12 * dscale * omega) << c.period << " s, step " << k;
      peak = std::max(peak, std::fabs(de));
    }
    float sd = 0.0f;
    rdrvaa(acc.data(), n, omega, c.damp, c.dt, sd, 0.0f, 0.0f);
    EXPECT_EQ(sd, static_cast<float>(peak)) << c.period;
    EXPECT_EQ(rs_calc(acc.data(), n, omega, c.damp, c.dt, 0.0f, 0.0f), sd) << c.period;
  }
}

TEST(Oscillator, HarmonicAccelerationOverManyPeriods) {
  struct Case {
    float period, damp, dt;
    double forcing_hz;
  };
  const Case cases[] = {
      {0.5f, 0.05f, 0.005f, 1.7},  // above resonance
      {1.0f, 0.02f, 0.002f, 0.0},  // at resonance (forcing at the damped frequency, set below)
      {0.1f, 0.05f, 0.001f, 0.9},  // far below resonance
  };
  for (const Case& c : cases) {
    const float omega = static_cast<float>(2.0 * std::numbers::pi / c.period);
    const ExactOscillator exact(omega, c.damp);
    const double big_w = c.forcing_hz > 0.0 ? 2.0 * std::numbers::pi * c.forcing_hz : exact.wd;
    const int n = static_cast<int>(60.0f / c.dt);  // 60 s: 120 to 600 oscillator periods
    std::vector<double> acc_cos(static_cast<std::size_t>(n)), acc_sin(acc_cos.size());
    for (int k = 0; k < n; ++k) {
      acc_cos[static_cast<std::size_t>(k)] = std::cos(big_w * c.dt * k);
      acc_sin[static_cast<std::size_t>(k)] = std::sin(big_w * c.dt * k);
    }
    const OscillatorStep step = oscillator_step(omega, c.damp, c.dt);
    // Steady-state amplitude 1/sqrt((w^2 - W^2)^2 + (2 zeta w W)^2) sets the scale.
    const double w2 = static_cast<double>(omega) * omega;
    const double amp =
        1.0 / std::hypot(w2 - big_w * big_w, 2.0 * c.damp * static_cast<double>(omega) * big_w);
    double dc = 0.0, vc = 0.0, ds = 0.0, vs = 0.0;
    double worst_interp = 0.0, worst_cont = 0.0;
    for (int k = 1; k < n; ++k) {
      advance_oscillator(step, acc_cos.data() + k - 1, 2, dc, vc);
      advance_oscillator(step, acc_sin.data() + k - 1, 2, ds, vs);
      cd d, v;
      exact.interpolated_harmonic(big_w, c.dt, k, d, v);
      worst_interp = std::max({worst_interp, std::fabs(dc - d.real()), std::fabs(ds - d.imag()),
                               std::fabs(vc - v.real()) / omega, std::fabs(vs - v.imag()) / omega});
      if (k >= n / 2) {  // the start-up transient has died out
        exact.harmonic(big_w, static_cast<double>(c.dt) * k, d, v);
        worst_cont = std::max({worst_cont, std::fabs(dc - d.real()), std::fabs(ds - d.imag())});
      }
    }
    // The recurrence is exact for a record linear between samples: double-precision agreement.
    EXPECT_LT(worst_interp, 1e-12 * amp) << c.period << " s";
    // Against the smooth harmonic the steady state differs by the interpolation, which scales
    // the forcing by about 1 - (W dt)^2/12.
    const double interp = big_w * c.dt * big_w * c.dt / 12.0;
    EXPECT_LT(worst_cont, 1.5 * interp * amp) << c.period << " s";
    EXPECT_GT(worst_cont, 0.3 * interp * amp) << c.period << " s";
  }
}

TEST(Oscillator, StartingDisplacementAndVelocity) {
  // Free vibration: d = e^{-zeta w t} (d0 cos wd t + (v0 + zeta w d0)/wd sin wd t).
  const float omega = 12.0f, damp = 0.05f, dt = 0.01f;
  const int n = 1000;
  const std::vector<float> acc(n, 0.0f);
  const double wd = omega * std::sqrt(1.0 - static_cast<double>(damp) * damp);
  auto peak_of = [&](double d0, double v0) {
    double peak = 0.0;
    for (int k = 1; k < n; ++k) {
      const double t = static_cast<double>(dt) * k;
      const double d = std::exp(-damp * omega * t) *
                       (d0 * std::cos(wd * t) + (v0 + damp * omega * d0) / wd * std::sin(wd * t));
      peak = std::max(peak, std::fabs(d));
    }
    return static_cast<float>(peak);
  };
  // Both take the start displacement before the start velocity.
  struct Start {
    float d0, v0;
  };
  for (const Start s : {Start{2.0f, 0.0f}, Start{0.0f, 3.0f}, Start{1.5f, -2.0f}}) {
    float sd = 0.0f;
    rdrvaa(acc.data(), n, omega, damp, dt, sd, s.d0, s.v0);
    EXPECT_FLOAT_EQ(sd, peak_of(s.d0, s.v0)) << s.d0 << ", " << s.v0;
    EXPECT_FLOAT_EQ(rs_calc(acc.data(), n, omega, damp, dt, s.d0, s.v0), peak_of(s.d0, s.v0))
        << s.d0 << ", " << s.v0;
  }
  // A record of one sample has no step: SD 0.
  EXPECT_EQ(rs_calc(acc.data(), 1, omega, damp, dt, 2.0f, 0.0f), 0.0f);
}

TEST(Oscillator, ManyAtOnceEqualOneByOne) {
  std::vector<float> acc(3000);
  for (std::size_t i = 0; i < acc.size(); ++i) {
    acc[i] = static_cast<float>(std::sin(0.37 * i) * std::exp(-1e-3 * i) + 0.3 * std::cos(2.1 * i));
  }
  const float periods[] = {0.02f, 0.05f, 0.1f, 0.3f, 1.0f, 3.0f, 10.0f};
  for (int nosc : {1, 4, 7}) {
    std::vector<float> omega, sd(static_cast<std::size_t>(nosc));
    for (int j = 0; j < nosc; ++j) omega.push_back(static_cast<float>(2.0 * std::numbers::pi / periods[j]));
    rs_calc_many(acc.data(), static_cast<int>(acc.size()), omega.data(), nosc, 0.05f, 0.01f,
                 sd.data());
    for (int j = 0; j < nosc; ++j) {
      EXPECT_EQ(sd[static_cast<std::size_t>(j)],
                rs_calc(acc.data(), static_cast<int>(acc.size()), omega[static_cast<std::size_t>(j)],
                        0.05f, 0.01f, 0.0f, 0.0f))
          << nosc << " oscillators, period " << periods[j];
    }
  }
}

}  // namespace
}  // namespace tremo
