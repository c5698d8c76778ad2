/*
 * Reads the control values of an RV sweep and turns them into the value lists its loops run over.
 * One reader passes from helper to helper in the order of the file, so each must consume just its
 * own lines or the next one reads the wrong record. A flag before each quantity chooses between an
 * explicit list and values generated from a few numbers. Kappa and stress can also be left to the
 * params file; rv_after_params settles those once the model has been read.
 */
#include "common/rv_control.h"

#include <algorithm>
#include <span>

#include "common/damping.h"
#include "common/sweep_lists.h"
#include "textio/fortran_format.h"
#include "textio/list_directed.h"
#include "run/stop.h"
#include "textio/text.h"

namespace tremo {
namespace {

// A free-format line of a count and the values of a list.
void write_count_and_values(std::ostream& out, int n, const std::vector<float>& v) {
  // The length is clamped at both ends: a negative n would become a huge unsigned size, and an n
  // above v.size() would run past the data. With n = 5 and three values, the line holds 5 and
  // those three.
  write_free(out, n, std::span<const float>(v.data(), std::min<std::size_t>(v.size(),
                                                                         std::max(n, 0))));
}

}  // namespace

// Returns the periods and leaves their count in nper. An explicit list is returned as read, so
// add_pga_pgv has an effect only on log-spaced periods.
std::vector<float> read_periods(RecordReader& ctl, int iperflag, bool add_pga_pgv, int& nper) {
  skipcmnt(ctl);
  if (iperflag != 0) {
    return read_counted_list(ctl, nper, kMaxPeriods, "periods", "nper followed by nper periods");
  }
  float per_start = 0, per_stop = 0;
  read_list(ctl, "nper, per_start, per_stop (log-spaced periods)", {nper, per_start, per_stop});
  if (per_start <= 0.0f) {
    stop_program(" per_start <= 0.0, which is not allowed for log-spaced periods. QUITTING");
  }
  // The two extra entries count against the limit: 10 spaced periods are checked as 12. The check
  // comes before the list is built.
  check_count(add_pga_pgv ? nper + 2 : nper, kMaxPeriods, "periods");
  std::vector<float> spaced = log_spaced(nper, per_start, per_stop);
  if (!add_pga_pgv) return spaced;
  // PGV (period -1) and PGA (period 0) in front of the oscillators.
  std::vector<float> per{-1.0f, 0.0f};
  per.insert(per.end(), spaced.begin(), spaced.end());
  // Keeps nper in step with the longer list, as the caller uses it as the count.
  nper += 2;
  return per;
}

KappaList read_kappas(std::ostream& sum, RecordReader& ctl, bool round_exponent) {
  KappaList k;
  k.ik0flag = read_ctl_value<int>(
      ctl, "ik0flag (< 0 kappa from the params file, 0 log-spaced kappas, > 0 a list)");
  write_fmt(sum, "A,1X,I4", " ik0flag = ", k.ik0flag);
  sum << '\n';
  // Comment lines are passed before the branch, so that the skip for a negative flag drops the
  // value line itself and not a comment above it.
  skipcmnt(ctl);
  if (k.ik0flag < 0) {
    // The kappa comes from the params file; its control line is not read.
    k.nk0 = 1;
    // A placeholder that gives the kappa loop its one pass; rv_after_params overwrites it with the
    // model's akappa.
    k.k0_in.assign(1, 0.0f);
    skip(ctl, 1);
  } else if (k.ik0flag > 0) {
    k.k0_in = read_counted_list(ctl, k.nk0, kMaxKappas, "kappas", "nk0 followed by nk0 kappas");
    sum << '\n' << " nk0, (k0_in(ik0), ik0 = 1, nk0):\n";
    write_count_and_values(sum, k.nk0, k.k0_in);
    sum << '\n';
  } else {
    float k0_start = 0, k0_stop = 0;
    read_list(ctl, "nk0, k0_start, k0_stop (log-spaced kappas)", {k.nk0, k0_start, k0_stop});
    sum << '\n' << " log_spaced_k0, nk0, k0_start, k0_stop:\n";
    // Echoed ahead of the checks, so the summary already shows the rejected numbers if one of them
    // stops the run.
    write_free(sum, true, k.nk0, k0_start, k0_stop);
    if (k0_start <= 0.0f) stop_program(" k0_start <= 0.0, which is not allowed ; QUITTING");
    check_count(k.nk0, kMaxKappas, "kappas");
    k.k0_in = log_spaced(k.nk0, k0_start, k0_stop, round_exponent);
  }
  return k;
}

StressList read_stresses(std::ostream& sum, RecordReader& ctl, RvEchoes echoes) {
  StressList s;
  s.istressflag = read_ctl_value<int>(
      ctl, "istressflag (< 0 stress from the params file, 0 log-spaced, > 0 a list)");
  skipcmnt(ctl);
  // Unlike a negative ik0flag, this branch skips no value line: the reader stays at the next
  // record that is not a comment. In read_sweep_control nothing is read after the stresses.
  if (s.istressflag < 0) {
    // One pass of the stress loop with the params-file stress; the entry only marks it.
    s.nstress = 1;
    s.stress_in.assign(1, echoes == RvEchoes::qdraw ? 0.0f : -99.9f);
    if (echoes != RvEchoes::qdraw) {
      sum << '\n' << " DEBUG: In read ctl, istressflag, nstress:\n";
      write_free(sum, s.istressflag, 1);
      sum << '\n';
    }
  } else if (s.istressflag == 0) {
    float stress_start = 0, stress_stop = 0;
    read_list(ctl, "nstress, stress_start, stress_stop (log-spaced stresses)",
              {s.nstress, stress_start, stress_stop});
    if (echoes == RvEchoes::peaksweep) {
      sum << '\n' << " log_spaced_stresses, nstress, stress_start, stress_stop:\n";
      write_free(sum, true, s.nstress, stress_start, stress_stop);
      sum << '\n';
    } else if (echoes == RvEchoes::peakpairs) {
      sum << " nstress, stress_start, stress_stop=\n";
      write_free(sum, s.nstress, stress_start, stress_stop);
    }
    if (stress_start <= 0.0f) {
      stop_program(" stress_start <= 0.0, which is not allowed ; QUITTING");
    }
    check_count(s.nstress, kMaxStresses, "stresses");
    s.stress_in = log_spaced(s.nstress, stress_start, stress_stop);
  } else {
    s.stress_in = read_counted_list(ctl, s.nstress, kMaxStresses, "stresses",
                                    "nstress followed by nstress stresses");
    sum << '\n' << " DEBUG: nstress, stress_in:\n";
    // Each line repeats the count before one stress, so stresses 50, 100 and 200 give three lines
    // that all begin with 3.
    for (int i = 0; i < s.nstress; ++i) write_free(sum, s.nstress, s.stress_in[i]);
    sum << '\n';
  }
  return s;
}

// The statements follow the line order of the control file, so moving one changes which record it
// reads. Kappas, depth term and stresses write their own echoes in the summary as they are read.
SweepControl read_sweep_control(Frame& frame, RecordReader& ctl, RvEchoes echoes) {
  std::ostream& sum = frame.summary();
  SweepControl c;

  c.short_col = yes_flag(read_ctl_text(ctl, 200, "the short-column flag (Y or N)"));
  // The tag is padded on the left with underscores or cut to four characters: "M1" gives "__M1"
  // and "case12" gives "case".
  c.col_tag = make_col_tag(read_ctl_text(ctl, 10, "the column tag"));
  c.damp = read_damping(ctl);
  c.loop_order = read_ctl_text(ctl, 10, "the loop order");
  // Lower-case level letters are accepted this way: "ktmrs" becomes "KTMRS".
  upstr(c.loop_order);

  c.iperflag = read_ctl_value<int>(ctl, "iperflag (0 log-spaced periods, otherwise a list)");
  c.add_pga_pgv = yes_flag(read_ctl_text(ctl, 200, "the add-PGA-and-PGV flag (Y or N)"));
  c.per_in = read_periods(ctl, c.iperflag, c.add_pga_pgv, c.nper);

  c.imagflag =
      read_ctl_value<int>(ctl, "imagflag (1 a list of magnitudes, otherwise a range)");
  skipcmnt(ctl);
  // Only the value 1 selects a list here, whereas iperflag and irflag take any nonzero value as a
  // list; an imagflag of 2 reads a range.
  if (c.imagflag == 1) {
    c.amag_in = read_counted_list(ctl, c.nmag, kMaxMagnitudes, "magnitudes",
                                  "nmag followed by nmag magnitudes", ListValues::magnitudes);
  } else {
    float amag_start = 0, damag = 0, amag_stop = 0;
    read_list(ctl, "amag_start, damag, amag_stop", {amag_start, damag, amag_stop});
    c.nmag = nmag_in_range(amag_start, damag, amag_stop);
    // The count is worked out and checked first, so a tiny step that would give too many
    // magnitudes stops the run before the range is built.
    check_count(c.nmag, kMaxMagnitudes, "magnitudes");
    c.amag_in = magnitude_range(amag_start, damag, amag_stop);
  }
  sum << " nmag, amag_in(1:nmag) = \n";
  write_count_and_values(sum, c.nmag, c.amag_in);

  c.kappas = read_kappas(frame.summary(), ctl);

  c.irflag = read_ctl_value<int>(ctl, "irflag (0 log-spaced distances, otherwise a list)");
  skipcmnt(ctl);
  if (c.irflag != 0) {
    c.r_in = read_counted_list(ctl, c.nr, kMaxDistances, "distances",
                               "nr followed by nr distances", ListValues::distances);
  } else {
    float r_start = 0, r_stop = 0;
    read_list(ctl, "nr, r_start, r_stop (log-spaced distances)", {c.nr, r_start, r_stop});
    // Log spacing needs a start above zero, so negative distances stop here as well as zero.
    if (r_start <= 0.0f) {
      stop_program(
          " r_start = 0.0, which is not allowed;  use a small nonzero number instead; QUITTING");
    }
    check_count(c.nr, kMaxDistances, "distances");
    c.r_in = log_spaced(c.nr, r_start, r_stop);
  }

  c.depth = read_depth_term(frame.summary(), ctl);
  c.stresses = read_stresses(frame.summary(), ctl, echoes);
  return c;
}

// Call this after the params file has been read, since it takes kappa, source number and stress
// from the model. It may change kappas but only reads stresses, so a stress placeholder stays in
// the list and from_params() tells that it is not a real value.
void rv_after_params(const Model& model, std::ostream& sum, std::ostream& console,
                     KappaList& kappas, const StressList& stresses, RvEchoes echoes) {
  if (kappas.from_params()) {
    kappas.nk0 = 1;
    kappas.k0_in.assign(1, model.site_dimin_params.akappa);
    if (echoes != RvEchoes::qdraw) sum << '\n';
    write_fmt(sum, "1X,A,1X,I3,1X,F6.4", " Obtain k0 from params file; nk0, k0 = ", kappas.nk0,
              kappas.k0_in[0]);
  }

  const int numsource = model.source_shape_params.numsource;
  const float stressc = model.stress_specification_params.stressc;
  write_free(console, " After call get_params: numsource, stressc = ", numsource, stressc);
  sum << '\n' << " DEBUG: After call get_params: numsource, stressc = \n";
  write_free(sum, numsource, stressc);

  if (!stresses.from_params()) {
    sum << " DEBUG: nstress, stress_in:\n";
    for (int i = 0; i < stresses.nstress; ++i) {
      write_free(sum, stresses.nstress, stresses.stress_in[i]);
    }
  }
  sum << (echoes == RvEchoes::qdraw ? "\n" : "\n\n");
  write_fmt(sum, "A,1X,L1", " use_stress_from_params_file = ", stresses.from_params());

  if (!stresses.from_params()) {
    // Models 3 to 10 fix their corner frequencies without a stress parameter.
    if (numsource >= 3 && numsource <= 10) {
      stop_program(format_text("A,1X,I2,A", " Cannot specify stress for source number ",
                               numsource, "; QUITTING"));
    }
    // Log-spaced stresses (flag 0) go without this sentence but still get the numbered table
    // below.
    if (stresses.istressflag > 0) {
      sum << " stressc /= 0.0, istressflag /= 0,  so stress_in has been entered from the "
             "control file.\n";
    }
    sum << '\n' << "   i    stress_in\n";
    for (int i = 0; i < stresses.nstress; ++i) {
      write_fmt(sum, "1X,I3,1X,ES12.5", i + 1, stresses.stress_in[i]);
    }
    sum << '\n';
  }
}

}  // namespace tremo
