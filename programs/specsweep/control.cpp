// The control values of specsweep after the column-file name: column tag, frequencies (or
// periods), magnitudes, kappa, distances, the Rjb-to-Rrup conversion and the stress parameters,
// with their checks and the summary echoes.
#include <string_view>

#include "common/sweep_lists.h"
#include "specsweep/specsweep.h"
#include "textio/fortran_format.h"
#include "textio/list_directed.h"
#include "run/stop.h"
#include "textio/text.h"

namespace tremo {
namespace {

// The frequencies of a predictor list, checked from the last value to the first: frequencies
// must not be negative (0 is kept), periods must be positive. A period list is reversed, so
// periods in ascending order give ascending frequencies.
std::vector<float> freqs_from_list(const std::vector<float>& predvar_in, bool freqs_given) {
  const std::size_t n = predvar_in.size();
  // The test decrements k before the body runs, so k goes from n - 1 down to 0 and an empty list
  // is passed over. With several bad values, the one nearest the end of the list is reported.
  for (std::size_t k = n; k-- > 0;) {
    const float v = predvar_in[k];
    if (freqs_given && v < 0.0f) {
      stop_program(
          format_text("A,1X,ES10.3,1X,A", " frequency = ", v, "is not allowed; QUITTING!!!"));
    }
    // Zero has to stop here as well, because the value is inverted below.
    if (!freqs_given && v <= 0.0f) {
      stop_program(format_text("A,1X,ES10.3,1X,A", " period = ", v, "is not allowed; QUITTING!!!"));
    }
  }
  if (freqs_given) return predvar_in;
  std::vector<float> freq(n);
  // Reads from the back while writing from the front: periods 0.1, 0.5 and 2 become 0.5, 2 and 10
  // Hz. Periods in another order are reversed, not sorted.
  for (std::size_t i = 0; i < n; ++i) freq[i] = static_cast<float>(1.0 / predvar_in[n - 1 - i]);
  return freq;
}

// Fills c.freq with frequencies in either case, so the loops use it without regard to the
// predictor kind. A spacing flag of 0 takes a range, any other value a counted list.
void read_predictors(RecordReader& ctl, SpecsweepControl& c) {
  c.freqs_given = yes_flag(read_ctl_text(ctl, 200, "the predictor kind (Y for frequencies)"));
  const char* kind = c.freqs_given ? "frequencies" : "periods";

  const int spacing = read_ctl_value<int>(
      ctl, "the predictor spacing flag (an integer: 0 for a log-spaced range)");

  skipcmnt(ctl);
  int npredvar = 0;
  if (spacing == 0) {
    float predvar_start = 0, predvar_stop = 0;
    read_list(ctl, "3 numbers: npredvar, predvar_start, predvar_stop",
              {npredvar, predvar_start, predvar_stop});
    check_count(npredvar, kSpecsweepMaxFreqs, kind);
    if (predvar_start <= 0.0f) {
      stop_program(" predvar_start <= 0.0, which is not allowed for log-spaced predictor "
                   "variables. QUITTING");
    }
    // Frequencies from the lowest: periods run from 1/predvar_stop up to 1/predvar_start.
    const float base = c.freqs_given ? predvar_start : static_cast<float>(1.0 / predvar_stop);
    const float top = c.freqs_given ? predvar_stop : static_cast<float>(1.0 / predvar_start);
    // Periods from 0.05 to 10 give base 0.1 and top 20, so the result ascends without the reversal
    // that a list needs.
    c.freq = log_spaced(npredvar, base, top);
  } else {
    const std::string expected = std::string("npredvar followed by npredvar ") + kind;
    const std::vector<float> predvar_in =
        read_counted_list(ctl, npredvar, kSpecsweepMaxFreqs, kind, expected);
    c.freq = freqs_from_list(predvar_in, c.freqs_given);
  }
}

// Only an imagflag of exactly 1 selects the list; 0 and every other value read the three range
// numbers.
void read_magnitudes(Frame& frame, RecordReader& ctl, SpecsweepControl& c) {
  const int imagflag =
      read_ctl_value<int>(ctl, "imagflag (an integer: 1 for a list of magnitudes)");

  skipcmnt(ctl);
  int nmag = 0;
  if (imagflag == 1) {
    c.amag_in = read_counted_list(ctl, nmag, kSpecsweepMaxMags, "magnitudes",
                                  "nmag followed by nmag magnitudes", ListValues::magnitudes);
  } else {
    float amag_start = 0, damag = 0, amag_stop = 0;
    read_list(ctl, "3 numbers: amag_start, damag, amag_stop", {amag_start, damag, amag_stop});
    // The count is worked out from the range and checked first, so that a range with too many
    // values stops before its list is built.
    nmag = nmag_in_range(amag_start, damag, amag_stop);
    check_count(nmag, kSpecsweepMaxMags, "magnitudes");
    c.amag_in = magnitude_range(amag_start, damag, amag_stop);
  }
  write_fmt(frame.summary(), "A,1X,I2,30(1X,F5.2)", " nmag, amag_in = ", nmag, c.amag_in);
}

// Leaves c.k0_in empty for a negative ik0flag; specsweep_after_params must then put in the one
// value before the loops, which run over the size of this list.
void read_kappas(std::ostream& sum, RecordReader& ctl, SpecsweepControl& c) {
  c.ik0flag = read_ctl_value<int>(
      ctl, "ik0flag (an integer: < 0 kappa from the params file, 0 a log-spaced range, > 0 a "
           "list)");
  sum << '\n';
  write_fmt(sum, "A,1X,I4", " ik0flag = ", c.ik0flag);
  sum << "\n\n";

  if (c.ik0flag < 0) {
    // The kappa line is there but not used: akappa of the params file is taken after the read.
    skipcmnt(ctl);
    // Without this skip, read_distances would take the unused kappa line for irflag.
    skip(ctl, 1);
    return;
  }
  skipcmnt(ctl);
  int nk0 = 0;
  if (c.ik0flag == 0) {
    float k0_start = 0, k0_stop = 0;
    read_list(ctl, "3 numbers: nk0, k0_start, k0_stop", {nk0, k0_start, k0_stop});
    sum << '\n' << " log_spaced_k0, nk0, k0_start, k0_stop:\n";
    write_free(sum, true, nk0, k0_start, k0_stop);
    sum << '\n';
    if (k0_start <= 0.0f) stop_program(" k0_start <= 0.0, which is not allowed ; QUITTING");
    check_count(nk0, kSpecsweepMaxKappas, "kappa values");
    c.k0_in = log_spaced(nk0, k0_start, k0_stop);
  } else {
    c.k0_in = read_counted_list(ctl, nk0, kSpecsweepMaxKappas, "kappa values",
                                "nk0 followed by nk0 kappa values");
    sum << '\n' << " nk0, (k0_in(ik0), ik0 = 1, nk0):\n";
    write_free(sum, nk0, std::span<const float>(c.k0_in));
    sum << '\n';
  }
}

// Any irflag other than 0 means a counted list. The values are Rjb; run_fas_loops sets the depth
// and finite-fault terms anew for each of them.
void read_distances(RecordReader& ctl, SpecsweepControl& c) {
  const int irflag =
      read_ctl_value<int>(ctl, "irflag (an integer: 0 for a log-spaced range of distances)");

  skipcmnt(ctl);
  int nr = 0;
  if (irflag == 0) {
    float r_start = 0, r_stop = 0;
    read_list(ctl, "3 numbers: nr, r_start, r_stop", {nr, r_start, r_stop});
    check_count(nr, kSpecsweepMaxDists, "distances");
    // Stops on negative values as well as zero, since logarithmic spacing needs a positive start.
    if (r_start <= 0.0f) {
      stop_program(" r_start = 0.0, which is not allowed;  use a small nonzero number instead; "
                   "QUITTING");
    }
    c.r_in = log_spaced(nr, r_start, r_stop);
  } else {
    c.r_in = read_counted_list(ctl, nr, kSpecsweepMaxDists, "distances",
                               "nr followed by nr distances", ListValues::distances);
  }
}

// Leaves c.stress_in in one of three states: a single placeholder for the params-file stress,
// zeros that specsweep_after_params replaces for a range, or the final values of a list.
void read_stresses(std::ostream& sum, RecordReader& ctl, SpecsweepControl& c) {
  c.istressflag = read_ctl_value<int>(
      ctl, "istressflag (an integer: < 0 stress from the params file, 0 a log-spaced range, > 0 "
           "a list)");
  sum << '\n';
  write_fmt(sum, "A,1X,I4", " istressflag = ", c.istressflag);
  sum << '\n';

  c.use_stress_from_params_file = c.istressflag < 0;
  if (c.use_stress_from_params_file) {
    // One entry makes the stress loop run once. Its zero is never used, because run_fas_loops
    // leaves the stress of the run state alone when use_stress_from_params_file is set. Unlike
    // read_kappas, this branch skips no control line.
    c.nstress = 1;
    c.stress_in.assign(1, 0.0f);
    return;
  }
  skipcmnt(ctl);
  if (c.istressflag == 0) {
    read_list(ctl, "3 numbers: nstress, stress_start, stress_stop",
              {c.nstress, c.stress_start, c.stress_stop});
    if (c.stress_start <= 0.0f) {
      stop_program(" stress_start <= 0.0, which is not allowed ; QUITTING");
    }
    check_count(c.nstress, kSpecsweepMaxStresses, "stresses");
    // The values are spaced once the source model is known to use them.
    c.stress_in.assign(static_cast<std::size_t>(std::max(c.nstress, 0)), 0.0f);
  } else {
    c.stress_in = read_counted_list(ctl, c.nstress, kSpecsweepMaxStresses, "stresses",
                                    "nstress followed by nstress stresses");
    sum << '\n' << " DEBUG: nstress, stress_in:\n";
    for (float s : c.stress_in) write_free(sum, c.nstress, s);
    sum << '\n';
  }
}

}  // namespace

// The readers take their lines by position, so the calls below must keep the order of the control
// file; moving one would make it read lines meant for another. The result is not ready for the
// loops until specsweep_after_params has run, which fills in a kappa taken from the params file
// and the values of a stress range.
SpecsweepControl read_specsweep_control(Frame& frame, RecordReader& ctl) {
  SpecsweepControl c;

  // The tag line is read from its second character on, as ten characters.
  skipcmnt(ctl);
  std::string tag_line;
  read_text_line(ctl, tag_line, 11, "the column tag line");
  c.col_tag = make_col_tag(tag_line.substr(1));

  read_predictors(ctl, c);
  read_magnitudes(frame, ctl, c);
  read_kappas(frame.summary(), ctl, c);
  read_distances(ctl, c);
  c.depth = read_depth_term(
      frame.summary(), ctl,
      {"case_h4rjb2rrup (an integer: 0 none, 1 cubic in M, 2 CY14 Ztor)", false});
  read_stresses(frame.summary(), ctl, c);
  return c;
}

}  // namespace tremo
