/*
 * Loads the list of Q samples, taking the file name and the count from the control file and the
 * values from the samples file. The count is checked before it sizes the list, and a bad sample
 * stops the run with its number, so the caller gets a complete list.
 */
#include "peaksweep_qdraw/q_samples.h"

#include <algorithm>
#include <string>

#include "common/sweep_lists.h"
#include "textio/list_directed.h"
#include "run/stop.h"

namespace tremo {

std::vector<QSample> read_q_samples(Frame& frame, RecordReader& ctl) {
  const std::string f_samples = read_ctl_name(ctl, 200, "the samples-file name");
  frame.note_input("samples file", f_samples);
  RecordReader samples;
  if (!file_exists(f_samples) || !samples.open(f_samples)) {
    stop_program(" ******* SAMPLES FILE " + f_samples + " DOES NOT EXIST, QUITTING !!! ******* ");
  }

  skipcmnt(ctl);
  int nsamples = 0;
  read_list(ctl, "nsamples (the number of Q samples to read)", {nsamples});
  check_count(nsamples, kMaxQSamples, "samples");

  // The first line of the samples file is a header; a missing one is reported by the first read.
  skip(samples, 1);
  // The lower bound of 0 keeps a negative count from turning into a huge unsigned size.
  std::vector<QSample> q(static_cast<std::size_t>(std::max(nsamples, 0)));
  for (std::size_t i = 0; i < q.size(); ++i) {
    const std::string expected = "sample " + std::to_string(i + 1) + " of " +
                                 std::to_string(nsamples) + ": Q0, eta_a, eta_b, eta_g";
    read_list(samples, expected, {q[i].q0, q[i].eta_a, q[i].eta_b, q[i].eta_g});
    // t* = R/(Q c_q) needs a Q above 0.
    if (!(q[i].q0 > 0.0f)) {
      stop_input_error(samples, samples.line_number(),
                       "Q0 above 0 (sample " + std::to_string(i + 1) + " of " +
                           std::to_string(nsamples) + ")",
                       "found " + shortest_float(q[i].q0));
    }
  }

  std::ostream& con = frame.con.out;
  con << "i, q0(i), eta_a(i), eta_b(i), eta_g(i)\n";
  // With fewer than five samples the list ends at the last one.
  for (std::size_t i = 0; i < std::min<std::size_t>(q.size(), 5); ++i) {
    write_free(con, static_cast<int>(i + 1), q[i].q0, q[i].eta_a, q[i].eta_b, q[i].eta_g);
  }
  return q;
}

}  // namespace tremo
