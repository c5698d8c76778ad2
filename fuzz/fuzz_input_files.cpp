// The readers of the programs' own input files, one target each (TREMO_FUZZ_FILE): the MR
// pairs of peakpairs, the Q samples of peaksweep_qdraw (each sample then evaluated as the Q of a
// case), the amplification curve of sitecurve, the column files read by sweepcompare and the
// Trms4osc tables (read, then evaluated inside and outside their range).
#include <string>

#include "fuzz_support.h"
#include <sstream>

#include "model/case.h"
#include "model/model_math.h"
#include "model/path.h"
#include "model/params_reader.h"
#include "rv/osc_tables.h"
#include "peakpairs/mr_pairs.h"
#include "peaksweep_qdraw/q_samples.h"
#include "sitecurve/sitecurve.h"
#include "sitecurve/sitecurve_function.h"
#include "sweepcompare/column_case.h"
#include "sweepcompare/sweepcompare.h"

using namespace tremo;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text = fuzz::as_text(data, size);
  [[maybe_unused]] fuzz::MemoryFile file;  // the input as a file in memory
#if TREMO_FUZZ_FILE == 1
  const std::string name = file.hold(text);
  fuzz::run_to_stop([&] {
    MrPairs pairs;
    pairs.open(name);
    float m = 0, r = 0;
    for (int k = 0; k < 100000 && pairs.next(m, r); ++k) {
    }
  });
#elif TREMO_FUZZ_FILE == 2
  // The control lines name the samples file and ask for as many samples as the last byte says.
  const int nsamples = size > 0 ? data[size - 1] % 40 : 1;
  const std::string name = file.hold(text);
  RecordReader ctl = RecordReader::from_text(
      "! samples file\n" + name + "\n! nsamples\n" + std::to_string(nsamples) + "\n", "fuzz.ctl");
  fuzz::FrameRig rig(FrameConfig{});
  fuzz::run_to_stop([&] {
    const std::vector<QSample> samples = read_q_samples(rig.frame, ctl);
    // Each sample as the magnitude-dependent Q of a case of the default model.
    Model model;
    model.q_params.fr1 = -1.0f;
    model.q_params.c_q = 3.5f;
    model.gsprd_params.r_ref = 1.0f;
    for (const QSample& q : samples) {
      Case c = make_case(model);
      c.magdist.amag = 6.0f;
      c.magdist.rmod = c.magdist.rrup = 20.0f;
      c.q.Qr1 = q.q0;
      c.q.s1 = q.eta_a;
      c.q.ft1 = q.eta_b;
      c.q.ft2 = q.eta_g;
      const PreparedCase p = prepare(model, c, start_run(model));
      for (float f : {0.0f, 0.1f, 1.0f, 30.0f}) (void)q_(p, f);
    }
  });
#elif TREMO_FUZZ_FILE == 3
  const std::string name = file.hold(text);
  RecordReader ctl = RecordReader::from_text("! amps\n" + name + "\n", "fuzz.ctl");
  fuzz::NullConsole console;
  fuzz::run_to_stop([&] {
    const AmpCurve c = read_amp_file(console.con, name, ctl, 2);
    const int n = static_cast<int>(c.famp.size());
    for (int type = 1; type <= 4; ++type) {
      for (float f : {0.0f, 0.5f, 1.0f, 10.0f, 1e30f, -1.0f}) {
        (void)sitecurve_function(f, n, c.famp, c.amp, type);
      }
    }
  });
#elif TREMO_FUZZ_FILE == 4
  // The layout byte: columns to read and the compared column, as a control file would give.
  const int ncols = size > 0 ? 1 + data[0] % 60 : 1;
  const int ncol4gmim = size > 1 ? 1 + data[1] % ncols : 1;
  const int which_program = size > 2 ? 1 + data[2] % 3 : 1;
  InputColumns in;
  in.file = RecordReader::from_text(text.substr(std::min<size_t>(size, 3)), "fuzz.col");
  in.ncols2read = ncols < 12 ? 12 : ncols;
  in.ncol4gmim = ncol4gmim;
  fuzz::run_to_stop([&] {
    skip(in.file, 1);
    ColumnValues values{};
    for (int k = 0; k < 100000 && read_case(in, values); ++k) {
      const ColumnCase c = column_case(values, which_program, in.ncol4gmim);
      (void)case_ratios(c.y, c.y * 0.5f);
      (void)same_period(c.per, c.per, 1e-3f);
    }
  });
#elif TREMO_FUZZ_FILE == 5
  const std::string name = file.hold(text);
  fuzz::run_to_stop([&] {
    Kw12OscPars t;
    read_trms4osc_file("WNA", name, t);
    std::ostringstream out;
    for (float m : {-1.0f, 4.0f, 5.5f, 6.0f, 7.25f, 9.0f, 1e30f}) {
      for (float r : {0.0f, 1.0f, 10.0f, 150.0f, 1e6f}) {
        for (float x : {0.0f, 0.05f, 1.0f, 20.0f}) {
          (void)drms_dex_f(x, m, r, 0.05f, kTwoPi, -9.99f, t, out);
        }
        (void)kw12_td_rv_for_pga_or_pgv_f(m, r, -9.99f, t, t.c[7], out);
        out.str("");
      }
    }
  });
#else
#error "TREMO_FUZZ_FILE selects the reader"
#endif
  return 0;
}
