// End-to-end checks of the programs on the examples with one thing wrong: a value that once
// crashed, hung or gave NaN rows, a full disk, an output named as an input, a file another run
// holds. Each run stops with one message and a non-zero exit, and leaves the inputs as they were.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "common/frame.h"
#include "peakpairs/peakcalc.h"
#include "peaksweep/peaksweep.h"
#include "peaksweep_qdraw/peaksweep_qdraw.h"
#include "support/binary_run.h"
#include "support/program_fixture.h"
#include "sitecurve/sitecurve.h"
#include "specsweep/specsweep.h"
#include "sweepcompare/sweepcompare.h"
#include "tracesweep/tracesweep.h"

namespace tremo {
namespace {

namespace fs = std::filesystem;
using testing::ConsoleRun;
using testing::ProgramFolder;

struct Program {
  const char* name;
  void (*run)(Console&, const RunOptions&);
};
const Program kPrograms[] = {
    {"peaksweep", run_peaksweep},     {"peakpairs", run_peakpairs},
    {"peaksweep_qdraw", run_peaksweep_qdraw}, {"tracesweep", run_tracesweep},
    {"specsweep", run_specsweep},     {"sweepcompare", run_sweepcompare},
    {"sitecurve", run_sitecurve},
};
const Program& program(const std::string& name) {
  for (const Program& p : kPrograms) {
    if (name == p.name) return p;
  }
  throw std::invalid_argument(name);
}

// A folder holding every example input, a program run on its default control file.
class Example {
 public:
  // Only the example inputs: the outputs a run in examples/ left there (make demo's) stay out.
  Example() { testing::copy_examples(dir); }
  // Replaces the first `old` in the file by `now`.
  void edit(const std::string& file, const std::string& old, const std::string& now) {
    std::string text = dir.read(file);
    const std::size_t at = text.find(old);
    ASSERT_NE(at, std::string::npos) << file << ": " << old;
    text.replace(at, old.size(), now);
    dir.write(file, text);
  }
  ConsoleRun run(const std::string& name) {
    return dir.run_console([&](Console& con) { program(name).run(con, RunOptions{}); }, "\n");
  }
  ProgramFolder dir;
};

// One edit of an example file and the stop it must give: exit 1 with `message` as the last
// console line.
struct EditStop {
  const char* program;
  const char* file;
  std::string old, now, message;
};
void expect_stops(const std::vector<EditStop>& cases) {
  for (const EditStop& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + c.file + ": " + c.now);
    Example ex;
    ex.edit(c.file, c.old, c.now);
    const ConsoleRun r = ex.run(c.program);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.last_line(), c.message);
  }
}

// A log-spaced frequency range needs a positive end: 0, -0, a negative value and a value left
// unset by a slash once gave NaN frequencies and a read before the amplification table.
TEST(Hardening, SitecurveRefusesALogSpacedFreqStopAtOrBelowZero) {
  for (const auto& [given, shown] : std::vector<std::pair<std::string, std::string>>{
           {"0", "0.0"}, {"-0", "-0.0"}, {"-1", "-1.0"}, {"/", "0.0"}}) {
    Example ex;
    ex.edit("sitecurve.ctl", "25 0.01 100.0", "25 0.01 " + given);
    const ConsoleRun r = ex.run("sitecurve");
    EXPECT_EQ(r.exit_code, 1) << given;
    EXPECT_EQ(r.last_line(),
              " Error reading file \"sitecurve.ctl\", line 15: expected freq_stop above 0 (the "
              "last of the log-spaced frequencies) (found " + shown + "); QUITTING")
        << given;
    EXPECT_FALSE(ex.dir.exists("sitecurve.out")) << given;
  }
}

