/*
 * Interpolates a crustal amplification curve at chosen frequencies and rescales it to another
 * source velocity and density. The control file is read first and in full, and the amplification
 * file is read whole along the way, so bad input in either mostly stops the run before the output
 * file is opened. The exception is an invalid interp_type, which is also noted in the output head.
 * The table is then written one frequency at a time. Input errors carry the line they came from,
 * which is why some line numbers are stored beside the values.
 */
#include "sitecurve/sitecurve.h"

#include <cmath>
#include <cstddef>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "sitecurve/amp_columns.h"
#include "sitecurve/sitecurve_function.h"
#include "textio/fortran_format.h"
#include "textio/list_directed.h"
#include "run/output_file.h"
#include "textio/records.h"
#include "run/stop.h"
#include "textio/text.h"

namespace tremo {
namespace {

constexpr const char* kDefaultCtl = "sitecurve.ctl";
constexpr const char* kCtlDate = "02/10/15";
// The error texts in read_amp_file and check_nfreqs spell out 2000 and 10000 themselves, so a new
// limit has to be changed there too.
constexpr int kMaxAmps = 2000;    // points of the input curve
constexpr int kMaxFreqs = 10000;  // output frequencies

std::string num(float v) { return shortest_float(v); }

// The trimmed content of a buffer of `capacity` characters filled from `text`.
std::string trimmed_buf(const std::string& text, std::size_t capacity) {
  std::string buf = make_buf(text, capacity);
  const int n = trim_c(buf);
  return buf.substr(0, static_cast<std::size_t>(n));
}

// One whole control-file line as text, after the label lines ahead of it; trimmed. A name
// (read_ctl_name) must end within the `capacity` characters read.
std::string read_ctl_text(RecordReader& ctl, std::size_t capacity, const char* what) {
  return read_labelled_line(ctl, capacity, what, false);
}
std::string read_ctl_name(RecordReader& ctl, std::size_t capacity, const char* what) {
  return read_labelled_line(ctl, capacity, what, true);
}

// Asks until the named control file exists; four leading blanks take the default name.
std::string prompt_control_file(Console& con) {
  constexpr std::size_t capacity = 80;
  for (;;) {
    con.out << " Enter name of control file (Enter = " << kDefaultCtl
            << "; ctl-brk to quit): \n";
    con.out.flush();
    std::string reply = make_buf(read_console_line(con), capacity);
    // The buffer has a fixed length, so a bare Enter gives leading blanks and takes the default. A
    // name typed after four or more blanks is ignored in the same way. If the default file is
    // missing, the loop asks again.
    if (reply.compare(0, 4, "    ") == 0) reply = make_buf(kDefaultCtl, capacity);
    std::string name = trimmed_buf(reply, capacity);
    if (file_exists(name)) return name;
    con.out << " ******* CONTROL FILE " << name << " DOES NOT EXIST ******* \n";
  }
}

}  // namespace

// ctl and ctl_line serve only the message for a file that cannot be opened, which points at the
// control-file line holding the name. Later errors point into the amplification file itself. The
// reader stays in curve.file because check_curve_for_rule still needs it for its messages.
AmpCurve read_amp_file(Console& con, const std::string& name, const RecordReader& ctl,
                       int ctl_line) {
  AmpCurve curve;
  if (!curve.file.open(name)) {
    stop_input_error(ctl, ctl_line, "the name of an existing crustal amplification file",
                     "\"" + name + "\" does not exist");
  }
  RecordReader& amps = curve.file;
  skipcmnt(amps);
  int namps = 0;
  read_list(amps, "namps, the number of frequency-amplification pairs", {namps});
  if (namps < 1 || namps > kMaxAmps) {
    stop_input_error(amps, amps.line_number(), "namps from 1 to 2000",
                     "found " + std::to_string(namps));
  }
  write_free(con.out, "  namps = ", namps);

  const auto n = static_cast<std::size_t>(namps);
  curve.famp.resize(n);
  curve.amp.resize(n);
  curve.line.resize(n);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string point = "point " + std::to_string(i + 1);
    read_list(amps, "frequency and amplification of " + point, {curve.famp[i], curve.amp[i]});
    // Kept per point because the check against interp_type comes much later, when the reader has
    // long passed this line.
    curve.line[i] = amps.line_number();
    // Equal neighbours are refused as well: 0.5, 1, 1 stops at point 3. No interval of an accepted
    // curve has zero width.
    if (i > 0 && curve.famp[i] <= curve.famp[i - 1]) {
      stop_input_error(amps, curve.line[i],
                       "ascending frequencies: " + point + " above the " +
                           num(curve.famp[i - 1]) + " Hz of point " + std::to_string(i),
                       "found " + num(curve.famp[i]));
    }
  }
  return curve;
}

