/*
 * Looks up oscillator duration ratios and PGA/PGV factors in coefficient tables at one fixed
 * magnitude and distance, and gives the plain mean over the tables. A miss in one table empties
 * the whole answer instead of averaging the rest. The owning class reads its files first, then
 * builds the lookup object over pointers into its own storage.
 */
#include "sweep/trms4osc_table.h"

#include <ostream>

#include "model/params_reader.h"
#include "rv/osc_tables.h"

namespace tremo {
namespace {
// Handed to the lookups as their miss value and compared exactly afterwards, so both uses must
// keep this same float.
constexpr float kMissing = -9.99f;
constexpr float kTwoPi = 6.2831855f;
}  // namespace

Trms4oscTable::Trms4oscTable(std::vector<const Kw12OscPars*> tables, double magnitude,
                             double distance_km)
    : tables_(std::move(tables)),
      magnitude_(static_cast<float>(magnitude)),
      distance_(static_cast<float>(distance_km)) {}

std::optional<double> Trms4oscTable::rms_duration_ratio(double x, double damping) const {
  std::ostream quiet(nullptr);  // the tables' console lines: tremo-rvt reports misses itself
  double sum = 0;
  for (const Kw12OscPars* t : tables_) {
    const float r = drms_dex_f(static_cast<float>(x), magnitude_, distance_,
                               static_cast<float>(damping), kTwoPi, kMissing, *t, quiet);
    if (r == kMissing) return std::nullopt;
    sum += r;
  }
  return sum / static_cast<double>(tables_.size());
}

std::optional<double> Trms4oscTable::ground_motion_ratio(rvt::Motion m) const {
  if (m == rvt::Motion::psa) return 1.0;
  std::ostream quiet(nullptr);
  double sum = 0;
  for (const Kw12OscPars* t : tables_) {
    const Kw12Table& ratio = m == rvt::Motion::pga ? t->c[7] : t->c[8];
    const float r = kw12_td_rv_for_pga_or_pgv_f(magnitude_, distance_, kMissing, *t, ratio, quiet);
    if (r == kMissing) return std::nullopt;
    sum += r;
  }
  return sum / static_cast<double>(tables_.size());
}

Trms4oscTables::Trms4oscTables(const std::vector<std::string>& files, double magnitude,
                               double distance_km)
    : pars_(files.size()) {
  std::vector<const Kw12OscPars*> t;
  for (std::size_t i = 0; i < files.size(); ++i) {
    read_trms4osc_file("Trms4osc", files[i], pars_[i]);
    // pars_ got its full size in the initialiser; growing it here instead could move the elements
    // and leave earlier pointers dangling.
    t.push_back(&pars_[i]);
  }
  table_ = std::make_unique<Trms4oscTable>(std::move(t), magnitude, distance_km);
}

}  // namespace tremo
