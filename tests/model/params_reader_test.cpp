/*
 * Runs get_params and read_trms4osc_file on small files written to a scratch folder, and checks
 * the filled Model, the console notices and the text of any stop. A test takes the valid text of
 * ParamsText, replaces the rows it is about and passes it to the fixture's read(), which returns
 * "" on success or the stop's message. Rejected input is checked by the file, line and expected
 * content that the message names. Those line numbers are counted in the base text, so adding or
 * removing a line there shifts the numbers in many tests. The last group does the same for the
 * Trms4osc coefficient tables.
 */
#include "model/params_reader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "run/stop.h"
#include "support/scratch_folder.h"

namespace tremo {
namespace {

namespace fs = std::filesystem;

// True when `text` holds `part`; the failure shows both.
::testing::AssertionResult Contains(const std::string& text, const std::string& part) {
  if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "\"" << text << "\" does not hold \"" << part << "\"";
}

// A small, valid params file held as its 27 rows (label lines and data lines of each row), so a
// test can replace one row. Rows 11, 12, 16, 17 and 19 carry no label lines, as in every params
// file.
struct ParamsText {
  std::vector<std::string> rows = {
      "!Date of the params file layout:\n02/25/21\n",                          // 1
      "!Title:\nSmall WNA test model\n",                                       // 2
      "!rho, beta, prtitn, rtp, fs:\n2.8 3.5 0.707 0.55 2.0\n",                // 3
      "!numsource, pf_a, pd_a, pf_b, pd_b\n1 2.0 1.0 0.0 0.0\n",               // 4
      "!istress_model, scoeff01..scoeff05\n1 88.0 -0.25 6.5 4.0 0.0\n",        // 5
      "!c1_fa, c2_fa, amagc4fa, c1_eps, c2_eps, amagc4eps\n"
      "0.1 0.2 6.0 0.3 0.4 7.0\n",                                             // 6
      "!iflag_f_ff, nlines_f_ff, c1..c4, DeltaM\n1 2 -2.0 0.5 1.0 0.0 0.0\n",  // 7
      "!i_gsprd_option\n0\n",                                                  // 8
      "!r1_kzt_gsprd ... ft2_kzt_gsprd\n50.0 -1.1 -1.2 -0.5 0.8 2.0\n",        // 9
      "!r_ref, then nsegs, then one line per segment\n1.0\n",                  // 10
      "2\n",                                                                   // 11
      "1.0 -1.0 0.1 6.5\n40.0 -0.5 0.2 7.5\n",                                 // 12
      "!fr1, Qr1, s1, ft1, ft2, fr2, qr2, s2, c_q\n"
      "1.0 180.0 0.45 1.1 1.2 1.3 181.0 0.46 3.5\n",                           // 13
      "!wt_fa, wt_fb\n1.0 0.5\n",                                              // 14
      "!nknots, then rdur, dur per knot, then slope_last\n2\n",               // 15
      "0.0 0.0\n10.0 0.5\n",                                                   // 16
      "0.05\n",                                                                // 17
      "!namps, then famp, amp per point\n3\n",                                 // 18
      "0.01 1.0\n1.0 1.5\n10.0 2.5\n",                                         // 19
      "!fm, akappa, dkappadmag, amagkref\n0.0 0.04 0.001 6.0\n",               // 20
      "!fcut, nslope\n0.05 8\n",                                               // 21
      "!itype_hcfilt, fhc1, fhc2, eta_hcfilt\n1 15.0 25.0 2.0\n",              // 22
      "!zup, eps_int, amp_cutoff, osc_crrctn\n10.0 1.0e-5 1.0e-3 2\n",         // 23
      "!WNA Trms4osc file\n   wna_trms4osc.txt   \n",                          // 24
      "!ENA Trms4osc file\nena_trms4osc.txt\n",                                // 25
      "!indxwind, taper, eps_w, eta_w, f_tb2te, f_te_xtnd\n"
      "1 0.05 0.2 0.05 2.0 1.5\n",                                             // 26
      "!dur_fctr, dt, tshift, seed, nsims, iran_type\n"
      "1.3 0.005 20.0 123.0 40 1\n",                                           // 27
  };
  // Rows count from 1, as in the comments beside them. at() throws for 0 or for a row that a test
  // has already cut off.
  std::string& row(int n) { return rows.at(static_cast<std::size_t>(n - 1)); }
  // Joins the rows as they stand, so each replacement must bring its own newlines, and an empty
  // row adds no line at all.
  std::string text() const {
    std::string s;
    for (const auto& r : rows) s += r;
    return s;
  }
};

// A Trms4osc coefficient file with nm magnitudes and nr distances; coefficient k (1..9) at
// magnitude index j and distance index i (1-based) is offset + 100k + 10j + i.
// Coefficient k at magnitude index j and distance index i (all from 1) of a test table: its
// indices as digits, (offset + 100 k + 10 j + i) / 1000, so that every value is a valid
// coefficient (c1 above 0, exponents of at most a few units).
float coded(float offset, int k, int j, int i) {
  // The sum is a whole number that a float holds exactly, so the division rounds once and gives
  // the float nearest to the decimal. For offset 5000, k 9, j 2, i 4 that is 5.924, the same float
  // as the one read back from the printed text, which is why tests can compare with EXPECT_EQ.
  return (offset + 100.0f * k + 10.0f * j + i) / 1000.0f;
}

std::string trms4osc_text(const std::vector<float>& m, const std::vector<float>& r,
                          float offset) {
  std::ostringstream s;
  s << "Trms4osc coefficients for tests\nsecond header line\n";
  s << m.size() << " " << r.size() << "\n";
  s << "M R c1 c2 c3 c4 c5 c6 c7 c8 c9\n";
  // Distance is the outer loop, so all magnitudes of one distance follow each other. Swapping the
  // loops would produce a file that the reader has to refuse.
  for (std::size_t i = 0; i < r.size(); ++i) {
    for (std::size_t j = 0; j < m.size(); ++j) {
      // The stream prints six significant digits, so a distance such as 10^3.5 is written as
      // 3162.28 and comes back slightly off.
      s << m[j] << " " << r[i];
      for (int k = 1; k <= 9; ++k) {
        s << " " << coded(offset, k, static_cast<int>(j + 1), static_cast<int>(i + 1));
      }
      s << "\n";
    }
  }
  return s.str();
}

// Shared setup for the reader tests. Within one test the model and the console text carry over
// from one read() to the next, so a test that expects untouched zeros makes a new Model first, and
// one that checks notices case by case clears out_.
class ParamsReader : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = scratch_.path();
    ps_ = std::make_unique<Model>();
  }
  testing::ScratchFolder scratch_{"tremo_params_reader"};

  // Binary mode keeps "\n" as it is on every platform. The stream is a temporary that closes at
  // the end of its statement, so the file is complete before anything reads it. Writing the same
  // name again replaces the earlier file.
  std::string write(const std::string& name, const std::string& text) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p.string();
  }
  // Gives a name in the test folder without creating the file, which also serves for files that
  // must be missing.
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  // Reads the params text; returns the console text of the stop, or "" when reading succeeded.
  std::string read(const ParamsText& p, bool td_flag = false) {
    // The path is kept in file_ because the expected messages contain it. Each call overwrites the
    // same file.
    file_ = write("test.params", p.text());
    return stop_text([&] { get_params(*ps_, file_, td_flag, out_); });
  }
  // Catches ProgramStop alone; any other exception goes on to gtest and fails the test. Success is
  // "" here, not "(no stop)" as in the helper of the same name in model_test_support.h.
  static std::string stop_text(const std::function<void()>& f) {
    try {
      f();
    } catch (const ProgramStop& stop) {
      return stop.text();
    }
    return "";
  }
  // Names the two Trms4osc files of the params text by their full paths in the test folder.
  void name_trms4osc_files(ParamsText& p, const std::string& wna, const std::string& ena) {
    // Each replacement keeps one label line and one data line, so the line numbers stay as in the
    // base text.
    p.row(24) = "!WNA Trms4osc file\n" + path(wna) + "\n";
    p.row(25) = "!ENA Trms4osc file\n" + path(ena) + "\n";
  }

  fs::path dir_;
  // Console text of get_params, such as the nslope notices. It grows over all reads of a test.
  std::ostringstream out_;
  // The model that read() fills. Held by pointer so that a test can swap in a new one between
  // cases.
  std::unique_ptr<Model> ps_;
  // Full path of the last params file that read() wrote.
  std::string file_;
};