// A magnitude or distance beyond the model's range gave a duration that is not a number or is
// huge; its conversion to a sample count was undefined and the run aborted.
TEST(Hardening, TracesweepStopsACaseWhoseSeriesHasNoBound) {
  struct Case {
    const char* old;
    const char* now;
    const char* message_start;
  };
  const Case cases[] = {
      {"2  5.5  6.5", "1  16.0",
       " The series of the case amag = 16.0, rjb = 10.0, stress = 100.0, k0 = 0.04 would need no "
       "finite number of points (durex = NaN s, dt = 0.005 s)"},
      {"2  10.0  40.0", "1  3.4e38",
       " The series of the case amag = 5.5, rjb = 3.4E+38, stress = 100.0, k0 = 0.04 would need "
       "6.8e+39 points"},
  };
  for (const Case& c : cases) {
    Example ex;
    ex.edit("tracesweep.ctl", c.old, c.now);
    const ConsoleRun r = ex.run("tracesweep");
    EXPECT_EQ(r.exit_code, 1) << c.now;
    const std::string last = r.last_line();
    EXPECT_EQ(last.substr(0, std::string(c.message_start).size()), c.message_start);
    const std::string end = ", more than the 33554432 a series may hold; QUITTING";
    ASSERT_GT(last.size(), end.size());
    EXPECT_EQ(last.substr(last.size() - end.size()), end);
  }
}

// After make demo the examples folder holds peaksweep.sum and peaksweep.col: a test folder made
// from it holds the inputs only (a copied output once stood where a test puts its own file).
TEST(Hardening, ATestFolderHoldsTheExampleInputsOnly) {
  ProgramFolder examples;
  for (const char* f : {"wna.params", "peaksweep.ctl", "peaksweep.sum", "peaksweep.col",
                        "SD_sims.out", "plot.svg", "trmsfit_report.txt",
                        "sweepcompare_inputs/rv_short_k0.020.col"}) {
    fs::create_directories((examples.path() / f).parent_path());
    examples.write(f, "x\n");
  }
  ProgramFolder copy;
  testing::copy_examples(copy, examples.path());
  std::vector<std::string> held;
  for (const auto& e : fs::recursive_directory_iterator(copy.path())) {
    if (e.is_regular_file()) held.push_back(fs::relative(e.path(), copy.path()).string());
  }
  std::sort(held.begin(), held.end());
  EXPECT_EQ(held, (std::vector<std::string>{"peaksweep.ctl",
                                            "sweepcompare_inputs/rv_short_k0.020.col",
                                            "wna.params"}));
}

