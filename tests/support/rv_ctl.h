#pragma once
// Control files of the random-vibration programs for the end-to-end tests: the value lines of
// peaksweep, peaksweep_qdraw and peakpairs, each written after one label line. The defaults make
// a small, fast run on the WNA example params: two kappas, two stresses, an oscillator first
// and PGA and PGV among the periods, and the cubic depth term h = 8 + (M - 5) km.
#include <string>
#include <vector>

#include "support/control_file.h"

namespace tremo::testing {


// The frame's values and the period, kappa, depth-term and stress values the three share.
struct RvCtlCommon {
  std::string date = "03/03/23", sum = "s.sum", title = "a test run", params = "wna.params",
              col = "s.col";
  std::string short_col = "N", tag = "ab", damp = "0.05";
  std::string iperflag = "1", add_pga_pgv = "N", periods = "4  0.1 0.0 1.0 -1.0";
  std::string ik0flag = "1", k0 = "2  0.02 0.04";
  std::string case_h = "1", fault_code = "1.0", coeffs = "5.0 8.0 1.0 0.0 0.0 8.0 11.0";
  std::string istressflag = "1", stresses = "2  50.0 150.0";
};

struct PeaksweepCtl : RvCtlCommon {
  std::string order = "KTMRS";
  std::string imagflag = "1", mags = "1  6.0", irflag = "1", dists = "1  20.0";
  // peaksweep_qdraw reads these two right after the column-file name.
  bool qdraw = false;
  std::string samples = "q.txt", nsamples = "1";

  std::string text() const {
    std::vector<const std::string*> v{&date, &sum, &title, &params, &col};
    if (qdraw) v.insert(v.end(), {&samples, &nsamples});
    v.insert(v.end(), {&short_col, &tag, &damp, &order, &iperflag, &add_pga_pgv, &periods,
                       &imagflag, &mags, &ik0flag, &k0, &irflag, &dists, &case_h, &fault_code,
                       &coeffs, &istressflag, &stresses});
    return labelled(v);
  }
};

struct PeakpairsCtl : RvCtlCommon {
  PeakpairsCtl() { date = "03/02/23"; }
  std::string mr_file = "mr.txt", order = "KTS";

  std::string text() const {
    return labelled({&date, &sum, &title, &params, &col, &short_col, &tag, &damp, &mr_file, &order,
                     &iperflag, &add_pga_pgv, &periods, &ik0flag, &k0, &case_h, &fault_code,
                     &coeffs, &istressflag, &stresses});
  }
};

}  // namespace tremo::testing
