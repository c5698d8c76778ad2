// peaksweep end to end through its console prompt: the five loop orders, the distance work, the
// long and short column layouts, the column tag, the summary echoes, every control-file stop,
// the stress check against the source model, and the built binary on the shipped example.
#include "peaksweep/peaksweep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "support/binary_run.h"
#include "support/program_fixture.h"
#include "support/column_file.h"
#include "support/control_file.h"

namespace tremo {
namespace {

using testing::ProgramFolder;
constexpr double kPi = std::numbers::pi;

// The value lines of a peaksweep control file, each written after one label line.
struct Ctl : testing::SweepCtlLines {
  std::string date = "03/03/23", sum = "ps.sum", title = "a peaksweep run",
              params = "wna.params", col = "ps.col";
  std::string short_col = "N", tag = "", damp = "0.05", order = "SKMRT";
  std::string iperflag = "1", add = "N", periods = "1 0.2";
  std::string imagflag = "1", mags = "1 6.0";

  std::string text() const {
    return testing::labelled({&date,     &sum,        &title,   &params,      &col,     &short_col,
                              &tag,      &damp,       &order,   &iperflag,    &add,     &periods,
                              &imagflag, &mags,       &ik0flag, &k0,          &irflag,  &dists,
                              &case_h,   &fault_code, &depth,   &istressflag, &stresses});
  }
};

using testing::tokens;
namespace rv = testing::rv_col;

// The columns without an acceleration where the motion is no acceleration (PGV, instruments).
constexpr const char* kNoAcceleration[] = {rv::psa_cgs, rv::psa_g, rv::sd_cgs, rv::log_psa_cgs,
                                           rv::log_psa_g};
constexpr const char* kAvib[] = {rv::avib_used, rv::avib_qv84, rv::avib_lp99};

std::vector<double> numbers(const std::string& line) {
  std::vector<double> out;
  for (const std::string& t : tokens(line)) {
    if (t != "T" && t != "F") out.push_back(std::stod(t));
  }
  return out;
}

double num(const std::string& token) { return std::stod(token); }

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

bool ends_with(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// A summary line expected exactly, or a free-format line whose numbers are compared.
struct Expect {
  Expect(const char* t) : text(t) {}
  Expect(std::vector<double> v) : values(std::move(v)), is_values(true) {}
  std::string text;
  std::vector<double> values;
  bool is_values = false;
};

void expect_block(const std::vector<std::string>& lines, std::size_t from,
                  const std::vector<Expect>& block) {
  ASSERT_LE(from + block.size(), lines.size());
  for (std::size_t i = 0; i < block.size(); ++i) {
    const std::string& got = lines[from + i];
    if (!block[i].is_values) {
      EXPECT_EQ(got, block[i].text) << "line " << from + i + 1;
      continue;
    }
    const std::vector<double> v = numbers(got);
    ASSERT_EQ(v.size(), block[i].values.size()) << "line " << from + i + 1 << ": " << got;
    for (std::size_t k = 0; k < v.size(); ++k) {
      EXPECT_NEAR(v[k], block[i].values[k], 1e-5 * std::max(1.0, std::fabs(v[k])))
          << "line " << from + i + 1 << " value " << k + 1 << ": " << got;
    }
  }
}

std::size_t index_of(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::find(lines.begin(), lines.end(), line) - lines.begin());
}

// Hand values of the WNA example model (omega-squared single-corner source of 100 bars,
// h = 10^(-0.405 + 0.235 M), 1/R spreading, path duration 0.05 s/km) at M 6 and Rjb 10 km:
constexpr double kFfM6 = 10.115795;    // 10^1.005
constexpr double kRpsM6R10 = 14.22425; // sqrt(10^2 + h^2)
constexpr double kFupK004 = 54.97017;  // -ln(0.001)/(pi 0.04)

class Peaksweep : public ::testing::Test {
 protected:
  void SetUp() override { dir.copy_example("wna.params"); }

  int run(const Ctl& c) {
    dir.write("peaksweep.ctl", c.text());
    return dir.run([](Console& con) { run_peaksweep(con); }, "\n");
  }

  // The data lines of the column file, each column read by its label.
  testing::ColumnFile rows(const std::string& name = "ps.col") {
    return testing::ColumnFile(dir.lines(name), 2);
  }

  // The example params file with one text replaced.
  void write_params(const std::string& name, const std::string& from, const std::string& to) {
    std::string text = dir.read("wna.params");
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
    dir.write(name, text);
  }

  ProgramFolder dir;
};

// ---------------------------------------------------------------------------------------------
// Loop orders

// The cases and summary events of a loop order, expanded level by level from its letters
// (outermost first). Entering a kappa gives a fup line; the distance work comes at the inner of
// the M and R levels; the innermost level gives the case and core lines.
struct Expansion {
  std::string order;
  std::vector<std::string> events;
  std::vector<std::vector<std::string>> cases;  // T, M, Rjb, S, k0 as the column file shows them

