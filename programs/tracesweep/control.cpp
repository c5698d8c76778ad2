// The control values of tracesweep after the column-file name: column form and tag, damping,
// periods, magnitudes, kappa, distances, the Rjb-to-Rrup depth term and the stress parameters,
// with their checks and summary echoes; and the steps that follow the params file.
#include <string_view>

#include "common/damping.h"
#include "common/sweep_lists.h"
#include "tracesweep/tracesweep.h"
#include "textio/fortran_format.h"
#include "textio/list_directed.h"
#include "run/stop.h"

namespace tremo {
namespace {

// Log-spaced periods, kappas, distances and stresses take the power of ten of an exponent
// rounded to single precision.
constexpr bool kRoundExponent = true;

// PGA and PGV are always computed, so every oscillator period must be positive: a listed
// period <= 0, or a log-spaced range starting at or below 0 (even for nper = 0), stops the run.
std::vector<float> read_periods(RecordReader& ctl, int iperflag, int& nper) {
  skipcmnt(ctl);
  if (iperflag != 0) {
    std::vector<float> per = read_counted_list(ctl, nper, kMaxPeriods, "periods",
                                               "nper followed by nper periods (s)");
    for (float p : per) {
      if (p <= 0.0f) {
        stop_program(
            " per <= 0.0, which is not allowed--pga and pgv are always computed; QUITTING");
      }
    }
    return per;
  }
  float per_start = 0, per_stop = 0;
  read_list(ctl, "nper, per_start, per_stop (log-spaced periods)", {nper, per_start, per_stop});
  if (per_start <= 0.0f) {
    stop_program(
        " per_start <= 0.0, which is not allowed--pga and pgv are always computed; QUITTING");
  }
  check_count(nper, kMaxPeriods, "periods");
  return log_spaced(nper, per_start, per_stop, kRoundExponent);
}

// A list of magnitudes (imagflag 1) or an evenly spaced range. A zero step in a range runs the
// single magnitude amag_start: the count (stop - start)/step has no finite value then.
std::vector<float> read_magnitudes(RecordReader& ctl, int imagflag) {
  skipcmnt(ctl);
  int nmag = 0;
  if (imagflag == 1) {
    return read_counted_list(ctl, nmag, kMaxMagnitudes, "magnitudes",
                             "nmag followed by nmag magnitudes", ListValues::magnitudes);
  }
  float amag_start = 0, damag = 0, amag_stop = 0;
  read_list(ctl, "amag_start, damag, amag_stop (evenly spaced magnitudes)",
            {amag_start, damag, amag_stop});
  check_count(nmag_in_range(amag_start, damag, amag_stop), kMaxMagnitudes, "magnitudes");
  return magnitude_range(amag_start, damag, amag_stop);
}

std::vector<float> read_distances(RecordReader& ctl, int irflag) {
  skipcmnt(ctl);
  int nr = 0;
  if (irflag != 0) {
    return read_counted_list(ctl, nr, kMaxDistances, "distances",
                             "nr followed by nr distances (Rjb, km)", ListValues::distances);
  }
  float r_start = 0, r_stop = 0;
  read_list(ctl, "nr, r_start, r_stop (log-spaced distances)", {nr, r_start, r_stop});
  if (r_start <= 0.0f) {
    stop_program(
        " r_start = 0.0, which is not allowed;  use a small nonzero number instead; QUITTING");
  }
  check_count(nr, kMaxDistances, "distances");
  return log_spaced(nr, r_start, r_stop, kRoundExponent);
}

// istressflag and the stresses: none read when the stress comes from the params file (one
// pass of the stress loop), a log-spaced range for 0, a list otherwise.
StressList read_stresses(std::ostream& sum, RecordReader& ctl) {
  StressList s;
  s.istressflag = read_ctl_value<int>(
      ctl, "istressflag (< 0 stress from the params file, 0 log-spaced, > 0 a list)");
  sum << '\n';
  write_fmt(sum, "A,1X,I4", " istressflag = ", s.istressflag);
  sum << "\n\n";
  if (s.from_params()) {
    s.nstress = 1;
    s.stress_in.assign(1, 0.0f);  // a placeholder: the stress fields keep the params values
    return s;
  }
  skipcmnt(ctl);
  if (s.istressflag == 0) {
    float stress_start = 0, stress_stop = 0;
    read_list(ctl, "nstress, stress_start, stress_stop (log-spaced stresses)",
              {s.nstress, stress_start, stress_stop});
    sum << '\n' << " log_spaced_stresses, nstress, stress_start, stress_stop:\n";
    write_free(sum, true, s.nstress, stress_start, stress_stop);
    sum << '\n';
    if (stress_start <= 0.0f) {
      stop_program(" stress_start <= 0.0, which is not allowed ; QUITTING");
    }
    check_count(s.nstress, kMaxStresses, "stresses");
    s.stress_in = log_spaced(s.nstress, stress_start, stress_stop, kRoundExponent);
  } else {
    s.stress_in = read_counted_list(ctl, s.nstress, kMaxStresses, "stresses",
                                    "nstress followed by nstress stresses (bars)");
    sum << '\n' << " nstress, (stress_in(istress), istress = 1, nstress):\n";
    write_free(sum, s.nstress, std::span<const float>(s.stress_in));
    sum << '\n';
  }
  return s;
}

}  // namespace

TracesweepControl read_tracesweep_control(Frame& frame, RecordReader& ctl) {
  TracesweepControl c;
  c.short_col = yes_flag(read_ctl_text(ctl, 80, "the column-form line (Y for short)"));
  c.col_tag = make_col_tag(read_ctl_text(ctl, 10, "the column tag"));
  c.damp = read_damping(ctl);

  c.iperflag = read_ctl_value<int>(ctl, "iperflag (0 log-spaced periods, otherwise a list)");
  c.per = read_periods(ctl, c.iperflag, c.nper);

  c.imagflag =
      read_ctl_value<int>(ctl, "imagflag (1 a list of magnitudes, otherwise a range)");
  c.amag_in = read_magnitudes(ctl, c.imagflag);

  // The kappa echo of this program starts with an empty line; the rest is the shared reader's.
  frame.summary() << '\n';
  c.kappas = read_kappas(frame.summary(), ctl, kRoundExponent);

  c.irflag = read_ctl_value<int>(ctl, "irflag (0 log-spaced distances, otherwise a list)");
  c.r_in = read_distances(ctl, c.irflag);

  c.depth = read_depth_term(frame.summary(), ctl);
  c.stresses = read_stresses(frame.summary(), ctl);
  return c;
}

void tracesweep_after_params(const Model& ps, std::ostream& sum, TracesweepControl& c) {
  if (c.kappas.from_params()) {
    c.kappas.nk0 = 1;
    c.kappas.k0_in.assign(1, ps.site_dimin_params.akappa);
    write_fmt(sum, "1X,A,1X,I3,1X,F6.4", " Obtain k0 from params file; nk0, k0 = ",
              c.kappas.nk0, c.kappas.k0_in[0]);
  }
  const StressList& s = c.stresses;
  write_fmt(sum, "A,1X,L1", " use_stress_from_params_file = ", s.from_params());
  if (s.from_params()) return;

  // Models 3 to 10 fix their corner frequencies without a stress parameter.
  const int numsource = ps.source_shape_params.numsource;
  if (numsource >= 3 && numsource <= 10) {
    stop_program(format_text("A,1X,I2,A", " Cannot specify stress for source number ",
                             numsource, "; QUITTING"));
  }
  if (s.istressflag != 0) {
    sum << " stressc /= 0.0, istressflag /= 0,  so stress_in has been entered from the control "
           "file.\n";
  }
  sum << '\n' << "   i    stress_in\n";
  for (int i = 0; i < static_cast<int>(s.stress_in.size()); ++i) {
    write_fmt(sum, "1X,I3,1X,ES12.5", i + 1, s.stress_in[static_cast<std::size_t>(i)]);
  }
  sum << '\n';
}

}  // namespace tremo
