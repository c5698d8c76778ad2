#pragma once
// The Trms4osc coefficient tables of the RV programs as a duration table of the any-spectrum RV
// engine: the ratio of rms to ground-motion duration of an oscillator, and the time-domain/RV
// ratios of PGA and PGV, at one magnitude and distance. With two tables (WNA and ENA, say) the
// duration ratio is the mean of the two ratios and the PGA/PGV factor the mean of the two
// factors, as the programs do with osc_crrctn 5.
#include <optional>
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

}  // namespace tremo
