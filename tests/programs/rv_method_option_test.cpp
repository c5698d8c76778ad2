// The RV sweep programs with another peak-factor method (--peak-factor) or the accurate
// integration (--rv-integration): what changes and what stays, against hand relations between
// the columns of the default run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/command_line.h"
#include "peakpairs/peakcalc.h"
#include "peaksweep_qdraw/peaksweep_qdraw.h"
#include "peaksweep/peaksweep.h"
#include "support/program_fixture.h"
#include "support/column_file.h"

namespace tremo {
namespace {

using testing::ColumnFile;
namespace col = testing::rv_col;

using testing::print_resolution;

std::string label_with(const std::string& label, const std::string& tag) {
  std::string s = label;
  s.replace(s.find("V76(useDK80eq2)"), 15, tag);
  return s;
}

class RvMethodOption : public ::testing::Test {
 protected:
  // The example sweep (PGV, PGA and 21 periods from 0.01 to 10 s at six magnitudes and five
  // distances) on the example model with the cubic oscillator correction.
  void SetUp() override { dir.copy_example_sweep(1); }

  // The column file of a run with these options (its lines).
  std::vector<std::string> run(const std::string& peak_factor, const std::string& integration) {
    RunOptions options;
    options.rv_method = rv_method(peak_factor, integration);
    options.quiet = true;
    EXPECT_EQ(dir.run(run_peaksweep, "\n", options), 0);
    return dir.lines("peaksweep.col");
  }