// Valid numbers of impossible physics once ran to NaN rows with exit 0: a velocity, density or
// Q not above 0 stops at the params (or samples) line; a kappa below 0 at a case's magnitude,
// or a case whose distance rmod is 0 (no depth term, no finite-fault factor), stops at that
// case, naming it. Nothing of the column file is written past the head.
TEST(Hardening, ImpossiblePhysicsStopsAtTheLineOrTheCase) {
  expect_stops({
      {"peaksweep", "wna.params", "\n 2.8  3.5  0.707", "\n 2.8  0.0  0.707",
       " Error reading file \"wna.params\", line 8: expected beta, the shear-wave velocity at "
       "the source (km/s), above 0 (found 0.0); QUITTING"},
      {"tracesweep", "wna.params", "\n 2.8  3.5  0.707", "\n -2.8  3.5  0.707",
       " Error reading file \"wna.params\", line 8: expected rho, the density at the source "
       "(g/cm^3), above 0 (found -2.8); QUITTING"},
      {"specsweep", "wna.params", "\n 1.0  180.0  0.45", "\n 1.0  0.0  0.45",
       " Error reading file \"wna.params\", line 41: expected Qr1, the Q at fr1, above 0 (found "
       "0.0); QUITTING"},
      {"peakpairs", "wna.params", "1.0  180.0  0.45  3.5", "1.0  -180.0  0.45  3.5",
       " Error reading file \"wna.params\", line 41: expected qr2, the Q at fr2, above 0 (found "
       "-180.0); QUITTING"},
      {"peaksweep", "wna.params", "\n 1.0  180.0  0.45", "\n 0.0  180.0  0.45",
       " Error reading file \"wna.params\", line 41: expected fr1, the first reference "
       "frequency of Q, above 0 (found 0.0); QUITTING"},
      {"peaksweep", "wna.params", "\n 1.0  180.0  0.45  1.0  1.0  1.0  180.0  0.45  3.5",
       "\n -1.0  0.0  0.45  0.05  6.0  0.0  0.0  0.0  3.5",
       " Error reading file \"wna.params\", line 41: expected Q0 (Qr1 of the "
       "magnitude-dependent Q) above 0 (found 0.0); QUITTING"},
      {"peaksweep", "wna.params", "0.45  3.5", "0.45  0.0",
       " Error reading file \"wna.params\", line 41: expected c_q, the velocity of the "
       "attenuation term (km/s), above 0 (found 0.0); QUITTING"},
      {"peaksweep_qdraw", "peaksweep_qdraw_samples.txt", "  205.9", "  -205.9",
       " Error reading file \"peaksweep_qdraw_samples.txt\", line 3: expected Q0 above 0 "
       "(sample 2 of 36) (found -205.9); QUITTING"},
      {"peaksweep", "wna.params", "\n 0.0  0.04  0.0  6.0", "\n 0.0  -0.01  0.0  6.0",
       " The case amag = 4.0, rjb = 1.0, stress = 100.0, k0 = -0.01 has kappa = -0.01 s at its "
       "magnitude (akappa + dkappadmag (amag - amagkref)): kappa may not be below 0; QUITTING"},
  });
  // A kappa below 0 in the control file's list.
  {
    Example ex;
    ex.edit("tracesweep.ctl", "a list\n-1\n", "a list\n1\n");
    ex.edit("tracesweep.ctl", "\n1  0.04\n", "\n1  -0.02\n");
    const ConsoleRun r = ex.run("tracesweep");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.last_line(),
              " The case amag = 5.5, rjb = 10.0, stress = 100.0, k0 = -0.02 has kappa = -0.02 s at "
              "its magnitude (akappa + dkappadmag (amag - amagkref)): kappa may not be below 0; "
              "QUITTING");
  }
  // Rjb 0 with Rrup = Rjb (no depth term) and no finite-fault factor, in the RV, FAS and TD
  // programs.
  for (const char* prog : {"peaksweep", "specsweep", "tracesweep"}) {
    SCOPED_TRACE(prog);
    Example ex;
    ex.edit("wna.params", "\n 1  1  -0.405  0.235", "\n 0  0  -0.405  0.235");
    if (std::string(prog) == "specsweep") ex.edit("specsweep.ctl", "Ztor):\n1\n", "Ztor):\n0\n");
    const std::string ctl = std::string(prog) + ".ctl";
    const std::string text = ex.dir.read(ctl);
    const std::size_t at = text.find("!nr, then the ");
    ASSERT_NE(at, std::string::npos);
    const std::size_t start = text.find('\n', at) + 1;
    const std::size_t stop = text.find('\n', start);
    ex.dir.write(ctl, text.substr(0, start) + "1  0.0" + text.substr(stop));
    const ConsoleRun r = ex.run(prog);
    EXPECT_EQ(r.exit_code, 1);
    const std::string last = r.last_line();
    EXPECT_NE(last.find(", rjb = 0.0, "), std::string::npos) << last;
    EXPECT_NE(last.find(" has the distance rmod = 0.0 km (rrup = 0.0, f_ff = 0.0): geometric "
                        "spreading needs a distance above 0; QUITTING"),
              std::string::npos)
        << last;
  }
}

// Numbers no bound refuses can still run past single precision (a magnitude of 1e7 or 1e30, a
// velocity of 1e-45 km/s): every line is written as before, then one warning names the first
// line holding a value that is not finite and their count, on the console and in the summary,
// and the exit status is 3.
TEST(Hardening, ValuesThatAreNotFiniteAreCountedWithExitStatusThree) {
  struct Case {
    const char* file;
    const char* old;
    const char* now;
    int first;  // the first line holding NaN or Infinity: the first case of the value
  };
  const Case cases[] = {
      // M 1e7 is the third magnitude: 2 x 115 cases and the 3 head lines before it.
      {"peaksweep.ctl", "6  4.0  5.0  6.0  6.5", "6  4.0  5.0  1e7  6.5", 234},
      {"peaksweep.ctl", "6  4.0  5.0  6.0  6.5", "6  4.0  5.0  1e30  6.5", 234},
      {"wna.params", "\n 2.8  3.5  0.707", "\n 2.8  1e-45  0.707", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.now);
    Example ex;
    ex.edit(c.file, c.old, c.now);
    const ConsoleRun r = ex.run("peaksweep");
    EXPECT_EQ(r.exit_code, 3);
    const std::vector<std::string> col = ex.dir.lines("peaksweep.col");
    ASSERT_EQ(col.size(), 693u);  // the head and every case
    long long bad = 0;
    int first = 0;
    for (std::size_t i = 0; i < col.size(); ++i) {
      if (col[i].find("NaN") != std::string::npos || col[i].find("Infinity") != std::string::npos) {
        ++bad;
        if (first == 0) first = static_cast<int>(i + 1);
      }
    }
    EXPECT_GE(bad, 115);  // at least every case of the value
    EXPECT_EQ(first, c.first);
    const std::string start = " Warning: " + std::to_string(bad) +
                              " lines of the column file \"peaksweep.col\" hold a value that is "
                              "not finite (NaN or Infinity); the first is line " +
                              std::to_string(c.first) + ": \"";
    EXPECT_EQ(r.last_line().substr(0, start.size()), start);
    const std::vector<std::string> sum = ex.dir.lines("peaksweep.sum");
    ASSERT_GE(sum.size(), 3u);
    EXPECT_EQ(sum[sum.size() - 3], r.last_line());
    EXPECT_EQ(sum.back().rfind(" Total elapsed time (sec): ", 0), 0u);
  }
}

