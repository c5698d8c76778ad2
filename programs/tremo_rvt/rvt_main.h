#pragma once
// tremo-rvt: random-vibration PGA, PGV and response spectra from a Fourier amplitude spectrum
// given in a file, with the peak-factor method and oscillator correction chosen by name.
//
//   tremo-rvt FAS_FILE --duration SECONDS --periods T1,T2,... [--periods-file FILE]
//             [--damping 0.05] [--peak-factor NAME] [--osc-correction NAME]
//             [--trms4osc FILE [--trms4osc FILE] --magnitude M --distance R] [-o OUT.csv]
//   tremo-rvt --inverse TARGET_FILE --duration SECONDS [--damping] [--peak-factor]
//             [--osc-correction] [--units g] [--tolerance 0.001] [--fit FIT.csv] [-o FAS.csv]
//
// Output: a CSV whose header starts motion,period_s,damping,value; the PGA and PGV rows, then one
// row a period in the order given. Exit status 0 done, 1 a stop (a bad input file), 2 a bad
// command line.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tremo {

struct RvtOptions {
  std::string fas_file;
  std::optional<double> duration;
  std::vector<double> periods;
  std::string periods_file;
  double damping = 0.05;
  std::string peak_factor = "vanmarcke";
  std::string osc_correction = "none";
  std::vector<std::string> trms4osc_files;
  std::optional<double> magnitude, distance_km;
  std::string output;  // empty: standard output
  // --inverse: a Fourier spectrum from the target response spectrum in this file
  std::string inverse_target;
  bool units_g = false;     // the target's PSA in g
  double tolerance = 1e-3;  // the largest misfit sought
  std::string fit_file;     // --fit: the achieved PSA beside the target
};

// The whole program over the given streams (standard output for the CSV without -o).
int rvt_main(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace tremo
