#pragma once
// The Trms4osc coefficient tables of the RV programs as a duration table of the any-spectrum RV
// engine: the ratio of rms to ground-motion duration of an oscillator, and the time-domain/RV
// ratios of PGA and PGV, at one magnitude and distance. With two tables (WNA and ENA, say) the
// duration ratio is the mean of the two ratios and the PGA/PGV factor the mean of the two
// factors, as the programs do with osc_crrctn 5.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "model/model.h"
#include "rvt/rvt.h"

namespace tremo {

class Trms4oscTable final : public rvt::DurationTable {
 public:
  // tables: one or two tables read by read_trms4osc_file (not owned); distance in km.
  Trms4oscTable(std::vector<const Kw12OscPars*> tables, double magnitude, double distance_km);

  std::optional<double> rms_duration_ratio(double period_over_duration,
                                           double damping) const override;
  std::optional<double> ground_motion_ratio(rvt::Motion m) const override;

 private:
  std::vector<const Kw12OscPars*> tables_;
  float magnitude_, distance_;
};

// The tables of one or two Trms4osc coefficient files, read and adapted at one magnitude and
// distance (km): what tremo-rvt's --trms4osc and the Python module's trms4osc= give the engine.
// Stops the program (ProgramStop) for a file that is missing or not a Trms4osc table.
class Trms4oscTables {
 public:
  Trms4oscTables(const std::vector<std::string>& files, double magnitude, double distance_km);
  Trms4oscTables(const Trms4oscTables&) = delete;
  Trms4oscTables& operator=(const Trms4oscTables&) = delete;

  const rvt::DurationTable& table() const { return *table_; }
  const std::vector<Kw12OscPars>& pars() const { return pars_; }

 private:
  std::vector<Kw12OscPars> pars_;
  std::unique_ptr<Trms4oscTable> table_;  // over pars_
};

}  // namespace tremo
