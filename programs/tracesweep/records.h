#pragma once
// The simulated records of tracesweep --records DIR: every simulation's ground acceleration
// written as it is taken, one file per simulation (DIR/case0001_sim0001.txt; the text of
// sweep/td_records.h).
#include <span>
#include <string>

#include "sweep/td_records.h"

namespace tremo {

// Writes the record of every simulation into `dir` (created when missing). A file that cannot
// be written stops the program: " Cannot open PATH for writing; QUITTING".
class RecordWriter {
 public:
  explicit RecordWriter(std::string dir);
  // The case whose simulations follow.
  void start_case(const RecordCase& c) { case_ = c; }
  void simulation(int isim, std::span<const float> acc, float dt);

 private:
  std::string dir_;
  RecordCase case_;
};

}  // namespace tremo
