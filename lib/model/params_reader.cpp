#include "model/params_reader.h"

#include <array>
#include <cmath>
#include <span>
#include <string>

#include "textio/fortran_format.h"
#include "textio/list_directed.h"
#include "textio/records.h"
#include "run/stop.h"
#include "textio/text.h"

namespace tremo {
namespace {

// Capacities of the tables of the model.
constexpr int kMaxSegments = static_cast<int>(GsprdParams{}.rlow.size());
constexpr int kMaxKnots = static_cast<int>(PathDurParams{}.rdur.size());
constexpr int kMaxAmps = static_cast<int>(SiteAmpParams{}.famp.size());
constexpr float kMaxZup = 1000.0f;

// The content of a text buffer after trim_c: leading blanks removed, tabs turned into blanks.
std::string trimmed_content(std::string buf) {
  const int n = trim_c(buf);
  return buf.substr(0, static_cast<std::size_t>(n));
}

// Stops when a count just read exceeds the capacity of the table it fills.
void check_capacity(const RecordReader& reader, const char* count_name, int count, int capacity,
                    const char* what) {
  if (count > capacity) {
    stop_input_error(reader, reader.line_number(),
                     std::string(count_name) + ", the number of " + what + ", at most " +
                         std::to_string(capacity),
                     "found " + std::to_string(count));
  }
}

// Stops unless a value just read lies above 0, as its physics needs: `expected` says which value
// and why.
void check_positive(const RecordReader& reader, float v, const std::string& expected) {
  if (!(v > 0.0f)) {
    stop_input_error(reader, reader.line_number(), expected, "found " + shortest_float(v));
  }
}

// "2 numbers for knot 3 of 7: rdur, dur"
std::string row_expectation(const char* values, const char* row, int i, int n,
                            const char* names) {
  return std::string(values) + " for " + row + " " + std::to_string(i) + " of " +
         std::to_string(n) + ": " + names;
}

void check_date(RecordReader& reader, const std::string& file_name) {
  skipcmnt(reader);
  std::string date;
  read_text_line(reader, date, 20, "the date line of the params file (02/25/21)");
  const std::string date_read = trimmed_content(date);
  if (date_read != kParamsFileDate) {
    stop_program(
        " The program is stopping because you are using an outdated *.params file.\n"
        " The parameters file you specified (" +
        file_name + ") has the date " + date_read + "\n  The proper date is " +
        std::string(kParamsFileDate));
  }
}

void read_source(Model& model, RecordReader& reader) {
  auto& c = model.const_params;
  skipcmnt(reader);
  read_list(reader, "5 numbers: rho, beta, prtitn, rtp, fs",
            {c.rho, c.beta, c.prtitn, c.rtp, c.fs});
  // The amplitude constant divides by rho beta^3, and the corner frequency scales with beta.
  check_positive(reader, c.rho, "rho, the density at the source (g/cm^3), above 0");
  check_positive(reader, c.beta, "beta, the shear-wave velocity at the source (km/s), above 0");

  auto& sh = model.source_shape_params;
  skipcmnt(reader);
  read_list(reader, "an integer and 4 numbers: numsource, pf_a, pd_a, pf_b, pd_b",
            {sh.numsource, sh.pf_a, sh.pd_a, sh.pf_b, sh.pd_b});

  auto& st = model.stress_specification_params;
  auto& sc = model.source_scale_params;
  skipcmnt(reader);
  read_list(reader,
            "an integer and 5 numbers: istress_model, scoeff01, scoeff02, scoeff03, scoeff04, "
            "scoeff05",
            {st.istress_model, st.scoeff01, st.scoeff02, st.scoeff03, st.scoeff04, st.scoeff05});
  derive_stress_scaling(model);

  skipcmnt(reader);
  read_list(reader, "6 numbers: c1_fa, c2_fa, amagc4fa, c1_eps, c2_eps, amagc4eps",
            {sc.c1_fa, sc.c2_fa, sc.amagc4fa, sc.c1_eps, sc.c2_eps, sc.amagc4eps});
  derive_source_model_values(model);
}

// The finite-fault factor h: log10 h is one line in M, two lines meeting at the hinge mh, two
// lines joined by a cubic over DeltaM centred on the hinge, a single-equation approximation of
// that (999), or Stafford's equation (1000).
void read_finite_fault(Model& model, RecordReader& reader) {
  auto& f = model.f_ff_params;
  skipcmnt(reader);
  read_list(reader,
            "2 integers and 5 numbers: iflag_f_ff, nlines_f_ff, c1_f_ff, c2_f_ff, c3_f_ff, "
            "c4_f_ff, dm_f_ff",
            {f.iflag_f_ff, f.nlines_f_ff, f.c1_f_ff, f.c2_f_ff, f.c3_f_ff, f.c4_f_ff, f.dm_f_ff});

  // The single-equation form divides by log10(DeltaM).
  if (f.nlines_f_ff == 999 && !finite_fault_delta_m_usable(f)) {
    stop_input_error(reader, reader.line_number(),
                     "DeltaM (dm_f_ff) above 0 and not 1 with nlines_f_ff 999, whose "
                     "single-equation form divides by log10(DeltaM)",
                     "found DeltaM = " + shortest_float(f.dm_f_ff));
  }
  if (!derive_finite_fault(f)) {
    stop_program(format_text("A,1X,I4,1X,A", " nlines_f_ff = ", f.nlines_f_ff,
                            "is not a valid entry; QUITTING!!!"));
  }
}

void read_spreading(Model& model, RecordReader& reader) {
  auto& g = model.gsprd_params;
  skipcmnt(reader);
  read_list(reader, "an integer: i_gsprd_option", {g.i_gsprd_option});
  if (g.i_gsprd_option < 0 || g.i_gsprd_option > 7) {
    stop_input_error(reader, reader.line_number(),
                     "i_gsprd_option from 0 to 7 (0 segmented, 1 to 5 frequency-dependent, 6 "
                     "and 7 the Stafford forms)",
                     "found " + std::to_string(g.i_gsprd_option));
  }

  auto& k = model.kzt_gsprd_params;
  skipcmnt(reader);
  read_list(reader,
            "6 numbers: r1_kzt_gsprd, pgsprd_r_le_r1_lf, pgsprd_r_le_r1_hf, pgsprd_r_gt_r1, "
            "ft1_kzt_gsprd, ft2_kzt_gsprd",
            {k.r1_kzt_gsprd, k.pgsprd_r_le_r1_lf, k.pgsprd_r_le_r1_hf, k.pgsprd_r_gt_r1,
             k.ft1_kzt_gsprd, k.ft2_kzt_gsprd});

  skipcmnt(reader);
  read_list(reader, "a number: r_ref", {g.r_ref});
  // nsegs and the spreading line(s) follow r_ref directly, without label lines.
  read_list(reader, "an integer: nsegs (on the line after r_ref)", {g.nsegs});

  auto& s = model.stafford_gsprd_params;
  switch (g.i_gsprd_option) {
    case 6:
      read_list(reader, "4 numbers: g1_gsprd, rt_gsprd, g2_gsprd, grat_gsprd",
                {s.g1_gsprd, s.rt_gsprd, s.g2_gsprd, s.grat_gsprd});
      derive_xi_gsprd(s);
      break;
    case 7:
      read_list(reader, "3 numbers: g1_gsprd, rt_gsprd, g2_gsprd",
                {s.g1_gsprd, s.rt_gsprd, s.g2_gsprd});
      break;
    default:
      check_capacity(reader, "nsegs", g.nsegs, kMaxSegments, "spreading segments");
      for (int i = 0; i < g.nsegs; ++i) {
        read_list(reader,
                  row_expectation("4 numbers", "segment", i + 1, g.nsegs, "rlow, a_s, b_s, m_s"),
                  {g.rlow[i], g.a_s[i], g.b_s[i], g.m_s[i]});
      }
  }
}

void read_attenuation_and_durations(Model& model, RecordReader& reader) {
  auto& q = model.q_params;
  skipcmnt(reader);
  read_list(reader, "9 numbers: fr1, Qr1, s1, ft1, ft2, fr2, qr2, s2, c_q",
            {q.fr1, q.Qr1, q.s1, q.ft1, q.ft2, q.fr2, q.qr2, q.s2, q.c_q});
  // t* = R/(Q c_q): Q and the velocity must lie above 0, and so must the reference frequencies
  // of the three-segment form, which Q scales from.
  if (q.fr1 < 0.0f) {
    check_positive(reader, q.Qr1, "Q0 (Qr1 of the magnitude-dependent Q) above 0");
  } else {
    check_positive(reader, q.fr1, "fr1, the first reference frequency of Q, above 0");
    check_positive(reader, q.Qr1, "Qr1, the Q at fr1, above 0");
    check_positive(reader, q.fr2, "fr2, the second reference frequency of Q, above 0");
    check_positive(reader, q.qr2, "qr2, the Q at fr2, above 0");
  }
  check_positive(reader, q.c_q, "c_q, the velocity of the attenuation term (km/s), above 0");

  auto& sd = model.source_dur_params;
  skipcmnt(reader);
  read_list(reader, "2 numbers: wt_fa, wt_fb", {sd.wt_fa, sd.wt_fb});

  auto& pd = model.path_dur_params;
  skipcmnt(reader);
  read_list(reader, "an integer: nknots", {pd.nknots});
  check_capacity(reader, "nknots", pd.nknots, kMaxKnots, "path-duration knots");
  for (int i = 0; i < pd.nknots; ++i) {
    read_list(reader, row_expectation("2 numbers", "knot", i + 1, pd.nknots, "rdur, dur"),
              {pd.rdur[i], pd.dur[i]});
  }
  read_list(reader, "a number: slope_last (on the line after the last knot)", {pd.slope_last});
}

void read_site_and_filters(Model& model, RecordReader& reader, std::ostream& notices) {
  auto& sa = model.site_amp_params;
  skipcmnt(reader);
  read_list(reader, "an integer: namps", {sa.namps});
  check_capacity(reader, "namps", sa.namps, kMaxAmps, "amplification points");
  for (int i = 0; i < sa.namps; ++i) {
    read_list(reader, row_expectation("2 numbers", "point", i + 1, sa.namps, "famp, amp"),
              {sa.famp[i], sa.amp[i]});
    // The spectrum interpolates the table linearly in f and in log10 amp: the frequencies
    // must rise and the amplifications be positive.
    if (sa.namps < 2) continue;
    const std::string point = "point " + std::to_string(i + 1) + " of " +
                              std::to_string(sa.namps);
    if (i > 0 && !(sa.famp[i] > sa.famp[i - 1])) {
      stop_input_error(reader, reader.line_number(),
                       "ascending frequencies: famp of " + point + " above the " +
                           shortest_float(sa.famp[i - 1]) + " Hz of the point before",
                       "found " + shortest_float(sa.famp[i]));
    }
    if (!(sa.amp[i] > 0.0f)) {
      stop_input_error(reader, reader.line_number(),
                       "a positive amplification (amp of " + point +
                           "; the table is interpolated in log10 amp)",
                       "found " + shortest_float(sa.amp[i]));
    }
  }

  auto& dm = model.site_dimin_params;
  skipcmnt(reader);
  read_list(reader, "4 numbers: fm, akappa, dkappadmag, amagkref",
            {dm.fm, dm.akappa, dm.dkappadmag, dm.amagkref});

  // The low-cut factor 1/(1 + (fcut/f)^nslope) takes slopes 4, 8, 12, ...: another slope is
  // taken down to the multiple of 4 below it (at least 4), with a notice. The order kept is
  // half the slope.
  auto& lc = model.lowcut_filter__params;
  int nslope = 0;
  skipcmnt(reader);
  read_list(reader, "a number and an integer: fcut, nslope", {lc.fcut, nslope});
  if (nslope < 4) {
    notices << " !!! nslope < 4; resetting it to 4\n";
    nslope = 4;
  } else {
    const int nadj = 4 * (nslope / 4);
    if (nadj != nslope) {
      notices << format_text("A,1X,I2", " !!! nslope not 4, 8, 12, etc; resetting to ", nadj)
              << '\n';
      nslope = nadj;
    }
  }
  lc.norder = nslope / 2;

  auto& hc = model.highcut_filter__params;
  skipcmnt(reader);
  read_list(reader, "an integer and 3 numbers: itype_hcfilt, fhc1, fhc2, eta_hcfilt",
            {hc.itype_hcfilt, hc.fhc1, hc.fhc2, hc.eta_hcfilt});
  if (hc.itype_hcfilt < 0 || hc.itype_hcfilt > 2) {
    stop_program(" ERROR: itype_hcfilt /= 0, 1, or 2; QUITTING!!");
  }
}

void read_rv_settings(Model& model, RecordReader& reader, bool td_flag) {
  auto& rv = model.rv;
  skipcmnt(reader);
  read_list(reader, "3 numbers and an integer: zup, eps_int, amp_cutoff, osc_crrctn",
            {rv.zup, rv.eps_int, rv.amp_cutoff, rv.osc_crrctn});
  // Only the RV programs use the oscillator correction; any other value would leave their rms
  // duration undefined.
  if (!td_flag && (rv.osc_crrctn < 0 || rv.osc_crrctn > 5)) {
    stop_input_error(reader, reader.line_number(), "osc_crrctn from 0 to 5",
                     "found " + std::to_string(rv.osc_crrctn));
  }
  // The peak-factor integral lowers zup in steps of 0.1 while its integrand vanishes there
  // (beyond z of about 6): a far larger zup only costs steps, and from about 2e6 on a step no
  // longer changes it.
  if (!td_flag && !(rv.eps_int > 0.0f)) {
    stop_input_error(reader, reader.line_number(),
                     "eps_int, the relative accuracy of the moment integrals, above 0",
                     "found " + shortest_float(rv.eps_int));
  }
  if (!td_flag && rv.zup > kMaxZup) {
    stop_input_error(reader, reader.line_number(),
                     "zup, the upper limit of the peak-factor integral, at most " +
                         shortest_float(kMaxZup),
                     "found " + shortest_float(rv.zup));
  }

  auto& t = model.trms4osc_files;
  skipcmnt(reader);
  read_name_line(reader, t.trms4osc_wna_file, 200, "the name of the WNA Trms4osc coefficient file");
  trim_c(t.trms4osc_wna_file);
  skipcmnt(reader);
  read_name_line(reader, t.trms4osc_ena_file, 200, "the name of the ENA Trms4osc coefficient file");
  trim_c(t.trms4osc_ena_file);
}

void read_td_settings(Model& model, RecordReader& reader) {
  auto& w = model.wind_params;
  skipcmnt(reader);
  read_list(reader,
            "an integer and 5 numbers: indxwind, taper, eps_w, eta_w, f_tb2te, f_te_xtnd",
            {w.indxwind, w.taper, w.eps_w, w.eta_w, w.f_tb2te, w.f_te_xtnd});
  auto& td = model.tdsim_params;
  skipcmnt(reader);
  read_list(reader, "4 numbers and 2 integers: dur_fctr, dt, tshift, seed, nsims, iran_type",
            {td.dur_fctr, td.dt, td.tshift, td.seed, td.nsims, td.iran_type});
}

// Reads the next record as a header line that is not used.
void skip_header_line(RecordReader& reader, const char* what) {
  std::string line;
  if (!reader.next(line)) {
    stop_input_error(reader, reader.line_number() + 1, what, "end of file");
  }
}

// One point of a Trms4osc table: on the grid of the points before it (the magnitude of its
// column, the distance of its row, both ascending), and with coefficients the duration equation
// and the ratios have a value for.
void check_trms4osc_point(const RecordReader& reader, const Kw12OscPars& pars, int i, int j,
                          float m, float r, const std::array<float, 9>& c,
                          const std::string& point) {
  auto refuse = [&](const std::string& expected, float found) {
    stop_input_error(reader, reader.line_number(), expected + " (" + point + ")",
                     "found " + shortest_float(found));
  };
  if (i > 0 && m != pars.m4kw12osc[j]) {
    refuse("M = " + shortest_float(pars.m4kw12osc[j]) +
               ", the magnitude of this column in the first distance's lines",
           m);
  }
  if (i == 0 && j > 0 && !(m > pars.m4kw12osc[j - 1])) {
    refuse("magnitudes ascending: M above the " + shortest_float(pars.m4kw12osc[j - 1]) +
               " of the line before",
           m);
  }
  const float logr = static_cast<float>(std::log10(static_cast<double>(r)));
  if (!(r > 0.0f)) refuse("R, a distance (km) above 0", r);
  if (j > 0 && logr != pars.logr4kw12osc[i]) {
    refuse("the R of the first line of this distance", r);
  }
  if (j == 0 && i > 0 && !(logr > pars.logr4kw12osc[i - 1])) {
    refuse("distances ascending: R above that of the distance before", r);
  }
  // c1 = c2 = 0 marks a point without coefficients; otherwise the duration ratio needs c1 > 0.
  const bool empty = c[0] == 0.0f && c[1] == 0.0f;
  if (!empty && !(c[0] > 0.0f)) refuse("c1 above 0 (or c1 = c2 = 0 for no coefficients)", c[0]);
  // The exponents c3, c6, c7: a power beyond 100 overflows single precision for any base
  // above 2.4; fitted tables hold exponents of a few units.
  constexpr float kMaxExponent = 100.0f;
  static constexpr const char* kNames[9] = {"c1", "c2", "c3", "c4", "c5", "c6", "c7", "c8", "c9"};
  for (int k : {2, 5, 6}) {
    if (!(std::fabs(c[k]) <= kMaxExponent)) {
      refuse(std::string(kNames[k]) + ", an exponent, from -100 to 100", c[k]);
    }
  }
  // c4 scales the damping term and c5 the denominator 1 + c5 x^c6: neither below 0. The TD/RV
  // ratios c8, c9 are above 0, or 0 for no ratio.
  for (int k : {3, 4, 7, 8}) {
    if (!(c[k] >= 0.0f)) refuse(std::string(kNames[k]) + " of 0 or more", c[k]);
  }
}

}  // namespace

void derive_stress_scaling(Model& model) {
  auto& st = model.stress_specification_params;
  auto& sc = model.source_scale_params;
  // Stress model 1: a stress at a reference magnitude with a constant log-slope, and the Joyner
  // corner ratio, taken straight from the coefficients.
  if (st.istress_model == 1) {
    st.stressc = st.scoeff01;
    st.stress_slope = st.scoeff02;
    sc.amagc = st.scoeff03;
    sc.fbdfa = st.scoeff04;
  }
}

void derive_source_model_values(Model& model) {
  const int numsource = model.source_shape_params.numsource;
  auto& st = model.stress_specification_params;
  auto& sc = model.source_scale_params;
  // Generalized additive two-corner model: below mag4eps1 = -c1_eps/c2_eps the source has a
  // single corner (eps = 1); when eps does not vary with M, -9.9 lies below any magnitude.
  if (numsource == 12) {
    sc.mag4eps1 = (sc.c2_eps == 0.0f)
                      ? -9.9f
                      : static_cast<float>(-static_cast<double>(sc.c1_eps) / sc.c2_eps);
  }
  // Source models 3..10 fix their corners without a stress parameter.
  if (numsource >= 3 && numsource <= 10) {
    st.stressc = 0.0f;
    st.stress_slope = 0.0f;
  }
}

bool finite_fault_delta_m_usable(const FffParams& f) {
  return f.dm_f_ff > 0.0f && f.dm_f_ff != 1.0f;
}

bool derive_finite_fault(FffParams& f) {
  f.m1t_f_ff = f.m2t_f_ff = 0.0f;
  f.c0t_f_ff = f.c1t_f_ff = f.c2t_f_ff = f.c3t_f_ff = 0.0f;
  const double c1 = f.c1_f_ff, c2 = f.c2_f_ff, c3 = f.c3_f_ff, c4 = f.c4_f_ff;
  const double dm = f.dm_f_ff;
  auto hinge = [&] { return static_cast<float>((c1 - c3) / (c4 - c2)); };

  switch (f.nlines_f_ff) {
    case 0:
      f.mh_f_ff = 0.0f;
      return true;
    case 1:
      f.mh_f_ff = 99.9f;  // one line: the hinge lies beyond any magnitude
      return true;
    case 2:
      f.mh_f_ff = hinge();
      return true;
    case 3: {
      f.mh_f_ff = hinge();
      f.m1t_f_ff = static_cast<float>(f.mh_f_ff - dm / 2.0);
      f.m2t_f_ff = static_cast<float>(f.mh_f_ff + dm / 2.0);
      // Cubic in x = M - m1t with the value and slope of the first line at x = 0 and of the
      // second line at x = DeltaM.
      const float y1 = static_cast<float>(c1 + c2 * f.m1t_f_ff);
      const float y2 = static_cast<float>(c3 + c4 * f.m2t_f_ff);
      const float dy = y2 - y1;
      f.c0t_f_ff = y1;
      f.c1t_f_ff = f.c2_f_ff;
      f.c2t_f_ff = static_cast<float>(3.0 * dy / (dm * dm) - (2.0 * c2 + c4) / dm);
      f.c3t_f_ff = static_cast<float>((c2 + c4) / (dm * dm) - 2.0 * dy / (dm * dm * dm));
      return true;
    }
    case 999:
      f.mh_f_ff = hinge();
      f.m1t_f_ff = f.dm_f_ff;  // the single-equation form takes DeltaM from m1t
      return true;
    case 1000:
      f.mh_f_ff = f.dm_f_ff;  // Stafford's h_e
      return true;
    default:
      return false;
  }
}

void derive_xi_gsprd(StaffordGsprdParams& s) {
  // Sharpness of the transition between the near- and far-source exponents.
  s.xi_gsprd =
      static_cast<float>((static_cast<double>(s.g2_gsprd) - s.g1_gsprd) * std::log(2.0) /
                         std::log(static_cast<double>(s.grat_gsprd)));
}

void read_trms4osc_file(std::string_view region, const std::string& file_name,
                        Kw12OscPars& pars) {
  if (!file_exists(file_name)) {
    stop_program(" ******* " + std::string(region) + " Trms4Osc Coefficient file " + file_name +
                 " DOES NOT EXIST, QUIT!!!!!!!");
  }
  RecordReader reader;
  if (!reader.open(file_name)) {
    stop_program(" Error opening file \"" + file_name + "\": the " + std::string(region) +
                 " Trms4osc coefficient file cannot be read; QUITTING");
  }
  pars = Kw12OscPars{};
  skip_header_line(reader, "the first header line of the Trms4osc file");
  skip_header_line(reader, "the second header line of the Trms4osc file");
  read_list(reader, "2 integers: the numbers of magnitudes and of distances",
            {pars.nm4kw12osc, pars.nr4kw12osc});
  const int max_m = static_cast<int>(pars.m4kw12osc.size());
  const int max_r = static_cast<int>(pars.logr4kw12osc.size());
  // A cell of the table needs two magnitudes and two distances.
  if (pars.nm4kw12osc < 2 || pars.nm4kw12osc > max_m || pars.nr4kw12osc < 2 ||
      pars.nr4kw12osc > max_r) {
    stop_input_error(reader, reader.line_number(),
                     "the numbers of magnitudes (2 to " + std::to_string(max_m) +
                         ") and of distances (2 to " + std::to_string(max_r) + ")",
                     "found " + std::to_string(pars.nm4kw12osc) + " " +
                         std::to_string(pars.nr4kw12osc));
  }
  skip_header_line(reader, "the column headings of the Trms4osc file");

  // One line per table point, the magnitude index running fastest.
  for (int i = 0; i < pars.nr4kw12osc; ++i) {
    for (int j = 0; j < pars.nm4kw12osc; ++j) {
      float m = 0, r = 0;
      std::array<float, 9> coef{};
      const std::string point = "distance " + std::to_string(i + 1) + " of " +
                                std::to_string(pars.nr4kw12osc) + ", magnitude " +
                                std::to_string(j + 1) + " of " +
                                std::to_string(pars.nm4kw12osc);
      read_list(reader, "11 numbers: M, R, c1..c9 for " + point,
                {m, r, std::span<float>(coef)});
      check_trms4osc_point(reader, pars, i, j, m, r, coef, point);
      pars.m4kw12osc[j] = m;
      pars.logr4kw12osc[i] = static_cast<float>(std::log10(static_cast<double>(r)));
      for (int k = 0; k < 9; ++k) pars.c[k][j][i] = coef[k];
    }
  }
}

void get_params(Model& model, const std::string& params_file_name, bool td_flag,
                std::ostream& notices) {
  const std::string file_name = trimmed_content(params_file_name);
  RecordReader reader;
  if (!reader.open(file_name)) {
    stop_program(" Error opening file \"" + file_name +
                 "\": the params file does not exist or cannot be read; QUITTING");
  }
  read_params(model, reader, td_flag, notices);
}

void read_params(Model& model, RecordReader& reader, bool td_flag, std::ostream& notices) {
  check_date(reader, reader.name());
  skipcmnt(reader);
  read_text_line(reader, model.title.title, 70, "the title line");
  read_source(model, reader);
  read_finite_fault(model, reader);
  read_spreading(model, reader);
  read_attenuation_and_durations(model, reader);
  read_site_and_filters(model, reader, notices);
  read_rv_settings(model, reader, td_flag);

  // The tables the oscillator correction uses: 3 the WNA table, 4 the ENA table, 5 both (a
  // missing table is named as the one the option needs).
  const int osc = model.rv.osc_crrctn;
  if (!td_flag && (osc == 3 || osc == 5)) {
    read_trms4osc_file("WNA", trimmed_content(model.trms4osc_files.trms4osc_wna_file),
                       model.kw12wna_pars);
  }
  if (!td_flag && (osc == 4 || osc == 5)) {
    read_trms4osc_file("ENA", trimmed_content(model.trms4osc_files.trms4osc_ena_file),
                       model.kw12ena_pars);
  }
  if (td_flag) read_td_settings(model, reader);
}

}  // namespace tremo
