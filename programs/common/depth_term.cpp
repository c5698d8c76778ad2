/*
 * Carries the depth-term settings through a run: they are read once into a DepthTerm, which then
 * labels the column file and is applied to a magnitude and distance. The case number is not
 * checked as it is read; write_depth_term_line stops on a value other than 0, 1 or 2.
 */
#include "common/depth_term.h"

#include <cmath>

#include "model/distance.h"
#include "textio/fortran_format.h"
#include "textio/list_directed.h"
#include "run/stop.h"

namespace tremo {

DepthTerm read_depth_term(std::ostream& sum, RecordReader& ctl, const DepthTermLines& lines) {
  DepthTerm d;
  d.case_h4rjb2rrup = read_ctl_value<int>(ctl, lines.case_expected);
  sum << '\n';
  write_fmt(sum, "A,1X,I2", " case_h4rjb2rrup = ", d.case_h4rjb2rrup);
  sum << '\n';
  d.fault_code = lines.fault_code_line ? read_ctl_value<float>(ctl, "fault_code") : 1.0f;
  skipcmnt(ctl);
  // The coefficients are read for every case, so a file with case 0 or 2 needs this line too.
  read_list(ctl, "7 numbers: m1, h1, c1, c2, c3, m2, h2",
            {d.m1, d.h1, d.c1, d.c2, d.c3, d.m2, d.h2});
  sum << '\n';
  write_fmt(sum, "A,7(1X,ES10.3)", " m1, h1, c1, c2, c3, m2, h2 = ", d.m1, d.h1, d.c1, d.c2,
            d.c3, d.m2, d.h2);
  sum << '\n';
  return d;
}

void write_depth_term_line(std::ostream& col, const DepthTerm& d) {
  switch (d.case_h4rjb2rrup) {
    case 0:
      col << "! No Rjb to Rrup conversion\n";
      break;
    case 1:
      write_fmt(col, "A,7(1X,ES10.3)",
                "! Parameters for Rjb2Rrup conversion: m1, h1, c1, c2, c3, m2, h2 = ", d.m1,
                d.h1, d.c1, d.c2, d.c3, d.m2, d.h2);
      break;
    case 2:
      col << "! Use CY14 Ztor as h4rjb2rrup in Rjb to Rrup conversion\n";
      break;
    default:
      stop_program("! Invalid value of case_h4rjb2rrup; QUITTING");
  }
}

void set_depth_term(std::ostream& sum, MagDist& md, const DepthTerm& d) {
  // Must come before the echo, which takes h4rjb2rrup from md.
  set_rrup(md, d);
  sum << '\n' << " case_h4rjb2rrup, h4rjb2rrup = \n";
  write_free(sum, d.case_h4rjb2rrup, md.h4rjb2rrup);
}

}  // namespace tremo
