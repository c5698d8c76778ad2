// Oscillators run side by side in vector lanes give the scalar peaks to the last bit on every
// instruction set compiled in and supported here, for numbers of oscillators that fill no
// whole vector and that take several passes.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "support/simd_targets.h"
#include "td/oscillator.h"

namespace tremo {
namespace {

std::vector<float> test_record(int n) {
  std::vector<float> acc(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    acc[static_cast<std::size_t>(i)] = static_cast<float>(
        300.0 * std::sin(0.37 * i) * std::exp(-2e-3 * i) + 80.0 * std::cos(2.1 * i + 0.01 * i * i));
  }
  acc[static_cast<std::size_t>(n / 3)] += 900.0f;  // a pulse
  return acc;
}

// nosc periods log-spaced over 0.01..20 s.
std::vector<float> omegas(int nosc) {
  std::vector<float> omega;
  for (int j = 0; j < nosc; ++j) {
    const double per = 0.01 * std::pow(2000.0, nosc == 1 ? 0.5 : j / (nosc - 1.0));
    omega.push_back(static_cast<float>(2.0 * std::numbers::pi / per));
  }
  return omega;
}

std::vector<int64_t> all_targets() {
  std::vector<int64_t> targets = test::vector_targets();
  if (test::scalar_target() != 0) targets.push_back(test::scalar_target());
  return targets;
}

TEST(OscillatorTargets, BatchEqualsOneByOneOnEveryInstructionSet) {
  const int n = 2500;
  const std::vector<float> acc = test_record(n);
  for (float damp : {0.05f, 0.2f}) {
    const float dt = 0.005f;
    for (int nosc : {1, 2, 3, 5, 7, 9, 13, 17, 20, 23, 33, 41}) {
      const std::vector<float> omega = omegas(nosc);
      std::vector<float> expected;
      std::vector<OscillatorStep> steps;
      std::vector<double> expected_peak;
      for (float w : omega) {
        expected.push_back(rs_calc(acc.data(), n, w, damp, dt, 0.0f, 0.0f));
        steps.push_back(oscillator_step(w, damp, dt));
        double d = 0.0, v = 0.0;
        expected_peak.push_back(advance_oscillator(steps.back(), acc.data(), n, d, v));
      }
      for (int64_t target : all_targets()) {
        const test::ForcedTarget forced(target);
        std::vector<float> sd(static_cast<std::size_t>(nosc), -1.0f);
        rs_calc_many(acc.data(), n, omega.data(), nosc, damp, dt, sd.data());
        std::vector<double> peak(static_cast<std::size_t>(nosc), -1.0);
        oscillator_peaks(acc.data(), n, steps.data(), nosc, peak.data());
        for (int j = 0; j < nosc; ++j) {
          const auto jj = static_cast<std::size_t>(j);
          EXPECT_EQ(sd[jj], expected[jj]) << test::target_name(target) << " nosc " << nosc
                                          << " oscillator " << j << " damp " << damp;
          EXPECT_EQ(peak[jj], expected_peak[jj]) << test::target_name(target) << " nosc "
                                                 << nosc << " oscillator " << j;
        }
      }
    }
  }
}

// A constant ground acceleration a0 from rest: d(t) = -a0/w^2 (1 - e^{-z w t} (cos wd t +
// z w/wd sin wd t)), whose largest |d| over the samples is the peak of each oscillator.
TEST(OscillatorTargets, StepResponsePeaksFromTheClosedForm) {
  const float dt = 0.01f, damp = 0.05f;
  const int n = 3000;
  const double a0 = 981.0;
  const std::vector<float> acc(static_cast<std::size_t>(n), static_cast<float>(a0));
  const std::vector<float> omega = omegas(11);
  for (int64_t target : all_targets()) {
    const test::ForcedTarget forced(target);
    std::vector<float> sd(omega.size());
    rs_calc_many(acc.data(), n, omega.data(), static_cast<int>(omega.size()), damp, dt, sd.data());
    for (std::size_t j = 0; j < omega.size(); ++j) {
      const double w = omega[j];
      const double wd = w * std::sqrt(1.0 - static_cast<double>(damp) * damp);
      double peak = 0.0;
      for (int k = 1; k < n; ++k) {
        const double t = static_cast<double>(dt) * k;
        const double e = std::exp(-damp * w * t);
        const double d = -a0 / (w * w) * (1.0 - e * (std::cos(wd * t) + damp * w / wd * std::sin(wd * t)));
        peak = std::max(peak, std::fabs(d));
      }
      EXPECT_NEAR(sd[j], peak, 1e-6 * peak) << test::target_name(target) << " omega " << w;
    }
  }
}

}  // namespace
}  // namespace tremo
