#pragma once
// Ground motions of one case by time-domain simulation: nsims accelerograms, their peak
// acceleration and velocity, Arias intensity, significant durations and oscillator responses,
// averaged arithmetically and geometrically over the simulations.
//
// The engine opens no file and writes no console line. A case is a TdCaseRun: its shaping
// tables and its random sequence, started from the params-file seed (so every case of a run is
// independent of the others; only the simulations within a case share one sequence). Its three
// steps per simulation are
//   draw      the noise of the next simulation, in the order of the simulations (one sequence);
//   simulate  the accelerogram, its measures and its oscillators, from the noise alone: any
//             thread, several simulations at once;
//   take      the measures of the next simulation, in order, for the means;
// and results() gives the means once every simulation was taken. gm_td runs them one after the
// other on the calling thread; the sweep layer shares them among threads (sweep/td_run.h).
#include <ostream>
#include <span>
#include <vector>

#include "model/case.h"
#include "model/model.h"
#include "td/accelerogram.h"
#include "td/series.h"
#include "numerics/random.h"

namespace tremo {

struct TdResults {
  float dur_source = 0, dur_path = 0, durex = 0;  // s, those of the layout
  float pga_am = 0, pga_gm = 0;              // cm/s^2
  float pgv_am = 0, pgv_gm = 0;              // cm/s
  float arias_am = 0, arias_gm = 0;          // cm/s
  float dur_75_05_am = 0, dur_75_05_gm = 0;  // s
  float dur_95_05_am = 0, dur_95_05_gm = 0;  // s
  // Per oscillator period j (empty without periods): PSV = omega*SD (cm/s), its arithmetic mean
  // and sample standard deviation, geometric mean and factor.
  std::vector<float> psv_am, psv_am_sdev, psv_gm, psv_gm_fctr;
};

// The noise of one simulation as drawn: the accepted points of the Gaussian deviates (iran_type
// 0), or the uniform deviates minus 0.5 (any other iran_type).
struct TdNoise {
  GaussianDraw gauss;
  std::vector<float> uniform;
};

// What one simulation gives: its number (from 1), peaks, squared-acceleration integral,
// significant durations and the oscillators' peak displacement (cm) at each period.
struct TdSimulation {
  int isim = 0;
  float pga = 0, pgv = 0, asqint = 0, dur75 = 0, dur95 = 0;
  std::vector<float> sd;
};

// The series of one thread: the accelerogram (npw2 samples at dt, cm/s^2, after simulate), its
// velocity and squared-acceleration integral.
struct TdWork {
  std::vector<float> acc, vel, sq_int;
};

class TdCaseRun {
 public:
  // The case laid out by get_npts_for_td_calcs, with oscillators of the periods (s, all > 0;
  // none when empty) of the case's damping. Zero instrument responses of the spectrum are noted
  // on `notices` (when not null).
  TdCaseRun(const Model& model, const PreparedCase& p, const TdLayout& layout,
            std::span<const float> periods, std::ostream* notices = nullptr);

  int nsims() const { return nsims_; }
  int nper() const { return static_cast<int>(omega_.size()); }
  int npts() const { return layout_.npw2; }
  float dt() const { return dt_; }

  // The noise of the next simulation: called once per simulation, in their order.
  void draw(TdNoise& noise);
  // Simulation isim from its noise; work.acc holds its accelerogram afterwards. Reads nothing
  // that draw or take change, so any number of threads may simulate at once.
  void simulate(int isim, const TdNoise& noise, TdWork& work, TdSimulation& out) const;
  // The measures of the next simulation, in their order.
  void take(const TdSimulation& s);
  // The means over the simulations taken (every one of them).
  TdResults results() const;

 private:
  const TdLayout layout_;
  int nsims_ = 0;
  float dt_ = 0, damp_ = 0;
  bool gaussian_ = true;
  std::size_t nnoise_ = 0;
  ShapingTables shaping_;
  std::vector<float> omega_;  // 2 pi / period
  TdRandom random_;
  int taken_ = 0;
  std::vector<float> pga_, pgv_, asqint_, dur75_, dur95_;
  std::vector<float> psv_;  // psv_[isim + nsims*j]: the simulation index varies fastest
};

// What a caller sees of each simulation of a case as it is taken: its number (from 1), the
// ground acceleration (the whole series, npts samples at dt, cm/s^2) and the oscillators'
// displacement (cm) at each period (empty without periods). Called in the order of the
// simulations.
class TdSimulationObserver {
 public:
  virtual ~TdSimulationObserver() = default;
  virtual void simulation(int isim, std::span<const float> acc, float dt,
                          std::span<const float> sd) = 0;
};

// Evaluates the prepared case laid out by get_npts_for_td_calcs on the calling thread: every
// simulation drawn, simulated and taken in turn, each shown to `observer` (when not null).
TdResults gm_td(const Model& model, const PreparedCase& p, const TdLayout& layout,
                std::span<const float> periods, TdSimulationObserver* observer = nullptr,
                std::ostream* notices = nullptr);

}  // namespace tremo
