// The layout checker itself: a file written by hand in the layout passes, and each kind of fault
// a writer can make in a fixed layout is found (a dropped leading zero, a lower-case or
// un-normalised exponent, a shifted field, a filled blank column, a short line, a wrong head
// text, a wrong descriptor for a negative period).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/program_fixture.h"

namespace tremo {
namespace {

using testing::ProgramFolder;

// A sitecurve output, rule 4 between (1, 1.0) and (10, 100.0) rescaled by sqrt(3.6/3.5).
const std::vector<std::string> kSitecurve = {
    "! Interpolating crustal amps file: amps.txt",
    "! vel, dens for input amps =  3.50 2.80",
    "! vel, dens for modified amps =  3.60 2.80",
    "!  interp_type =  4; log f, log A",
    "! namps_in, namps_out =     3    3",
    "           f        logf         amp amp-modified",
    "  5.0000E-01 -3.0103E-01  1.0000E+00   1.0142E+00",
    "  2.0000E+00  3.0103E-01  4.0000E+00   4.0567E+00",
    "  2.0000E+02  2.3010E+00  1.0000E+02   1.0142E+02",
};

// A short RV column file: a PGV row (T and F in ES11.4) and a PGA row (ES11.5).
const std::vector<std::string> kRvShort = {
    " Parameter file: wna.params",
    "! No Rjb to Rrup conversion",
    "  damp      T:____      F:____      M     Rjb     h    Rrup     F_FF     Rps     k0"
    " numsource   S:____ gmim_V76(useDK80eq2)(g) gmim_V76(useDK80eq2)(cgs)",
    " 0.050 -1.0000E+00 -1.0000E+00  6.000   10.00  5.00   11.18    4.472   12.03 0.0400"
    "         1   100.00            1.250000E+01              1.250000E+01",
    " 0.050 0.00000E+00 9.99990E+02  6.000   10.00  5.00   11.18    4.472   12.03 0.0400"
    "         1   100.00            2.360000E-01              2.315160E+02",
};

std::string joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

struct Fault {
  const char* what;
  std::size_t line;  // 0-based
  std::string from, to;
};

void expect_faults_found(const char* layout, const std::vector<std::string>& good,
                         const std::vector<Fault>& faults) {
  ProgramFolder dir;
  std::string report;
  dir.write("good.txt", joined(good));
  EXPECT_TRUE(testing::layout_matches(layout, dir.path() / "good.txt", report)) << report;
  for (const Fault& f : faults) {
    std::vector<std::string> bad = good;
    std::string& line = bad[f.line];
    const std::size_t at = line.find(f.from);
    ASSERT_NE(at, std::string::npos) << f.what;
    line.replace(at, f.from.size(), f.to);
    dir.write("bad.txt", joined(bad));
    EXPECT_FALSE(testing::layout_matches(layout, dir.path() / "bad.txt", report)) << f.what << "\n"
                                                                                  << report;
    // The report names the line.
    EXPECT_NE(report.find("line " + std::to_string(f.line + 1) + ","), std::string::npos)
        << f.what << "\n"
        << report;
  }
}

TEST(LayoutChecker, FindsEachKindOfFault) {
  TREMO_SKIP_WITHOUT_LAYOUT_CHECKER();
  expect_faults_found("sitecurve", kSitecurve,
                      {
                          {"F4.2 without its last digit", 1, " 3.50 2.80", " 3.5  2.80"},
                          {"I4 right-aligned wrongly", 4, "    3    3", "    3 3   "},
                          {"lower-case exponent", 6, "5.0000E-01", "5.0000e-01"},
                          {"exponent not normalised", 7, " 2.0000E+00", " 0.2000E+01"},
                          {"minus sign outside the field", 6, "  5.0000E-01 -3.0103E-01",
                           "  5.0000E-01-3.0103E-01 "},
                          {"a blank column filled", 8, "E+02   1.0142E+02", "E+02 x 1.0142E+02"},
                          {"a line one column short", 8, "   1.0142E+02", "  1.0142E+02"},
                          {"another rule text", 3, "; log f, log A", "; log f, log a"},
                          {"a heading label moved", 5, "amp amp-modified", "amp  amp-modified"},
                      });
  expect_faults_found(
      "peaksweep_short", kRvShort,
      {
          {"ES11.5 for a negative period", 3, "-1.0000E+00 -1.0000E+00", "*********** -1.0000E+00"},
          {"ES11.4 for a positive one", 4, " 9.99990E+02", "  9.9999E+02"},
          {"F5.3 without its leading zero", 3, " 0.050", "  .050"},
          {"two tags in the heading", 2, "S:____", "S:_ab_"},
      });
}

}  // namespace
}  // namespace tremo
