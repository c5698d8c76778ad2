// peaksweep_qdraw end to end: no samples and seven samples, the sample column and the Q columns
// of the short layout, a sample equal to a magnitude-dependent Q of a params file against
// peaksweep with that file, the Q column against the Q formula, the stops on the samples file,
// the stress echoes and console case lines that differ from peaksweep, and the built binary on
// the shipped example.
#include "peaksweep_qdraw/peaksweep_qdraw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "peaksweep/peaksweep.h"
#include "support/binary_run.h"
#include "support/program_fixture.h"
#include "support/rv_ctl.h"
#include "support/column_file.h"

namespace tremo {
namespace {

namespace rv = testing::rv_col;

using testing::PeaksweepCtl;
using testing::ProgramFolder;

const char* kSevenSamples =
    "   Q0  eta_a  eta_b  eta_g\n"
    " 150.0  0.40  0.05  5.5\n"
    " 160.0  0.42  0.00  6.0\n"
    " 170.0  0.44 -0.05  6.5\n"
    " 180.0  0.45  0.10  6.0\n"
    " 190.0  0.46  0.02  5.8\n"
    " 200.0  0.48  0.03  6.2\n"
    " 210.0  0.50 -0.02  6.1\n";

PeaksweepCtl qdraw_ctl(const std::string& nsamples) {
  PeaksweepCtl ctl;
  ctl.qdraw = true;
  ctl.nsamples = nsamples;
  return ctl;
}

std::size_t count_of(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

std::size_t count_of(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The last field of a long column line: Q.
double q_column(const std::string& line) { return std::stod(line.substr(line.size() - 8)); }

class QdrawTest : public ::testing::Test {
 protected:
  void SetUp() override { dir.copy_example("wna.params"); }

  int run(const PeaksweepCtl& ctl, const std::string& samples) {
    for (const char* f : {"s.sum", "s.col"}) std::filesystem::remove(dir.path() / f);
    dir.write("q.txt", samples);
    dir.write("peaksweep_qdraw.ctl", ctl.text());
    return dir.run(run_peaksweep_qdraw, "\n");
  }

  std::vector<std::string> data(const std::string& name = "s.col") {
    const std::vector<std::string> l = dir.lines(name);
    return l.size() > 3 ? std::vector<std::string>(l.begin() + 3, l.end())
                        : std::vector<std::string>{};
  }

  // The WNA params with the magnitude-dependent Q = 180 f^(0.45 + 0.1 tanh(M - 6)) and the
  // source line `source`.
  void write_params(const std::string& name,
                    const std::string& source = " 1  2.0  1.0  0.0  0.0") {
    std::string params = dir.read("wna.params");
    auto swap = [&](const std::string& from, const std::string& to) {
      ASSERT_NE(params.find(from), std::string::npos) << from;
      params.replace(params.find(from), from.size(), to);
    };
    swap("\n 1.0  180.0  0.45  1.0  1.0  1.0  180.0  0.45  3.5\n",
         "\n -1.0  180.0  0.45  0.1  6.0  0.0  0.0  0.0  3.5\n");
    swap("\n 1  2.0  1.0  0.0  0.0\n", "\n" + source + "\n");
    dir.write(name, params);
  }

  // peaksweep's column lines with `params`; its files are p.sum and p.col.
  std::vector<std::string> sweep(PeaksweepCtl ctl, const std::string& params) {
    ctl.qdraw = false;
    ctl.params = params;
    ctl.col = "p.col";
    ctl.sum = "p.sum";
    dir.write("peaksweep.ctl", ctl.text());
    EXPECT_EQ(dir.run(run_peaksweep, "\n"), 0) << dir.console_out;
    return data("p.col");
  }

  ProgramFolder dir;
};

const char* kParamsQSample = "Q0 eta_a eta_b eta_g\n180.0 0.45 0.1 6.0\n90.0 0.6 0.0 6.0\n";

TEST_F(QdrawTest, NoSamplesGiveOnlyTheHeadButTheCoreLinesOfEveryCase) {
  ASSERT_EQ(run(qdraw_ctl("0"), kSevenSamples), 0) << dir.console_out;
  const std::vector<std::string> col = dir.lines("s.col");
  ASSERT_EQ(col.size(), 3u);
  EXPECT_EQ(col[2].substr(0, 31), " sample  damp      T:__ab      ");
  EXPECT_EQ(col[2].substr(col[2].size() - 9), "        Q");  // the long layout ends with Q
  // 4 periods x 2 kappas x 2 stresses, one magnitude and one distance.
  EXPECT_EQ(
      count_of(dir.lines("s.sum"), " damp, perosc, amag, rjb, rrup, r, f_ff, rmod, stress = "),
      16u);
  EXPECT_TRUE(has(dir.console_out,
                  "i, q0(i), eta_a(i), eta_b(i), eta_g(i)\n After call get_params: "))
      << dir.console_out;
}

TEST_F(QdrawTest, SevenSamplesGiveSevenLinesPerCaseWithTheirQParameters) {
  PeaksweepCtl ctl = qdraw_ctl("7");
  ctl.short_col = "Y";
  ASSERT_EQ(run(ctl, kSevenSamples), 0) << dir.console_out;
  // The console lists the first five samples.
  EXPECT_TRUE(has(dir.console_out,
                  "i, q0(i), eta_a(i), eta_b(i), eta_g(i)\n"
                  " 1 150.0 0.4 0.05 5.5\n 2 160.0 0.42 0.0 6.0\n 3 170.0 0.44 -0.05 6.5\n"
                  " 4 180.0 0.45 0.1 6.0\n 5 190.0 0.46 0.02 5.8\n After call get_params: "))
      << dir.console_out;

  const std::vector<std::string> col = dir.lines("s.col");
  EXPECT_EQ(col[2],
            " sample  damp      T:__ab      F:__ab      M     Rjb     h    Rrup     F_FF     Rps"
            "     k0 numsource   S:__ab gmim_V76(useDK80eq2)(g) gmim_V76(useDK80eq2)(cgs)       "
            "  Q0      eta_a      eta_b      eta_g        c_q");
  const std::vector<std::string> d = data();
  ASSERT_EQ(d.size(), 16u * 7u);
  // The sample's Q parameters in ES10.3, and c_q of the params file.
  const char* q[] = {"  1.500E+02  4.000E-01  5.000E-02  5.500E+00  3.500E+00",
                     "  1.600E+02  4.200E-01  0.000E+00  6.000E+00  3.500E+00",
                     "  1.700E+02  4.400E-01 -5.000E-02  6.500E+00  3.500E+00",
                     "  1.800E+02  4.500E-01  1.000E-01  6.000E+00  3.500E+00",
                     "  1.900E+02  4.600E-01  2.000E-02  5.800E+00  3.500E+00",
                     "  2.000E+02  4.800E-01  3.000E-02  6.200E+00  3.500E+00",
                     "  2.100E+02  5.000E-01 -2.000E-02  6.100E+00  3.500E+00"};
  const testing::ColumnFile file(col, 2);
  const char* case_columns[] = {rv::damp, rv::T,    rv::F,   rv::M,  rv::Rjb,       rv::h,
                                rv::Rrup, rv::F_FF, rv::Rps, rv::k0, rv::numsource, rv::S};
  for (std::size_t i = 0; i < d.size(); ++i) {
    const std::size_t s = i % 7;
    EXPECT_EQ(d[i].substr(0, 7), "      " + std::to_string(s + 1)) << i;
    EXPECT_EQ(d[i].substr(d[i].size() - 55), q[s]) << i;
    // The case columns (damp to S) are the same for the seven samples of a case.
    for (const char* label : case_columns) {
      EXPECT_EQ(file[i][label], file[i - s][label]) << i << " " << label;
    }
  }
  // Q changes the motion of the 0.1 s oscillator of the first case (the first seven lines).
  EXPECT_NE(file[0][rv::gmim_g], file[1][rv::gmim_g]);
  EXPECT_NE(file[0][rv::gmim_cgs], file[1][rv::gmim_cgs]);
}

TEST_F(QdrawTest, SampleEqualToAParamsFileQGivesThePeaksweepValues) {
  write_params("mdq.params");
  // peaksweep_qdraw on the three-segment WNA Q, with that Q as its one sample.
  PeaksweepCtl ctl = qdraw_ctl("1");
  ctl.order = "SKTMR";
  ctl.mags = "2  5.0 7.0";
  const std::vector<std::string> ref = sweep(ctl, "mdq.params");
  ASSERT_EQ(ref.size(), 32u);
  ASSERT_EQ(run(ctl, kParamsQSample), 0) << dir.console_out;
  std::vector<std::string> d = data();
  ASSERT_EQ(d.size(), ref.size());
  for (std::size_t i = 0; i < ref.size(); ++i) EXPECT_EQ(d[i], "      1" + ref[i]) << i;

  // With a second sample the PGA and PGV rows of the first show the avib values of the second
  // sample's oscillator before them; the Q column follows each sample's own Q.
  ctl.nsamples = "2";
  ASSERT_EQ(run(ctl, kParamsQSample), 0) << dir.console_out;
  d = data();
  ASSERT_EQ(d.size(), 2 * ref.size());
  // The echo shows the params file's three-segment Q; the lines use the samples. Q at 10 Hz
  // (T 0.1 s) is Q0 10^(eta_a + eta_b tanh(M - 6)), at 1 Hz Q0; none for PGA and PGV.
  EXPECT_EQ(count_of(dir.lines("s.sum"), " q: fr1, Qr1, s1, ft1, ft2, fr2, qr2, s2, c_q"), 1u);
  for (std::size_t i = 0; i < d.size(); ++i) {
    std::istringstream s(d[i]);
    double sample, damp, t, f, m;
    s >> sample >> damp >> t >> f >> m;
    const double q0 = sample == 1 ? 180.0 : 90.0;
    const double eta = sample == 1 ? 0.45 + 0.1 * std::tanh(m - 6.0) : 0.6;
    const double expected = t <= 0 ? -999.0 : q0 * std::pow(1.0 / t, eta);
    EXPECT_NEAR(q_column(d[i]), expected, 0.0051) << i;
    if (sample == 1 && t > 0) {
      EXPECT_EQ(d[i], "      1" + ref[i / 2]) << i;
    }
  }

  // Every field against gfortran's rendering of the long layout.
  TREMO_SKIP_WITHOUT_LAYOUT_CHECKER();
  std::string report;
  EXPECT_TRUE(testing::layout_matches("qdraw_long", dir.path() / "s.col", report)) << report;
}

TEST_F(QdrawTest, SourceModelThirteenShowsNoStressParameter) {
  // Model 13 takes its stress from stress model 4; peaksweep shows it, peaksweep_qdraw does not.
  write_params("m13.params", " 13  2.0  1.0  2.0  1.0");
  PeaksweepCtl ctl = qdraw_ctl("1");
  ctl.istressflag = "-1";
  const std::vector<std::string> ref = sweep(ctl, "m13.params");
  ctl.params = "m13.params";
  ASSERT_EQ(run(ctl, kParamsQSample), 0) << dir.console_out;
  const std::vector<std::string> d = data();
  ASSERT_EQ(d.size(), 8u);
  ASSERT_EQ(ref.size(), d.size());
  for (std::size_t i = 0; i < d.size(); ++i) {
    EXPECT_EQ(ref[i].substr(83, 10), "        13") << i;
    EXPECT_NE(ref[i].substr(93, 9), "     0.00") << i;  // S
    EXPECT_EQ(d[i].substr(100, 9), "     0.00") << i;
    std::string shown = ref[i];
    shown.replace(93, 9, "     0.00");
    EXPECT_EQ(d[i], "      1" + shown) << i;
  }
}

TEST_F(QdrawTest, SamplesFileStops) {
  struct Case {
    std::string samples_name, nsamples, samples, message;
  };
  const Case cases[] = {
      {"none.txt", "7", kSevenSamples,
       " ******* SAMPLES FILE none.txt DOES NOT EXIST, QUITTING !!! ******* "},
      {"q.txt", "10001", kSevenSamples,
       " The number of samples (10001) exceeds the capacity of 10000; QUITTING"},
      {"q.txt", "8", kSevenSamples,
       " Error reading file \"q.txt\", line 9: expected sample 8 of 8: Q0, eta_a, eta_b, eta_g "
       "(end of file); QUITTING"},
      {"q.txt", "2", "Q0 eta_a eta_b eta_g\n180 0.45 0.1 6\n180 0.45 x 6\n",
       " Error reading file \"q.txt\", line 3: expected sample 2 of 2: Q0, eta_a, eta_b, eta_g "
       "(\"x\" is not a number); QUITTING"},
  };
  for (const Case& c : cases) {
    PeaksweepCtl ctl = qdraw_ctl(c.nsamples);
    ctl.samples = c.samples_name;
    EXPECT_EQ(run(ctl, c.samples), 1) << c.message;
    EXPECT_TRUE(has(dir.console_out, c.message + "\n")) << dir.console_out;
    EXPECT_FALSE(dir.exists("s.col"));
  }
}

TEST_F(QdrawTest, StressEchoesAndConsoleCaseLinesDifferFromPeaksweep) {
  // Stress from the params file: no read echo, and a stress entry of 0.0 in the SKMRT lines.
  PeaksweepCtl ctl = qdraw_ctl("1");
  ctl.istressflag = "-1";
  ctl.ik0flag = "-1";
  ctl.order = "SKMRT";
  ASSERT_EQ(run(ctl, kSevenSamples), 0) << dir.console_out;
  std::vector<std::string> sum = dir.lines("s.sum");
  EXPECT_EQ(count_of(sum, " DEBUG: In read ctl, istressflag, nstress:"), 0u);
  const auto before = std::find(
      sum.begin(), sum.end(),
      " Before call to core: perosc, amag, rmod, stress_in, stressc, akappa, fup = ");
  ASSERT_NE(before, sum.end());
  std::istringstream v(before[1]);
  double perosc, amag, rmod, stress_in;
  v >> perosc >> amag >> rmod >> stress_in;
  EXPECT_EQ(stress_in, 0.0);
  // The params-file kappa line follows the params echo directly; one empty line before the
  // stress flag.
  const auto k0 =
      std::find(sum.begin(), sum.end(), "  Obtain k0 from params file; nk0, k0 =    1 0.0400");
  ASSERT_NE(k0, sum.end());
  EXPECT_NE(k0[-1], "");
  const auto flag = std::find(sum.begin(), sum.end(), " use_stress_from_params_file =  T");
  ASSERT_NE(flag, sum.end());
  EXPECT_EQ(flag[-1], "");
  EXPECT_NE(flag[-2], "");

  // Log-spaced stresses: no read echo. SKTRM: the case line on the console before each case.
  ctl = qdraw_ctl("1");
  ctl.istressflag = "0";
  ctl.stresses = "2  50.0 200.0";
  ctl.order = "SKTRM";
  ASSERT_EQ(run(ctl, kSevenSamples), 0) << dir.console_out;
  sum = dir.lines("s.sum");
  EXPECT_EQ(count_of(sum, " log_spaced_stresses, nstress, stress_start, stress_stop:"), 0u);
  EXPECT_EQ(count_of(sum, " perosc, amag, rmod, stressc, akappa, fup = "), 16u);
  EXPECT_EQ(count_of(dir.console_out, " perosc, amag, rmod, stressc, akappa, fup = \n"), 16u);
  EXPECT_TRUE(has(dir.console_out,
                  " perosc, amag, rmod, stressc, akappa, fup = \n 0.1 6.0 "))
      << dir.console_out;
  EXPECT_EQ(data().size(), 16u);
}

TEST(QdrawBinary, ExampleRunsFromItsFolderWithEnter) {
  ProgramFolder dir;
  for (const char* f : {"peaksweep_qdraw.ctl", "peaksweep_qdraw_samples.txt", "wna.params"}) {
    dir.copy_example(f);
  }
  const testing::BinaryRun run = testing::run_binary(dir, "peaksweep_qdraw", "", "\n");
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::vector<std::string> col = dir.lines("peaksweep_qdraw.col");
  // 36 samples for each of 4 periods, 3 magnitudes and 3 distances.
  ASSERT_EQ(col.size(), 3u + 36u * 4u * 3u * 3u);
  EXPECT_EQ(col[3].substr(0, 7), "      1");
  EXPECT_EQ(col.back().substr(0, 7), "     36");
  const std::vector<std::string> sum = dir.lines("peaksweep_qdraw.sum");
  ASSERT_FALSE(sum.empty());
  EXPECT_EQ(sum.back().substr(0, 27), " Total elapsed time (sec): ");
  EXPECT_NE(std::find(sum.begin(), sum.end(), " *** Results computed using peaksweep ***"),
            sum.end());

  TREMO_SKIP_WITHOUT_LAYOUT_CHECKER();
  std::string report;
  EXPECT_TRUE(testing::layout_matches("qdraw_short", dir.path() / "peaksweep_qdraw.col", report))
      << report;
}

}  // namespace
}  // namespace tremo
