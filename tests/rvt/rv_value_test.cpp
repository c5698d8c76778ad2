// RV estimates of the any-spectrum engine: rms durations, tables, zero spectra, units.
#include "rvt/rvt.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <vector>

namespace tremo::rvt {
namespace {

// Checks the chain from spectral moments to a peak: a correction turns the duration D into an rms
// duration, the rms is sqrt(m0 / rms duration), and the peak factor scales it. The moments are set
// by hand with m0 = 1, so expected values follow on paper. Later tests start from sampled spectra
// instead, and expect failures to come back as a status with a zero value, while bad arguments
// throw.
constexpr double kPi = std::numbers::pi;

// Stands in for a table: it returns whatever ratios the test sets, an empty optional meaning no
// value. The lookup arguments are recorded in mutable fields because the overridden method is
// const.
struct FakeTable final : DurationTable {
  std::optional<double> ratio, gm;
  mutable double seen_x = 0, seen_damping = 0;
  std::optional<double> rms_duration_ratio(double x, double damping) const override {
    seen_x = x;
    seen_damping = damping;
    return ratio;
  }
  std::optional<double> ground_motion_ratio(Motion) const override { return gm; }
};

TEST(RvtValue, RmsDurationByCorrection) {
  const Moments m{1.0, 8.0, 100.0, 40000.0};  // delta = 0.6
  const double d = 4.0;
  const Response osc = Response::oscillator(0.5, 0.05);  // fn = 2, To = 1/(2 pi 0.05 2), g = 8
  // g is D over the oscillator period, 4 / 0.5 = 8, and to is about 1.59 s.
  const double to = 1 / (2 * kPi * 0.05 * 2), g = 8;
  EXPECT_DOUBLE_EQ(*rms_duration(oscillator_correction("none"), m, d, osc), d);
  EXPECT_NEAR(*rms_duration(oscillator_correction("cubic"), m, d, osc),
              d + to * g * g * g / (g * g * g + 1.0 / 3), 1e-12);
  // The 0.6 here is delta of the moments, so this correction depends on bandwidth; it gives about
  // 5.555 s.
  EXPECT_NEAR(*rms_duration(oscillator_correction("liu-pezeshk"), m, d, osc),
              d + to * g * g / (g * g + 0.6 * std::sqrt(2 * kPi)), 1e-12);
  FakeTable t;
  t.ratio = 1.7;
  EXPECT_NEAR(*rms_duration(oscillator_correction("table", &t), m, d, osc), 1.7 * d, 1e-15);
  // The table is entered with period over duration, 0.5 / 4 = 0.125, the inverse of g.
  EXPECT_DOUBLE_EQ(t.seen_x, 0.5 / d);
  EXPECT_DOUBLE_EQ(t.seen_damping, 0.05);
  // ground motion always takes D
  EXPECT_DOUBLE_EQ(*rms_duration(oscillator_correction("cubic"), m, d, Response::pga()), d);
  EXPECT_THROW(oscillator_correction("table"), ArgumentError);
  EXPECT_THROW(oscillator_correction("qv84"), ArgumentError);
}

TEST(RvtValue, PeakUnitsAndTableOutcomes) {
  const Moments m{1.0, 8.0, 100.0, 40000.0};
  const double d = 4.0;
  RvSettings s;
  const Response osc = Response::oscillator(0.5, 0.05);
  const RvValue v = rv_from_moments(m, d, osc, s);
  EXPECT_EQ(v.status, Status::ok);
  EXPECT_NEAR(v.value, v.peak_factor * std::sqrt(1.0 / d), 1e-12);
  EXPECT_NEAR(v.psa_g, v.value / 980.665, 1e-15);
  // The angular frequency is 2 pi / 0.5 = 4 pi: one division gives velocity, two give
  // displacement.
  EXPECT_NEAR(v.psv, v.value / (4 * kPi), 1e-12);
  EXPECT_NEAR(v.sd, v.value / (16 * kPi * kPi), 1e-12);
  EXPECT_EQ(v.period_s, 0.5);
  FakeTable t;
  t.ratio = 2.0;
  t.gm = 1.25;
  s.correction = oscillator_correction("table", &t);
  const RvValue pga = rv_from_moments(m, d, Response::pga(), s);
  // For ground motion the table's ratio multiplies the peak itself and the duration stays D.
  EXPECT_NEAR(pga.value, 1.25 * pga.peak_factor * std::sqrt(1.0 / d), 1e-12);
  EXPECT_NEAR(rv_from_moments(m, d, osc, s).rms, std::sqrt(1.0 / (2 * d)), 1e-15);
  // The correction made above sees these resets, as it reads t through the pointer; t must outlive
  // it.
  t.ratio.reset();
  t.gm.reset();
  for (const Response& r : {osc, Response::pga()}) {
    const RvValue missing = rv_from_moments(m, d, r, s);
    EXPECT_EQ(missing.status, Status::no_table_value);
    EXPECT_EQ(missing.value, 0);
  }
}

TEST(RvtValue, ZeroSpectraAreReportedNotNaN) {
  const std::vector<double> f = {1, 2, 3}, zero = {0, 0, 0};
  const SampledSpectrum s(f, zero);
  for (std::string_view name : peak_factor_names()) {
    RvSettings settings;
    settings.peak_factor = &peak_factor_method(name);
    for (const Response& r : {Response::pga(), Response::pgv(), Response::oscillator(1, 0.05)}) {
      const RvValue v = rv_value(s, 5.0, r, settings);
      EXPECT_EQ(v.status, Status::zero_spectrum) << name;
      EXPECT_EQ(v.value, 0) << name;
      EXPECT_EQ(v.peak_factor, 0) << name;
    }
  }
  EXPECT_EQ(name_of(Status::zero_spectrum), "zero spectrum");
}

TEST(RvtValue, PsaAtPeriodsMatchesOneByOne) {
  std::vector<double> f, a;
  // The frequencies run from 0.05 to about 190 Hz, well below the 2000 Hz oscillator used further
  // down.
  for (int i = 0; i < 60; ++i) {
    f.push_back(0.05 * std::pow(1.15, i));
    a.push_back(10 * f.back() * f.back() / (1 + f.back() * f.back()) * std::exp(-0.04 * f.back()));
  }
  const SampledSpectrum s(f, a);
  const std::vector<double> periods = {0.01, 0.1, 1, 10};
  std::vector<RvValue> out(periods.size());
  rv_psa(s, 8.0, periods, 0.05, RvSettings{}, out);
  for (std::size_t i = 0; i < periods.size(); ++i)
    EXPECT_EQ(out[i].value, rv_value(s, 8.0, Response::oscillator(periods[i], 0.05)).value);
  // an oscillator far above the spectrum's band follows the ground: PSA -> PGA
  EXPECT_NEAR(rv_value(s, 8.0, Response::oscillator(0.0005, 0.05)).value /
                  rv_value(s, 8.0, Response::pga()).value,
              1, 1e-3);
  // One output slot for four periods: the sizes must match.
  std::vector<RvValue> wrong(1);
  EXPECT_THROW(rv_psa(s, 8.0, periods, 0.05, RvSettings{}, wrong), ArgumentError);
}

}  // namespace
}  // namespace tremo::rvt