  static std::vector<std::string> values(char level) {
    switch (level) {
      case 'T': return {"0.00000E+00", "2.00000E-01"};
      case 'M': return {"5.000", "6.000"};
      case 'R': return {"10.00", "20.00"};
      case 'S': return {"50.00", "100.00"};
      default: return {"0.0200", "0.0400"};
    }
  }
  void expand(std::size_t level, std::vector<std::string>& now) {
    const std::string slots = "TMRSK";
    const char letter = order[level];
    const std::size_t distance_level = std::max(order.find('M'), order.find('R'));
    for (const std::string& v : values(letter)) {
      now[slots.find(letter)] = v;
      if (letter == 'K') events.push_back("fup");
      if (level == distance_level) {
        events.push_back("h");
        if (order == "SKTRM") events.push_back("ff");
      }
      if (level + 1 < order.size()) {
        expand(level + 1, now);
        continue;
      }
      events.push_back("case");
      events.push_back("core");
      if (order == "SKMRT") events.push_back("after");
      cases.push_back(now);
    }
  }
  explicit Expansion(std::string o) : order(std::move(o)) {
    if (order == "SKMRT") events.push_back("start");
    std::vector<std::string> now(5);
    expand(0, now);
  }
};

// The loop lines of the summary file (after the counts line), by kind.
std::vector<std::string> summary_events(const std::vector<std::string>& sum) {
  const std::vector<std::pair<std::string, std::string>> kinds = {
      {" Start SKMRT loop", "start"},
      {" fup calculated in driver = ", "fup"},
      {" case_h4rjb2rrup, h4rjb2rrup = ", "h"},
      {"c1_log10_f_ff, c2_log10_f_ff, mh_f_ff, c3_log10_f_ff, c4_log10_f_ff", "ff"},
      {" perosc, amag, rmod, stressc, akappa, fup = ", "case"},
      {" Before call to core: ", "case"},
      {" damp, perosc, amag, rjb, rrup, r, f_ff, rmod, stress = ", "core"},
      {" After call to core: ", "after"},
  };
  std::vector<std::string> out;
  bool in_loops = false;
  for (const std::string& line : sum) {
    if (line == "nper, nmag, nr, nstress, nk0 =") in_loops = true;
    if (!in_loops) continue;
    for (const auto& [prefix, kind] : kinds) {
      if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(kind);
    }
  }
  return out;
}

TEST_F(Peaksweep, EachLoopOrderNestsItsLoopsAndPlacesTheDistanceWork) {
  for (const std::string order : {"KTMRS", "SKTMR", "SKTRM", "STKMR", "SKMRT"}) {
    SCOPED_TRACE(order);
    Ctl c;
    c.order = order;
    c.periods = "2 0.0 0.2";
    c.mags = "2 5.0 6.0";
    c.dists = "2 10.0 20.0";
    c.ik0flag = "1", c.k0 = "2 0.02 0.04";
    c.istressflag = "1", c.stresses = "2 50.0 100.0";
    ASSERT_EQ(run(c), 0) << dir.console_out;
    const Expansion want(order);

    std::vector<std::vector<std::string>> got;
    for (const auto& t : rows()) {
      got.push_back({t[rv::T], t[rv::M], t[rv::Rjb], t[rv::S], t[rv::k0]});
    }
    EXPECT_EQ(got, want.cases);

    const std::vector<std::string> sum = dir.lines("ps.sum");
    EXPECT_EQ(summary_events(sum), want.events);
    EXPECT_EQ(count_of(dir.console_out, "+ Compute psa for per"), 32u);
  }
}

TEST_F(Peaksweep, SkmrtCaseLinesBeforeAndAfterTheCore) {
  Ctl c;  // one oscillator at 0.2 s, M 6, Rjb 10 km, kappa and stress from the params file
  ASSERT_EQ(run(c), 0) << dir.console_out;
  const std::vector<std::string> sum = dir.lines("ps.sum");
  const std::size_t at = index_of(sum, "nper, nmag, nr, nstress, nk0 =");
  const std::vector<double> seven = {0.2, 6.0, kRpsM6R10, -99.9, 100.0, 0.04, kFupK004};
  expect_block(sum, at,
               {"nper, nmag, nr, nstress, nk0 =",
                std::vector<double>{1, 1, 1, 1, 1},
                "",
                " Start SKMRT loop",
                "",
                " fup calculated in driver =  5.497E+01",
                "",
                " case_h4rjb2rrup, h4rjb2rrup = ",
                std::vector<double>{0, 0.0},
                "",
                "",
                " Before call to core: perosc, amag, rmod, stress_in, stressc, akappa, fup = ",
                seven,
                "",
                " damp, perosc, amag, rjb, rrup, r, f_ff, rmod, stress = ",
                std::vector<double>{0.05, 0.2, 6.0, 10.0, 10.0, 10.0, kFfM6, kRpsM6R10, 100.0},
                "",
                " After call to core: perosc, amag, rmod, stress_in, stressc, akappa, fup = ",
                seven,
                ""});
  EXPECT_EQ(sum[at + 20].substr(0, 28), " Total elapsed time (sec):  ");
  EXPECT_NE(dir.console_out.find("+ Compute psa for per, rjb, f_ff, rmod, m, stress, k0 = "
                                 "   0.20   10.0   10.1   14.2  6.00   100.00 0.040\n"),
            std::string::npos);
}

TEST_F(Peaksweep, SktrmDistanceWorkShowsTheFiniteFaultCoefficients) {
  Ctl c;
  c.order = "sktrm";  // upper-cased before the comparison
  ASSERT_EQ(run(c), 0) << dir.console_out;
  const std::vector<std::string> sum = dir.lines("ps.sum");
  const std::size_t at = index_of(sum, " case_h4rjb2rrup, h4rjb2rrup = ");
  expect_block(sum, at,
               {" case_h4rjb2rrup, h4rjb2rrup = ",
                std::vector<double>{0, 0.0},
                "c1_log10_f_ff, c2_log10_f_ff, mh_f_ff, c3_log10_f_ff, c4_log10_f_ff",
                std::vector<double>{-0.405, 0.235, 99.9, 0.0, 0.0},
                " perosc, amag, rmod, stressc, akappa, fup = ",
                std::vector<double>{0.2, 6.0, kRpsM6R10, 100.0, 0.04, kFupK004},
                "",
                " damp, perosc, amag, rjb, rrup, r, f_ff, rmod, stress = "});
}

TEST_F(Peaksweep, DepthTermGivesRrupAndTheColumnFileSaysWhichConversion) {
  struct Case {
    std::string case_h, fault_code, depth;
    const char* line2;
    const char* h;
    const char* rrup;
    const char* rps;
  };
  const Case cases[] = {
      // CY14 Ztor at M 6: (2.673 - 1.136 (6 - 4.97))^2 = 2.25877; Rrup = sqrt(100 + h^2) =
      // 10.2519; Rps = sqrt(Rrup^2 + 10.1158^2) = 14.4025.
      {"2", "1.0", "0 0 0 0 0 0 0", "! Use CY14 Ztor as h4rjb2rrup in Rjb to Rrup conversion",
       "2.26", "10.25", "14.40"},
      // Cubic from (5, 4) to (7, 6) with c1 = 1: h = 4 + 1 at M 6; Rrup = sqrt(125);
      // Rps = sqrt(125 + 10.1158^2) = 15.0775.
      {"1", "1.0", "5.0 4.0 1.0 0.0 0.0 7.0 6.0",
       "! Parameters for Rjb2Rrup conversion: m1, h1, c1, c2, c3, m2, h2 =   5.000E+00  "
       "4.000E+00  1.000E+00  0.000E+00  0.000E+00  7.000E+00  6.000E+00",
       "5.00", "11.18", "15.08"},
  };
  for (const Case& k : cases) {
    Ctl c;
    c.case_h = k.case_h, c.fault_code = k.fault_code, c.depth = k.depth;
    ASSERT_EQ(run(c), 0) << dir.console_out;
    const std::vector<std::string> col = dir.lines("ps.col");
    EXPECT_EQ(col[0], " Parameter file: wna.params");
    EXPECT_EQ(col[1], k.line2);
    const testing::ColumnFile::Row t = testing::ColumnFile(col, 2)[0];
    EXPECT_EQ(t[rv::h], k.h);
    EXPECT_EQ(t[rv::Rrup], k.rrup);
    EXPECT_EQ(t[rv::F_FF], "10.116");
    EXPECT_EQ(t[rv::Rps], k.rps);
  }
}

// ---------------------------------------------------------------------------------------------
// Column layouts

TEST_F(Peaksweep, LongLayoutRowsOfAnOscillatorPgaAndPgv) {
  Ctl c;
  c.periods = "3 0.2 0.0 -1.0";  // the oscillator first: PGA and PGV rows show its avib values
  c.tag = "ab";
  ASSERT_EQ(run(c), 0) << dir.console_out;
  // The head: each label after its blanks, the nine labels ending in a colon tagged "__ab".
  EXPECT_EQ(dir.lines("ps.col")[2],
            "  damp      T:__ab      F:__ab      M     Rjb     h    Rrup     F_FF     Rps     k0"
            " numsource   S:__ab psa(cgs)_V76(useDK80eq2) psa(g)_V76(useDK80eq2)"
            " psv(cgs)_V76(useDK80eq2) sd(cgs)_V76(useDK80eq2) gmim_V76(useDK80eq2)(g)"
            " gmim_V76(useDK80eq2)(cgs) fa:__ab fb:__ab DurSource:__ab DurPath:__ab DurEx:__ab"
            " DurRMS:__ab DurRMS/DurEx      T/DurEx       DurOsc DurOsc/DurEx    avib_used"
            "    avib_qv84    avib_lp99      y_rms log(psa_V76(useDK80eq2)(cgs))"
            " log(psa_V76(useDK80eq2)(g)) na_V76(useDK80eq2)       anz       amom0       amom1"
            "       amom2       amom4    dk-delta R2PF:V76(useDK80eq2)"
            " slope(power_of_rps_in_gsprd)      gsprd"
            " R2PF:CL_eq68_(special_purpose,_to_compare_with_R2PF:DKeq02)        Q");
  const auto r = rows();
  ASSERT_EQ(r.size(), 3u);
  for (const auto& t : r) ASSERT_EQ(t.size(), 46u);
  const auto& osc = r[0];
  const auto& pga = r[1];
  const auto& pgv = r[2];

  // The case: damp, M 6, Rjb 10 km, no depth term, h = 10.116 km, Rps 14.22 km, kappa 0.04 s,
  // model 1 at 100 bars; single corner fa = 4.906e6 * 3.5 * (100 / 10^25.05)^(1/3) = 0.35601 Hz,
  // source duration 1/fa = 2.8089 s, path duration 0.05 * 14.2243 = 0.7112 s.
  for (const auto* t : {&osc, &pga, &pgv}) {
    const std::vector<std::string> common = {"0.050", "6.000", "10.00", "0.00", "10.00",
                                             "10.116", "14.22", "0.0400", "1", "100.00",
                                             "0.356", "0.356", "2.809E+00", "7.112E-01",
                                             "3.520E+00"};
    const std::vector<const char*> at = {
        rv::damp,      rv::M, rv::Rjb, rv::h,  rv::Rrup,       rv::F_FF,     rv::Rps,  rv::k0,
        rv::numsource, rv::S, rv::fa,  rv::fb, rv::dur_source, rv::dur_path, rv::durex};
    for (std::size_t i = 0; i < at.size(); ++i) EXPECT_EQ((*t)[at[i]], common[i]) << at[i];
    // Spreading 1/R below 40 km: exponent -1, gsprd = 1/14.2243.
    EXPECT_EQ((*t)[rv::gsprd_slope], "-1.000E+00");
    EXPECT_EQ((*t)[rv::gsprd], "7.030E-02");
    // RV relations: y_rms = sqrt(m0/DurRMS); anz = 2 fz DurEx with fz = sqrt(m2/m0)/(2 pi);
    // delta = sqrt(1 - m1^2/(m0 m2)); estimate = peak factor * y_rms.
    const double m0 = num((*t)[rv::amom0]), m1 = num((*t)[rv::amom1]), m2 = num((*t)[rv::amom2]);
    const double durex = num((*t)[rv::durex]), durrms = num((*t)[rv::durrms]);
    EXPECT_NEAR(num((*t)[rv::y_rms]), std::sqrt(m0 / durrms), 2e-3 * num((*t)[rv::y_rms]));
    EXPECT_NEAR(num((*t)[rv::anz]), 2.0 * std::sqrt(m2 / m0) / (2 * kPi) * durex,
                1e-3 * num((*t)[rv::anz]));
    EXPECT_NEAR(num((*t)[rv::dk_delta]), std::sqrt(1.0 - m1 * m1 / (m0 * m2)), 2e-3);
    EXPECT_NEAR(num((*t)[rv::durrms_by_durex]), durrms / durex, 1e-3);
    const double estimate = num((*t)[t == &pga ? rv::psa_cgs : rv::psv_cgs]);
    EXPECT_NEAR(estimate, num((*t)[rv::pf_v76]) * num((*t)[rv::y_rms]), 6e-3 * estimate);
  }

  // Oscillator at 0.2 s: F = 5 Hz; PSA = (2 pi / T) PSV, SD = PSV T / (2 pi), in g by 1/981;
  // DurOsc = T/(2 pi damp) = 0.63662; Q(5 Hz) = 180 * 5^0.45 = 371.37.
  EXPECT_EQ(osc[rv::T], "2.00000E-01");
  EXPECT_EQ(osc[rv::F], "5.00000E+00");
  const double psv = num(osc[rv::psv_cgs]);
  EXPECT_NEAR(num(osc[rv::psa_cgs]), 2 * kPi / 0.2 * psv, 1e-3 * num(osc[rv::psa_cgs]));
  EXPECT_NEAR(num(osc[rv::psa_g]), num(osc[rv::psa_cgs]) / 981.0, 1e-3 * num(osc[rv::psa_g]));
  EXPECT_NEAR(num(osc[rv::sd_cgs]), psv * 0.2 / (2 * kPi), 1e-3 * num(osc[rv::sd_cgs]));
  EXPECT_NEAR(num(osc[rv::gmim_g]), num(osc[rv::psa_g]), 5e-4 * num(osc[rv::psa_g]));
  EXPECT_NEAR(num(osc[rv::gmim_cgs]), num(osc[rv::psa_cgs]), 5e-4 * num(osc[rv::psa_cgs]));
  EXPECT_NEAR(num(osc[rv::t_by_durex]), 0.2 / 3.52012, 1e-5);
  EXPECT_EQ(osc[rv::durosc], "6.36620E-01");
  EXPECT_NEAR(num(osc[rv::durosc_by_durex]), 0.63662 / 3.52012, 1e-5);
  EXPECT_NEAR(num(osc[rv::log_psa_cgs]), std::log10(num(osc[rv::psa_cgs])), 1e-3);
  EXPECT_NEAR(num(osc[rv::log_psa_g]), std::log10(num(osc[rv::psa_g])), 1e-3);
  EXPECT_EQ(osc[rv::Q], "371.37");
  // Liu-Pezeshk correction: alpha = delta sqrt(2 pi); DurRMS = DurEx + To g^2/(g^2 + alpha)
  // with To = 0.63662 s and g = DurEx/T.
  const double delta = num(osc[rv::dk_delta]);
  EXPECT_EQ(osc[rv::avib_qv84], "3.33333E-01");
  EXPECT_NEAR(num(osc[rv::avib_lp99]), delta * std::sqrt(2 * kPi), 1e-3);
  EXPECT_EQ(osc[rv::avib_used], osc[rv::avib_lp99]);
  const double gam = 3.52012 / 0.2;
  EXPECT_NEAR(num(osc[rv::durrms]),
              3.52012 + 0.63662 * gam * gam / (gam * gam + num(osc[rv::avib_lp99])), 2e-3);

  // PGA: period 0, frequency 999.99; no PSV or SD; no Q; in g by 1/981.
  EXPECT_EQ(pga[rv::T], "0.00000E+00");
  EXPECT_EQ(pga[rv::F], "9.99990E+02");
  EXPECT_EQ(pga[rv::psv_cgs], "-9.999E+02");
  EXPECT_EQ(pga[rv::sd_cgs], "-9.999E+02");
  EXPECT_NEAR(num(pga[rv::psa_g]), num(pga[rv::psa_cgs]) * 0.001019368, 1e-3 * num(pga[rv::psa_g]));
  EXPECT_NEAR(num(pga[rv::gmim_g]), num(pga[rv::psa_g]), 5e-4 * num(pga[rv::psa_g]));
  EXPECT_NEAR(num(pga[rv::gmim_cgs]), num(pga[rv::psa_cgs]), 5e-4 * num(pga[rv::psa_cgs]));
  EXPECT_EQ(pga[rv::durrms], pga[rv::durex]);  // DurRMS = DurEx for ground motion
  EXPECT_EQ(pga[rv::t_by_durex], "0.00000E+00");
  EXPECT_EQ(pga[rv::durosc], "0.00000E+00");
  EXPECT_EQ(pga[rv::Q], "-999.00");
  // The avib columns repeat those of the oscillator evaluation before.
  for (const char* l : kAvib) EXPECT_EQ(pga[l], osc[l]);

  // PGV: period and frequency -1 in ES11.4; only PSV and the gmim columns hold the motion.
  EXPECT_EQ(pgv[rv::T], "-1.0000E+00");
  EXPECT_EQ(pgv[rv::F], "-1.0000E+00");
  for (const char* l : kNoAcceleration) EXPECT_EQ(pgv[l], "-9.999E+02") << l;
  EXPECT_NEAR(num(pgv[rv::gmim_g]), num(pgv[rv::psv_cgs]), 5e-4 * num(pgv[rv::psv_cgs]));
  EXPECT_NEAR(num(pgv[rv::gmim_cgs]), num(pgv[rv::psv_cgs]), 5e-4 * num(pgv[rv::psv_cgs]));
  EXPECT_EQ(pgv[rv::durosc], "-3.18310E+00");  // -1/(2 pi 0.05)
  EXPECT_EQ(pgv[rv::Q], "-999.00");
  for (const char* l : kAvib) EXPECT_EQ(pgv[l], osc[l]);
}

TEST_F(Peaksweep, MissingTableValueGivesMissingMarkersAndKeepsLaterColumns) {
  // osc_crrctn 3: Trms4osc tables for M 5 to 7 (duration ratio 1, TD/RV ratios 1). M 8 lies
  // outside them.
  std::string table = "Trms4osc test table\nsecond header line\n3 2\nM R c1 c2 c3 c4 c5 c6 c7 c8 c9\n";
  for (const char* r : {"1.0", "1000.0"}) {
    for (const char* m : {"5.0", "6.0", "7.0"}) {
      table += std::string(m) + " " + r + " 1 0 0 0 0 0 0 1 1\n";
    }
  }
  dir.write("trms4osc_wna.txt", table);
  dir.write("trms4osc_ena.txt", table);
  write_params("table.params", " 10.0  1.0e-5  1.0e-3  2", " 10.0  1.0e-5  1.0e-3  3");
  Ctl c;
  c.params = "table.params";
  c.order = "SKTMR";  // T outside M: each period at M 6, then at M 8
  c.periods = "2 0.2 0.0";
  c.mags = "2 6.0 8.0";
  ASSERT_EQ(run(c), 0) << dir.console_out;
  const auto r = rows();
  ASSERT_EQ(r.size(), 4u);
  const auto& osc6 = r[0];
  const auto& osc8 = r[1];
  const auto& pga8 = r[3];
  EXPECT_EQ(osc6[rv::durrms], osc6[rv::durex]);  // duration ratio 1
  EXPECT_EQ(osc6[rv::avib_used], "1.00000E+00");
  for (const auto* t : {&osc8, &pga8}) {
    for (const char* l : {rv::psa_cgs, rv::psv_cgs, rv::sd_cgs}) {
      EXPECT_EQ((*t)[l], "-9.999E+02") << l;
    }
    EXPECT_EQ((*t)[rv::gmim_cgs], "-9.999000E+02");
    EXPECT_EQ((*t)[rv::psa_g], "-9.990E+00");
    EXPECT_EQ((*t)[rv::gmim_g], "-9.990000E+00");
    EXPECT_EQ((*t)[rv::log_psa_cgs], "-9.999E+02");
    EXPECT_EQ((*t)[rv::log_psa_g], "-9.999E+02");
  }
  // The oscillator evaluation at M 8 ended at the rms duration: the rms motion, the counts and
  // the peak factors are those of the M 6 evaluation; the moments and durations are new.
  for (const char* l : {rv::y_rms, rv::na, rv::anz, rv::pf_v76, rv::pf_cl68}) {
    EXPECT_EQ(osc8[l], osc6[l]) << l;
  }
  EXPECT_NE(osc8[rv::amom0], osc6[rv::amom0]);
  EXPECT_NE(osc8[rv::durex], osc6[rv::durex]);
  EXPECT_EQ(count_of(dir.console_err, " In drms_dex_f, m is out of range: m, j,  m4kw12osc = "),
            1u);
}

TEST_F(Peaksweep, ShortLayoutAndColumnTag) {
  const std::string want_short_head =
      "  damp      T:__ab      F:__ab      M     Rjb     h    Rrup     F_FF     Rps     k0"
      " numsource   S:__ab gmim_V76(useDK80eq2)(g) gmim_V76(useDK80eq2)(cgs)";
  Ctl c;
  c.periods = "3 0.2 0.0 -1.0";
  c.tag = "  ab  ";
  c.col = "long.col";
  ASSERT_EQ(run(c), 0);
  c.short_col = " yes";
  c.col = "short.col";
  ASSERT_EQ(run(c), 0);
  EXPECT_EQ(dir.lines("short.col")[2], want_short_head);
  const auto longs = rows("long.col");
  const auto shorts = rows("short.col");
  ASSERT_EQ(shorts.size(), 3u);
  for (std::size_t i = 0; i < shorts.size(); ++i) {
    // Every short column holds the value of the long column of its label.
    ASSERT_EQ(shorts[i].size(), shorts.labels().size());
    for (const std::string& label : shorts.labels()) {
      EXPECT_EQ(shorts[i][label], longs[i][label]) << label;
    }
  }

  // A longer tag keeps its first four characters; the nine labels ending in a colon carry it.
  c.short_col = "N";
  c.col = "long.col";
  c.tag = "abcdef";
  ASSERT_EQ(run(c), 0);
  const std::vector<std::string> head = tokens(dir.lines("long.col")[2]);
  ASSERT_EQ(head.size(), 46u);
  std::vector<std::string> tagged;
  for (const std::string& label : head) {
    if (label.size() > 4 && label.compare(label.size() - 4, 4, "abcd") == 0) tagged.push_back(label);
  }
  EXPECT_EQ(tagged, (std::vector<std::string>{"T:abcd", "F:abcd", "S:abcd", "fa:abcd", "fb:abcd",
                                              "DurSource:abcd", "DurPath:abcd", "DurEx:abcd",
                                              "DurRMS:abcd"}));
  // A blank tag line leaves four underscores.
  c.tag = "";
  ASSERT_EQ(run(c), 0);
  EXPECT_EQ(dir.lines("long.col")[2].substr(0, 30), "  damp      T:____      F:____");
}

TEST_F(Peaksweep, ColumnFileLayoutMatchesGfortran) {
  TREMO_SKIP_WITHOUT_LAYOUT_CHECKER();
  Ctl c;
  c.periods = "6 0.01 0.2 10.0 0.0 -1.0 -2.0";
  c.dists = "2 1.0 200.0";
  for (const char* layout : {"peaksweep_long", "peaksweep_short"}) {
    c.short_col = std::string(layout) == "peaksweep_short" ? "Y" : "N";
    ASSERT_EQ(run(c), 0);
    std::string report;
    EXPECT_TRUE(testing::layout_matches(layout, dir.path() / "ps.col", report)) << report;
  }
}

// ---------------------------------------------------------------------------------------------
// Value lists

TEST_F(Peaksweep, PeriodMagnitudeAndKappaLists) {
  struct Case {
    std::string iperflag, add, periods, imagflag, mags, ik0flag, k0;
    std::vector<std::string> t, m, k;
    std::vector<double> counts;  // nper, nmag, nr, nstress, nk0
  };
  const Case cases[] = {
      // Log-spaced 0.1 to 1 in three, with PGV and PGA in front; a magnitude range.
      {"0", "Y", "3 0.1 1.0", "0", "5.0 0.5 7.0", "-1", "1 0.02",
       {"-1.0000E+00", "0.00000E+00", "1.00000E-01", "3.16228E-01", "1.00000E+00"},
       {"5.000", "5.500", "6.000", "6.500", "7.000"}, {"0.0400"}, {5, 5, 1, 1, 1}},
      // Without them; imagflag 2 is a range too; log-spaced kappas.
      {"0", "n", "3 0.1 1.0", "2", "5.0 0.5 5.5", "0", "2 0.01 0.04",
       {"1.00000E-01", "3.16228E-01", "1.00000E+00"}, {"5.000", "5.500"},
       {"0.0100", "0.0400"}, {3, 2, 1, 1, 2}},
      // A period list is used as read; a zero magnitude step runs the first magnitude.
      {"1", "Y", "4 -1.0 0.0 -2.0 -3.0", "0", "6.5 0.0 8.0", "1", "1 0.03",
       {"-1.0000E+00", "0.00000E+00", "-2.0000E+00", "-3.0000E+00"}, {"6.500"}, {"0.0300"},
       {4, 1, 1, 1, 1}},
  };
  for (const Case& k : cases) {
    Ctl c;
    c.order = "SKTMR";
    c.iperflag = k.iperflag, c.add = k.add, c.periods = k.periods;
    c.imagflag = k.imagflag, c.mags = k.mags, c.ik0flag = k.ik0flag, c.k0 = k.k0;
    ASSERT_EQ(run(c), 0) << dir.console_out;
    std::vector<std::string> t, m, kap;
    for (const auto& row : rows()) {
      if (std::find(t.begin(), t.end(), row[rv::T]) == t.end()) t.push_back(row[rv::T]);
      if (std::find(m.begin(), m.end(), row[rv::M]) == m.end()) m.push_back(row[rv::M]);
      if (std::find(kap.begin(), kap.end(), row[rv::k0]) == kap.end()) kap.push_back(row[rv::k0]);
    }
    EXPECT_EQ(t, k.t);
    EXPECT_EQ(m, k.m);
    EXPECT_EQ(kap, k.k);
    const std::vector<std::string> sum = dir.lines("ps.sum");
    expect_block(sum, index_of(sum, "nper, nmag, nr, nstress, nk0 =") + 1, {k.counts});
  }
  // The instrument rows: F shows the code, the motion is in PSV and the gmim columns only.
  const auto r = rows();
  for (std::size_t i : {2u, 3u}) {
    EXPECT_EQ(r[i][rv::F], r[i][rv::T]);
    for (const char* l : kNoAcceleration) EXPECT_EQ(r[i][l], "-9.999E+02") << l;
    EXPECT_GT(num(r[i][rv::psv_cgs]), 0.0);
    EXPECT_NEAR(num(r[i][rv::gmim_cgs]), num(r[i][rv::psv_cgs]), 5e-4 * num(r[i][rv::psv_cgs]));
  }
}

TEST_F(Peaksweep, KappaFromTheParamsFileLosesItsMagnitudeDependence) {
  // kappa = 0.04 + 0.01 (M - 6) in the params file would be 0.05 s at M 7; the kappa loop sets
  // dkappadmag and amagkref to 0, so both params files give the same motions.
  write_params("kappa_m.params", " 0.0  0.04  0.0  6.0", " 0.0  0.04  0.01  6.0");
  Ctl c;
  c.periods = "2 0.0 0.2";
  c.mags = "1 7.0";
  ASSERT_EQ(run(c), 0);
  const auto plain = rows();
  c.params = "kappa_m.params";
  ASSERT_EQ(run(c), 0);
  const auto with_slope = rows();
  ASSERT_EQ(with_slope.size(), 2u);
  EXPECT_EQ(with_slope[0][rv::psa_cgs], plain[0][rv::psa_cgs]);
  EXPECT_EQ(with_slope[1][rv::psv_cgs], plain[1][rv::psv_cgs]);
  EXPECT_EQ(with_slope[0][rv::k0], "0.0400");
}

// ---------------------------------------------------------------------------------------------
// Summary echoes

TEST_F(Peaksweep, SummaryEchoesOfListsAndStresses) {
  Ctl c;
  c.ik0flag = "2", c.k0 = "2 0.02 0.04";
  c.istressflag = "2", c.stresses = "2 50.0 100.0";
  c.mags = "2 6.0 6.5";
  ASSERT_EQ(run(c), 0) << dir.console_out;
  std::vector<std::string> sum = dir.lines("ps.sum");
  std::size_t at = index_of(sum, " nmag, amag_in(1:nmag) = ");
  expect_block(sum, at,
               {" nmag, amag_in(1:nmag) = ",
                " 2 6.0 6.5",
                " ik0flag =     2",
                "",
                "",
                " nk0, (k0_in(ik0), ik0 = 1, nk0):",
                " 2 0.02 0.04",
                "",
                "",
                " case_h4rjb2rrup =   0",
                "",
                "",
                " m1, h1, c1, c2, c3, m2, h2 =   4.000E+00  1.000E+01  0.000E+00  0.000E+00  "
                "0.000E+00  8.000E+00  1.000E+01",
                "",
                "",
                " DEBUG: nstress, stress_in:",
                " 2 50.0",
                " 2 100.0",
                "",
                " *** Results computed using peaksweep ***"});
  at = index_of(sum, " DEBUG: After call get_params: numsource, stressc = ");
  expect_block(sum, at - 1,
               {"",
                " DEBUG: After call get_params: numsource, stressc = ",
                " 1 100.0",
                " DEBUG: nstress, stress_in:",
                " 2 50.0",
                " 2 100.0",
                "",
                "",
                " use_stress_from_params_file =  F",
                " stressc /= 0.0, istressflag /= 0,  so stress_in has been entered from the "
                "control file.",
                "",
                "   i    stress_in",
                "   1  5.00000E+01",
                "   2  1.00000E+02",
                "",
                "",
                "nper, nmag, nr, nstress, nk0 =",
                " 1 2 1 2 2"});
  EXPECT_NE(dir.console_out.find(" After call get_params: numsource, stressc =  1 100.0\n"),
            std::string::npos);

  // Log-spaced kappas and stresses; the stress and kappa from the params file.
  c.ik0flag = "0", c.k0 = "2 0.02 0.04";
  c.istressflag = "0", c.stresses = "2 50.0 100.0";
  ASSERT_EQ(run(c), 0) << dir.console_out;
  sum = dir.lines("ps.sum");
  at = index_of(sum, " log_spaced_k0, nk0, k0_start, k0_stop:");
  expect_block(sum, at - 1, {"", " log_spaced_k0, nk0, k0_start, k0_stop:", " T 2 0.02 0.04"});
  at = index_of(sum, " log_spaced_stresses, nstress, stress_start, stress_stop:");
  expect_block(sum, at - 1,
               {"", " log_spaced_stresses, nstress, stress_start, stress_stop:",
                " T 2 50.0 100.0", "", " *** Results computed using peaksweep ***"});

  c.ik0flag = "-1", c.k0 = "not read";
  c.istressflag = "-1", c.stresses = "not read either";
  ASSERT_EQ(run(c), 0) << dir.console_out;
  sum = dir.lines("ps.sum");
  at = index_of(sum, " DEBUG: In read ctl, istressflag, nstress:");
  expect_block(sum, at - 1, {"", " DEBUG: In read ctl, istressflag, nstress:", " -1 1", "",
                             " *** Results computed using peaksweep ***"});
  at = index_of(sum, "  Obtain k0 from params file; nk0, k0 =    1 0.0400");
  expect_block(sum, at - 1,
               {"", "  Obtain k0 from params file; nk0, k0 =    1 0.0400", "",
                " DEBUG: After call get_params: numsource, stressc = ", " 1 100.0", "", "",
                " use_stress_from_params_file =  T", "", "nper, nmag, nr, nstress, nk0 ="});
}

// ---------------------------------------------------------------------------------------------
// Stops

TEST_F(Peaksweep, ControlFileStops) {
  struct Case {
    const char* what;
    void (*change)(Ctl&);
    const char* message;
    bool column_file;  // whether the column file exists at the stop
  };
  const Case cases[] = {
      {"log-spaced periods from 0", [](Ctl& c) { c.iperflag = "0", c.periods = "3 0.0 1.0"; },
       " per_start <= 0.0, which is not allowed for log-spaced periods. QUITTING", false},
      {"log-spaced kappas from 0", [](Ctl& c) { c.ik0flag = "0", c.k0 = "2 0.0 0.04"; },
       " k0_start <= 0.0, which is not allowed ; QUITTING", false},
      {"log-spaced distances from 0", [](Ctl& c) { c.irflag = "0", c.dists = "2 0.0 10.0"; },
       " r_start = 0.0, which is not allowed;  use a small nonzero number instead; QUITTING",
       false},
      {"log-spaced stresses from 0",
       [](Ctl& c) { c.istressflag = "0", c.stresses = "2 0.0 100.0"; },
       " stress_start <= 0.0, which is not allowed ; QUITTING", false},
      {"too many periods", [](Ctl& c) { c.periods = "1001 0.1"; },
       " The number of periods (1001) exceeds the capacity of 1000; QUITTING", false},
      {"too many log-spaced periods with PGV and PGA",
       [](Ctl& c) { c.iperflag = "0", c.add = "Y", c.periods = "999 0.1 1.0"; },
       " The number of periods (1001) exceeds the capacity of 1000; QUITTING", false},
      {"too many magnitudes", [](Ctl& c) { c.imagflag = "0", c.mags = "4.0 0.005 6.6"; },
       " The number of magnitudes (521) exceeds the capacity of 500; QUITTING", false},
      {"too many kappas", [](Ctl& c) { c.ik0flag = "1", c.k0 = "1001 0.04"; },
       " The number of kappas (1001) exceeds the capacity of 1000; QUITTING", false},
      {"too many distances", [](Ctl& c) { c.irflag = "0", c.dists = "1001 1.0 100.0"; },
       " The number of distances (1001) exceeds the capacity of 1000; QUITTING", false},
      {"too many stresses", [](Ctl& c) { c.istressflag = "1", c.stresses = "1001 100.0"; },
       " The number of stresses (1001) exceeds the capacity of 1000; QUITTING", false},
      {"unreadable damping", [](Ctl& c) { c.damp = "five percent"; },
       " Error reading file \"peaksweep.ctl\", line 16: expected damp (oscillator damping, "
       "fraction of critical)",
       false},
      {"a real for an integer flag", [](Ctl& c) { c.iperflag = "1.0"; },
       " Error reading file \"peaksweep.ctl\", line 20: expected iperflag", false},
      {"loop order too short", [](Ctl& c) { c.order = "SKMR"; },
       " Loop order string SKMR not valid; QUITTING", true},
      {"loop order too long", [](Ctl& c) { c.order = "SKMRTX"; },
       " Loop order string SKMRTX not valid; QUITTING", true},
      {"unknown depth-term case", [](Ctl& c) { c.case_h = "3"; },
       "! Invalid value of case_h4rjb2rrup; QUITTING", true},
      {"negative period other than -1, -2, -3", [](Ctl& c) { c.periods = "2 0.1 -1.5"; },
       " *** perosc =  -1.5 is invalid; QUITTING ***", true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Ctl c;
    k.change(c);
    dir.write("peaksweep.ctl", c.text());
    std::filesystem::remove(dir.path() / "ps.col");
    EXPECT_EQ(dir.run([](Console& con) { run_peaksweep(con); }, "\n"), 1);
    const std::size_t last = dir.console_out.rfind('\n', dir.console_out.size() - 2);
    const std::string last_line = dir.console_out.substr(last + 1);
    EXPECT_EQ(last_line.substr(0, std::string(k.message).size()), k.message) << last_line;
    EXPECT_EQ(dir.exists("ps.col"), k.column_file);
  }
  // The depth-term stop leaves the column file with its first line only; the period stop comes
  // at its case, after the rows before it.
  Ctl c;
  c.case_h = "3";
  run(c);
  EXPECT_EQ(dir.read("ps.col"), " Parameter file: wna.params\n");
  c.case_h = "0";
  c.periods = "2 0.1 -1.5";
  run(c);
  EXPECT_EQ(rows().size(), 1u);
}

TEST_F(Peaksweep, SourceModelsThreeToTenTakeNoStressFromTheControlFile) {
  Ctl c;
  c.istressflag = "1";
  for (int model = 3; model <= 10; ++model) {
    char name[32], row[32], message[80];
    std::snprintf(name, sizeof name, "model%d.params", model);
    std::snprintf(row, sizeof row, " %d  2.0  1.0  0.0  0.0", model);
    // The text, then 1X and I2: three blanks before a one-digit model, two before 10.
    std::snprintf(message, sizeof message,
                  " Cannot specify stress for source number %3d; QUITTING\n", model);
    write_params(name, " 1  2.0  1.0  0.0  0.0", row);
    c.params = name;
    EXPECT_EQ(run(c), 1);
    EXPECT_TRUE(ends_with(dir.console_out, message)) << dir.console_out;
    EXPECT_FALSE(dir.exists("ps.col"));
  }
  // With the stress from the params file model 3 runs, and its S: column shows 0.
  c.istressflag = "-1";
  c.params = "model3.params";
  c.periods = "1 0.0";
  ASSERT_EQ(run(c), 0) << dir.console_out;
  EXPECT_EQ(rows()[0][rv::numsource], "3");
  EXPECT_EQ(rows()[0][rv::S], "0.00");
  EXPECT_GT(num(rows()[0][rv::psa_cgs]), 0.0);
}

// ---------------------------------------------------------------------------------------------
// The built program on the shipped example

TEST(PeaksweepBinary, ShippedExampleRunsOnEnterWithPlausibleMotions) {
  ProgramFolder dir;
  dir.copy_example("wna.params");
  dir.copy_example("peaksweep.ctl");
  const testing::BinaryRun run = testing::run_binary(dir, "peaksweep", "", "\n");
  ASSERT_EQ(run.exit_code, 0) << run.out << run.err;
  const std::vector<std::string> col = dir.lines("peaksweep.col");
  ASSERT_EQ(col.size(), 3u + 23u * 6u * 5u);  // PGV, PGA and 21 periods; 6 magnitudes; 5 distances
  EXPECT_EQ(dir.lines("peaksweep.sum").back().substr(0, 27), " Total elapsed time (sec): ");

  // M 6.5 at Rjb 10 km: PGA a few tenths of g, PSA peaking between 0.1 and 0.3 s at 2 to 3 times
  // PGA and falling at long periods, PGV some tens of cm/s.
  double pga = 0, pgv = 0, peak = 0, peak_t = 0, psa10 = 0;
  const testing::ColumnFile file(col, 2);
  for (const auto& t : file) {
    if (t[rv::M] != "6.500" || t[rv::Rjb] != "10.00") continue;
    const double period = t.num(rv::T);
    if (period == -1.0) pgv = t.num(rv::psv_cgs);
    if (period == 0.0) pga = t.num(rv::psa_g);
    if (period > 0.0 && t.num(rv::psa_g) > peak) peak = t.num(rv::psa_g), peak_t = period;
    if (period == 10.0) psa10 = t.num(rv::psa_g);
  }
  EXPECT_GT(pga, 0.1);
  EXPECT_LT(pga, 0.5);
  EXPECT_GE(peak_t, 0.1);
  EXPECT_LE(peak_t, 0.3);
  EXPECT_GT(peak / pga, 2.0);
  EXPECT_LT(peak / pga, 3.0);
  EXPECT_LT(psa10, 0.05 * peak);
  EXPECT_GT(pgv, 10.0);
  EXPECT_LT(pgv, 50.0);
}

}  // namespace
}  // namespace tremo