// `s` blank-padded to n characters, as a text buffer holds it.
std::string padded(const std::string& s, std::size_t n) {
  // n must not be smaller than the length of s: the unsigned difference would wrap round to a huge
  // count and the string constructor would throw.
  return s + std::string(n - s.size(), ' ');
}

TEST_F(ParamsReader, SegmentedFileFillsEveryRowInOrder) {
  ParamsText p;
  // ASSERT, because after a stop the model is filled in part at most and the checks below would
  // just add noise.
  ASSERT_EQ(read(p), "");
  const Model& ps = *ps_;
  // The base nslope of 8 is already a multiple of four, so no notice may appear.
  EXPECT_EQ(out_.str(), "");

  // The title has 20 characters, so 50 blanks fill up its buffer.
  EXPECT_EQ(ps.title.title, padded("Small WNA test model", 70));
  const auto& c = ps.const_params;
  // Comparing whole vectors shows all values of the row in one failure. The comparison is exact:
  // reading "0.707" must give the same float as the literal 0.707f.
  EXPECT_EQ(std::vector<float>({c.rho, c.beta, c.prtitn, c.rtp, c.fs}),
            std::vector<float>({2.8f, 3.5f, 0.707f, 0.55f, 2.0f}));
  const auto& sh = ps.source_shape_params;
  EXPECT_EQ(sh.numsource, 1);
  EXPECT_EQ(std::vector<float>({sh.pf_a, sh.pd_a, sh.pf_b, sh.pd_b}),
            std::vector<float>({2.0f, 1.0f, 0.0f, 0.0f}));
  const auto& st = ps.stress_specification_params;
  EXPECT_EQ(st.istress_model, 1);
  EXPECT_EQ(std::vector<float>({st.scoeff01, st.scoeff02, st.scoeff03, st.scoeff04, st.scoeff05}),
            std::vector<float>({88.0f, -0.25f, 6.5f, 4.0f, 0.0f}));
  const auto& sc = ps.source_scale_params;
  EXPECT_EQ(std::vector<float>({sc.c1_fa, sc.c2_fa, sc.amagc4fa, sc.c1_eps, sc.c2_eps,
                                sc.amagc4eps}),
            std::vector<float>({0.1f, 0.2f, 6.0f, 0.3f, 0.4f, 7.0f}));
  const auto& f = ps.f_ff_params;
  EXPECT_EQ(f.iflag_f_ff, 1);
  EXPECT_EQ(f.nlines_f_ff, 2);
  EXPECT_EQ(std::vector<float>({f.c1_f_ff, f.c2_f_ff, f.c3_f_ff, f.c4_f_ff, f.dm_f_ff}),
            std::vector<float>({-2.0f, 0.5f, 1.0f, 0.0f, 0.0f}));

  const auto& g = ps.gsprd_params;
  EXPECT_EQ(g.i_gsprd_option, 0);
  const auto& k = ps.kzt_gsprd_params;
  EXPECT_EQ(std::vector<float>({k.r1_kzt_gsprd, k.pgsprd_r_le_r1_lf, k.pgsprd_r_le_r1_hf,
                                k.pgsprd_r_gt_r1, k.ft1_kzt_gsprd, k.ft2_kzt_gsprd}),
            std::vector<float>({50.0f, -1.1f, -1.2f, -0.5f, 0.8f, 2.0f}));
  EXPECT_EQ(g.r_ref, 1.0f);
  EXPECT_EQ(g.nsegs, 2);
  // With two segments, the third entry of rlow must still be zero, which shows that nothing is
  // written past nsegs.
  EXPECT_EQ(std::vector<float>({g.rlow[0], g.a_s[0], g.b_s[0], g.m_s[0], g.rlow[1], g.a_s[1],
                                g.b_s[1], g.m_s[1], g.rlow[2]}),
            std::vector<float>({1.0f, -1.0f, 0.1f, 6.5f, 40.0f, -0.5f, 0.2f, 7.5f, 0.0f}));

  const auto& q = ps.q_params;
  EXPECT_EQ(std::vector<float>({q.fr1, q.Qr1, q.s1, q.ft1, q.ft2, q.fr2, q.qr2, q.s2, q.c_q}),
            std::vector<float>({1.0f, 180.0f, 0.45f, 1.1f, 1.2f, 1.3f, 181.0f, 0.46f, 3.5f}));
  EXPECT_EQ(ps.source_dur_params.wt_fa, 1.0f);
  EXPECT_EQ(ps.source_dur_params.wt_fb, 0.5f);
  const auto& pd = ps.path_dur_params;
  EXPECT_EQ(pd.nknots, 2);
  EXPECT_EQ(std::vector<float>({pd.rdur[0], pd.dur[0], pd.rdur[1], pd.dur[1], pd.slope_last}),
            std::vector<float>({0.0f, 0.0f, 10.0f, 0.5f, 0.05f}));
  const auto& sa = ps.site_amp_params;
  EXPECT_EQ(sa.namps, 3);
  // First and last of the three points; a reader that lost its place in the table would miss the
  // last one.
  EXPECT_EQ(std::vector<float>({sa.famp[0], sa.amp[0], sa.famp[2], sa.amp[2]}),
            std::vector<float>({0.01f, 1.0f, 10.0f, 2.5f}));
  const auto& d = ps.site_dimin_params;
  EXPECT_EQ(std::vector<float>({d.fm, d.akappa, d.dkappadmag, d.amagkref}),
            std::vector<float>({0.0f, 0.04f, 0.001f, 6.0f}));
  EXPECT_EQ(ps.lowcut_filter__params.fcut, 0.05f);
  // norder is half the slope in the file: nslope 8 gives 4.
  EXPECT_EQ(ps.lowcut_filter__params.norder, 4);
  const auto& hc = ps.highcut_filter__params;
  EXPECT_EQ(hc.itype_hcfilt, 1);
  EXPECT_EQ(std::vector<float>({hc.fhc1, hc.fhc2, hc.eta_hcfilt}),
            std::vector<float>({15.0f, 25.0f, 2.0f}));
  EXPECT_EQ(ps.rv.zup, 10.0f);
  EXPECT_EQ(ps.rv.eps_int, 1.0e-5f);
  EXPECT_EQ(ps.rv.amp_cutoff, 1.0e-3f);
  EXPECT_EQ(ps.rv.osc_crrctn, 2);
  // The file names are trimmed in their 200-character buffers.
  EXPECT_EQ(ps.trms4osc_files.trms4osc_wna_file, padded("wna_trms4osc.txt", 200));
  EXPECT_EQ(ps.trms4osc_files.trms4osc_ena_file, padded("ena_trms4osc.txt", 200));
  // An RV run reads nothing after the ENA file name.
  EXPECT_EQ(ps.wind_params.indxwind, 0);
  EXPECT_EQ(ps.tdsim_params.nsims, 0);
  EXPECT_EQ(ps.tdsim_params.dt, 0.0f);
}

// With td_flag set, reading goes on past the ENA file name to rows 26 and 27.
TEST_F(ParamsReader, TimeDomainRunReadsWindowAndTimingLines) {
  ParamsText p;
  ASSERT_EQ(read(p, true), "");
  const auto& w = ps_->wind_params;
  EXPECT_EQ(w.indxwind, 1);
  EXPECT_EQ(std::vector<float>({w.taper, w.eps_w, w.eta_w, w.f_tb2te, w.f_te_xtnd}),
            std::vector<float>({0.05f, 0.2f, 0.05f, 2.0f, 1.5f}));
  const auto& t = ps_->tdsim_params;
  EXPECT_EQ(std::vector<float>({t.dur_fctr, t.dt, t.tshift, t.seed}),
            std::vector<float>({1.3f, 0.005f, 20.0f, 123.0f}));
  EXPECT_EQ(t.nsims, 40);
  EXPECT_EQ(t.iran_type, 1);

  // Without the two trailing rows a TD run stops at the missing window line.
  p.rows.resize(25);
  const std::string msg = read(p, true);
  EXPECT_TRUE(Contains(msg, file_));
  EXPECT_TRUE(Contains(msg, "indxwind, taper, eps_w, eta_w, f_tb2te, f_te_xtnd"));
  // An RV run does not need them.
  EXPECT_EQ(read(p, false), "");
}