// A magnitude beyond the Trms4osc table wrote two lines for every oscillator case, uncounted
// even with -q: they are warnings now, the first 20 shown (heading and values), then one count.
TEST(Hardening, TableOutOfRangeLinesAreCountedAfterTwenty) {
  Example ex;
  ex.edit("peaksweep_osc3.ctl", "6  4.0  5.0  6.0  6.5  7.0  8.0", "2  6.0  8.5");
  RunOptions quiet;
  quiet.quiet = true;
  const int rc = ex.dir.run([&](Console& c) { run_peaksweep(c, quiet); }, "peaksweep_osc3.ctl\n");
  EXPECT_EQ(rc, 0);
  const std::string heading = " In drms_dex_f, m is out of range: m, j,  m4kw12osc = ";
  std::size_t shown = 0;
  for (std::size_t at = ex.dir.console_err.find(heading); at != std::string::npos;
       at = ex.dir.console_err.find(heading, at + 1)) {
    ++shown;
  }
  EXPECT_EQ(shown, 20u);
  // M 8.5 lies beyond the table's 8.0: its 21 oscillator periods at 5 distances.
  EXPECT_NE(ex.dir.console_err.find(" The warning \"In drms_dex_f, m is out of range: m, j,  "
                                    "m4kw12osc = \" came 105 times in all; 85 were not shown\n"),
            std::string::npos)
      << ex.dir.console_err;
  EXPECT_EQ(ex.dir.console_out.find("drms_dex_f"), std::string::npos);
}

