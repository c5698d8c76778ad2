#pragma once
// The depth term h of the Rjb to Rrup conversion, Rrup = sqrt(Rjb^2 + h^2), as the sweep programs
// read it from their control files, describe it in their column files and apply it per case.
#include <ostream>

#include "common/frame.h"
#include "model/case.h"
#include "sweep/case_setters.h"
#include "textio/records.h"

namespace tremo {

// The settings (DepthTerm) and set_rrup: sweep/case_setters.h.

// How a program's control file holds the depth term.
struct DepthTermLines {
  // What the case_h4rjb2rrup line holds, as a read error names it.
  const char* case_expected =
      "case_h4rjb2rrup (0 no conversion, 1 cubic in magnitude, 2 CY14 Ztor)";
  // Whether a fault_code line follows the case line; without one the fault code is 1.0.
  bool fault_code_line = true;
};

// case_h4rjb2rrup, fault_code (when the file has that line) and m1, h1, c1, c2, c3, m2, h2, with
// their summary echoes.
DepthTerm read_depth_term(std::ostream& sum, RecordReader& ctl, const DepthTermLines& lines = {});

// The column-file line that says which conversion the run uses. An invalid case_h4rjb2rrup
// stops the program without writing a line.
void write_depth_term_line(std::ostream& col, const DepthTerm& depth);

// set_rrup, with the summary lines " case_h4rjb2rrup, h4rjb2rrup = " and the two values.
void set_depth_term(std::ostream& sum, MagDist& md, const DepthTerm& depth);

}  // namespace tremo
