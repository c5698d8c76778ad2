/*
 * Prints a loaded model as labelled text, one group of parameters after another. write_params is
 * the entry point and calls one helper per group; each helper takes the const Model and writes
 * straight to the stream, so the order of the calls is the order of the output. The helpers keep
 * no state and compute almost nothing: values that the reader derived or adjusted appear in their
 * final form. The model must therefore be read, and its derivations run, before the echo. Labels
 * and Fortran-style formats are separate literals, so a changed value list needs both changed with
 * it.
 */
#include "model/params_echo.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

#include "textio/fortran_format.h"
#include "textio/list_directed.h"
#include "textio/text.h"

namespace tremo {

namespace {

void text_line(std::ostream& out, std::string_view text) { out << text << '\n'; }

// Number of table rows to echo: the count read, kept within the table's capacity (the reader
// rejects larger counts; a hand-filled set must not make the echo read past a table).
int count_within(int count, std::size_t capacity) {
  // The capacity is cast to int, not the count to size_t, so a negative count stays negative and
  // the callers' loops run zero times. With a capacity of 10, a count of 12 gives 10 and a count
  // of -1 stays -1.
  return std::min(count, static_cast<int>(capacity));
}

// The list holds views, not copies, so a string built at run time must stay alive until the call
// returns. Line breaks inside a label's source text are only adjacent literals being joined; each
// comma starts a new output line.
void text_lines(std::ostream& out, std::initializer_list<std::string_view> lines) {
  for (auto line : lines) text_line(out, line);
}

void echo_source(const Model& model, std::ostream& out) {
  const auto& c = model.const_params;
  text_line(out, " !rho, beta, prtitn, rtp, fs:");
  write_fmt(out, "2X,F5.2,1X,F5.2,1X,F5.3,1X,F4.2,1X,F4.2", c.rho, c.beta, c.prtitn, c.rtp, c.fs);

  const auto& sh = model.source_shape_params;
  text_lines(out, {
      " !spectral shape: source number, pf_a, pd_a, pf_b, pd_b",
      " !  (1=Single Corner;2=Joyner;3=A93;...;8=Jena;9=AS00;10=A05;11=Generalized "
      "multiplicative 2-corner; 12=Generalized additive 2-corner)",
      " !  pf, pd (1-corner spectrum = 1/(1+(f/fc)**pf)**pd; 0.0 otherwise)",
      " !  (usual model: pf=2.0,pd=1.0; Butterworth: pf=4.0,pd=0.5)",
      " !  (Note: power of high freq decay --> pf*pd)",
      " !  NOTE: see a params file for more complete description of parameters",
  });
  write_fmt(out, "2X,I2,4(1X,F4.2)", sh.numsource, sh.pf_a, sh.pd_a, sh.pf_b, sh.pd_b);

  const auto& st = model.stress_specification_params;
  text_line(out,
            " ! stress specification:  istress_model, scoeff01, scoeff02, scoeff03, scoeff04, "
            "scoeff05");
  text_line(out, " !  (see params file for meaning of params)");
  // These are the coefficients as read. The stressc and stress_slope that derive_stress_scaling
  // sets from them for model 1 are not echoed.
  write_fmt(out, "1X,I2,5(1X,ES11.4)", st.istress_model, st.scoeff01, st.scoeff02, st.scoeff03,
            st.scoeff04, st.scoeff05);

  const auto& sc = model.source_scale_params;
  text_lines(out, {
      " ! spectral scaling:  c1_fa, c2_fa, amagc4fa, c1_eps, c2_eps, amagc4eps, mag4eps1",
      " !  (fbdfa, amagc for Joyner model, usually 4.0, 7.0)",
      " !  (not used for srce 3, but placeholders still needed)",
      " !  NOTE: see ofr.params for more complete description of parameters",
  });
  // mag4eps1 is the one value here that does not come from the file. For numsource 12 it is
  // -c1_eps/c2_eps, so c1_eps = 2.0 and c2_eps = -0.5 give 4.0, and it is -9.9 when c2_eps is 0.
  // For other sources the reader does not set it.
  write_fmt(out, "2(1X,ES10.3),1X,F5.2,2(1X,ES10.3),1X,F5.2,F5.2", sc.c1_fa, sc.c2_fa,
            sc.amagc4fa, sc.c1_eps, sc.c2_eps, sc.amagc4eps, sc.mag4eps1);
}

void echo_finite_fault(const Model& model, std::ostream& out) {
  // Built apart from the list because it splices in kFiniteFaultNote; as a named local it outlives
  // the views that text_lines receives.
  const std::string nlines_999 =
      std::string(" !    If nlines = 999, uses a single equation approximation of the nlines=3 "
                  "spreading function, as discussed in ") +
      kFiniteFaultNote + " (a note distributed with TREMO)";
  text_lines(out, {
      " !",
      " !finite_fault factor specification:",
      "DeltaM (0 0 0 0 0 0 0 if a finite-fault factor is not to be used)",
      " !",
      "",
      " !    If iflag_f_ff = 1: rps = sqrt(r^2 + f_ff^2))",
      " !    If iflag_f_ff = 2: rps =  r + f_ff",
      " !   Use rps in the calculations (this variable is called rmod in the code; it should be "
      "changed to rps to",
      " !   reflect my current preferred terminology.  I do not have time to do this now).",
      " !  Specification of the finite-fault factor h:",
      " !    If nlines = 1",
      " !      log10(f_ff) = c1 + c2*amag",
      " !    If nlines = 2",
      " !      log10(f_ff) = c1 + c2*amag  for amag<Mh",
      " !      log10(f_ff) = c3 + c4*amag  for amag>=Mh",
      " !      where Mh is determined by the intersection of the two lines",
      " !      (this is computed in the program)",
      " !    If nlines = 3",
      " !      log10(f_ff) = c1 + c2*amag  for amag<Mh-DeltaM/2",
      " !      log10(f_ff) = c3 + c4*amag  for amag>=Mh+DeltaM/2",
      " !      log10(f_ff) given by a cubic in amag between the two lines (this",
      " !        produces a smooth transition over the magnitude range DeltaM",
      nlines_999,
      " !    If nlines = 1000, implements Staffords equation, with h_a = c1, h_b = c2, h_g = c3, "
      "h_d = c4, and h_e = DeltaM",
  });
  const auto& ff = model.f_ff_params;
  write_free(out, ff.iflag_f_ff, ff.nlines_f_ff, ff.c1_f_ff, ff.c2_f_ff, ff.c3_f_ff, ff.c4_f_ff,
             ff.dm_f_ff);
  // Set by derive_finite_fault, with meanings that depend on nlines_f_ff. For 3, c1 = -2, c2 =
  // 0.5, c3 = 1, c4 = 0 and DeltaM = 1 give a hinge of (-2 - 1)/(0 - 0.5) = 6 and a transition
  // from 5.5 to 6.5. For 1 the hinge is 99.9; for 999 m1t holds DeltaM; for 1000 mh holds DeltaM.
  write_fmt(out, "4X,A,3(1X,F5.2)", " mh_f_ff, m1t_f_ff, m2t_f_ff = ", ff.mh_f_ff, ff.m1t_f_ff,
            ff.m2t_f_ff);
  // Coefficients of the cubic in M - m1t that joins the two lines. They are nonzero only for
  // nlines_f_ff = 3, since derive_finite_fault clears them first for the other forms.
  write_fmt(out, "4X,A,4(1X,ES10.3)", " c0t_f_ff, c1t_f_ff, c2t_f_ff, c3t_f_ff = ", ff.c0t_f_ff,
            ff.c1t_f_ff, ff.c2t_f_ff, ff.c3t_f_ff);
}

void echo_spreading(const Model& model, std::ostream& out) {
  const auto& g = model.gsprd_params;
  write_fmt(out, "1X,A,1X,I1", "i_gsprd_option = ", g.i_gsprd_option);
  const auto& k = model.kzt_gsprd_params;
  write_fmt(out, "1X,A",
            " r1_kzt_gsprd, pgsprd_r_le_r1_lf, pgsprd_r_le_r1_hf, pgsprd_r_gt_r1, "
            "ft1_kzt_gsprd, ft2_kzt_gsprd = ");
  // Written for every option, because the reader takes this line from the file whatever
  // i_gsprd_option is.
  write_fmt(out, "1X,F6.2,5(1X,F5.2)", k.r1_kzt_gsprd, k.pgsprd_r_le_r1_lf, k.pgsprd_r_le_r1_hf,
            k.pgsprd_r_gt_r1, k.ft1_kzt_gsprd, k.ft2_kzt_gsprd);

  const auto& s = model.stafford_gsprd_params;
  // The cases must split the options as read_spreading does, since it fills only the fields of the
  // chosen form. nsegs is read for options 6 and 7 too, but is echoed only with the segment table.
  switch (g.i_gsprd_option) {
    case 6:
      text_line(out,
                " gsprd: r_ref, g1_gsprd, rt_gsprd, g2_gsprd, grat_gsprd, xi_gsprd  (Usually set "
                "r_ref = 1.0 km)");
      write_fmt(out, "2X,F7.3", g.r_ref);
      // xi_gsprd is derived, not read: (g2 - g1) ln 2 / ln(grat). With g1 = 1, g2 = 0.5 and grat =
      // 2 it is -0.5.
      write_fmt(out, "4(1X,4X,F6.2)", s.g1_gsprd, s.rt_gsprd, s.g2_gsprd, s.grat_gsprd,
                s.xi_gsprd);
      break;
    case 7:
      text_line(out,
                " gsprd: r_ref, g1_gsprd, rt_gsprd, gf_gsprd  (Usually set r_ref = 1.0 km)");
      write_fmt(out, "2X,F7.3", g.r_ref);
      // The value under the label gf_gsprd is g2_gsprd, the third number the reader takes for this
      // option. grat_gsprd and xi_gsprd are left out because option 7 neither reads nor derives
      // them.
      write_fmt(out, "4(1X,4X,F6.2)", s.g1_gsprd, s.rt_gsprd, s.g2_gsprd);
      break;
    default:
      text_line(out,
                " gsprd: r_ref, nsegs, (rlow(i), a_s, b_s, m_s(i))  (Usually set r_ref = 1.0 km)");
      write_fmt(out, "2X,F6.2", g.r_ref);
      write_fmt(out, "2X,I3", g.nsegs);
      for (int i = 0; i < count_within(g.nsegs, g.rlow.size()); ++i) {
        write_fmt(out, "2X,F7.2,1X,ES10.3,1X,ES10.3,1X,F4.2", g.rlow[i], g.a_s[i], g.b_s[i],
                  g.m_s[i]);
      }
      break;
  }
}

void echo_q(const Model& model, std::ostream& out) {
  const auto& q = model.q_params;
  // The sign of fr1 selects the form, by the same test the reader uses for its checks. The file
  // holds nine numbers either way; in the negative case fr2, qr2 and s2 are read but not echoed.
  if (q.fr1 < 0.0f) {
    // Magnitude-dependent form: Q0, eta_a, eta_b, eta_g sit in Qr1, s1, ft1, ft2.
    text_line(out, " q: fr1, Q0, eta_a, eta_b, eta_g, c_q");
    write_fmt(out, "1X,F6.4,1X,F7.2,3(1X,F6.4),1X,F4.2", q.fr1, q.Qr1, q.s1, q.ft1, q.ft2, q.c_q);
  } else {
    text_line(out, " q: fr1, Qr1, s1, ft1, ft2, fr2, qr2, s2, c_q");
    write_fmt(out, "2X,F7.3,1X,F7.2,1X,F6.3,3(1X,F7.3),1X,F7.2,1X,F6.3,1X,F4.2", q.fr1, q.Qr1,
              q.s1, q.ft1, q.ft2, q.fr2, q.qr2, q.s2, q.c_q);
  }
}

void echo_durations_site_filters(const Model& model, std::ostream& out) {
  const auto& sd = model.source_dur_params;
  text_line(out, " source duration: weights of 1/fa, 1/fb");
  write_fmt(out, "2X,F4.2,1X,F4.2", sd.wt_fa, sd.wt_fb);

  const auto& pd = model.path_dur_params;
  text_line(out, " path duration: nknots, (rdur(i), dur(i), slope of last segment");
  // The stored count is printed as it is; only the loop below is limited to the table size.
  write_fmt(out, "2X,I3", pd.nknots);
  for (int i = 0; i < count_within(pd.nknots, pd.rdur.size()); ++i) write_fmt(out, "2X,F6.1,1X,F6.2", pd.rdur[i], pd.dur[i]);
  // Written even with no knots, as the reader expects this value after the knot lines in that case
  // too.
  write_fmt(out, "2X,ES10.3", pd.slope_last);

  const auto& sa = model.site_amp_params;
  text_line(out, " site amplification: namps, (famp(i), amp(i))");
  write_fmt(out, "2X,I3", sa.namps);
  for (int i = 0; i < count_within(sa.namps, sa.famp.size()); ++i) write_fmt(out, "2X,F7.3,1X,F6.3", sa.famp[i], sa.amp[i]);

  const auto& dm = model.site_dimin_params;
  text_line(out, " site diminution parameters: fm, akappa, dkappadmag, amagkref");
  write_fmt(out, "2X,F7.3,2(1X,ES10.3),1X,F4.2", dm.fm, dm.akappa, dm.dkappadmag, dm.amagkref);

  const auto& lc = model.lowcut_filter__params;
  text_line(out, " low-cut filter parameters: fcut, nslope");
  // The slope can differ from the one in the params file. The reader rounds it down to a multiple
  // of 4, at least 4, and stores half: 10 becomes 8, norder is 4 and 8 is printed.
  write_fmt(out, "2X,F7.3,1X,I2", lc.fcut, 2 * lc.norder);  // 2*norder is the adjusted nslope

  const auto& hc = model.highcut_filter__params;
  text_lines(out, {
      " high-cut filter parameters: ",
      "   itype_hcfilt",
      "     0=no high-cut filter (but the other parameters are needed as placeholders)",
      "     1=raised half cycle of cosine",
      "     2= quarter cycle of a cosine",
      "     fhc1, fhc2 (low and high frequency",
      "     eta_hcfilt (power of cosine)",
  });
  write_free(out, hc.itype_hcfilt, hc.fhc1, hc.fhc2, hc.eta_hcfilt);
}

void echo_rv(const Model& model, std::ostream& out) {
  const auto& rv = model.rv;
  text_line(out, " parameters for rv calcs: zup, eps_int, amp_cutoff, osc_crrctn");
  write_fmt(out, "2X,F6.2,2(1X,ES10.3),1X,I2", rv.zup, rv.eps_int, rv.amp_cutoff, rv.osc_crrctn);
  // Options 3 to 5 are those for which read_params loads coefficient tables: 3 the WNA one, 4 the
  // ENA one, 5 both. Both names are printed for all three, so a name here does not show that its
  // table was loaded.
  if (rv.osc_crrctn >= 3 && rv.osc_crrctn <= 5) {
    const auto& files = model.trms4osc_files;
    text_line(out, " WNA Trms4osc coefficients from file " + trimmed(files.trms4osc_wna_file));
    text_line(out, " ENA Trms4osc coefficients from file " + trimmed(files.trms4osc_ena_file));
  }
}

void echo_td(const Model& model, std::ostream& out) {
  const auto& w = model.wind_params;
  text_line(out,
            " window params: indxwind(0=box,1=exp),  taper, eps_w, eta_w, f_tb2te, f_te_xtnd");
  write_fmt(out, "2X,I1,1X,F4.2,1X,F5.2,1X,F6.3,1X,F4.1,1X,F4.1", w.indxwind, w.taper, w.eps_w,
            w.eta_w, w.f_tb2te, w.f_te_xtnd);
  const auto& t = model.tdsim_params;
  text_line(out, " timing stuff: dur_fctr, dt, tshift, seed, nsims, iran_type");
  write_fmt(out, "2X,F4.2,1X,F6.4,1X,F6.2,1X,F6.1,1X,I4,1X,I1", t.dur_fctr, t.dt, t.tshift, t.seed,
            t.nsims, t.iran_type);
}

}  // namespace

void write_params(const Model& model, std::ostream& out, bool td_flag) {

  text_line(out, " !Title:");
  // The whole 70-character title buffer, trailing blanks kept, so the line is 74 characters.
  write_fmt(out, "4X,A", make_buf(model.title.title, 70));
  echo_source(model, out);
  echo_finite_fault(model, out);
  echo_spreading(model, out);
  echo_q(model, out);
  echo_durations_site_filters(model, out);
  // td_flag must match the flag the model was read with. read_params fills the window and timing
  // settings only when it is true, and checks the ranges of the random-vibration settings only
  // when it is false.
  if (td_flag) {
    echo_td(model, out);
  } else {
    echo_rv(model, out);
  }
}

}  // namespace tremo
