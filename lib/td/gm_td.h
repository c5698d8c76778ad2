#pragma once
// Ground motions of one case by time-domain simulation: nsims accelerograms, their peak
// acceleration and velocity, Arias intensity, significant durations and oscillator responses,
// averaged arithmetically and geometrically over the simulations.
#include <span>
#include <string>
#include <vector>

#include "model/case.h"
#include "model/model.h"
#include "td/accelerogram.h"
#include "td/series.h"
#include "run/message_sink.h"

namespace tremo {

struct TdResults {
  float dur_source = 0, dur_path = 0, durex = 0;  // s, those of the layout
  float pga_am = 0, pga_gm = 0;              // cm/s^2
  float pgv_am = 0, pgv_gm = 0;              // cm/s
  float arias_am = 0, arias_gm = 0;          // cm/s
  float dur_75_05_am = 0, dur_75_05_gm = 0;  // s
  float dur_95_05_am = 0, dur_95_05_gm = 0;  // s
  // Per period j = 0..nper-1 (left untouched when no oscillator is computed): PSV = omega*SD
  // (cm/s), its arithmetic mean and sample standard deviation, geometric mean and factor.
  std::vector<float> psv_am, psv_am_sdev, psv_gm, psv_gm_fctr;
};

// What a caller sees of each simulation of a case as it is computed: its number (from 1), the
// ground acceleration (the whole series, npw2 samples at dt, cm/s^2) and, when the oscillators
// are computed, their displacement (cm) at each period. Called for one simulation at a time, in
// their order (with threads > 1, on whichever thread takes the simulations in turn).
class TdSimulationObserver {
 public:
  virtual ~TdSimulationObserver() = default;
  virtual void simulation(int isim, std::span<const float> acc, float dt,
                          std::span<const float> sd) = 0;
};

// The scratch space of the TD engine, reused from case to case (one per thread): the shaping
// tables of the case and where the progress lines go.
struct TdScratch {
  explicit TdScratch(const MessageSink& sink) : sink(sink) {}
  MessageSink sink;
  ShapingTables shaping;
  TdSimulationObserver* observer = nullptr;  // none: the simulations are seen by no one
};

// Evaluates the prepared case laid out by get_npts_for_td_calcs. When the upper-cased flag is
// 'Y' the oscillators of the periods per[0..nper-1] (s) are computed with the damping of the
// case and the spectral displacements of every simulation are written to the file sd_sims_path
// (replaced; an empty path writes no file). Restarts run.iseed from seed, so every case draws the same random sequence. On
// the sink's notices: an empty line, then the progress line " Compute accelerogram # isim of
// nsims and rs at nper periods." rewritten in place (a carriage return before it) for every
// simulation, ended by one line end. Each line of the file holds one simulation, however many
// periods there are.
//
// With threads > 1 the simulations are shared among that many threads: the noise of each is
// drawn in turn, in the order of the simulations (one random sequence, as on one thread), the
// shaping, transforms, measures and oscillators of different simulations run at once, and the
// progress lines, the rows of the file and the averages take the simulations in order. Every
// result, line and byte is that of the one-thread run.
TdResults gm_td(const Model& model, const PreparedCase& p, const TdLayout& layout,
                RunState& run, TdScratch& scratch, std::span<const float> per, int nper,
                char sd_sims_flag, const std::string& sd_sims_path = "SD_sims.out",
                int threads = 1);

// Nine-character column label of a period in "SD_sims.out": SD__0.100, SD_10.000, SD100.000;
// asterisks in the number for periods of 1000 s or more.
std::string sd_sims_label(float per);

}  // namespace tremo