namespace {

// Rules 2 to 4 take logarithms of the table's amplifications (2, 4) or frequencies (3, 4).
void check_curve_for_rule(const AmpCurve& curve, int interp_type) {
  // The numbers follow rule_text: 2 takes the log of A, 3 of f, 4 of both. Zero is refused along
  // with negative values, since its logarithm is not finite. An amplification of 0 therefore
  // passes for type 3 but stops type 4.
  const bool log_f = interp_type == 3 || interp_type == 4;
  const bool log_a = interp_type == 2 || interp_type == 4;
  const std::string rule = " for interp_type " + std::to_string(interp_type);
  for (std::size_t i = 0; i < curve.famp.size(); ++i) {
    const std::string point = "point " + std::to_string(i + 1);
    if (log_f && curve.famp[i] <= 0.0f) {
      stop_input_error(curve.file, curve.line[i], "a positive frequency at " + point + rule,
                       "found " + num(curve.famp[i]));
    }
    if (log_a && curve.amp[i] <= 0.0f) {
      stop_input_error(curve.file, curve.line[i], "a positive amplification at " + point + rule,
                       "found " + num(curve.amp[i]));
    }
  }
}

// Call this right after the count is read: the message uses the reader's current line, and the
// count must be known to be non-negative before it sizes a vector. Zero is accepted and gives a
// table with a head and no lines.
void check_nfreqs(const RecordReader& ctl, int nfreqs) {
  if (nfreqs < 0 || nfreqs > kMaxFreqs) {
    stop_input_error(ctl, ctl.line_number(), "nfreqs from 0 to 10000",
                     "found " + std::to_string(nfreqs));
  }
}

// nfreqs frequencies equally spaced in log10 f from freq_start to freq_stop.
std::vector<float> log_spaced(int nfreqs, float freq_start, float freq_stop) {
  float dlog_freq = 0.0f;
  // A single frequency keeps the step at 0, which avoids dividing by nfreqs - 1 = 0 and returns
  // freq_start alone.
  if (nfreqs != 1) {
    const float ratio = static_cast<float>(static_cast<double>(freq_stop) / freq_start);
    dlog_freq = static_cast<float>(std::log10(static_cast<double>(ratio)) / (nfreqs - 1));
  }
  const double ln10 = std::log(10.0);
  std::vector<float> freq(static_cast<std::size_t>(nfreqs));
  // For 3 frequencies from 0.1 to 10 the ratio is 100 and the step 2 / 2 = 1, so e runs 0, 1, 2
  // and the result is 0.1, 1, 10. The ratio, the step and e are each rounded to float, so dropping
  // a cast can change the last digits. A freq_stop below freq_start gives a descending list.
  for (int i = 0; i < nfreqs; ++i) {
    const float e = static_cast<float>(static_cast<double>(i) * dlog_freq);
    freq[static_cast<std::size_t>(i)] = static_cast<float>(freq_start * std::exp(e * ln10));
  }
  return freq;
}

// A null result marks an invalid interp_type; run_sitecurve relies on it as its validity test, so
// a new rule needs a case here as well as in check_curve_for_rule if it takes logarithms.
const char* rule_text(int interp_type) {
  switch (interp_type) {
    case 1: return "; linear f, linear A";
    case 2: return "; linear f, log A";
    case 3: return "; log f, linear A";
    case 4: return "; log f, log A";
    default: return nullptr;
  }
}

}  // namespace

