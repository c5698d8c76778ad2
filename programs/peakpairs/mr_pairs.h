#pragma once
// The magnitude-distance pairs of peakpairs, read one at a time from the MR file: a header line,
// then one pair per record, the moment magnitude M followed by the distance Rjb (km), in free
// format. No list of pairs is kept.
#include <string>

#include "textio/records.h"

namespace tremo {

class MrPairs {
 public:
  // Opens the MR file and skips its header line. A missing file, or one without even a header
  // line, stops the run with a message naming the file.
  void open(const std::string& name);

  // Reads the next pair. False at the end of the file, and at the first record that cannot be
  // read as two numbers: the pair loop ends there, and end_note() says where and why. A
  // magnitude of 0 or less or a negative distance stops the run with a message naming the file,
  // the line and the value:
  //   " Error reading file "NAME", line N: expected a magnitude M above 0 (M is -6); QUITTING"
  //   " Error reading file "NAME", line N: expected a distance Rjb of 0 km or more (Rjb is -2);
  //     QUITTING"
  bool next(float& amag, float& rjb);

  // Empty after a normal end of the file; after a malformed record, the line that reports it:
  //   " Pair loop ended at line N of the MR file "NAME": expected M and Rjb (km) (DETAIL)"
  const std::string& end_note() const { return end_note_; }

 private:
  RecordReader reader_;
  std::string end_note_;
};

}  // namespace tremo
