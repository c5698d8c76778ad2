// specsweep after the params file was read: kappa from the params file when asked for, the
// source and stress diagnostics, the check that the source model uses a stress parameter when
// the stresses come from the control file, and the stress table.
#include <string_view>

#include "common/sweep_lists.h"
#include "specsweep/specsweep.h"
#include "textio/fortran_format.h"
#include "textio/list_directed.h"
#include "run/stop.h"

namespace tremo {

void specsweep_after_params(const Model& ps, std::ostream& sum, std::ostream& console,
                            SpecsweepControl& c) {
  const int numsource = ps.source_shape_params.numsource;
  const float stressc = ps.stress_specification_params.stressc;

  if (c.ik0flag < 0) {
    c.k0_in.assign(1, ps.site_dimin_params.akappa);
    write_fmt(sum, "1X,A,1X,I3,1X,F6.4", " Obtain k0 from params file; nk0, k0 = ", 1, c.k0_in[0]);
  }

  write_free(console, " After call get_params: numsource, stressc = ", numsource, stressc);
  sum << '\n' << " DEBUG: After call get_params: numsource, stressc = \n";
  write_free(sum, numsource, stressc);
  if (!c.use_stress_from_params_file) {
    sum << " DEBUG: nstress, stress_in:\n";
    for (float s : c.stress_in) write_free(sum, c.nstress, s);
  }
  sum << '\n';
  write_fmt(sum, "A,1X,L1", " use_stress_from_params_file = ", c.use_stress_from_params_file);

  if (c.use_stress_from_params_file) return;
  // Models 3 to 10 give their corner frequencies directly from the magnitude.
  if (numsource >= 3 && numsource <= 10) {
    stop_program(format_text("A,1X,I2,A", " Cannot specify stress for source number ",
                             numsource, "; QUITTING"));
  }
  if (c.istressflag != 0) {
    sum << " stressc /= 0.0, istressflag /= 0,  so stress_in has been entered from the control "
           "file.\n";
  } else {
    c.stress_in = log_spaced(c.nstress, c.stress_start, c.stress_stop);
  }
  sum << '\n';
  write_fmt(sum, "3X,A,4X,A", "i", "stress_in");
  for (std::size_t i = 0; i < c.stress_in.size(); ++i) {
    write_fmt(sum, "1X,I3,1X,ES12.5", static_cast<int>(i + 1), c.stress_in[i]);
  }
  sum << '\n';
}

}  // namespace tremo