  testing::ProgramFolder dir;
};

// Cartwright and Longuet-Higgins with the cubic correction: the same rms motion, so the estimate
// is the default one times R2PF:CL / R2PF:V76 (both columns of the default run).
TEST_F(RvMethodOption, ClhScalesTheDefaultEstimateByThePeakFactorRatio) {
  const std::vector<std::string> base_lines = run("", "");
  const std::vector<std::string> clh_lines = run("clh", "");
  const ColumnFile base(base_lines, 2), clh(clh_lines, 2);
  ASSERT_EQ(base.size(), clh.size());
  ASSERT_GT(base.size(), 600u);
  const std::string psa = label_with(col::psa_cgs, "CLH56");
  int compared = 0;
  for (std::size_t i = 0; i < base.size(); ++i) {
    const auto& b = base[i];
    const auto& c = clh[i];
    // The rms motion and what it is made of stay as they were.
    for (const char* same : {col::amom0, col::amom2, "y_rms", "DurRMS:"}) {
      EXPECT_EQ(b[same], c[same]) << same << " row " << i;
    }
    // Every line keeps its length: the layout is unchanged.
    EXPECT_EQ(base_lines[i + 3].size(), clh_lines[i + 3].size());
    if (b.num(col::psa_cgs) <= 0) continue;
    const double v76 = b.num(col::pf_v76), cl = b.num(col::pf_cl68);
    const double expected = b.num(col::psa_cgs) * cl / v76;
    const double resolution = print_resolution(b[col::psa_cgs]) + print_resolution(b[col::pf_cl68]) +
                              0.005 / v76 + print_resolution(c[psa]);
    EXPECT_NEAR(c.num(psa) / expected, 1.0, resolution) << "row " << i;
    ++compared;
  }
  EXPECT_GT(compared, 600);
}

// Davenport's asymptotic form x + 0.5772/x, x = sqrt(2 ln N_z), at the anz column of the run.
TEST_F(RvMethodOption, DavenportIsTheGumbelFormAtTheZeroCrossings) {
  const ColumnFile base(run("", ""), 2), dav(run("davenport", ""), 2);
  const std::string pf = label_with(col::pf_v76, "D64");
  const std::string psa = label_with(col::psa_cgs, "D64");
  for (std::size_t i = 0; i < dav.size(); ++i) {
    const auto& d = dav[i];
    if (d.num(psa) <= 0) continue;
    const double nz = d.num(col::anz);
    const double x = std::sqrt(2.0 * std::log(nz));
    // anz is printed to 0.01: its resolution moves the form by (d pf / d N_z) 0.005.
    const double slope = (1.0 - 0.5772 / (x * x)) / (x * nz);
    EXPECT_NEAR(d.num(pf), x + 0.5772 / x, 0.005 + 0.005 * slope) << "row " << i;
    EXPECT_NEAR(d.num(psa) / base[i].num(col::psa_cgs), d.num(pf) / base[i].num(col::pf_v76),
                0.01)
        << "row " << i;
  }
}

// Vanmarcke with the specified integration is the programs' own evaluation, byte for byte.
TEST_F(RvMethodOption, VanmarckeSpecifiedIsTheDefaultRun) {
  EXPECT_EQ(run("vanmarcke", "specified"), run("", ""));
}

// The accurate integration: the layout of the default run, the labels saying so, and the
// estimate within the specified integration's own error of eps_int 1e-5.
TEST_F(RvMethodOption, AccurateKeepsTheLayoutAndNamesItself) {
  const std::vector<std::string> base_lines = run("", ""), acc_lines = run("", "accurate");
  const ColumnFile base(base_lines, 2), acc(acc_lines, 2);
  ASSERT_EQ(base.size(), acc.size());
  const std::string gmim = label_with(col::gmim_cgs, "V76(useDK80eq2)_accurate");
  for (std::size_t i = 0; i < base.size(); ++i) {
    EXPECT_EQ(base_lines[i + 3].size(), acc_lines[i + 3].size());
    const double g = base[i].num(col::gmim_cgs);
    if (g > 0) {
      EXPECT_NEAR(acc[i].num(gmim) / g, 1.0, 2e-3) << "row " << i;
    }
  }
  std::vector<std::string> labels = base.labels();
  for (std::string& l : labels) {
    if (l.find("V76(useDK80eq2)") != std::string::npos) {
      l = label_with(l, "V76(useDK80eq2)_accurate");
    }
  }
  EXPECT_EQ(acc.labels(), labels);
}

// The other two RV sweeps take the method too, and every thread count gives the same bytes: the
// labels named, each line as long as the default's and some of them changed.
TEST(RvMethodPrograms, PeakpairsAndQdrawAtEveryThreadCount) {
  struct Program {
    const char* name;
    testing::ProgramFolder::ProgramBody body;
    std::vector<std::string> files;
    std::string col;
    std::size_t head;  // the line of the labels
  };
  const Program programs[] = {
      {"peakpairs", run_peakpairs, {"peakpairs.ctl", "peakpairs_mr.txt"}, "peakpairs.col", 2},
      {"peaksweep_qdraw", run_peaksweep_qdraw,
       {"peaksweep_qdraw.ctl", "peaksweep_qdraw_samples.txt"}, "peaksweep_qdraw.col", 2},
  };
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    testing::ProgramFolder dir;
    dir.copy_example_sweep(1);
    for (const std::string& f : p.files) dir.copy_example(f);
    auto run = [&](const char* peak_factor, int threads) {
      RunOptions options;
      options.rv_method = rv_method(peak_factor, "");
      options.quiet = true;
      options.threads = threads;
      EXPECT_EQ(dir.run(p.body, "\n", options), 0);
      return dir.lines(p.col);
    };
    const std::vector<std::string> base = run("", 1), clh = run("clh", 1);
    EXPECT_EQ(run("clh", 3), clh);
    ASSERT_EQ(base.size(), clh.size());
    ASSERT_GT(base.size(), p.head + 1);
    EXPECT_NE(clh[p.head].find("CLH56"), std::string::npos);
    EXPECT_EQ(clh[p.head].find("V76(useDK80eq2)"), std::string::npos);
    int changed = 0;
    for (std::size_t i = p.head + 1; i < base.size(); ++i) {
      EXPECT_EQ(base[i].size(), clh[i].size()) << "line " << i;
      changed += base[i] != clh[i];
    }
    EXPECT_GT(changed, 0);
  }
}

TEST(RvMethodCommandLine, NamesAreCheckedAndOnlyTheRvSweepsTakeThem) {
  auto parse = [](std::vector<std::string> args, const ProgramInfo& info) {
    return parse_command_line(args, nullptr, info);
  };
  const CommandLine ok = parse({"--peak-factor", "toro-mcguire", "--rv-integration=accurate"},
                               kPeaksweepInfo);
  ASSERT_EQ(ok.action, CommandLine::Action::run) << ok.error;
  ASSERT_NE(ok.options.rv_method.peak_factor, nullptr);
  EXPECT_EQ(ok.options.rv_method.peak_factor->name(), "toro-mcguire");
  EXPECT_EQ(ok.options.rv_method.integration, RvIntegration::accurate);
  EXPECT_TRUE(parse({"--peak-factor=vanmarcke"}, kPeakpairsInfo).options.rv_method.is_default());

  const CommandLine bad = parse({"--peak-factor", "gumbel"}, kPeaksweepInfo);
  EXPECT_EQ(bad.action, CommandLine::Action::error);
  EXPECT_NE(bad.error.find("--peak-factor"), std::string::npos) << bad.error;
  EXPECT_NE(bad.error.find("clh"), std::string::npos) << bad.error;  // the known names
  EXPECT_EQ(parse({"--rv-integration", "exact"}, kPeaksweepInfo).action,
            CommandLine::Action::error);
  EXPECT_EQ(parse({"--peak-factor"}, kPeaksweepInfo).action, CommandLine::Action::error);
  ProgramInfo other = kPeaksweepInfo;
  other.takes_rv_method = false;
  EXPECT_EQ(parse({"--peak-factor", "clh"}, other).action, CommandLine::Action::error);
}

}  // namespace
}  // namespace tremo