// Row 12 by i_gsprd_option: one Stafford line for options 6 and 7 whatever nsegs holds, nsegs
// segment lines otherwise. Each case ends by checking that the Q row after it was read whole.
TEST_F(ParamsReader, SpreadingLineFollowsNsegsDirectlyForEveryOption) {
  {
    // The option line is read even though nsegs is 0; a reader that went by nsegs would take these
    // four numbers for the label of the Q row.
    SCOPED_TRACE("option 6, nsegs 0");
    ParamsText p;
    p.row(8) = "!i_gsprd_option\n6\n";
    p.row(11) = "0\n";
    p.row(12) = "-1.3 50.0 -0.5 4.0\n";
    ASSERT_EQ(read(p), "");
    const auto& s = ps_->stafford_gsprd_params;
    EXPECT_EQ(std::vector<float>({s.g1_gsprd, s.rt_gsprd, s.g2_gsprd, s.grat_gsprd}),
              std::vector<float>({-1.3f, 50.0f, -0.5f, 4.0f}));
    // xi = (g2 - g1) ln 2 / ln 4 = 0.8 / 2
    EXPECT_NEAR(s.xi_gsprd, 0.4f, 1e-6f);
    // nsegs is stored as read although it counts nothing for this option.
    EXPECT_EQ(ps_->gsprd_params.nsegs, 0);
    // c_q is the last number of the Q row, so 3.5 here means that row was found at the right line
    // and read to its end.
    EXPECT_EQ(ps_->q_params.c_q, 3.5f);
  }
  {
    SCOPED_TRACE("option 6, sharpness sqrt(2)");
    ParamsText p;
    p.row(8) = "!i_gsprd_option\n6\n";
    // nsegs is still 2 from the base text, yet one line stands here. xi is (-0.5 + 1.0) times 2,
    // that is 1.0.
    p.row(12) = "-1.0 30.0 -0.5 1.41421356\n";
    ASSERT_EQ(read(p), "");
    // ln 2 / ln sqrt(2) = 2
    EXPECT_NEAR(ps_->stafford_gsprd_params.xi_gsprd, 1.0f, 2e-6f);
  }
  {
    SCOPED_TRACE("option 7, nsegs 3");
    // A new Model is needed: the blocks above left values in grat and xi, and this one expects
    // both to be 0 because option 7 reads just three numbers.
    ps_ = std::make_unique<Model>();
    ParamsText p;
    p.row(8) = "!i_gsprd_option\n7\n";
    // Three segments are announced and one line follows. Reading three lines would swallow the Q
    // row.
    p.row(11) = "3\n";
    p.row(12) = "-1.0 50.0 -0.5\n";
    ASSERT_EQ(read(p), "");
    const auto& s = ps_->stafford_gsprd_params;
    EXPECT_EQ(std::vector<float>({s.g1_gsprd, s.rt_gsprd, s.g2_gsprd, s.grat_gsprd, s.xi_gsprd}),
              std::vector<float>({-1.0f, 50.0f, -0.5f, 0.0f, 0.0f}));
    EXPECT_EQ(ps_->gsprd_params.nsegs, 3);
    // No segment was read, so the table stays at zero.
    EXPECT_EQ(ps_->gsprd_params.rlow[0], 0.0f);
    EXPECT_EQ(ps_->q_params.fr1, 1.0f);
    EXPECT_EQ(ps_->q_params.c_q, 3.5f);
  }
  {
    SCOPED_TRACE("segmented, nsegs 0: no segment lines");
    ParamsText p;
    p.row(11) = "0\n";
    // With no segment lines the label of the Q row follows nsegs directly.
    p.row(12) = "";
    ASSERT_EQ(read(p), "");
    EXPECT_EQ(ps_->gsprd_params.nsegs, 0);
    EXPECT_EQ(ps_->q_params.Qr1, 180.0f);
  }
  {
    SCOPED_TRACE("segmented, three segments, option 1");
    ParamsText p;
    // Option 1 uses the same segment table as option 0. Three lines are read, and s2 of 0.46 shows
    // that the Q row after them is intact.
    p.row(8) = "!i_gsprd_option\n1\n";
    p.row(11) = "3\n";
    p.row(12) = "1.0 -1.0 0.0 6.5\n70.0 0.0 0.0 6.5\n130.0 -0.5 0.0 6.5\n";
    ASSERT_EQ(read(p), "");
    const auto& g = ps_->gsprd_params;
    EXPECT_EQ(std::vector<float>({g.rlow[0], g.rlow[1], g.rlow[2], g.a_s[0], g.a_s[1], g.a_s[2]}),
              std::vector<float>({1.0f, 70.0f, 130.0f, -1.0f, 0.0f, -0.5f}));
    EXPECT_EQ(ps_->q_params.s2, 0.46f);
  }
}

TEST_F(ParamsReader, LabelLineRules) {
  ParamsText p;
  // The first line of a label block is a label whatever it holds; after it, lines whose first
  // non-blank character is "!" or "|" (tabs count as blanks) are labels too.
  p.row(3) = "rho, beta, prtitn, rtp, fs (no marker needed on the first label)\n"
             "    ! a second label after blanks\n"
             "\t| a third, after a tab\n"
             "2.9 3.6 0.71 0.6 1.9\n";
  // A data line directly after its one label line.
  p.row(14) = "!wt_fa, wt_fb\n0.9 0.1\n";
  // Row 3 now has three label lines; the values below come from the fourth line, and row 4 still
  // starts at its own label.
  ASSERT_EQ(read(p), "");
  const auto& c = ps_->const_params;
  EXPECT_EQ(std::vector<float>({c.rho, c.beta, c.prtitn, c.rtp, c.fs}),
            std::vector<float>({2.9f, 3.6f, 0.71f, 0.6f, 1.9f}));
  EXPECT_EQ(ps_->source_shape_params.numsource, 1);
  EXPECT_EQ(ps_->source_dur_params.wt_fa, 0.9f);
  EXPECT_EQ(ps_->source_dur_params.wt_fb, 0.1f);
}