// Not a text file as the control file: /dev/zero once grew to gigabytes, a FIFO blocked for
// ever, a directory was called missing. Each stops at once with one message naming it.
TEST(Hardening, AControlFileThatIsNoTextFileStopsAtOnce) {
  Example ex;
  fs::create_directory(ex.dir.path() / "adir");
  ASSERT_EQ(::mkfifo((ex.dir.path() / "afifo").c_str(), 0600), 0);
  std::filesystem::resize_file(ex.dir.path() / "peaksweep.ctl", std::uintmax_t{3} << 30);
  struct Case {
    const char* name;
    const char* message;
  };
  const Case cases[] = {
      {"adir", " The file \"adir\" is a directory, not a text file; QUITTING"},
      {"afifo", " The file \"afifo\" is a FIFO (a named pipe), not a text file; QUITTING"},
      {"/dev/zero",
       " Error reading file \"/dev/zero\", line 1: expected a line of at most 67108864 "
       "characters (found a longer one: is it a text file?); QUITTING"},
      // The example control file followed by NULs up to 3 GB (a sparse file): the run reads
      // the lines it needs and no further (the whole file was once read into memory).
      {"peaksweep.ctl", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunOptions o;
    o.control_file = c.name;
    o.quiet = true;
    const ConsoleRun r = ex.dir.run_console(run_peaksweep, "", o);
    if (c.message) {
      EXPECT_EQ(r.exit_code, 1);
      EXPECT_EQ(r.last_line(), c.message);
    } else {
      EXPECT_EQ(r.exit_code, 0) << r.out;
      EXPECT_EQ(ex.dir.lines("peaksweep.col").size(), 693u);
    }
  }
}

// A name longer than the 200 characters read was cut to them, and a text line holding a NUL
// was cut at it (the NUL printed raw): both refused, naming the line, the NUL shown as \x00.
TEST(Hardening, LongNamesAndNulBytesAreRefused) {
  const std::string long_name = std::string(300, 'a') + ".sum";  // 304 characters
  const std::string shown = "\"" + std::string(40, 'a') + "\xE2\x80\xA6\"";
  expect_stops({
      {"peaksweep", "peaksweep.ctl", "\npeaksweep.sum\n", "\n" + long_name + "\n",
       " Error reading file \"peaksweep.ctl\", line 6: expected the summary-file name within "
       "the first 200 characters of its line (it ends at character 304: " + shown +
           "); QUITTING"},
      {"sweepcompare", "sweepcompare.ctl", "\nsweepcompare.sum\n", "\n  " + long_name + "\n",
       " Error reading file \"sweepcompare.ctl\", line 8: expected the name of the summary file "
       "within the first 200 characters of its line (it ends at character 306: " + shown +
           "); QUITTING"},
      {"peaksweep", "peaksweep.ctl", "\npeaksweep.col\n", std::string("\npeak\0sweep.col\n", 16),
       " Error reading file \"peaksweep.ctl\", line 12: expected the column-file name without a "
       "NUL byte (found \"peak\\x00sweep.col\"); QUITTING"},
      {"peaksweep", "peaksweep.ctl", "\n03/03/23\n", std::string("\n03/03/23\0\n", 11),
       " Error reading file \"peaksweep.ctl\", line 4: expected the date line of the control "
       "file without a NUL byte (found \"03/03/23\\x00\"); QUITTING"},
      {"specsweep", "wna.params", "\n02/25/21\n", std::string("\n02/25/21\0x\n", 12),
       " Error reading file \"wna.params\", line 2: expected the date line of the params file "
       "(02/25/21) without a NUL byte (found \"02/25/21\\x00x\"); QUITTING"},
  });
}

// Every program, its column (or output) file on a full disk: the failed write stops the run
// naming the file (the run once ended with exit 0 and an empty file).
TEST(Hardening, AFullDiskStopsEveryProgramNamingTheFile) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct Case {
    const char* program;
    const char* file;
    const char* role;
  };
  const Case cases[] = {
      {"peaksweep", "peaksweep.col", "column file"},
      {"peaksweep", "peaksweep.sum", "summary file"},
      {"peakpairs", "peakpairs.col", "column file"},
      {"peaksweep_qdraw", "peaksweep_qdraw.col", "column file"},
      {"tracesweep", "tracesweep.col", "column file"},
      {"tracesweep", "SD_sims.out", "spectral-displacement file"},
      {"specsweep", "specsweep.col", "column file"},
      {"sweepcompare", "sweepcompare.out", "output file"},
      {"sweepcompare", "sweepcompare.sum", "summary file"},
      {"sitecurve", "sitecurve.out", "output file"},
  };
  for (const Case& c : cases) {
    Example ex;
    fs::create_symlink("/dev/full", ex.dir.path() / c.file);
    const ConsoleRun r = ex.run(c.program);
    EXPECT_EQ(r.exit_code, 1) << c.program << " " << c.file;
    EXPECT_EQ(r.last_line(), " Cannot write the " + std::string(c.role) + " \"" + c.file +
                                 "\" (No space left on device); QUITTING")
        << c.program;
  }
}