// The order of the reads is the layout of the control file: date, amplification file, input and
// output velocity and density, frequencies, interp_type, output name. Moving a read changes the
// format that existing control files must have.
SitecurveControl read_sitecurve_control(Console& con, RecordReader& ctl) {
  SitecurveControl c;

  // Date line.
  const std::string date_ctl_in =
      read_ctl_text(ctl, 30, "the date line of the control file");
  // The trimmed text must match character for character, so the same date written another way
  // stops the run.
  if (date_ctl_in != kCtlDate) {
    stop_program(" The control file has the wrong date (" + date_ctl_in + ")\n" +
                 " The correct date is (" + kCtlDate + "); STOP!");
  }

  // The amplification file, read whole.
  c.f_crustal_amps =
      read_ctl_name(ctl, 200, "the name of the crustal amplification file");
  const int amps_name_line = ctl.line_number();
  con.out << " Working on file " << c.f_crustal_amps << '\n';
  c.curve = read_amp_file(con, c.f_crustal_amps, ctl, amps_name_line);
  const AmpCurve& curve = c.curve;

  // Velocities and densities of the input and the rescaled curves.
  skipcmnt(ctl);
  read_list(ctl, "vel_in, dens_in", {c.vel_in, c.dens_in});
  // run_sitecurve divides by vel_in * dens_in and takes a square root of the ratio, so all four
  // values have to be positive. The negated form also refuses a NaN.
  if (!(c.vel_in > 0.0f && c.dens_in > 0.0f)) {
    stop_input_error(ctl, ctl.line_number(), "positive vel_in and dens_in",
                     "found " + num(c.vel_in) + ", " + num(c.dens_in));
  }
  skipcmnt(ctl);
  read_list(ctl, "vel_out, dens_out", {c.vel_out, c.dens_out});
  if (!(c.vel_out > 0.0f && c.dens_out > 0.0f)) {
    stop_input_error(ctl, ctl.line_number(), "positive vel_out and dens_out",
                     "found " + num(c.vel_out) + ", " + num(c.dens_out));
  }

  // Output frequencies: log-spaced (ifreqflag 0) or listed.
  int ifreqflag = 0;
  skipcmnt(ctl);
  read_list(ctl, "ifreqflag (0 for log-spaced frequencies, otherwise a list)", {ifreqflag});
  // A reference into c, so either branch below stores the count directly in the result.
  int& nfreqs = c.nfreqs;
  skipcmnt(ctl);
  if (ifreqflag == 0) {
    float freq_start = 0, freq_stop = 0;
    read_list(ctl, "nfreqs, freq_start, freq_stop", {nfreqs, freq_start, freq_stop});
    check_nfreqs(ctl, nfreqs);
    // The logarithm of freq_stop / freq_start needs both ends above 0. The test applies even when
    // nfreqs is 0 or 1.
    if (freq_start <= 0.0f) {
      stop_program(
          " freq_start <= 0.0, which is not allowed for log-spaced frequencies. QUITTING");
    }
    // The frequencies go from freq_start to freq_stop in equal steps of log10 f.
    if (!(freq_stop > 0.0f)) {
      stop_input_error(ctl, ctl.line_number(),
                       "freq_stop above 0 (the last of the log-spaced frequencies)",
                       "found " + num(freq_stop));
    }
    c.freq_out = log_spaced(nfreqs, freq_start, freq_stop);
  } else {
    // Both reads go through one statement, so the count and the frequencies form a single list.
    // The count is checked between them, before it sizes freq_out.
    ListStatement read(ctl);
    read.read("nfreqs followed by nfreqs frequencies", {nfreqs});
    check_nfreqs(ctl, nfreqs);
    c.freq_out.resize(static_cast<std::size_t>(nfreqs));
    if (nfreqs > 0) {
      read.read("nfreqs followed by nfreqs frequencies", {std::span<float>(c.freq_out)});
    }
    warn_values_left(ctl, read, "nfreqs", nfreqs);
  }

  skipcmnt(ctl);
  read_list(ctl, "interp_type (1 to 4)", {c.interp_type});
  // Stored because run_sitecurve reports a bad interp_type only after ctl has read on to the
  // output name.
  c.interp_line = ctl.line_number();
  // Type 1 takes no logarithms and needs no check. A type outside 1 to 4 is let through here, so
  // that run_sitecurve can note it in the output head before stopping.
  if (c.interp_type >= 2 && c.interp_type <= 4) check_curve_for_rule(curve, c.interp_type);

  c.f_out = read_ctl_name(ctl, 200, "the name of the output file");
  return c;
}

