#pragma once
// Random-vibration estimates from any acceleration Fourier amplitude spectrum: PGA, PGV and the
// response spectrum, with the peak-factor method and oscillator-duration correction chosen by name.
//
//   peak = peak factor x sqrt(m0 / D_rms) [x the table's time-domain/RV ratio for PGA and PGV]
//
// The rms duration D_rms of an oscillator response (ground motion: D) by correction:
//   none          D
//   cubic         D + To g^3 / (g^3 + 1/3)            To = 1/(2 pi zeta fn), g = D fn
//   liu-pezeshk   D + To g^2 / (g^2 + delta sqrt(2 pi))  delta the response's bandwidth
//   table         D x ratio(T/D, zeta) of a duration table (magnitude and distance are the
//                 table's business: see DurationTable)
//
// A spectrum whose moments vanish (zero everywhere, or at an oscillator so far from its band that
// its moments underflow) gives Status::zero_spectrum and zero values, never NaN; a table without a
// value gives Status::no_table_value.
#include <optional>
#include <span>
#include <string_view>

#include "rvt/moments.h"
#include "rvt/peak_factors.h"

namespace tremo::rvt {

// A table of the ratio of an oscillator's rms duration to the ground-motion duration (and, where it
// has one, of the time-domain to RV ratio of PGA and PGV), for one magnitude and distance chosen
// by whoever builds it. Implementations must be const-thread-safe.
class DurationTable {
 public:
  virtual ~DurationTable() = default;
  // D_rms / D for an oscillator with period/D = period_over_duration and damping ratio `damping`;
  // nullopt where the table has no value.
  virtual std::optional<double> rms_duration_ratio(double period_over_duration,
                                                   double damping) const = 0;
  // The factor on the RV peak of PGA or PGV (1 where none applies); nullopt where the table has no
  // value.
  virtual std::optional<double> ground_motion_ratio(Motion) const { return 1.0; }
};

enum class OscillatorCorrectionKind { none, cubic, liu_pezeshk, table };

struct OscillatorCorrection {
  OscillatorCorrectionKind kind = OscillatorCorrectionKind::none;
  const DurationTable* table = nullptr;  // kind table only; not owned
};

// "none", "cubic", "liu-pezeshk" or "table" (the last needs `table`); throws ArgumentError naming
// the known names, or for "table" without a table.
OscillatorCorrection oscillator_correction(std::string_view name,
                                           const DurationTable* table = nullptr);
std::span<const std::string_view> oscillator_correction_names();
std::string_view name_of(OscillatorCorrectionKind kind);

// D_rms of the response r with moments m over the ground-motion duration D (> 0); nullopt where a
// table has no value.
std::optional<double> rms_duration(const OscillatorCorrection& c, const Moments& m, double duration,
                                   const Response& r);

struct RvSettings {
  const PeakFactorMethod* peak_factor = &peak_factor_method("vanmarcke");
  OscillatorCorrection correction{};
  double rel_tol = 1e-6;  // the moments' relative accuracy
};

enum class Status { ok, zero_spectrum, no_table_value };
std::string_view name_of(Status s);

struct RvValue {
  Motion motion = Motion::pga;
  double period_s = 0;  // 0 for PGA and PGV
  double damping = 0;   // 0 for PGA and PGV
  double value = 0;     // the peak: cm/s^2 for PGA and PSA, cm/s for PGV
  double psa_g = 0;     // PSA (or PGA) in g; 0 for PGV
  double psv = 0;       // cm/s, oscillators only
  double sd = 0;        // cm, oscillators only
  Moments moments;
  double rms_duration = 0;  // D_rms, s
  double rms = 0;           // sqrt(m0 / D_rms)
  double n_zero = 0, n_extrema = 0, bandwidth = 0, peak_factor = 0;  // as the method used them
  double ratio = 1;         // the table's time-domain/RV factor (PGA, PGV), else 1
  Status status = Status::ok;
};

// The estimate for response r from moments already computed (the peak-factor method and
// correction of `s`); throws ArgumentError for duration <= 0.
RvValue rv_from_moments(const Moments& m, double duration, const Response& r, const RvSettings& s);

// The estimate for response r to the sampled spectrum over the ground-motion duration D.
RvValue rv_value(const SampledSpectrum& fas, double duration, const Response& r,
                 const RvSettings& s = {});

// PSA at each period (s, > 0) with one damping ratio, into out (out.size() == periods.size()).
// Allocates nothing; periods are independent (callers may split them between threads).
void rv_psa(const SampledSpectrum& fas, double duration, std::span<const double> periods,
            double damping, const RvSettings& s, std::span<RvValue> out);

}  // namespace tremo::rvt