// An output named as one of the run's inputs, or as another output, is refused before anything
// is written to it; the input keeps its content.
TEST(Hardening, AnOutputNamedAsAnInputIsRefused) {
  struct Case {
    const char* program;
    const char* file;  // the control file edited
    const char* old;
    const char* now;
    const char* message;
    const char* kept;  // an input that must stay as it was
  };
  const Case cases[] = {
      {"peaksweep", "peaksweep.ctl", "peaksweep.col", "peaksweep.ctl",
       " The column file \"peaksweep.ctl\" is the control file \"peaksweep.ctl\": an output may "
       "not replace an input; QUITTING",
       "peaksweep.ctl"},
      {"peaksweep", "peaksweep.ctl", "peaksweep.sum", "./wna.params",
       " The summary file \"./wna.params\" is the params file \"wna.params\": an output may not "
       "replace an input; QUITTING",
       "wna.params"},
      {"peaksweep", "peaksweep.ctl", "peaksweep.col", "peaksweep.sum",
       " The column file \"peaksweep.sum\" is the summary file \"peaksweep.sum\": two outputs "
       "may not share one file; QUITTING",
       "wna.params"},
      {"peakpairs", "peakpairs.ctl", "peakpairs.sum", "peakpairs_mr.txt",
       " The summary file \"peakpairs_mr.txt\" is the MR file \"peakpairs_mr.txt\": an output "
       "may not replace an input; QUITTING",
       "peakpairs_mr.txt"},
      {"peaksweep_qdraw", "peaksweep_qdraw.ctl", "peaksweep_qdraw.col",
       "peaksweep_qdraw_samples.txt",
       " The column file \"peaksweep_qdraw_samples.txt\" is the samples file "
       "\"peaksweep_qdraw_samples.txt\": an output may not replace an input; QUITTING",
       "peaksweep_qdraw_samples.txt"},
      {"tracesweep", "tracesweep.ctl", "tracesweep.sum", "SD_sims.out",
       " The spectral-displacement file \"SD_sims.out\" is the summary file \"SD_sims.out\": two "
       "outputs may not share one file; QUITTING",
       "tracesweep.ctl"},
      {"sweepcompare", "sweepcompare.ctl", "sweepcompare.out",
       "sweepcompare_inputs/rv_short_k0.040.col",
       " The output file \"sweepcompare_inputs/rv_short_k0.040.col\" is the column file (input "
       "file 1) \"sweepcompare_inputs/rv_short_k0.040.col\": an output may not replace an input; "
       "QUITTING",
       "sweepcompare_inputs/rv_short_k0.040.col"},
      {"sweepcompare", "sweepcompare.ctl", "sweepcompare.out", "./sweepcompare.sum",
       " The output file \"./sweepcompare.sum\" is the summary file \"sweepcompare.sum\": two "
       "outputs may not share one file; QUITTING",
       "sweepcompare.ctl"},
      {"sweepcompare", "sweepcompare.ctl", "sweepcompare.sum", "sweepcompare.ctl",
       " The summary file \"sweepcompare.ctl\" is the control file \"sweepcompare.ctl\": an "
       "output may not replace an input; QUITTING",
       "sweepcompare.ctl"},
      {"sitecurve", "sitecurve.ctl", "sitecurve.out", "crustal_amps_wna_generic_rock.txt",
       " The output file \"crustal_amps_wna_generic_rock.txt\" is the crustal amplification "
       "file \"crustal_amps_wna_generic_rock.txt\": an output may not replace an input; "
       "QUITTING",
       "crustal_amps_wna_generic_rock.txt"},
  };
  for (const Case& c : cases) {
    Example ex;
    ex.edit(c.file, c.old, c.now);
    const std::string kept = ex.dir.read(c.kept);
    const ConsoleRun r = ex.run(c.program);
    EXPECT_EQ(r.exit_code, 1) << c.program << " " << c.now;
    EXPECT_EQ(r.last_line(), c.message);
    EXPECT_EQ(ex.dir.read(c.kept), kept) << c.program << ": " << c.kept << " was changed";
  }
}

// Damping outside (0, 1) gave NaN columns (damping 0: a minute of integrator warnings).
TEST(Hardening, DampingOutsideZeroToOneIsRefusedWhereItIsRead) {
  const struct {
    const char* program;
    int line;
  } programs[] = {{"peaksweep", 18}, {"peakpairs", 18}, {"peaksweep_qdraw", 22},
                  {"tracesweep", 18}};
  for (const auto& p : programs) {
    for (const auto& [given, shown] : std::vector<std::pair<std::string, std::string>>{
             {"0", "0.0"}, {"1", "1.0"}, {"-0.05", "-0.05"}, {"1.5", "1.5"}}) {
      Example ex;
      const std::string ctl = std::string(p.program) + ".ctl";
      ex.edit(ctl, "\n0.05\n", "\n" + given + "\n");
      const ConsoleRun r = ex.run(p.program);
      EXPECT_EQ(r.exit_code, 1) << p.program << " " << given;
      EXPECT_EQ(r.last_line(), " Error reading file \"" + ctl + "\", line " +
                                   std::to_string(p.line) +
                                   ": expected damp, the oscillator damping, above 0 and below "
                                   "1 (a fraction of critical) (found " + shown + "); QUITTING");
    }
  }
}

