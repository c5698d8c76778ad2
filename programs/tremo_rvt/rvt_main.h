#pragma once
// tremo-rvt: random-vibration PGA, PGV and response spectra from a Fourier amplitude spectrum
// given in a file, with the peak-factor method and oscillator correction chosen by name.
//
//   tremo-rvt FAS_FILE --duration SECONDS --periods T1,T2,... [--periods-file FILE]
//             [--damping 0.05] [--peak-factor NAME] [--osc-correction NAME]
//             [--trms4osc FILE [--trms4osc FILE] --magnitude M --distance R] [-o OUT.csv]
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
};

// The whole program over the given streams (standard output for the CSV without -o).
int rvt_main(int argc, char** argv, std::ostream& out, std::ostream& err);

}  // namespace tremo