// Covers labels that are missing or stand where none is allowed. The reader cannot always see the
// fault where it is made, so the first case stops two rows later than the missing label.
TEST_F(ParamsReader, MisplacedLabelsStopWithTheRowExpected) {
  struct Case {
    const char* name;
    int row;
    std::string text;
    int line;  // line of the failing read, counted by hand in the base file
    const char* expected;
  };
  const std::vector<Case> cases = {
      // A data line without its label is taken as the next row's label; row 4 then reads the
      // stress line (line 9) and row 5 fails on the scaling line (line 11), whose 0.1 is no
      // integer.
      {"row 4 without label", 4, "1 2.0 1.0 0.0 0.0\n", 11,
       "an integer and 5 numbers: istress_model"},
      // nsegs follows r_ref directly; a label there is read as nsegs.
      {"label before nsegs", 11, "!nsegs\n2\n", 21, "an integer: nsegs"},
      {"label before slope_last", 17, "!slope_last\n0.05\n", 32, "a number: slope_last"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    ParamsText p;
    p.row(tc.row) = tc.text;
    const std::string msg = read(p);
    EXPECT_TRUE(Contains(msg, file_));
    EXPECT_TRUE(Contains(msg, "line " + std::to_string(tc.line) + ":"));
    EXPECT_TRUE(Contains(msg, tc.expected));
  }
}

TEST_F(ParamsReader, DateLineIsComparedTrimmed) {
  // Start of the message, which goes on with the file name, the date that was found and the proper
  // date.
  const std::string stop_head =
      " The program is stopping because you are using an outdated *.params file.\n"
      " The parameters file you specified (";
  struct Case {
    // Text of the second line of the file, put in as it is, with its blanks or tab.
    const char* date_line;
    const char* date_in_message;  // nullptr: the date passes
  };
  const std::vector<Case> cases = {
      {"02/25/21", nullptr},
      {"   02/25/21   ", nullptr},
      {"\t02/25/21", nullptr},
      // Only the first 20 characters of the line are the date.
      {"02/25/21              written 2021", nullptr},
      {"2/25/21", "2/25/21"},
      {"  02/25/2021 ", "02/25/2021"},
      {"01/14/10", "01/14/10"},
      {"02/25/21 rev", "02/25/21 rev"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.date_line);
    ParamsText p;
    // Replaces the label and the date line together, so that the rest of the file stays valid and
    // a date that passes leads to a full read.
    p.row(1) = std::string("!date\n") + tc.date_line + "\n";
    const std::string msg = read(p);
    if (tc.date_in_message == nullptr) {
      EXPECT_EQ(msg, "");
    } else {
      // The date is shown trimmed, as in "  02/25/2021 " giving 02/25/2021. The whole message is
      // compared, so a changed blank or line break fails too.
      EXPECT_EQ(msg, stop_head + file_ + ") has the date " + tc.date_in_message +
                         "\n  The proper date is 02/25/21");
    }
  }
  // The file name in the message is the trimmed name of the blank-padded buffer.
  ParamsText p;
  p.row(1) = "!date\n12/01/09\n";
  const std::string name = write("old.params", p.text());
  // Blanks on both sides of the name: two in front, and padding behind up to 200 characters. The
  // name must open the file and appear trimmed in the message. The full path must fit in 200
  // characters for padded() to work.
  EXPECT_EQ(stop_text([&] { get_params(*ps_, "  " + padded(name, 200), false, out_); }),
            stop_head + name + ") has the date 12/01/09\n  The proper date is 02/25/21");

  // An outdated file in an older layout is refused for its date before any other line is read.
  const std::string older = write("older.params", "!date\n01/14/10\n!title\nold model\n!x\nabc\n");
  EXPECT_EQ(stop_text([&] { get_params(*ps_, older, false, out_); }),
            stop_head + older + ") has the date 01/14/10\n  The proper date is 02/25/21");
}

// Stress model 1 copies scoeff01 to 04 (88, -0.25, 6.5, 4) to stressc, stress_slope, amagc and
// fbdfa. The other stress models tried here leave these at zero. For source models 3 and 10 the
// two stress values are zero again while amagc and fbdfa keep their copies.
TEST_F(ParamsReader, StressModelOneAndSourceModelsSetTheDerivedSourceValues) {
  struct Case {
    int numsource, istress_model;
    const char* c_eps;  // c1_eps c2_eps
    float stressc, stress_slope, amagc, fbdfa, mag4eps1;
  };
  const std::vector<Case> cases = {
      {1, 1, "0.3 0.4", 88.0f, -0.25f, 6.5f, 4.0f, 0.0f},
      {2, 1, "0.3 0.4", 88.0f, -0.25f, 6.5f, 4.0f, 0.0f},
      {1, 2, "0.3 0.4", 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
      // Models 3..10 need no stress: the copies are taken and the stress values zeroed.
      {3, 1, "0.3 0.4", 0.0f, 0.0f, 6.5f, 4.0f, 0.0f},
      {10, 1, "0.3 0.4", 0.0f, 0.0f, 6.5f, 4.0f, 0.0f},
      {11, 1, "0.3 0.4", 88.0f, -0.25f, 6.5f, 4.0f, 0.0f},
      // Model 12: the magnitude where c1_eps + c2_eps*M is zero, -9.9 when c2_eps is 0.
      {12, 1, "1.5 -0.25", 88.0f, -0.25f, 6.5f, 4.0f, 6.0f},
      {12, 4, "0.3 0.0", 0.0f, 0.0f, 0.0f, 0.0f, -9.9f},
      {12, 1, "-1.0 0.5", 88.0f, -0.25f, 6.5f, 4.0f, 2.0f},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE("numsource " + std::to_string(tc.numsource) + ", istress_model " +
                 std::to_string(tc.istress_model) + ", c_eps " + tc.c_eps);
    // Several cases expect zeros after a case that set the same fields, so each needs a new Model.
    ps_ = std::make_unique<Model>();
    ParamsText p;
    p.row(4) = "!source\n" + std::to_string(tc.numsource) + " 2.0 1.0 0.0 0.0\n";
    p.row(5) = "!stress\n" + std::to_string(tc.istress_model) + " 88.0 -0.25 6.5 4.0 0.0\n";
    // c1_eps and c2_eps are the fourth and fifth numbers of this row; the case supplies both as
    // one piece of text.
    p.row(6) = std::string("!scaling\n0.1 0.2 6.0 ") + tc.c_eps + " 7.0\n";
    ASSERT_EQ(read(p), "");
    const auto& st = ps_->stress_specification_params;
    const auto& sc = ps_->source_scale_params;
    EXPECT_EQ(st.stressc, tc.stressc);
    EXPECT_EQ(st.stress_slope, tc.stress_slope);
    EXPECT_EQ(sc.amagc, tc.amagc);
    EXPECT_EQ(sc.fbdfa, tc.fbdfa);
    // The magnitude is -c1_eps/c2_eps, for instance -1.5/-0.25 = 6, so a rounding difference is
    // allowed. The values above are copies or zeros and are compared exactly.
    EXPECT_FLOAT_EQ(sc.mag4eps1, tc.mag4eps1);
  }
}

// Hinge and transition values by nlines_f_ff, for the lines log10 h = -2 + 0.5 M and
// log10 h = 1 + 0 M, which cross at M = 6.
TEST_F(ParamsReader, FiniteFaultHingeByNlines) {
  // The fields after the hinge depend on nlines. For 999 m1t carries DeltaM itself, and for 1000
  // mh does; 3 alone fills the transition coefficients c0t to c3t.
  struct Case {
    int nlines;
    const char* dm;
    float mh, m1t, m2t, c0t, c1t, c2t, c3t;
  };
  const std::vector<Case> cases = {
      {0, "0.0", 0.0f, 0, 0, 0, 0, 0, 0},
      {1, "0.0", 99.9f, 0, 0, 0, 0, 0, 0},
      {2, "0.0", 6.0f, 0, 0, 0, 0, 0, 0},
      // Over M 5.5..6.5: y1 = -2 + 0.5*5.5 = 0.75, y2 = 1, slope 0.5 then 0:
      // p(x) = 0.75 + 0.5 x - 0.25 x^2 (p(1) = 1, p'(1) = 0).
      {3, "1.0", 6.0f, 5.5f, 6.5f, 0.75f, 0.5f, -0.25f, 0.0f},
      // Over M 5..7: p(x) = 0.5 + 0.5 x - 0.125 x^2 (p(2) = 1, p'(2) = 0).
      {3, "2.0", 6.0f, 5.0f, 7.0f, 0.5f, 0.5f, -0.125f, 0.0f},
      {999, "0.5", 6.0f, 0.5f, 0, 0, 0, 0, 0},
      {999, "2.0", 6.0f, 2.0f, 0, 0, 0, 0, 0},
      {1000, "6.75", 6.75f, 0, 0, 0, 0, 0, 0},
  };
  // The Model is kept from case to case here. The zeros expected for 999 and 1000, right after the
  // transitions of nlines 3, therefore also require the reader to clear what an earlier read left.
  for (const auto& tc : cases) {
    SCOPED_TRACE("nlines_f_ff " + std::to_string(tc.nlines) + ", DeltaM " + tc.dm);
    ParamsText p;
    p.row(7) = "!f_ff\n1 " + std::to_string(tc.nlines) + " -2.0 0.5 1.0 0.0 " + tc.dm + "\n";
    ASSERT_EQ(read(p), "");
    const auto& f = ps_->f_ff_params;
    // Exact comparison works because the lines and DeltaM were chosen to give values such as 0.75
    // and -0.125, which a float holds without rounding.
    EXPECT_EQ(std::vector<float>({f.mh_f_ff, f.m1t_f_ff, f.m2t_f_ff, f.c0t_f_ff, f.c1t_f_ff,
                                  f.c2t_f_ff, f.c3t_f_ff}),
              std::vector<float>({tc.mh, tc.m1t, tc.m2t, tc.c0t, tc.c1t, tc.c2t, tc.c3t}));
  }
}

// The transition of nlines_f_ff 3 for lines that are not round numbers: the cubic takes the
// value and slope of each line at its end of the transition, and, since both lines pass through
// the hinge at the centre, it is the parabola with c2t = (c4 - c2)/(2 DeltaM) and c3t = 0.
TEST_F(ParamsReader, TransitionCubicJoinsTheTwoLinesSmoothly) {
  // The same numbers as in the row below, kept in double as the reference for the float results.
  const double c1 = -1.72, c2 = 0.43, c3 = -0.405, c4 = 0.235, dm = 0.8;
  ParamsText p;
  p.row(7) = "!f_ff\n2 3 -1.72 0.43 -0.405 0.235 0.8\n";
  ASSERT_EQ(read(p), "");
  const auto& f = ps_->f_ff_params;
  // (c1 - c3)/(c4 - c2) = -1.315 / -0.195
  EXPECT_NEAR(f.mh_f_ff, 6.7435897, 1e-5);
  // The transition reaches DeltaM/2 = 0.4 to each side of the hinge, so it runs from about 6.3436
  // to 7.1436.
  EXPECT_NEAR(f.m1t_f_ff, 6.7435897 - 0.4, 1e-5);
  EXPECT_NEAR(f.m2t_f_ff, 6.7435897 + 0.4, 1e-5);
  // x is the magnitude minus m1t, not the magnitude itself, so the transition runs from x = 0 to x
  // = dm.
  auto p_at = [&](double x) {
    return f.c0t_f_ff + f.c1t_f_ff * x + f.c2t_f_ff * x * x + f.c3t_f_ff * x * x * x;
  };
  // The derivative of p_at, written out so that the slopes at both ends can be compared with c2
  // and c4.
  auto slope_at = [&](double x) {
    return f.c1t_f_ff + 2.0 * f.c2t_f_ff * x + 3.0 * f.c3t_f_ff * x * x;
  };
  // At x = 0 the cubic has to meet the first line in value and slope, and at x = dm the second.
  // These four conditions fix its four coefficients.
  EXPECT_NEAR(p_at(0.0), c1 + c2 * f.m1t_f_ff, 1e-6);
  EXPECT_NEAR(slope_at(0.0), c2, 1e-7);
  EXPECT_NEAR(p_at(dm), c3 + c4 * f.m2t_f_ff, 2e-6);
  EXPECT_NEAR(slope_at(dm), c4, 2e-5);
  EXPECT_NEAR(f.c2t_f_ff, (c4 - c2) / (2.0 * dm), 1e-5);  // -0.121875
  EXPECT_NEAR(f.c3t_f_ff, 0.0, 2e-5);
}

// These messages are fixed texts without the file name or line, so they are compared whole.
TEST_F(ParamsReader, InvalidOptionsStopWithTheirMessages) {
  struct Case {
    int row;
    std::string text;
    std::string message;
  };
  // nlines is printed right-justified in four columns after two blanks: 5 gets three more blanks
  // in front, 1001 just fits, and 12345 does not and becomes four stars.
  const std::vector<Case> cases = {
      {7, "!f_ff\n1 5 -2.0 0.5 1.0 0.0 0.0\n",
       " nlines_f_ff =     5 is not a valid entry; QUITTING!!!"},
      {7, "!f_ff\n1 -1 -2.0 0.5 1.0 0.0 0.0\n",
       " nlines_f_ff =    -1 is not a valid entry; QUITTING!!!"},
      {7, "!f_ff\n1 1001 -2.0 0.5 1.0 0.0 0.0\n",
       " nlines_f_ff =  1001 is not a valid entry; QUITTING!!!"},
      {7, "!f_ff\n1 12345 -2.0 0.5 1.0 0.0 0.0\n",
       " nlines_f_ff =  **** is not a valid entry; QUITTING!!!"},
      {22, "!hc\n3 15.0 25.0 2.0\n", " ERROR: itype_hcfilt /= 0, 1, or 2; QUITTING!!"},
      {22, "!hc\n-1 15.0 25.0 2.0\n", " ERROR: itype_hcfilt /= 0, 1, or 2; QUITTING!!"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.text);
    ParamsText p;
    p.row(tc.row) = tc.text;
    EXPECT_EQ(read(p), tc.message);
  }
  // The base text already reads with type 1, so 0 and 2 complete the accepted values.
  for (const char* itype : {"0", "2"}) {
    ParamsText p;
    p.row(22) = std::string("!hc\n") + itype + " 15.0 25.0 2.0\n";
    EXPECT_EQ(read(p), "") << itype;
  }
}

TEST_F(ParamsReader, NslopeIsAdjustedToAMultipleOfFourWithANotice) {
  struct Case {
    const char* nslope;
    const char* notice;
    int norder;
  };
  // Values below 4 become 4, and others go down to the nearest multiple of four: 6 to 4, 15 to 12.
  // norder is half of the result, so 15 ends as 6. The notice shows the new value in four columns.
  const std::vector<Case> cases = {
      {"2", " !!! nslope < 4; resetting it to 4\n", 2},
      {"-3", " !!! nslope < 4; resetting it to 4\n", 2},
      {"4", "", 2},
      {"6", " !!! nslope not 4, 8, 12, etc; resetting to   4\n", 2},
      {"12", "", 6},
      {"15", " !!! nslope not 4, 8, 12, etc; resetting to  12\n", 6},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.nslope);
    // Notices add up in out_, so it is emptied before each case; otherwise the text of the case
    // before would be compared as well.
    out_.str("");
    ParamsText p;
    p.row(21) = std::string("!fcut, nslope\n0.1 ") + tc.nslope + "\n";
    ASSERT_EQ(read(p), "");
    EXPECT_EQ(out_.str(), tc.notice);
    EXPECT_EQ(ps_->lowcut_filter__params.norder, tc.norder);
    // Reading goes on after the notice.
    EXPECT_EQ(ps_->rv.zup, 10.0f);
  }
}

// Faults the reader rejects where the model would later divide by zero, leave a value undefined
// or run past a table.
TEST_F(ParamsReader, RejectsValuesTheModelCannotUse) {
  struct Case {
    const char* name;
    int row;
    std::string text;
    std::vector<std::string> parts;  // the message names these
  };
  // One line more than the table holds, with rlow running from 1.0 to 51.0.
  std::string many_segments;
  for (int i = 0; i < 51; ++i) many_segments += std::to_string(i + 1) + ".0 -1.0 0.0 6.5\n";
  const std::vector<Case> cases = {
      {"999 with DeltaM 1", 7, "!f_ff\n1 999 -2.0 0.5 1.0 0.0 1.0\n",
       {"line 14:", "DeltaM", "nlines_f_ff 999", "found DeltaM = 1"}},
      {"999 with DeltaM 0", 7, "!f_ff\n1 999 -2.0 0.5 1.0 0.0 0.0\n",
       {"line 14:", "DeltaM", "found DeltaM = 0"}},
      {"osc_crrctn 6", 23, "!rv\n10.0 1.0e-5 1.0e-3 6\n",
       {"line 45:", "osc_crrctn from 0 to 5", "found 6"}},
      {"osc_crrctn -1", 23, "!rv\n10.0 1.0e-5 1.0e-3 -1\n", {"osc_crrctn", "found -1"}},
      {"nsegs 51", 11, "51\n", {"line 21:", "nsegs", "at most 50", "found 51"}},
      {"nknots 51", 15, "!nknots\n51\n", {"line 29:", "nknots", "at most 50", "found 51"}},
      {"namps 501", 18, "!namps\n501\n", {"line 34:", "namps", "at most 500", "found 501"}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    ParamsText p;
    p.row(tc.row) = tc.text;
    // Announcing 51 segments is paired with 51 real lines, so the stop can come from the limit
    // alone and not from a table that is too short.
    if (tc.row == 11) p.row(12) = many_segments;
    const std::string msg = read(p);
    // The name has to appear in quotes, as in the other read errors.
    EXPECT_TRUE(Contains(msg, "\"" + file_ + "\""));
    for (const auto& part : tc.parts) EXPECT_TRUE(Contains(msg, part));
  }
  {
    SCOPED_TRACE("50 segments fill the table");
    ParamsText p;
    p.row(11) = "50\n";
    // The last line starts with "51.0", so cutting there leaves exactly 50 lines.
    p.row(12) = many_segments.substr(0, many_segments.rfind("51.0"));
    ASSERT_EQ(read(p), "");
    // Index 49 is the last entry of the table, filled by the line that starts with 50.0.
    EXPECT_EQ(ps_->gsprd_params.rlow[49], 50.0f);
  }
  {
    SCOPED_TRACE("nsegs is not a table size for the Stafford options");
    ParamsText p;
    p.row(8) = "!i_gsprd_option\n6\n";
    // The limit applies when segments are read. Here 51 passes because one parameter line follows
    // whatever nsegs says.
    p.row(11) = "51\n";
    p.row(12) = "-1.3 50.0 -0.5 4.0\n";
    EXPECT_EQ(read(p), "");
  }
  {
    SCOPED_TRACE("the time-domain program does not use osc_crrctn");
    ParamsText p;
    p.row(23) = "!rv\n10.0 1.0e-5 1.0e-3 6\n";
    // The 6 that stops an RV run is accepted with td_flag set, so the range check has to depend on
    // the flag.
    EXPECT_EQ(read(p, true), "");
  }
}

// Values that gave NaN spectra, endless loops or floods of warnings are refused where they are
// read, naming the file and the line.
TEST_F(ParamsReader, RefusesValuesThatWouldHangOrGiveNaN) {
  struct Case {
    const char* name;
    int row;
    std::string text;
    std::vector<std::string> parts;  // the message names these
  };
  const std::vector<Case> cases = {
      {"i_gsprd_option 9", 8, "!i_gsprd_option\n9\n",
       {"line 16:", "i_gsprd_option from 0 to 7", "found 9"}},
      {"i_gsprd_option -1", 8, "!i_gsprd_option\n-1\n", {"line 16:", "found -1"}},
      {"a duplicated amplification line", 19, "0.01 1.0\n1.0 1.5\n1.0 1.5\n",
       {"line 37:", "ascending frequencies", "point 3 of 3", "found 1.0"}},
      {"falling frequencies", 19, "0.01 1.0\n1.0 1.5\n0.5 2.5\n",
       {"line 37:", "ascending frequencies", "found 0.5"}},
      {"a zero amplification", 19, "0.01 1.0\n1.0 0.0\n10.0 2.5\n",
       {"line 36:", "a positive amplification", "point 2 of 3", "found 0.0"}},
      {"a negative first amplification", 19, "0.01 -1.0\n1.0 1.5\n10.0 2.5\n",
       {"line 35:", "a positive amplification", "found -1.0"}},
      {"zup 3e6", 23, "!rv\n3.0e6 1.0e-5 1.0e-3 2\n",
       {"line 45:", "zup", "at most 1000.0", "found 3000000.0"}},
      {"eps_int 0", 23, "!rv\n10.0 0.0 1.0e-3 2\n", {"line 45:", "eps_int", "above 0", "found 0.0"}},
      {"zup infinite", 23, "!rv\ninf 1.0e-5 1.0e-3 2\n",
       {"line 45:", "\"inf\" is not a finite number"}},
      {"fs beyond single precision", 3, "!rho...\n2.8 3.5 0.707 0.55 1E+51\n",
       {"line 6:", "\"1E+51\" is beyond the range of a single-precision number"}},
  };
  // The text parts are looked for one by one, so the wording between them may change without
  // breaking the test.
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    ParamsText p;
    p.row(tc.row) = tc.text;
    const std::string msg = read(p);
    EXPECT_TRUE(Contains(msg, "\"" + file_ + "\""));
    for (const auto& part : tc.parts) EXPECT_TRUE(Contains(msg, part));
  }
  {
    SCOPED_TRACE("a one-point table is never interpolated");
    ParamsText p;
    p.row(18) = "!namps\n1\n";
    // The same zero amplification is refused in a table of three points. With namps 1 it passes.
    p.row(19) = "1.0 0.0\n";
    EXPECT_EQ(read(p), "");
  }
  {
    SCOPED_TRACE("the time-domain program uses neither zup nor eps_int");
    ParamsText p;
    // Both values would stop an RV run; with td_flag set neither check may apply.
    p.row(23) = "!rv\n3.0e6 0.0 1.0e-3 2\n";
    EXPECT_EQ(read(p, true), "");
  }
  {
    SCOPED_TRACE("zup 1000 is the largest");
    ParamsText p;
    // The limit itself is allowed, so the check has to refuse values above 1000 and not 1000
    // itself.
    p.row(23) = "!rv\n1000.0 1.0e-5 1.0e-3 2\n";
    EXPECT_EQ(read(p), "");
  }
}

TEST_F(ParamsReader, MissingShortOrUnreadableParamsFileNamesFileLineAndExpectation) {
  {
    SCOPED_TRACE("missing file");
    const std::string name = path("nowhere.params");
    // Calls get_params directly, because read() would first create a file.
    const std::string msg = stop_text([&] { get_params(*ps_, name, false, out_); });
    EXPECT_TRUE(Contains(msg, "\"" + name + "\""));
    EXPECT_TRUE(Contains(msg, "does not exist"));
  }
  // A case either replaces one row by unusable text or cuts the file off before it. The message
  // must say what was expected at that point.
  struct Case {
    const char* name;
    int row;
    std::string text;  // replaces the row; an empty text ends the file before the row
    int line;          // line of the failing read, counted by hand (0: not checked)
    const char* expected;
  };
  const std::vector<Case> cases = {
      {"letters among the numbers", 3, "!rho\n2.8 3.5 abc 0.55 2.0\n", 6,
       "5 numbers: rho, beta, prtitn, rtp, fs"},
      {"real for an integer", 4, "!source\n1.5 2.0 1.0 0.0 0.0\n", 8,
       "an integer and 4 numbers: numsource, pf_a, pd_a, pf_b, pd_b"},
      // Five numbers: the read goes on to the next line, the label of the durations.
      {"nine Q numbers in the magnitude-dependent form too", 13,
       "!q\n-1.0 180.0 0.5 0.2 0.1\n", 26,
       "9 numbers: fr1, Qr1, s1, ft1, ft2, fr2, qr2, s2, c_q"},
      {"short segment table", 12, "1.0 -1.0 0.0 6.5\n", 23,
       "4 numbers for segment 2 of 2: rlow, a_s, b_s, m_s"},
      {"file ends before wt_fa", 14, "", 0, "2 numbers: wt_fa, wt_fb"},
      {"file ends before the title", 2, "", 0, "the title line"},
      {"file ends before the ENA name", 25, "", 0,
       "the name of the ENA Trms4osc coefficient file"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    ParamsText p;
    if (tc.text.empty()) {
      // Keeps the rows in front of the named one. For row 14 that leaves 13 rows, so the read of
      // wt_fa meets the end of the file.
      p.rows.resize(static_cast<std::size_t>(tc.row - 1));
    } else {
      p.row(tc.row) = tc.text;
    }
    const std::string msg = read(p);
    EXPECT_TRUE(Contains(msg, "\"" + file_ + "\""));
    EXPECT_TRUE(Contains(msg, tc.expected));
    // The cut-off cases give 0, so for them the file name and the expected content are checked,
    // but no line.
    if (tc.line > 0) {
      EXPECT_TRUE(Contains(msg, "line " + std::to_string(tc.line) + ":"));
    }
  }
}

// The example params file shipped with the suite: the western-North-America model its label
// lines describe, read by an RV and by the time-domain program.
TEST_F(ParamsReader, ExampleFileHoldsTheWnaModel) {
  const std::string example = std::string(TREMO_SOURCE_DIR) + "/examples/wna.params";
  for (bool td_flag : {false, true}) {
    SCOPED_TRACE(td_flag ? "TD" : "RV");
    // A new Model for each program, so the zeros expected for the RV run and the values of the TD
    // run do not come from the other pass.
    ps_ = std::make_unique<Model>();
    ASSERT_EQ(stop_text([&] { get_params(*ps_, example, td_flag, out_); }), "");
    const Model& ps = *ps_;
    // out_ is not cleared between the passes, so neither of them may have written a notice.
    EXPECT_EQ(out_.str(), "");
    const auto& c = ps.const_params;
    EXPECT_EQ(std::vector<float>({c.rho, c.beta, c.prtitn, c.rtp, c.fs}),
              std::vector<float>({2.8f, 3.5f, 0.707f, 0.55f, 2.0f}));
    EXPECT_EQ(ps.source_shape_params.numsource, 1);
    EXPECT_EQ(ps.stress_specification_params.istress_model, 1);
    EXPECT_EQ(ps.stress_specification_params.stressc, 100.0f);
    // No slope with magnitude: stress model 1 takes it from scoeff02, which is 0 in the example.
    EXPECT_EQ(ps.stress_specification_params.stress_slope, 0.0f);
    // 1/R to 40 km, R^-0.5 beyond.
    const auto& g = ps.gsprd_params;
    EXPECT_EQ(g.i_gsprd_option, 0);
    EXPECT_EQ(g.r_ref, 1.0f);
    EXPECT_EQ(g.nsegs, 2);
    EXPECT_EQ(std::vector<float>({g.rlow[0], g.a_s[0], g.b_s[0], g.rlow[1], g.a_s[1], g.b_s[1]}),
              std::vector<float>({1.0f, -1.0f, 0.0f, 40.0f, -0.5f, 0.0f}));
    // Q = 180 f^0.45 everywhere.
    const auto& q = ps.q_params;
    EXPECT_EQ(std::vector<float>({q.fr1, q.Qr1, q.s1, q.fr2, q.qr2, q.s2, q.c_q}),
              std::vector<float>({1.0f, 180.0f, 0.45f, 1.0f, 180.0f, 0.45f, 3.5f}));
    // Path duration 0.05 s per km from zero at zero distance.
    const auto& pd = ps.path_dur_params;
    EXPECT_EQ(pd.nknots, 1);
    EXPECT_EQ(pd.rdur[0], 0.0f);
    EXPECT_EQ(pd.dur[0], 0.0f);
    EXPECT_EQ(pd.slope_last, 0.05f);
    const auto& sa = ps.site_amp_params;
    // At least two points are needed for the loop below to compare anything, and the indexing
    // relies on namps being a sensible number.
    ASSERT_GE(sa.namps, 2);
    // Strictly ascending, the order the reader insists on; a failure prints the index of the
    // second point of the pair.
    for (int i = 1; i < sa.namps; ++i) EXPECT_LT(sa.famp[i - 1], sa.famp[i]) << i;
    // The entry after the last point is still zero, so the reader stored no more than namps
    // points. This needs a table with at least one entry to spare.
    EXPECT_EQ(sa.famp[static_cast<std::size_t>(sa.namps)], 0.0f);
    EXPECT_EQ(ps.site_dimin_params.fm, 0.0f);
    EXPECT_EQ(ps.site_dimin_params.akappa, 0.04f);
    EXPECT_EQ(ps.lowcut_filter__params.fcut, 0.0f);
    EXPECT_EQ(ps.highcut_filter__params.itype_hcfilt, 0);
    EXPECT_EQ(std::vector<float>({ps.rv.zup, ps.rv.eps_int, ps.rv.amp_cutoff}),
              std::vector<float>({10.0f, 1.0e-5f, 1.0e-3f}));
    EXPECT_EQ(ps.rv.osc_crrctn, 2);
    // Both sides are booleans: the number of simulations is above zero exactly when the
    // time-domain rows were read. The next check does the same for dt.
    EXPECT_EQ(ps.tdsim_params.nsims > 0, td_flag);
    EXPECT_EQ(ps.tdsim_params.dt > 0.0f, td_flag);
  }
}

// Adds no members. It gives the table tests a suite name of their own while they use the scratch
// folder, write() and read() of the params fixture.
class Trms4oscFiles : public ParamsReader {};

// The two tables differ in shape, 3 by 2 and 2 by 4, and in offset, so a mix-up of WNA with ENA or
// of magnitude with distance changes a value that is checked.
TEST_F(Trms4oscFiles, ReadMagnitudeFastestWithLog10OfDistance) {
  const std::vector<float> m = {5.0f, 6.0f, 7.5f};
  const std::vector<float> r = {10.0f, 100.0f};
  write("wna.txt", trms4osc_text(m, r, 0.0f));
  // The offset of 5000 puts the ENA coefficients above 5, while those of the WNA table stay below
  // 1.
  write("ena.txt", trms4osc_text({4.5f, 5.5f}, {1.0f, 2.0f, 5.0f, 1000.0f}, 5000.0f));
  for (int osc_crrctn : {3, 4, 5}) {
    SCOPED_TRACE(osc_crrctn);
    // The table that a correction does not use must have a count of 0, so nothing may remain from
    // the case before.
    ps_ = std::make_unique<Model>();
    ParamsText p;
    p.row(23) = "!rv\n10.0 1.0e-5 1.0e-3 " + std::to_string(osc_crrctn) + "\n";
    name_trms4osc_files(p, "wna.txt", "ena.txt");
    ASSERT_EQ(read(p), "");

    // The tables the correction uses: 3 WNA, 4 ENA, 5 both; the other stays empty.
    const bool wna = osc_crrctn != 4, ena = osc_crrctn != 3;
    // A count of 0 marks a table that was not loaded.
    EXPECT_EQ(ps_->kw12wna_pars.nm4kw12osc, wna ? 3 : 0);
    EXPECT_EQ(ps_->kw12ena_pars.nm4kw12osc, ena ? 2 : 0);
    // The contents are checked once, for osc_crrctn 5, where both tables are loaded.
    if (!wna || !ena) continue;
    const auto& w = ps_->kw12wna_pars;
    EXPECT_EQ(w.nm4kw12osc, 3);
    EXPECT_EQ(w.nr4kw12osc, 2);
    // Takes one entry more than was read; the fourth has to stay 0.
    EXPECT_EQ(std::vector<float>(w.m4kw12osc.begin(), w.m4kw12osc.begin() + 4),
              std::vector<float>({5.0f, 6.0f, 7.5f, 0.0f}));
    // Distances are stored as log10, so 10 and 100 become 1 and 2. The magnitudes above are stored
    // unchanged.
    EXPECT_EQ(std::vector<float>(w.logr4kw12osc.begin(), w.logr4kw12osc.begin() + 3),
              std::vector<float>({1.0f, 2.0f, 0.0f}));
    for (int k = 1; k <= 9; ++k) {
      for (int j = 1; j <= 3; ++j) {
        for (int i = 1; i <= 2; ++i) {
          // The table is indexed by coefficient, then magnitude, then distance, each from 0,
          // whereas the file runs through the magnitudes first. An exchange of the last two
          // indices would fail here.
          EXPECT_EQ(w.c[k - 1][j - 1][i - 1], coded(0.0f, k, j, i))
              << "k " << k << " magnitude " << j << " distance " << i;
        }
      }
    }
    const auto& e = ps_->kw12ena_pars;
    EXPECT_EQ(e.nm4kw12osc, 2);
    EXPECT_EQ(e.nr4kw12osc, 4);
    EXPECT_EQ(e.m4kw12osc[1], 5.5f);
    EXPECT_EQ(e.logr4kw12osc[0], 0.0f);
    // log10 of 2 has no exact float, hence the tolerance; 1 and 1000 give the whole numbers 0 and
    // 3.
    EXPECT_FLOAT_EQ(e.logr4kw12osc[1], 0.30103f);
    EXPECT_FLOAT_EQ(e.logr4kw12osc[2], 0.69897f);
    EXPECT_EQ(e.logr4kw12osc[3], 3.0f);
    // Coefficient 9 at magnitude 2 and distance 4, the last point of the file: 5.924.
    EXPECT_EQ(e.c[8][1][3], coded(5000.0f, 9, 2, 4));
    EXPECT_EQ(e.c[0][0][2], coded(5000.0f, 1, 1, 3));
  }
}

// 13 magnitudes and 15 distances are the largest sizes the reader accepts, so the last index of
// each dimension is reached.
TEST_F(Trms4oscFiles, FullSizeTableFillsTheLastEntries) {
  std::vector<float> m, r;
  for (int j = 0; j < 13; ++j) m.push_back(4.0f + 0.5f * j);
  // Steps of 0.25 in log10, from 1 km up to 10^3.5, about 3162.28 km.
  for (int i = 0; i < 15; ++i) r.push_back(static_cast<float>(std::pow(10.0, 0.25 * i)));
  const std::string name = write("full.txt", trms4osc_text(m, r, 0.0f));
  // The reader of the coefficient file is called directly here, so no params file is involved.
  Kw12OscPars pars;
  ASSERT_EQ(stop_text([&] { read_trms4osc_file("WNA", name, pars); }), "");
  EXPECT_EQ(pars.m4kw12osc[12], 10.0f);
  // Not exact, because the distance was written to the file with six digits.
  EXPECT_NEAR(pars.logr4kw12osc[14], 3.5f, 1e-6f);
  // The last coefficient of the last point, 1.045. Sizes or indices that are one off would miss it
  // or put it elsewhere.
  EXPECT_EQ(pars.c[8][12][14], coded(0.0f, 9, 13, 15));
}

// The stop names the table the oscillator correction needs (3 WNA, 4 ENA, 5 both): with
// osc_crrctn 4 and neither file there, the ENA file (the WNA file was once named).
TEST_F(Trms4oscFiles, MissingFileStopsNamingTheTable) {
  // A valid table, so that a case can have one file present and the other missing.
  write("wna.txt", trms4osc_text({5.0f, 6.0f}, {10.0f, 20.0f}, 0.0f));
  struct Case {
    int osc_crrctn;
    const char* wna;
    const char* ena;
    std::string message;
  };
  // With 5 the WNA file is looked for first, so it is the one named when both are missing. With 3
  // or 4 the absence of the unused file must not matter, as the last two cases show; the last one
  // reads the WNA file in the role of the ENA table.
  const std::vector<Case> cases = {
      {5, "none_w.txt", "none_e.txt",
       " ******* WNA Trms4Osc Coefficient file " + path("none_w.txt") +
           " DOES NOT EXIST, QUIT!!!!!!!"},
      {5, "wna.txt", "none_e.txt",
       " ******* ENA Trms4Osc Coefficient file " + path("none_e.txt") +
           " DOES NOT EXIST, QUIT!!!!!!!"},
      {4, "none_w.txt", "none_e.txt",
       " ******* ENA Trms4Osc Coefficient file " + path("none_e.txt") +
           " DOES NOT EXIST, QUIT!!!!!!!"},
      {3, "none_w.txt", "none_e.txt",
       " ******* WNA Trms4Osc Coefficient file " + path("none_w.txt") +
           " DOES NOT EXIST, QUIT!!!!!!!"},
      {3, "wna.txt", "none_e.txt", ""},
      {4, "none_w.txt", "wna.txt", ""},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.osc_crrctn) + " " + tc.wna + " " + tc.ena);
    ParamsText p;
    p.row(23) = "!rv\n10.0 1.0e-5 1.0e-3 " + std::to_string(tc.osc_crrctn) + "\n";
    name_trms4osc_files(p, tc.wna, tc.ena);
    // The message is compared whole, including the full path that name_trms4osc_files() put into
    // the params text.
    EXPECT_EQ(read(p), tc.message);
  }
}

