// The any-spectrum engine's peak factors and corrections on the programs' own moments: peaksweep
// with the cubic oscillator correction writes the moments, the excitation duration, the rms
// motion and the Cartwright-Longuet-Higgins factor of every row; rv_from_moments with `clh` and
// `cubic` must give that rms motion and that factor within the columns' print resolution, and
// `vanmarcke` the programs' factor within their integration's accuracy.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "peaksweep/peaksweep.h"
#include "support/program_fixture.h"
#include "rvt/rvt.h"
#include "support/column_file.h"

namespace tremo {
namespace {

namespace col = testing::rv_col;

using testing::print_resolution;

TEST(RvtOnProgramMoments, RmsAndFactorsMatchTheProgramsColumns) {
  testing::ProgramFolder dir;
  dir.copy_example_sweep(1);
  RunOptions options;
  options.quiet = true;
  ASSERT_EQ(dir.run(run_peaksweep, "\n", options), 0);
  const testing::ColumnFile c(dir.lines("peaksweep.col"), 2);
  ASSERT_GT(c.size(), 100u);
  rvt::RvSettings s;
  s.peak_factor = &rvt::peak_factor_method("clh");
  s.correction = rvt::oscillator_correction("cubic");
  int compared = 0;
  for (const auto& row : c) {
    const double t = row.num(col::T);
    if (t == -2 || t == -3) continue;  // the instruments
    const rvt::Moments m{row.num(col::amom0), row.num(col::amom1), row.num(col::amom2),
                         row.num(col::amom4)};
    const double d = row.num(col::durex);
    const rvt::Response r =
        t > 0 ? rvt::Response::oscillator(t, row.num(col::damp)) : rvt::Response::pga();
    const rvt::RvValue v = rvt::rv_from_moments(m, d, r, s);
    ASSERT_EQ(v.status, rvt::Status::ok);
    const double res_m = print_resolution(row[col::amom0]) + print_resolution(row[col::amom2]) +
                         print_resolution(row[col::amom4]) + print_resolution(row[col::durex]);
    // the rms from the printed moments and the rms duration of the cubic correction
    EXPECT_NEAR(v.rms / row.num(col::y_rms), 1,
                print_resolution(row[col::y_rms]) + print_resolution(row[col::amom0]) +
                    print_resolution(row[col::durex]) + 1e-6)
        << "T " << t << " row " << compared;
    if (v.n_extrema > 2.0) {  // where the floors (2 here, 1.002 there) do not decide
      EXPECT_NEAR(v.peak_factor / row.num(col::pf_cl68), 1,
                  print_resolution(row[col::pf_cl68]) + res_m + 2e-5)
          << "T " << t << " row " << compared;
    }
    // Vanmarcke's factor, which the programs integrate over [0, 6] by a refined rectangle rule
    // to eps_int 1e-5 (a signed test): within that accuracy
    const rvt::PeakFactorResult pv =
        rvt::peak_factor_method("vanmarcke").evaluate(m, d, r);
    EXPECT_NEAR(pv.peak_factor / row.num(col::pf_v76), 1,
                print_resolution(row[col::pf_v76]) + res_m + 1e-4)
        << "T " << t << " row " << compared;
    ++compared;
  }
  EXPECT_GT(compared, 100);
}

}  // namespace
}  // namespace tremo
