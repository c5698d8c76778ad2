#pragma once
// Control values of the random-vibration sweep programs: the period, magnitude, kappa, distance
// and stress lists with their checks and summary echoes (the depth-term settings of the Rjb to
// Rrup conversion are read by common/depth_term.h), and the steps that follow the params file
// (kappa from the params file, the stress table, the source-model check).
//
// peaksweep reads the whole sequence (read_sweep_control); peakpairs reads the period, kappa,
// depth-term and stress values with the same readers; peaksweep_qdraw reads the sequence of
// peaksweep with its own wording of the stress echoes (RvEchoes).
#include <string>
#include <vector>

#include "common/depth_term.h"
#include "common/frame.h"
#include "textio/records.h"

namespace tremo {

// Capacities of the value lists.
inline constexpr int kMaxPeriods = 1000;
inline constexpr int kMaxMagnitudes = 500;
inline constexpr int kMaxKappas = 1000;
inline constexpr int kMaxDistances = 1000;
inline constexpr int kMaxStresses = 1000;

// Which program's wording the summary echoes of the stress list and of the post-params steps
// follow.
enum class RvEchoes { peaksweep, peakpairs, qdraw };

struct KappaList {
  int ik0flag = 0;                // < 0: the params-file kappa; 0: log-spaced; > 0: a list
  int nk0 = 0;
  std::vector<float> k0_in;       // at least nk0 entries (filled after the params file for ik0flag < 0)
  bool from_params() const { return ik0flag < 0; }
};

struct StressList {
  int istressflag = 0;            // < 0: stress from the params file; 0: log-spaced; > 0: a list
  int nstress = 0;
  std::vector<float> stress_in;   // the single entry is a placeholder when from the params file
  bool from_params() const { return istressflag < 0; }
};

// Every control value of peaksweep after the frame's names.
struct SweepControl {
  bool short_col = false;
  std::string col_tag = "____";
  float damp = 0;                 // oscillator damping, fraction of critical
  std::string loop_order;         // upper-cased and trimmed
  int iperflag = 0;
  bool add_pga_pgv = false;
  int nper = 0;
  std::vector<float> per_in;      // -1 PGV, 0 PGA, -2 and -3 the instruments, > 0 oscillators
  int imagflag = 0;
  int nmag = 0;
  std::vector<float> amag_in;
  KappaList kappas;
  int irflag = 0;
  int nr = 0;
  std::vector<float> r_in;        // Rjb, km
  DepthTerm depth;
  StressList stresses;
};

// The period values after iperflag and the add_pga_pgv line: "nper followed by the periods" for
// a nonzero iperflag; otherwise "nper, per_start, per_stop", log-spaced, with PGV and PGA in
// front when add_pga_pgv. Sets nper (the two added entries included). No summary echo.
std::vector<float> read_periods(RecordReader& ctl, int iperflag, bool add_pga_pgv, int& nper);

// ik0flag and the kappa values, with their summary echoes. For ik0flag < 0 the value line is
// skipped unread and the kappa is taken from the params file later (rv_after_params).
// round_exponent: how log-spaced kappas are formed (log_spaced, common/sweep_lists.h).
KappaList read_kappas(std::ostream& sum, RecordReader& ctl, bool round_exponent = false);

// istressflag and the stress values, with the summary echoes of the program `echoes`.
StressList read_stresses(std::ostream& sum, RecordReader& ctl, RvEchoes echoes);

// The control values of peaksweep (and of peaksweep_qdraw after its samples lines), in file order.
SweepControl read_sweep_control(Frame& frame, RecordReader& ctl, RvEchoes echoes);

// Steps after the params file was read: the params-file kappa, the numsource/stressc lines, the
// stress table and the check that the source model takes a stress from the control file.
void rv_after_params(const Model& model, std::ostream& sum, std::ostream& console,
                     KappaList& kappas, const StressList& stresses, RvEchoes echoes);

}  // namespace tremo