TEST_F(Trms4oscFiles, NotOpenedUnlessAnRvRunUsesThem) {
  struct Case {
    int osc_crrctn;
    bool td_flag;
  };
  // Corrections 0 to 2 use no table in an RV run, and a time-domain run uses none even with 3 or
  // 5.
  for (const Case tc : {Case{0, false}, Case{1, false}, Case{2, false}, Case{3, true},
                        Case{5, true}}) {
    SCOPED_TRACE(std::to_string(tc.osc_crrctn) + (tc.td_flag ? " TD" : " RV"));
    ParamsText p;
    p.row(23) = "!rv\n10.0 1.0e-5 1.0e-3 " + std::to_string(tc.osc_crrctn) + "\n";
    name_trms4osc_files(p, "none_w.txt", "none_e.txt");
    // Neither file exists, so any attempt to open one would end in a stop and a text other than
    // "".
    EXPECT_EQ(read(p, tc.td_flag), "");
    EXPECT_EQ(ps_->kw12wna_pars.nm4kw12osc, 0);
  }
}

// Covers files whose structure is broken: sizes out of range, lines missing at various depths, or
// text among the numbers. The last two kinds also name the point by distance and magnitude.
TEST_F(Trms4oscFiles, BadTablesStopWithFileLineAndExpectation) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> parts;
  };
  const std::string two_by_two = trms4osc_text({5.0f, 6.0f}, {10.0f, 20.0f}, 0.0f);
  // The limits are 2 to 13 magnitudes and 2 to 15 distances, so 14 and 16 are the first values
  // above them. Cutting the text at the last "6 20" removes the fourth point, which is distance 2,
  // magnitude 2.
  const std::vector<Case> cases = {
      {"14 magnitudes", "h1\nh2\n14 2\nheadings\n",
       {"line 3:", "the numbers of magnitudes (2 to 13) and of distances (2 to 15)",
        "found 14 2"}},
      {"16 distances", "h1\nh2\n2 16\nheadings\n", {"line 3:", "found 2 16"}},
      {"no sizes", "h1\nh2\n", {"2 integers: the numbers of magnitudes and of distances"}},
      {"no headings line", "h1\n", {"line 2:", "header"}},
      {"last point missing", two_by_two.substr(0, two_by_two.rfind("6 20")),
       {"11 numbers: M, R, c1..c9 for distance 2 of 2, magnitude 2 of 2"}},
      {"letters in a point", "h1\nh2\n2 2\nheadings\n5.0 10.0 1 2 3 x 5 6 7 8 9\n",
       {"line 5:", "11 numbers: M, R, c1..c9 for distance 1 of 2, magnitude 1 of 2"}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    const std::string name = write("bad.txt", tc.text);
    Kw12OscPars pars;
    // The label passed in makes no difference to these messages' expected parts, which go by file
    // and line.
    const std::string msg = stop_text([&] { read_trms4osc_file("ENA", name, pars); });
    EXPECT_TRUE(Contains(msg, "\"" + name + "\""));
    for (const auto& part : tc.parts) EXPECT_TRUE(Contains(msg, part));
  }
}

