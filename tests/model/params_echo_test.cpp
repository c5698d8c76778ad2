/*
 * Compares the text written by write_params with expected lines typed in by hand. A model filled
 * in code goes through echo(), which prints it to a string and cuts it into lines, and
 * expect_lines() then checks them in order, together with their count. The expected text is a
 * block shared by both kinds of run plus a tail chosen by td_flag. Smaller tests change a few
 * fields of that model and look up lines by their header. The last test reads the example params
 * file through get_params and expects the same text, so wna_model(), the expected block and that
 * file have to change together.
 */
#include "model/params_echo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "model/params_reader.h"
#include "textio/text.h"

namespace tremo {
namespace {

// The expected text below was written by hand from the line layouts of the echo: each value
// rendered by its edit descriptor (e.g. 0.05 in ES10.3 is " 5.000E-02", 0.707 in F5.3 is "0.707").
// A line starting with "FREE:" is a free-format line, whose spacing is not fixed: it is compared
// token by token as numbers.
constexpr const char* kFree = "FREE:";

// getline drops the newline, so a final newline adds no empty element, while an empty line in the
// middle stays as "". The echo has such an empty line in its finite-fault section, and the line
// count depends on keeping it.
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// The final newline has to be checked here, because split_lines() returns the same vector with or
// without it. The checks are EXPECT and not ASSERT because gtest allows ASSERT just in functions
// that return void.
std::vector<std::string> echo(const Model& ps, bool td_flag) {
  std::ostringstream out;
  write_params(ps, out, td_flag);
  EXPECT_FALSE(out.str().empty());
  EXPECT_EQ(out.str().back(), '\n');
  return split_lines(out.str());
}

// The numbers of a free-format line, each read back as the float it stands for.
std::vector<float> numbers_of(const std::string& line) {
  // stof throws on a token that does not start as a number, which fails the test. Comparing floats
  // exactly works for whatever number of digits the echo prints, as long as they read back to the
  // same float: -0.405 and -0.40500 are equal here.
  std::vector<float> v;
  std::istringstream in(line);
  std::string token;
  while (in >> token) v.push_back(std::stof(token));
  return v;
}

// Compares pairwise as far as the shorter list goes. One line too many or too few therefore shows
// up as a run of mismatches from that point on, and then as a wrong count.
void expect_lines(const std::vector<std::string>& actual,
                  const std::vector<std::string>& expected) {
  for (std::size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
    const std::string& e = expected[i];
    // A search from the right limited to position 0 can match at the very start alone, so this is
    // a starts-with test. The substr(5) below skips the five characters of "FREE:" and must follow
    // any change of that marker.
    if (e.rfind(kFree, 0) == 0) {
      // Free format: the same numbers, each preceded by at least one blank.
      EXPECT_EQ(numbers_of(actual[i]), numbers_of(e.substr(5))) << "line " << i + 1 << ": "
                                                                 << actual[i];
      // numbers_of() skips blanks and would not notice a missing one in column 1. On an empty line
      // substr(0, 1) gives "" instead of throwing, so the check simply fails.
      EXPECT_EQ(actual[i].substr(0, 1), " ") << "line " << i + 1;
    } else {
      EXPECT_EQ(actual[i], e) << "line " << i + 1;
    }
  }
  // Checked after the loop, so that the differing lines are reported before the count.
  EXPECT_EQ(actual.size(), expected.size());
}

// Index of the first line that starts with `prefix`, or -1.
int find_line(const std::vector<std::string>& lines, const std::string& prefix) {
  // The match is tied to column 1, so a header passed in must include its leading blank.
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
  // Callers have to test for -1 before they use the result as an index.
  return -1;
}

// The western-North-America example model (examples/wna.params) as get_params leaves it.
Model wna_model() {
  // Fields not set below, such as scoeff02, c1_fa or b_s, are expected to print as zero, so this
  // relies on a new Model starting with zeros in them.
  Model ps;
  // The title has 68 characters and the buffer 70, which is why the expected title line ends in
  // two blanks.
  ps.title.title = make_buf("WNA generic rock: 100 bars, 1/R to 40 km, R^-0.5 beyond, Q=180f^0.45", 70);
  ps.const_params.rho = 2.8f;
  ps.const_params.beta = 3.5f;
  ps.const_params.prtitn = 0.707f;
  ps.const_params.rtp = 0.55f;
  ps.const_params.fs = 2.0f;
  ps.source_shape_params = {1, 2.0f, 1.0f, 0.0f, 0.0f};
  auto& st = ps.stress_specification_params;
  st.istress_model = 1;
  st.scoeff01 = 100.0f;
  st.scoeff03 = 7.0f;
  st.scoeff04 = 4.0f;
  // With stress model 1 the reader copies scoeff01 to stressc, scoeff03 to amagc and scoeff04 to
  // fbdfa. The copies are set by hand here because no reader runs.
  st.stressc = 100.0f;
  ps.source_scale_params.amagc = 7.0f;
  ps.source_scale_params.fbdfa = 4.0f;
  auto& ff = ps.f_ff_params;
  ff.iflag_f_ff = 1;
  ff.nlines_f_ff = 1;
  ff.c1_f_ff = -0.405f;
  ff.c2_f_ff = 0.235f;
  // One line has no hinge; 99.9 is what the reader stores as mh for nlines 1, and the echo prints
  // it as 99.90.
  ff.mh_f_ff = 99.9f;
  ps.kzt_gsprd_params = {40.0f, -1.0f, -1.0f, -0.5f, 1.0f, 2.0f};
  auto& g = ps.gsprd_params;
  g.i_gsprd_option = 0;
  g.r_ref = 1.0f;
  g.nsegs = 2;
  g.rlow[0] = 1.0f;
  g.a_s[0] = -1.0f;
  g.m_s[0] = 6.5f;
  g.rlow[1] = 40.0f;
  g.a_s[1] = -0.5f;
  g.m_s[1] = 6.5f;
  // The values go by position: fr1, Qr1, s1, ft1, ft2, fr2, qr2, s2, c_q. A fr1 of 1 gives the
  // ordinary header and layout; -1 would switch the echo to the magnitude-dependent one.
  ps.q_params = {1.0f, 180.0f, 0.45f, 1.0f, 1.0f, 1.0f, 180.0f, 0.45f, 3.5f};
  ps.source_dur_params = {1.0f, 0.0f};
  // The single knot keeps its zero distance and zero duration, and prints as "0.0   0.00" ahead of
  // the slope.
  ps.path_dur_params.nknots = 1;
  ps.path_dur_params.slope_last = 0.05f;
  const float famp[] = {0.01f, 0.09f, 0.16f, 0.51f, 0.84f, 1.25f,
                        2.26f, 3.17f, 6.05f, 16.6f, 61.2f, 100.0f};
  const float amp[] = {1.00f, 1.10f, 1.18f, 1.42f, 1.58f, 1.74f,
                       2.06f, 2.25f, 2.58f, 3.13f, 4.00f, 4.40f};
  // Must equal the length of both arrays above and the bound of the loop below.
  ps.site_amp_params.namps = 12;
  for (int i = 0; i < 12; ++i) {
    ps.site_amp_params.famp[i] = famp[i];
    ps.site_amp_params.amp[i] = amp[i];
  }
  ps.site_dimin_params = {0.0f, 0.04f, 0.0f, 6.0f};
  // The second value is norder, half of the slope that is printed: 4 here comes out as nslope 8.
  ps.lowcut_filter__params = {0.0f, 4};
  ps.highcut_filter__params = {0, 20.0f, 30.0f, 1.0f};
  ps.rv.zup = 10.0f;
  ps.rv.eps_int = 1.0e-5f;
  ps.rv.amp_cutoff = 1.0e-3f;
  // Below 3, so the echo leaves out the two coefficient file names although they are filled in
  // next.
  ps.rv.osc_crrctn = 2;
  ps.trms4osc_files.trms4osc_wna_file = make_buf("trms4osc_wna.txt", 200);
  ps.trms4osc_files.trms4osc_ena_file = make_buf("trms4osc_ena.txt", 200);
  // Window and timing values are set for both kinds of run, so an RV echo that printed them by
  // mistake would fail on extra lines.
  ps.wind_params = {1, 0.05f, 0.2f, 0.05f, 2.0f, 1.0f};
  ps.tdsim_params.dur_fctr = 1.3f;
  ps.tdsim_params.dt = 0.005f;
  ps.tdsim_params.tshift = 20.0f;
  ps.tdsim_params.seed = 123.0f;
  ps.tdsim_params.nsims = 200;
  ps.tdsim_params.iran_type = 0;
  return ps;
}

// The echo of the WNA model up to and including the high-cut line.
std::vector<std::string> wna_echo_common() {
  // Neighbouring string literals without a comma between them form one expected line, as in the
  // list of source models. A forgotten comma would silently merge two lines, and every line after
  // it would then be compared with the wrong one.
  return {
      " !Title:",
      "    WNA generic rock: 100 bars, 1/R to 40 km, R^-0.5 beyond, Q=180f^0.45  ",
      " !rho, beta, prtitn, rtp, fs:",
      "   2.80  3.50 0.707 0.55 2.00",
      " !spectral shape: source number, pf_a, pd_a, pf_b, pd_b",
      " !  (1=Single Corner;2=Joyner;3=A93;...;8=Jena;9=AS00;10=A05;11=Generalized multiplicative"
      " 2-corner; 12=Generalized additive 2-corner)",
      " !  pf, pd (1-corner spectrum = 1/(1+(f/fc)**pf)**pd; 0.0 otherwise)",
      " !  (usual model: pf=2.0,pd=1.0; Butterworth: pf=4.0,pd=0.5)",
      " !  (Note: power of high freq decay --> pf*pd)",
      " !  NOTE: see a params file for more complete description of parameters",
      "   1 2.00 1.00 0.00 0.00",
      " ! stress specification:  istress_model, scoeff01, scoeff02, scoeff03, scoeff04, scoeff05",
      " !  (see params file for meaning of params)",
      "  1  1.0000E+02  0.0000E+00  7.0000E+00  4.0000E+00  0.0000E+00",
      " ! spectral scaling:  c1_fa, c2_fa, amagc4fa, c1_eps, c2_eps, amagc4eps, mag4eps1",
      " !  (fbdfa, amagc for Joyner model, usually 4.0, 7.0)",
      " !  (not used for srce 3, but placeholders still needed)",
      " !  NOTE: see ofr.params for more complete description of parameters",
      "  0.000E+00  0.000E+00  0.00  0.000E+00  0.000E+00  0.00 0.00",
      " !",
      " !finite_fault factor specification:",
      "DeltaM (0 0 0 0 0 0 0 if a finite-fault factor is not to be used)",
      " !",
      "",
      " !    If iflag_f_ff = 1: rps = sqrt(r^2 + f_ff^2))",
      " !    If iflag_f_ff = 2: rps =  r + f_ff",
      " !   Use rps in the calculations (this variable is called rmod in the code; it should be"
      " changed to rps to",
      " !   reflect my current preferred terminology.  I do not have time to do this now).",
      " !  Specification of the finite-fault factor h:",
      " !    If nlines = 1",
      " !      log10(f_ff) = c1 + c2*amag",
      " !    If nlines = 2",
      " !      log10(f_ff) = c1 + c2*amag  for amag<Mh",
      " !      log10(f_ff) = c3 + c4*amag  for amag>=Mh",
      " !      where Mh is determined by the intersection of the two lines",
      " !      (this is computed in the program)",
      " !    If nlines = 3",
      " !      log10(f_ff) = c1 + c2*amag  for amag<Mh-DeltaM/2",
      " !      log10(f_ff) = c3 + c4*amag  for amag>=Mh+DeltaM/2",
      " !      log10(f_ff) given by a cubic in amag between the two lines (this",
      " !        produces a smooth transition over the magnitude range DeltaM",
      " !    If nlines = 999, uses a single equation approximation of the nlines=3 spreading"
      " function, as discussed in docs/finite_fault_factor_single_equation.md"
      " (a note distributed with TREMO)",
      " !    If nlines = 1000, implements Staffords equation, with h_a = c1, h_b = c2, h_g = c3,"
      " h_d = c4, and h_e = DeltaM",
      "FREE: 1 1 -0.405 0.235 0 0 0",
      "     mh_f_ff, m1t_f_ff, m2t_f_ff =  99.90  0.00  0.00",
      "     c0t_f_ff, c1t_f_ff, c2t_f_ff, c3t_f_ff =   0.000E+00  0.000E+00  0.000E+00  0.000E+00",
      " i_gsprd_option =  0",
      "  r1_kzt_gsprd, pgsprd_r_le_r1_lf, pgsprd_r_le_r1_hf, pgsprd_r_gt_r1, ft1_kzt_gsprd,"
      " ft2_kzt_gsprd = ",
      "  40.00 -1.00 -1.00 -0.50  1.00  2.00",
      " gsprd: r_ref, nsegs, (rlow(i), a_s, b_s, m_s(i))  (Usually set r_ref = 1.0 km)",
      "    1.00",
      "    2",
      "     1.00 -1.000E+00  0.000E+00 6.50",
      "    40.00 -5.000E-01  0.000E+00 6.50",
      " q: fr1, Qr1, s1, ft1, ft2, fr2, qr2, s2, c_q",
      "    1.000  180.00  0.450   1.000   1.000   1.000  180.00  0.450 3.50",
      " source duration: weights of 1/fa, 1/fb",
      "  1.00 0.00",
      " path duration: nknots, (rdur(i), dur(i), slope of last segment",
      "    1",
      "     0.0   0.00",
      "   5.000E-02",
      " site amplification: namps, (famp(i), amp(i))",
      "   12",
      "    0.010  1.000",
      "    0.090  1.100",
      "    0.160  1.180",
      "    0.510  1.420",
      "    0.840  1.580",
      "    1.250  1.740",
      "    2.260  2.060",
      "    3.170  2.250",
      "    6.050  2.580",
      "   16.600  3.130",
      "   61.200  4.000",
      "  100.000  4.400",
      " site diminution parameters: fm, akappa, dkappadmag, amagkref",
      "    0.000  4.000E-02  0.000E+00 6.00",
      " low-cut filter parameters: fcut, nslope",
      "    0.000  8",
      " high-cut filter parameters: ",
      "   itype_hcfilt",
      "     0=no high-cut filter (but the other parameters are needed as placeholders)",
      "     1=raised half cycle of cosine",
      "     2= quarter cycle of a cosine",
      "     fhc1, fhc2 (low and high frequency",
      "     eta_hcfilt (power of cosine)",
      "FREE: 0 20 30 1",
  };
}

// Follows the common block when td_flag is false. It ends at the values because osc_crrctn is 2;
// from 3 on, two file-name lines come after them.
const std::vector<std::string> kWnaRvTail = {
    " parameters for rv calcs: zup, eps_int, amp_cutoff, osc_crrctn",
    "   10.00  1.000E-05  1.000E-03  2",
};

// Follows the common block when td_flag is true, in place of the RV settings.
const std::vector<std::string> kWnaTdTail = {
    " window params: indxwind(0=box,1=exp),  taper, eps_w, eta_w, f_tb2te, f_te_xtnd",
    "  1 0.05  0.20  0.050  2.0  1.0",
    " timing stuff: dur_fctr, dt, tshift, seed, nsims, iran_type",
    "  1.30 0.0050  20.00  123.0  200 0",
};

// The first list is taken by value, so appending to it leaves the caller's list unchanged.
std::vector<std::string> concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Covers the whole echo, so a line added to or dropped from write_params fails here even if no
// other test looks at it.
TEST(ParamsEcho, WnaModelRvRunEchoesEveryLine) {
  Model ps = wna_model();
  expect_lines(echo(ps, false), concat(wna_echo_common(), kWnaRvTail));
}

// The same model with just the flag changed. Printing the RV lines as well would push the window
// lines down and also break the count.
TEST(ParamsEcho, WnaModelTdRunEndsWithWindowAndTimingInsteadOfRvSettings) {
  Model ps = wna_model();
  expect_lines(echo(ps, true), concat(wna_echo_common(), kWnaTdTail));
}

// Four blanks plus the 70-character buffer make 74. "M6 test" has 7 characters and so needs 63
// trailing blanks, while the full title needs none.
TEST(ParamsEcho, TitleLineKeepsTrailingBlanksAndIs74Characters) {
  const std::string full(70, 'x');
  const struct {
    std::string title;
    std::string expected;
  } cases[] = {
      {make_buf("M6 test", 70), "    M6 test" + std::string(63, ' ')},
      {full, "    " + full},
  };
  for (const auto& c : cases) {
    Model ps = wna_model();
    ps.title.title = c.title;
    const auto lines = echo(ps, false);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1], c.expected);
    EXPECT_EQ(lines[1].size(), 74u);
  }
}