// Not-a-number, infinity and values beyond single precision in any input file.
TEST(Hardening, NonFiniteNumbersAreRefusedWithFileAndLine) {
  expect_stops({
      {"peaksweep", "peaksweep.ctl", "\n0.05\n", "\nnan\n",
       " Error reading file \"peaksweep.ctl\", line 18: expected damp (oscillator damping, "
       "fraction of critical) (\"nan\" is not a finite number); QUITTING"},
      {"peaksweep", "wna.params", " 2.8  3.5  0.707  0.55  2.0", " 2.8  3.5  0.707  0.55  1E+51",
       " Error reading file \"wna.params\", line 8: expected 5 numbers: rho, beta, prtitn, rtp, "
       "fs (\"1E+51\" is beyond the range of a single-precision number); QUITTING"},
      {"sitecurve", "crustal_amps_wna_generic_rock.txt", "  0.09  1.10", "  0.09  inf",
       " Error reading file \"crustal_amps_wna_generic_rock.txt\", line 7: expected frequency "
       "and amplification of point 2 (\"inf\" is not a finite number); QUITTING"},
      {"peaksweep_qdraw", "peaksweep_qdraw_samples.txt", "  174.1   0.445", "  1e999   0.445",
       " Error reading file \"peaksweep_qdraw_samples.txt\", line 2: expected sample 1 of 36: "
       "Q0, eta_a, eta_b, eta_g (\"1e999\" is beyond the range of a single-precision number); "
       "QUITTING"},
  });
}

// A 100,000-character token or binary junk is quoted short and printable: one readable line.
TEST(Hardening, MessagesQuoteAShortPrintablePieceOfAToken) {
  Example ex;
  std::string junk(100000, '9');
  junk += "x\x01\x7f";
  ex.edit("peaksweep.ctl", "\n0.05\n", "\n" + junk + "\n");
  const ConsoleRun r = ex.run("peaksweep");
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.last_line(),
            " Error reading file \"peaksweep.ctl\", line 18: expected damp (oscillator damping, "
            "fraction of critical) (\"" + std::string(40, '9') +
                "\xE2\x80\xA6\" is not a number); QUITTING");
}

// A second run writing the same file while the first holds it stops before touching it.
TEST(Hardening, AFileAnotherRunWritesIsLeftToIt) {
  Example ex;
  ex.dir.write("peaksweep.sum", "the first run's summary\n");
  const std::string sum = (ex.dir.path() / "peaksweep.sum").string();
  const int fd = ::open(sum.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);  // as the first run holds it
  const ConsoleRun r = ex.run("peaksweep");
  ::close(fd);
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_EQ(r.last_line(),
            " The summary file \"peaksweep.sum\" is being written by another run (it is "
            "locked); QUITTING");
  EXPECT_EQ(ex.dir.read("peaksweep.sum"), "the first run's summary\n");
}

// Warnings through the frame: 20 of a kind on the error output, then one count line at the end.
TEST(Hardening, RepeatedWarningsAreCountedAfterTheFirstTwenty) {
  struct FloodSteps : FrameSteps {
    void read_control(Frame&, RecordReader&) override {}
    void write_column_head(Frame&) override {}
    void run_loops(Frame& frame) override {
      const MessageSink sink = frame.sink();
      for (int i = 0; i < 100000; ++i) sink.warnings() << " stepsize underflow in rkqs\n";
    }
  };
  ProgramFolder dir;
  dir.copy_example("wna.params");
  dir.write("flood.ctl", "!date\n01/01/01\n!sum\nflood.sum\n!title\nflood\n!params\nwna.params\n"
                         "!col\nflood.col\n");
  const int rc = dir.run(
      [](Console& con) {
        FrameConfig config;
        config.program = "flood";
        config.default_ctl = "flood.ctl";
        config.ctl_date = "01/01/01";
        FloodSteps steps;
        Frame frame(con, config);
        frame.run(steps);
      },
      "\n");
  EXPECT_EQ(rc, 0) << dir.console_out;
  std::string expected;
  for (int i = 0; i < 20; ++i) expected += " stepsize underflow in rkqs\n";
  expected += " The warning \"stepsize underflow in rkqs\" came 100000 times in all; 99980 were "
              "not shown\n";
  EXPECT_EQ(dir.console_err, expected);
}

}  // namespace
}  // namespace tremo