// Tables of valid numbers that gave NaN or the missing marker for every case: refused at their
// line, with what a table point needs.
TEST_F(Trms4oscFiles, FiniteButWrongTablesAreRefused) {
  // A 2 x 2 table; `points` replaces its four lines (M 5, 6 at R 10, then at R 20).
  auto table = [](const char* counts, std::vector<std::string> points) {
    std::string t = std::string("h1\nh2\n") + counts + "\nheadings\n";
    for (const std::string& p : points) t += p + "\n";
    return t;
  };
  // Begins with a blank so that it can be joined directly to a magnitude and distance such as "5
  // 10".
  const std::string c = " 1.0 -0.2 1.5 0.4 1.1 1.6 1.9 1.0 1.0";  // valid c1..c9
  // The order a reader expects: both magnitudes at the first distance, then both at the second.
  const std::vector<std::string> good = {"5 10" + c, "6 10" + c, "5 20" + c, "6 20" + c};
  auto with = [&](int line, const std::string& text) {
    std::vector<std::string> v = good;
    v[static_cast<std::size_t>(line)] = text;
    return v;
  };
  struct Case {
    const char* what;
    std::string text;
    std::string message;  // after the file and line
  };
  const std::vector<Case> cases = {
      {"counts 0 0", table("0 0", {}),
       "line 3: expected the numbers of magnitudes (2 to 13) and of distances (2 to 15) (found "
       "0 0)"},
      {"counts -1 14", table("-1 14", {}), "line 3: expected the numbers of magnitudes (2 to "
                                           "13) and of distances (2 to 15) (found -1 14)"},
      {"one magnitude", table("1 2", {"5 10" + c, "5 20" + c}),
       "line 3: expected the numbers of magnitudes (2 to 13) and of distances (2 to 15) (found "
       "1 2)"},
      {"every row one magnitude", table("2 2", with(1, "5 10" + c)),
       "line 6: expected magnitudes ascending: M above the 5.0 of the line before (distance 1 "
       "of 2, magnitude 2 of 2) (found 5.0)"},
      {"another magnitude in the second row", table("2 2", with(3, "6.5 20" + c)),
       "line 8: expected M = 6.0, the magnitude of this column in the first distance's lines "
       "(distance 2 of 2, magnitude 2 of 2) (found 6.5)"},
      {"a negative distance", table("2 2", with(0, "5 -10" + c)),
       "line 5: expected R, a distance (km) above 0 (distance 1 of 2, magnitude 1 of 2) (found "
       "-10.0)"},
      {"distances not ascending", table("2 2", {"5 20" + c, "6 20" + c, "5 10" + c, "6 10" + c}),
       "line 7: expected distances ascending: R above that of the distance before (distance 2 "
       "of 2, magnitude 1 of 2) (found 10.0)"},
      {"c1 = 0", table("2 2", with(2, "5 20 0.0 -0.2 1.5 0.4 1.1 1.6 1.9 1.0 1.0")),
       "line 7: expected c1 above 0 (or c1 = c2 = 0 for no coefficients) (distance 2 of 2, "
       "magnitude 1 of 2) (found 0.0)"},
      {"c1 < 0", table("2 2", with(2, "5 20 -1.0 -0.2 1.5 0.4 1.1 1.6 1.9 1.0 1.0")),
       "line 7: expected c1 above 0 (or c1 = c2 = 0 for no coefficients) (distance 2 of 2, "
       "magnitude 1 of 2) (found -1.0)"},
      {"c7 = 1e30", table("2 2", with(1, "6 10 1.0 -0.2 1.5 0.4 1.1 1.6 1e30 1.0 1.0")),
       "line 6: expected c7, an exponent, from -100 to 100 (distance 1 of 2, magnitude 2 of 2) "
       "(found 1.0E+30)"},
      {"c5 < 0", table("2 2", with(1, "6 10 1.0 -0.2 1.5 0.4 -1.1 1.6 1.9 1.0 1.0")),
       "line 6: expected c5 of 0 or more (distance 1 of 2, magnitude 2 of 2) (found -1.1)"},
      {"a negative TD/RV ratio", table("2 2", with(3, "6 20 1.0 -0.2 1.5 0.4 1.1 1.6 1.9 -1.0 1.0")),
       "line 8: expected c8 of 0 or more (distance 2 of 2, magnitude 2 of 2) (found -1.0)"},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.what);
    const std::string name = write("bad.txt", tc.text);
    // A new set of tables for each case, so that no case sees values stored before an earlier
    // stop.
    Kw12OscPars pars;
    EXPECT_EQ(stop_text([&] { read_trms4osc_file("WNA", name, pars); }),
              " Error reading file \"" + name + "\", " + tc.message + "; QUITTING");
  }
  // The same table with valid points, and a point without coefficients (c1 = c2 = 0), reads.
  const std::string name =
      write("good.txt", table("2 2", with(0, "5 10 0 0 1.5 0.4 1.1 1.6 1.9 0 1.0")));
  // The first point has c1 = c2 = 0 and is accepted, whereas c1 = 0 with c2 = -0.2 was refused
  // above: the pair of zeros is the sign for a point without coefficients.
  Kw12OscPars pars;
  EXPECT_EQ(stop_text([&] { read_trms4osc_file("WNA", name, pars); }), "");
}

}  // namespace
}  // namespace tremo
