#pragma once
// "SD_sims.out": the spectral displacement of every simulation of a case, rewritten for every
// case (so that after a run it holds the simulations of the last one). A head line of labels
// (" isim" and one nine-character label a period), then one line a simulation: its number and
// the displacement (cm) at each period. Every period of a simulation stays on its one line.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "textio/fortran_format.h"
#include "run/output_file.h"

namespace tremo {

// Nine-character column label of a period: SD__0.100, SD_10.000, SD100.000; asterisks in the
// number for periods of 1000 s or more.
std::string sd_sims_label(float per);

class SdSimsWriter {
 public:
  // The file `path` for the oscillators of `periods` (s).
  SdSimsWriter(std::string path, std::span<const float> periods);
  // Empties the file and writes the head. A file that cannot be made stops the program:
  // " Cannot open PATH for writing; QUITTING".
  void begin_case();
  void simulation(int isim, std::span<const float> sd) { file_ << row(isim, sd); }
  // The line of simulation isim (the same length for every simulation); any thread.
  std::string row(int isim, std::span<const float> sd) const;
  // Writes a line made by row().
  void write_row(std::string_view line) { file_ << line; }
  void end_case();

 private:
  std::string path_;
  std::string head_;        // the head line
  std::string row_layout_;  // the edit descriptors of a row
  OutputFile file_;
};

}  // namespace tremo
