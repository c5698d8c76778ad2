#pragma once
// The simulated records of tracesweep --records DIR: the ground acceleration of the first
// `limit` simulations of every case (all of them without a limit), one file a simulation
// (DIR/case0001_sim0001.txt, or .AT2 in the PEER AT2 layout; the texts of
// sweep/td_records.h), numbered by the case's place in the loops of the whole run.
//
// Each file is written under a temporary name (NAME.partial) and renamed when complete, so a
// run that is stopped or killed leaves no record cut short under a record's name. A record of
// an earlier run under a name this run writes is replaced; the records in DIR of names this
// run does not write (more cases, more simulations or the other layout before) are left as
// they are and counted in one warning when the run starts.
#include <cstdint>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

#include "sweep/td_records.h"

namespace tremo {

class RecordWriter {
 public:
  // A folder that cannot be made stops the program:
  //   " Cannot create the records directory DIR (REASON); QUITTING"
  RecordWriter(std::string dir, RecordFormat format, int limit);
  // The records already in the folder that a run of `cases` cases of `nsims` simulations does
  // not write: one warning on `warnings` naming their number and the first of them.
  void warn_of_others(std::int64_t cases, int nsims, std::ostream& warnings) const;
  // The text of the record of simulation isim of case c (empty beyond the limit); any thread.
  std::string text(const RecordCase& c, int isim, std::span<const float> acc, float dt) const;
  // Writes that text as the record of simulation isim of case c (nothing beyond the limit). A
  // file that cannot be written stops the program: " Cannot write PATH (REASON); QUITTING".
  void write(const RecordCase& c, int isim, std::string_view text) const;
  // Simulations kept of each case.
  int kept(int nsims) const { return limit_ > 0 && limit_ < nsims ? limit_ : nsims; }

 private:
  std::string dir_;
  RecordFormat format_;
  int limit_;
};

}  // namespace tremo