// The lines from the spreading header up to (not including) the Q header.
std::vector<std::string> spreading_block(Model& ps) {
  const auto lines = echo(ps, false);
  // Both forms of the spreading header start with this text. The option line starts with "
  // i_gsprd" and cannot match, since the search is tied to column 1.
  const int first = find_line(lines, " gsprd:");
  const int q = find_line(lines, " q:");
  EXPECT_GE(first, 0);
  EXPECT_GT(q, first);
  // The EXPECTs above do not leave the function, so this return keeps a missing header from giving
  // an invalid iterator range.
  if (first < 0 || q <= first) return {};
  return {lines.begin() + first, lines.begin() + q};
}

// The option, not nsegs, decides the layout: options 6 and 7 print their own parameters, while 0
// and 4 print a segment count and that many segment lines.
TEST(ParamsEcho, SpreadingBlockByOption) {
  const struct {
    int option;
    int nsegs;
    std::vector<std::string> expected;
  } cases[] = {
      // Stafford forms: no segment table even though nsegs and the segments were read.
      {6, 2,
       {" gsprd: r_ref, g1_gsprd, rt_gsprd, g2_gsprd, grat_gsprd, xi_gsprd  (Usually set r_ref ="
        " 1.0 km)",
        "    1.000",
        "      -1.00      50.00      -0.50       2.00",
        "       0.50"}},  // xi_gsprd goes on a line of its own
      {7, 2,
       {" gsprd: r_ref, g1_gsprd, rt_gsprd, gf_gsprd  (Usually set r_ref = 1.0 km)",
        "    1.000",
        "      -1.00      50.00      -0.50"}},
      // A frequency-dependent option still shows the segment table, here empty.
      {4, 0,
       {" gsprd: r_ref, nsegs, (rlow(i), a_s, b_s, m_s(i))  (Usually set r_ref = 1.0 km)",
        "    1.00",
        "    0"}},
      {0, 1,
       {" gsprd: r_ref, nsegs, (rlow(i), a_s, b_s, m_s(i))  (Usually set r_ref = 1.0 km)",
        "    1.00",
        "    1",
        "     1.00 -1.000E+00  0.000E+00 6.50"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("i_gsprd_option " + std::to_string(c.option));
    Model ps = wna_model();
    ps.gsprd_params.i_gsprd_option = c.option;
    ps.gsprd_params.nsegs = c.nsegs;
    // In the struct xi (0.5) comes before grat (2.0), but the echo prints grat first and xi on the
    // next line. Option 7 prints just the first three.
    ps.stafford_gsprd_params = {-1.0f, 50.0f, -0.5f, 0.5f, 2.0f};  // xi = 0.5*ln2/ln2
    expect_lines(spreading_block(ps), c.expected);
    // The option line stands before the block that spreading_block() cuts out, so the whole echo
    // is needed again.
    const auto lines = echo(ps, false);
    const int opt = find_line(lines, " i_gsprd_option =");
    ASSERT_GE(opt, 0);
    EXPECT_EQ(lines[opt], " i_gsprd_option =  " + std::to_string(c.option));
  }
}

TEST(ParamsEcho, MagnitudeDependentQUsesItsOwnHeaderAndLayout) {
  Model ps = wna_model();
  // fr1 = -1 selects Q = Q0*f^(eta_a + eta_b*tanh(M - eta_g)); -1.0000 does not fit F6.4.
  ps.q_params = {-1.0f, 150.0f, 0.6f, 0.1f, 6.0f, 1.0f, 180.0f, 0.45f, 3.7f};
  // This form reuses the fields by position: Qr1 holds Q0, s1 eta_a, ft1 eta_b and ft2 eta_g. The
  // next three (1.0, 180.0, 0.45) are not printed, and c_q 3.7 closes the line.
  const auto lines = echo(ps, false);
  const int q = find_line(lines, " q:");
  ASSERT_GE(q, 0);
  ASSERT_LT(q + 2, static_cast<int>(lines.size()));
  EXPECT_EQ(lines[q], " q: fr1, Q0, eta_a, eta_b, eta_g, c_q");
  EXPECT_EQ(lines[q + 1], " ******  150.00 0.6000 0.1000 6.0000 3.70");
  // The next header coming right after shows that the block has a single data line.
  EXPECT_EQ(lines[q + 2], " source duration: weights of 1/fa, 1/fb");

}

TEST(ParamsEcho, Trms4oscFileLinesOnlyForTableCorrections) {
  for (int osc = 0; osc <= 5; ++osc) {
    SCOPED_TRACE("osc_crrctn " + std::to_string(osc));
    Model ps = wna_model();
    ps.rv.osc_crrctn = osc;
    // The buffers hold 200 characters, yet the expected lines end with the name, so its padding
    // must not be printed.
    ps.trms4osc_files.trms4osc_wna_file = make_buf("tables/kw12_wna.txt", 200);
    ps.trms4osc_files.trms4osc_ena_file = make_buf("kw12_ena.txt", 200);
    std::vector<std::string> tail = {
        " parameters for rv calcs: zup, eps_int, amp_cutoff, osc_crrctn",
        "   10.00  1.000E-05  1.000E-03  " + std::to_string(osc)};
    // Both names are expected from 3 on, even though 3 uses the WNA table alone and 4 the ENA
    // table alone.
    if (osc >= 3) {
      tail.push_back(" WNA Trms4osc coefficients from file tables/kw12_wna.txt");
      tail.push_back(" ENA Trms4osc coefficients from file kw12_ena.txt");
    }
    expect_lines(echo(ps, false), concat(wna_echo_common(), tail));
  }
}

TEST(ParamsEcho, TwoCornerAndTransitionLayouts) {
  Model ps = wna_model();
  ps.source_shape_params = {12, 2.0f, 1.0f, 2.0f, 1.0f};
  ps.source_scale_params.c1_fa = 0.5f;
  ps.source_scale_params.c2_fa = -0.5f;
  ps.source_scale_params.amagc4fa = 6.0f;
  ps.source_scale_params.c1_eps = 0.2f;
  ps.source_scale_params.c2_eps = 0.0f;
  ps.source_scale_params.amagc4eps = 6.0f;
  ps.source_scale_params.mag4eps1 = -9.9f;  // c2_eps = 0
  auto& ff = ps.f_ff_params;
  // Clears what wna_model() set, such as the hinge of 99.9.
  ff = {};
  ff.iflag_f_ff = 2;
  ff.nlines_f_ff = 3;
  ff.c1_f_ff = -1.75f;
  ff.c2_f_ff = 0.45f;
  ff.c3_f_ff = -0.45f;
  ff.c4_f_ff = 0.25f;
  // DeltaM of 1 puts the transition half a unit to each side of the hinge (-1.75 + 0.45)/(0.25 -
  // 0.45) = 6.5. At 7.0 the parabola gives 0.95 + 0.45 - 0.1 = 1.3, the same as the second line,
  // -0.45 + 0.25*7.
  ff.dm_f_ff = 1.0f;
  // Hinge at 6.5; transition 6.0..7.0; the parabola 0.95 + 0.45x - 0.1x^2.
  ff.mh_f_ff = 6.5f;
  ff.m1t_f_ff = 6.0f;
  ff.m2t_f_ff = 7.0f;
  ff.c0t_f_ff = 0.95f;
  ff.c1t_f_ff = 0.45f;
  ff.c2t_f_ff = -0.1f;
  ps.lowcut_filter__params = {0.1f, 2};  // an nslope of 6 read, adjusted to 4
  ps.highcut_filter__params = {1, 12.5f, 25.0f, 2.0f};

  const auto lines = echo(ps, false);
  // The offset counts lines from the header, label lines included, so adding a label line to the
  // echo means changing the offsets below. A missing header yields "", and at() throws if the
  // offset runs past the end.
  auto line_after = [&](const std::string& header, int offset) {
    const int i = find_line(lines, header);
    EXPECT_GE(i, 0) << header;
    return i < 0 ? std::string() : lines.at(i + offset);
  };
  EXPECT_EQ(line_after(" !spectral shape:", 6), "  12 2.00 1.00 2.00 1.00");
  // mag4eps1 follows amagc4eps with no blank between them.
  EXPECT_EQ(line_after(" ! spectral scaling:", 4),
            "  5.000E-01 -5.000E-01  6.00  2.000E-01  0.000E+00  6.00-9.90");
  // Free-format output, so the numbers are compared and not the text: iflag, nlines, c1 to c4,
  // then DeltaM.
  EXPECT_EQ(numbers_of(line_after(" !    If nlines = 1000", 1)),
            (std::vector<float>{2, 3, -1.75f, 0.45f, -0.45f, 0.25f, 1}));
  EXPECT_EQ(line_after(" !    If nlines = 1000", 2),
            "     mh_f_ff, m1t_f_ff, m2t_f_ff =   6.50  6.00  7.00");
  EXPECT_EQ(line_after(" !    If nlines = 1000", 3),
            "     c0t_f_ff, c1t_f_ff, c2t_f_ff, c3t_f_ff =   9.500E-01  4.500E-01 -1.000E-01"
            "  0.000E+00");
  EXPECT_EQ(line_after(" low-cut filter parameters:", 1), "    0.100  4");
  EXPECT_EQ(numbers_of(line_after(" high-cut filter parameters:", 7)),
            (std::vector<float>{1, 12.5f, 25, 2}));
}

TEST(ParamsEcho, ExampleParamsFileEchoesLineByLine) {
  // The source folder comes from the build as a string macro, so the test does not depend on the
  // folder it runs in.
  const std::string file = std::string(TREMO_SOURCE_DIR) + "/examples/wna.params";
  for (bool td_flag : {false, true}) {
    SCOPED_TRACE(td_flag ? "TD run" : "RV run");
    Model ps;
    std::ostringstream console;
    get_params(ps, file, td_flag, console);
    EXPECT_EQ(console.str(), "");  // nslope 8 needs no notice
    // The same expected text as for the hand-filled model, which ties wna_model() to what
    // get_params really stores.
    expect_lines(echo(ps, td_flag), concat(wna_echo_common(), td_flag ? kWnaTdTail : kWnaRvTail));
  }
}

}  // namespace
}  // namespace tremo
