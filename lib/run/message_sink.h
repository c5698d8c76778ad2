#pragma once
// Where the engine's console lines go. The engine never writes to the console itself: a caller
// hands it a sink with two streams, notices (lines a run shows on its console output: a
// progress line, a note on the spectrum) and warnings (the numerical routines' warnings: an
// integrator that did not converge, a case outside a Trms4osc table; one line each, or a
// heading ending in " = " and a line of values). A program passes its
// console's output and error streams, or a stream that counts repeated warnings; a test passes
// string streams.
#include <ostream>

namespace tremo {

class MessageSink {
 public:
  MessageSink(std::ostream& notices, std::ostream& warnings)
      : notices_(&notices), warnings_(&warnings) {}
  std::ostream& notices() const { return *notices_; }
  std::ostream& warnings() const { return *warnings_; }

 private:
  std::ostream* notices_;
  std::ostream* warnings_;
};

}  // namespace tremo
