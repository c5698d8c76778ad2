// The control-file readers of the seven programs: the frame's head lines and each program's own
// values (one target per program, chosen by TREMO_FUZZ_PROGRAM). Files the control file names
// are read if they exist (the fuzz script runs in a folder holding the example inputs); no
// output file is ever opened.
#include <ostream>
#include <sstream>

#include "common/rv_control.h"
#include "fuzz_support.h"
#include "peakpairs/peakcalc.h"
#include "peaksweep_qdraw/peaksweep_qdraw.h"
#include "sitecurve/sitecurve.h"
#include "specsweep/specsweep.h"
#include "sweepcompare/sweepcompare.h"
#include "tracesweep/tracesweep.h"

using namespace tremo;

namespace {

[[maybe_unused]] FrameConfig config_for(const char* program, const char* date) {
  FrameConfig c;
  c.program = program;
  c.ctl_date = date;
  if (std::string_view(program) == "tracesweep") {
    c.name_capacity = 300;
    c.td_flag = true;
  }
  return c;
}

template <class Steps>
void frame_program(RecordReader& ctl, const char* program, const char* date, Steps&& steps) {
  fuzz::FrameRig rig(config_for(program, date));
  fuzz::run_to_stop([&] {
    fuzz::read_frame_head(rig.frame, ctl, date);
    steps(rig.frame);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RecordReader ctl = RecordReader::from_text(fuzz::as_text(data, size), "fuzz.ctl");
#if TREMO_FUZZ_PROGRAM == 1
  frame_program(ctl, "peaksweep", "03/03/23",
                [&](Frame& f) { read_sweep_control(f, ctl, RvEchoes::peaksweep); });
#elif TREMO_FUZZ_PROGRAM == 2
  frame_program(ctl, "peakpairs", "03/02/23",
                [&](Frame& f) { make_peakpairs_steps()->read_control(f, ctl); });
#elif TREMO_FUZZ_PROGRAM == 3
  frame_program(ctl, "peaksweep", "03/03/23",
                [&](Frame& f) { make_peaksweep_qdraw_steps()->read_control(f, ctl); });
#elif TREMO_FUZZ_PROGRAM == 4
  frame_program(ctl, "tracesweep", "03/03/23",
                [&](Frame& f) { read_tracesweep_control(f, ctl); });
#elif TREMO_FUZZ_PROGRAM == 5
  frame_program(ctl, "specsweep", "03/03/23",
                [&](Frame& f) { read_specsweep_control(f, ctl); });
#elif TREMO_FUZZ_PROGRAM == 6
  std::ostringstream sum, out;
  fuzz::run_to_stop([&] {
    read_sweepcompare_control(ctl, "fuzz.ctl",
                              [&](SweepcompareOutput which, const std::string&) -> std::ostream& {
                                if (which == SweepcompareOutput::summary) return sum;
                                return out;
                              });
  });
#elif TREMO_FUZZ_PROGRAM == 7
  fuzz::NullConsole console;
  fuzz::run_to_stop([&] { read_sitecurve_control(console.con, ctl); });
#else
#error "TREMO_FUZZ_PROGRAM selects the program"
#endif
  return 0;
}
