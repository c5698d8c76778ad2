/*
 * Turns spectral moments into peak estimates: rv_value gets the moments of one response from the
 * spectrum and hands them to rv_from_moments, which multiplies a peak factor by an rms taken over
 * the corrected duration. rv_psa repeats this for each period. A vanishing spectrum or a table
 * without a value comes back as a status in the result, while bad arguments throw. Nothing is kept
 * between calls.
 */
#include "rvt/rvt.h"

#include <array>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>

#include "rvt/checks.h"

namespace tremo::rvt {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Must stay in the order of OscillatorCorrectionKind, because name_of indexes it by the
// enumerator's value; the kinds array in oscillator_correction follows the same order.
constexpr std::array<std::string_view, 4> kCorrectionNames = {"none", "cubic", "liu-pezeshk",
                                                              "table"};

using detail::check_duration;

}  // namespace

OscillatorCorrection oscillator_correction(std::string_view name, const DurationTable* table) {
  using K = OscillatorCorrectionKind;
  constexpr std::array<K, 4> kinds = {K::none, K::cubic, K::liu_pezeshk, K::table};
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    if (kCorrectionNames[i] != name) continue;
    if (kinds[i] == K::table && table == nullptr)
      throw ArgumentError("osc_correction 'table' needs a duration table.");
    // A table given along with another name, such as "cubic", is dropped here.
    return {kinds[i], kinds[i] == K::table ? table : nullptr};
  }
  throw ArgumentError("osc_correction must be one of none, cubic, liu-pezeshk, table, not '" +
                      std::string(name) + "'.");
}

std::span<const std::string_view> oscillator_correction_names() { return kCorrectionNames; }

std::string_view name_of(OscillatorCorrectionKind kind) {
  return kCorrectionNames[static_cast<std::size_t>(kind)];
}

std::string_view name_of(Status s) {
  switch (s) {
    case Status::ok:
      return "ok";
    case Status::zero_spectrum:
      return "zero spectrum";
    case Status::no_table_value:
      return "no table value";
  }
  return "";
}

std::optional<double> rms_duration(const OscillatorCorrection& c, const Moments& m, double duration,
                                   const Response& r) {
  check_duration(duration);
  if (!r.is_oscillator()) return duration;
  const double fn = r.frequency_hz, zeta = r.damping;
  // For fn = 1 Hz, zeta = 0.05 and D = 10 s, to is about 3.18 s and g is 10, so the cubic form
  // gives about 13.18 s.
  const double to = 1.0 / (kTwoPi * zeta * fn), g = duration * fn;
  switch (c.kind) {
    case OscillatorCorrectionKind::none:
      return duration;
    case OscillatorCorrectionKind::cubic: {
      const double g3 = g * g * g;
      return duration + to * g3 / (g3 + 1.0 / 3.0);
    }
    case OscillatorCorrectionKind::liu_pezeshk: {
      const Counts k = counts(m, duration);
      const double alpha = k.delta * std::sqrt(kTwoPi);
      return duration + to * g * g / (g * g + alpha);
    }
    case OscillatorCorrectionKind::table: {
      const auto ratio = c.table->rms_duration_ratio(1.0 / (fn * duration), zeta);
      if (!ratio) return std::nullopt;
      return duration * *ratio;
    }
  }
  return duration;
}

RvValue rv_from_moments(const Moments& m, double duration, const Response& r, const RvSettings& s) {
  check_duration(duration);
  RvValue v;
  v.motion = r.motion;
  if (r.is_oscillator()) {
    v.period_s = 1.0 / r.frequency_hz;
    v.damping = r.damping;
  }
  v.moments = m;
  // Negating the whole test also catches NaN moments, before they reach the division or the peak
  // factor.
  if (!(m.m0 > 0 && m.m2 > 0 && m.m4 > 0)) {
    v.status = Status::zero_spectrum;
    return v;
  }
  const auto drms = rms_duration(s.correction, m, duration, r);
  if (!drms) {
    v.status = Status::no_table_value;
    return v;
  }
  // rms_duration returns plain D for ground motion without asking the table, so the table acts on
  // PGA and PGV only through this factor.
  if (!r.is_oscillator() && s.correction.kind == OscillatorCorrectionKind::table) {
    const auto ratio = s.correction.table->ground_motion_ratio(r.motion);
    if (!ratio) {
      v.status = Status::no_table_value;
      return v;
    }
    v.ratio = *ratio;
  }
  v.rms_duration = *drms;
  v.rms = std::sqrt(m.m0 / *drms);
  // The peak factor takes the ground-motion duration, not D_rms: the correction changes only the
  // rms.
  const PeakFactorResult pf = s.peak_factor->evaluate(m, duration, r);
  v.peak_factor = pf.peak_factor;
  v.n_zero = pf.n_zero;
  v.n_extrema = pf.n_extrema;
  v.bandwidth = pf.bandwidth;
  v.value = v.peak_factor * v.ratio * v.rms;
  if (r.motion != Motion::pgv) v.psa_g = v.value / kGravity;
  if (r.is_oscillator()) {
    // Dividing by wn once gives psv and twice gives sd: 100 cm/s^2 at 1 Hz becomes about 15.9 cm/s
    // and 2.53 cm.
    const double wn = kTwoPi * r.frequency_hz;
    v.psv = v.value / wn;
    v.sd = v.psv / wn;
  }
  return v;
}

RvValue rv_value(const SampledSpectrum& fas, double duration, const Response& r,
                 const RvSettings& s) {
  // Checked before the moments are computed, so a bad duration fails without that work.
  check_duration(duration);
  return rv_from_moments(moments(fas, r, s.rel_tol), duration, r, s);
}

void rv_psa(const SampledSpectrum& fas, double duration, std::span<const double> periods,
            double damping, const RvSettings& s, std::span<RvValue> out) {
  if (out.size() != periods.size())
    throw ArgumentError("out must have one place per period (" + std::to_string(periods.size()) +
                        "), not " + std::to_string(out.size()) + ".");
  for (std::size_t i = 0; i < periods.size(); ++i)
    out[i] = rv_value(fas, duration, Response::oscillator(periods[i], damping), s);
}

}  // namespace tremo::rvt