void run_sitecurve(Console& con, const RunOptions& options) {
  const std::string f_ctl =
      options.control_file.empty() ? prompt_control_file(con) : control_file_argument(options, 80);
  RecordReader ctl;
  if (!ctl.open(f_ctl)) stop_program(" Cannot open the control file \"" + f_ctl + "\"; QUITTING");
  ctl.set_warnings(&con.err);
  const SitecurveControl c = read_sitecurve_control(con, ctl);
  const AmpCurve& curve = c.curve;
  const int namps = static_cast<int>(curve.famp.size());
  const int nfreqs = c.nfreqs;
  const int interp_type = c.interp_type;
  const std::string& f_out = c.f_out;

  // The output may not replace an input.
  const struct {
    const char* role;
    const std::string& name;
  } inputs[] = {{"control file", f_ctl}, {"crustal amplification file", c.f_crustal_amps}};
  // This has to come before out.open, so that a clash stops the run while the input is still
  // untouched.
  for (const auto& input : inputs) {
    if (same_file(f_out, input.name)) {
      stop_program(" The output file \"" + f_out + "\" is the " + input.role + " \"" +
                   input.name + "\": an output may not replace an input; QUITTING");
    }
  }
  OutputFile out;
  if (!out.open(f_out, "output file")) {
    stop_program(" Cannot create the output file \"" + f_out + "\"; QUITTING");
  }

  // Head.
  out << "! Interpolating crustal amps file: " << c.f_crustal_amps << '\n';
  write_fmt(out, "A,1X,F4.2,1X,F4.2", "! vel, dens for input amps = ", c.vel_in, c.dens_in);
  write_fmt(out, "A,1X,F4.2,1X,F4.2", "! vel, dens for modified amps = ", c.vel_out, c.dens_out);
  const char* rule = rule_text(interp_type);
  // The refusal goes into the output first, then the run stops, with no labels or table lines
  // after it.
  if (rule == nullptr) {
    write_fmt(out, "A,1X,I1,A", "!  interp_type =", interp_type, "; not valid--QUIT");
    stop_input_error(ctl, c.interp_line, "interp_type 1, 2, 3 or 4",
                     "found " + std::to_string(interp_type));
  }
  write_fmt(out, "A,1X,I1,A", "!  interp_type = ", interp_type, rule);
  write_fmt(out, "A,1X,I4,1X,I4", "! namps_in, namps_out = ", namps, nfreqs);
  write_amp_head(out);

  // Table. The amplification goes with the square root of the source-region impedance
  // (vel*dens), so a curve for another source region is scaled by sqrt(r).
  const float r = static_cast<float>((static_cast<double>(c.vel_out) * c.dens_out) /
                                     (static_cast<double>(c.vel_in) * c.dens_in));
  // With 3.2 and 2.5 in and 2 and 2 out, r is 4 / 8 = 0.5 and the scale about 0.707, so an
  // amplification of 2 becomes about 1.414. Equal products give a scale of 1 and two equal
  // amplification columns.
  const double amp_scale = std::sqrt(static_cast<double>(r));
  for (const float f : c.freq_out) {
    // Interpolation works on the curve as read; the scale is applied to its result, so the amp
    // column stays free of it.
    const float crustal_amp_in = sitecurve_function(f, namps, curve.famp, curve.amp, interp_type);
    const float logf = static_cast<float>(std::log10(static_cast<double>(f)));
    const float amp_modified = static_cast<float>(crustal_amp_in * amp_scale);
    write_amp_line(out, {f, logf, crustal_amp_in, amp_modified});
  }
  out.finish();
}

}  // namespace tremo
