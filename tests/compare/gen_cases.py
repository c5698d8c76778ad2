#!/usr/bin/python3
"""Writes the configurations that compare_builds.sh runs with two builds.

    gen_cases.py EXAMPLES_DIR OUT_DIR

For every configuration it writes OUT_DIR/cases/ID/ (a copy of the examples folder with the
files of the configuration written over it or beside it), OUT_DIR/cases/ID.prog (the program
to run) and OUT_DIR/cases/ID.stdin (what is typed at the control-file prompt), and it lists the
identifiers in OUT_DIR/cases.list, one "ID PROGRAM" a line. The set depends only on this
script and the examples folder, so every run of the comparison uses the same configurations.

The configurations: every example as it stands; variants of the params file (source and stress
models, geometric spreading, Q forms, finite-fault factors, filters, oscillator corrections
with synthetic Trms4osc tables, durations, site tables, time-domain window and timing) run
with peaksweep, specsweep and tracesweep (and some with peakpairs and peaksweep_qdraw);
variants of each program's control file (loop orders, column layouts, value lists and
log-spaced ranges, depth terms, stress and kappa sources, tags, predictor kinds, comparison
and site-curve options); and inputs that stop a program with a message.
"""

import os
import shutil
import sys


def with_overrides(defaults, over):
    """The defaults with the values of `over` in their place; a name the defaults do not hold is a
    mistake in the configuration and stops the script."""
    for k in over:
        if k not in defaults:
            raise KeyError(k)
    return {**defaults, **over}


def labelled(c, items):
    """The lines of a control file: each label followed by its value, items (label, key)."""
    lines = []
    for label, key in items:
        lines += [label, c[key]]
    return lines


# The lines every RV and TD sweep control file begins with, after its first label line, and the
# depth-term and stress lines it ends with.
SWEEP_HEAD = [("!Summary file:", "sum"), ("!Title:", "title"), ("!Params file:", "params"),
              ("!Column file:", "col")]
SWEEP_TAIL = [("!case_h4rjb2rrup:", "case"), ("!fault_code:", "fault"),
              ("!m1, h1, c1, c2, c3, m2, h2:", "depth"), ("!istressflag:", "istressflag"),
              ("!Stresses:", "stresses")]

# ----------------------------------------------------------------------------------------------
# Params file


def params_text(**over):
    """A params file in the reader's layout; keyword arguments replace the defaults."""
    p = dict(
        date="02/25/21",
        title="WNA generic rock: 100 bars, 1/R to 40 km, R^-0.5 beyond, Q=180f^0.45",
        const=" 2.8  3.5  0.707  0.55  2.0",
        source=" 1  2.0  1.0  0.0  0.0",
        stress=" 1  100.0  0.0  7.0  4.0  0.0",
        twocorner=" 0.0  0.0  0.0  0.0  0.0  0.0",
        ff=" 1  1  -0.405  0.235  0.0  0.0  0.0",
        gsprd=" 0",
        kzt=" 40.0  -1.0  -1.0  -0.5  1.0  2.0",
        r_ref=" 1.0",
        nsegs=" 2",
        segs=["   1.0  -1.0  0.0  6.5", "  40.0  -0.5  0.0  6.5"],
        q=" 1.0  180.0  0.45  1.0  1.0  1.0  180.0  0.45  3.5",
        srcdur=" 1.0  0.0",
        pathdur=[" 1", "   0.0  0.0", " 0.05"],
        amps=[" 12", "   0.01  1.00", "   0.09  1.10", "   0.16  1.18", "   0.51  1.42",
              "   0.84  1.58", "   1.25  1.74", "   2.26  2.06", "   3.17  2.25", "   6.05  2.58",
              "  16.6   3.13", "  61.2   4.00", " 100.0   4.40"],
        dimin=" 0.0  0.04  0.0  6.0",
        lowcut=" 0.0  8",
        highcut=" 0  20.0  30.0  1.0",
        rv=" 10.0  1.0e-5  1.0e-3  2",
        wna="trms4osc_wna.txt",
        ena="trms4osc_ena.txt",
        window=" 1  0.05  0.2  0.05  2.0  1.0",
        timing=" 1.3  0.005  20.0  123.0  200  0",
        stop_after=None,  # cut the file after the named section (a truncated file)
    )
    p = with_overrides(p, over)
    sections = [
        ("date", ["!Params-file date:", p["date"]]),
        ("title", ["!Title:", p["title"]]),
        ("const", ["!rho, beta, prtitn, rtp, fs", p["const"]]),
        ("source", ["!numsource, pf_a, pd_a, pf_b, pd_b", p["source"]]),
        ("stress", ["!istress_model, scoeff01..scoeff05", p["stress"]]),
        ("twocorner", ["!c1_fa, c2_fa, amagc4fa, c1_eps, c2_eps, amagc4eps", p["twocorner"]]),
        ("ff", ["!iflag_f_ff, nlines_f_ff, c1, c2, c3, c4, DeltaM", p["ff"]]),
        ("gsprd", ["!Geometric spreading option", p["gsprd"]]),
        ("kzt", ["!Frequency-dependent spreading: r1, p_lf, p_hf, p_gt, ft1, ft2", p["kzt"]]),
        ("segs", ["!r_ref, then nsegs, then the segments (or the two-transition line)",
                  p["r_ref"], p["nsegs"]] + list(p["segs"])),
        ("q", ["!Q: fr1, Qr1, s1, ft1, ft2, fr2, qr2, s2, c_q", p["q"]]),
        ("srcdur", ["!Source duration weights", p["srcdur"]]),
        ("pathdur", ["!Path duration: nknots, knots, slope"] + list(p["pathdur"])),
        ("amps", ["!Crustal amplification: namps, then the points"] + list(p["amps"])),
        ("dimin", ["!fm, akappa, dkappadmag, amagkref", p["dimin"]]),
        ("lowcut", ["!Low-cut filter: fcut, nslope", p["lowcut"]]),
        ("highcut", ["!High-cut filter: itype_hcfilt, fhc1, fhc2, eta_hcfilt", p["highcut"]]),
        ("rv", ["!zup, eps_int, amp_cutoff, osc_crrctn", p["rv"]]),
        ("wna", ["!WNA Trms4osc coefficient file", p["wna"]]),
        ("ena", ["!ENA Trms4osc coefficient file", p["ena"]]),
        ("window", ["!Time-domain window: indxwind, taper, eps_w, eta_w, f_tb2te, f_te_xtnd",
                    p["window"]]),
        ("timing", ["!Time-domain timing: dur_fctr, dt, tshift, seed, nsims, iran_type",
                    p["timing"]]),
    ]
    lines = []
    for name, sec in sections:
        lines += sec
        if name == p["stop_after"]:
            break
    return "\n".join(lines) + "\n"


def trms4osc_text(region, mags, dists, scale=1.0, zero_ratio_at=None):
    """A synthetic Trms4osc coefficient table: two header lines, the counts, a heading line,
    then one line per (distance, magnitude) point, the magnitude running fastest."""
    out = [f"Synthetic {region} oscillator-duration coefficients for the build comparison",
           "smooth in magnitude and distance; not a published table",
           f"{len(mags)} {len(dists)}",
           "     M        R       c1       c2       c3       c4       c5       c6       c7"
           "       c8       c9"]
    for i, r in enumerate(dists):
        for j, m in enumerate(mags):
            c1 = scale * (1.0 + 0.04 * (m - 6.0) + 0.02 * i)
            c2 = -0.25 * scale
            c3 = 1.5 + 0.1 * j
            c4 = 0.4 + 0.05 * i
            c5 = 1.1
            c6 = 1.6 - 0.05 * j
            c7 = 1.9
            c8 = 1.0 + 0.03 * (m - 6.0) - 0.01 * i
            c9 = 0.95 + 0.02 * j
            if zero_ratio_at == (j, i):
                c8 = 0.0
            out.append(f"{m:6.2f} {r:8.2f} {c1:8.4f} {c2:8.4f} {c3:8.4f} {c4:8.4f} {c5:8.4f} "
                       f"{c6:8.4f} {c7:8.4f} {c8:8.4f} {c9:8.4f}")
    return "\n".join(out) + "\n"


TABLE_MAGS = [4.0, 5.0, 6.0, 7.0, 8.0]
TABLE_DISTS = [1.0, 10.0, 100.0, 1000.0]

# ----------------------------------------------------------------------------------------------
# Control files


def rv_ctl(prog="peaksweep", **over):
    """Control file of peaksweep or peaksweep_qdraw (the latter adds the samples lines)."""
    c = dict(
        date="03/03/23", sum=f"{prog}.sum", title=f"{prog} build comparison",
        params="wna.params", col=f"{prog}.col", samples="peaksweep_qdraw_samples.txt",
        nsamples="4", short="N", tag="wna", damp="0.05", order="SKMRT", iperflag="1",
        addpga="N", periods="6  -1.0  0.0  -2.0  -3.0  0.1  1.0", imagflag="1",
        mags="3  4.5  6.0  7.5", ik0flag="-1", kappas="1  0.04", irflag="1",
        dists="3  2.0  20.0  150.0", case="0", fault="1.0",
        depth="4.0  10.0  0.0  0.0  0.0  8.0  10.0", istressflag="-1", stresses="1  100.0")
    c = with_overrides(c, over)
    L = [f"!Control file for {prog}; the first label line is always skipped"] + labelled(
        c, [("!Date of this control file:", "date")] + SWEEP_HEAD)
    if prog == "peaksweep_qdraw":
        L += labelled(c, [("!Samples file:", "samples"), ("!nsamples:", "nsamples")])
    L += labelled(
        c, [("!Short column file?", "short"), ("!Column tag:", "tag"), ("!Damping:", "damp"),
            ("!Loop order:", "order"), ("!iperflag:", "iperflag"),
            ("!PGV and PGA in front?", "addpga"), ("!Periods:", "periods"),
            ("!imagflag:", "imagflag"), ("!Magnitudes:", "mags"), ("!ik0flag:", "ik0flag"),
            ("!Kappas:", "kappas"), ("!irflag:", "irflag"), ("!Distances:", "dists")] +
        SWEEP_TAIL)
    return "\n".join(L) + "\n"


def pairs_ctl(**over):
    c = dict(
        date="03/02/23", sum="peakpairs.sum", title="peakpairs build comparison",
        params="wna.params", col="peakpairs.col", short="N", tag="wna", damp="0.05",
        mr="peakpairs_mr.txt", order="SKT", iperflag="1", addpga="N",
        periods="4  -1.0  0.0  0.2  2.0", ik0flag="1", kappas="2  0.02  0.04", case="1",
        fault="1.0", depth="5.0  8.0  1.0  0.0  0.0  8.0  11.0", istressflag="1",
        stresses="2  50.0  100.0")
    c = with_overrides(c, over)
    L = ["!Control file for peakpairs; the first label line is always skipped"] + labelled(
        c, [("!Date:", "date")] + SWEEP_HEAD +
        [("!Short column file?", "short"), ("!Column tag:", "tag"), ("!Damping:", "damp"),
         ("!MR file:", "mr"), ("!Loop order:", "order"), ("!iperflag:", "iperflag"),
         ("!PGV and PGA in front?", "addpga"), ("!Periods:", "periods"),
         ("!ik0flag:", "ik0flag"), ("!Kappas:", "kappas")] + SWEEP_TAIL)
    return "\n".join(L) + "\n"


def td_ctl(**over):
    c = dict(
        date="03/03/23", sum="tracesweep.sum", title="tracesweep build comparison",
        params="td.params", col="tracesweep.col", short="N", tag="wna", damp="0.05",
        iperflag="1", periods="2  0.1  1.0", imagflag="1", mags="2  5.0  7.0", ik0flag="-1",
        kappas="1  0.04", irflag="1", dists="2  5.0  50.0", case="0", fault="1.0",
        depth="4.0  10.0  0.0  0.0  0.0  8.0  10.0", istressflag="-1", stresses="1  100.0")
    c = with_overrides(c, over)
    L = ["!Control file for tracesweep; the first label line is always skipped"] + labelled(
        c, [("!Date:", "date")] + SWEEP_HEAD +
        [("!Short column file?", "short"), ("!Column tag:", "tag"), ("!Damping:", "damp"),
         ("!iperflag:", "iperflag"), ("!Periods:", "periods"), ("!imagflag:", "imagflag"),
         ("!Magnitudes:", "mags"), ("!ik0flag:", "ik0flag"), ("!Kappas:", "kappas"),
         ("!irflag:", "irflag"), ("!Distances:", "dists")] + SWEEP_TAIL)
    return "\n".join(L) + "\n"


def fas_ctl(**over):
    c = dict(
        date="01/24/21", sum="specsweep.sum", title="specsweep build comparison",
        params="wna.params", col="specsweep.col", tag=" wna", kind="Y", spacing="1",
        pred="8  0.0  0.05  0.1  0.5  1.0  5.0  20.0  50.0", imagflag="1",
        mags="3  4.5  6.0  7.5", ik0flag="-1", kappas="1  0.04", irflag="1",
        dists="3  2.0  20.0  150.0", case="0", depth="5.0  5.0  1.0  0.0  0.0  7.0  7.0",
        istressflag="-1", stresses="1  100.0")
    c = with_overrides(c, over)
    L = ["!Control file for specsweep", c["date"], "!Summary file:", c["sum"],
         "!Comment line:", c["title"], "!Params file:", c["params"], "!Column file:", c["col"],
         "!Column tag (from the second character on):", c["tag"],
         "!Frequencies (Y) or periods:", c["kind"], "!Range (0) or list:", c["spacing"],
         "!npredvar, ...:", c["pred"], "!imagflag:", c["imagflag"], "!Magnitudes:", c["mags"],
         "!ik0flag:", c["ik0flag"], "!Kappas:", c["kappas"], "!irflag:", c["irflag"],
         "!Distances:", c["dists"], "!case_h4rjb2rrup:", c["case"],
         "!m1, h1, c1, c2, c3, m2, h2:", c["depth"], "!istressflag:", c["istressflag"],
         "!Stresses:", c["stresses"]]
    return "\n".join(L) + "\n"


def cmp_ctl(**over):
    c = dict(date="03/03/16", sum="sweepcompare.sum", out="sweepcompare.out", eps="0.001",
             which="1", nskip="3 3", ncols="14 13 14 13",
             f1="sweepcompare_inputs/rv_short_k0.040.col",
             f2="sweepcompare_inputs/rv_short_k0.020.col")
    c = with_overrides(c, over)
    L = ["! Control file for sweepcompare", "! Date:", c["date"], "! Summary file:", c["sum"],
         "! Output file:", c["out"], "! per_epsilon:", c["eps"], "! which_program:", c["which"],
         "! nskip_f1, nskip_f2:", c["nskip"], "! ncols2read and ncol4gmim of both files:",
         c["ncols"], "! Input file 1:", c["f1"], "! Input file 2:", c["f2"]]
    return "\n".join(L) + "\n"


def site_ctl(**over):
    c = dict(date="02/10/15", amps="crustal_amps_wna_generic_rock.txt", vin="3.5 2.8",
             vout="3.6 2.8", ifreqflag="0", freqs="25 0.01 100.0", interp="4",
             out="sitecurve.out")
    c = with_overrides(c, over)
    L = ["! Control file for sitecurve", "! Date:", c["date"], "! Amplification file:",
         c["amps"], "! vel_in, dens_in:", c["vin"], "! vel_out, dens_out:", c["vout"],
         "! ifreqflag:", c["ifreqflag"], "! Frequencies:", c["freqs"], "! interp_type:",
         c["interp"], "! Output file:", c["out"]]
    return "\n".join(L) + "\n"


# ----------------------------------------------------------------------------------------------
# Small hand-made column files for sweepcompare


def td_short_col(k0, scale, drop_last=False, per_shift=0.0, mag_shift=0.0, rjb_shift=0.0,
                 rps_shift=0.0, negative_at=None):
    lines = [" Parameter file: td.params", "! No Rjb to Rrup conversion",
             "  damp      T:____      F:____      M     Rjb     h    Rrup    F_FF     Rps     k0"
             " numsource   S:____  gmim_dk80(g) gmim_dk80(cgs)"]
    rows = []
    for m, rjb, ff in ((5.0, 5.0, 4.47), (7.0, 50.0, 16.1)):
        rps = (rjb * rjb + ff * ff) ** 0.5
        for per in (-1.0, 0.0, 0.1, 1.0):
            rows.append((m, rjb, ff, rps, per))
    for n, (m, rjb, ff, rps, per) in enumerate(rows):
        freq = -1.0 if per < 0 else (999.99 if per == 0 else 1.0 / per)
        g = scale * (0.05 + 0.01 * n) * (m - 4.0) / (1.0 + 0.02 * rjb)
        if negative_at == n:
            g = -9.99
        p = per + (per_shift if n == 3 else 0.0)
        mm = m + (mag_shift if n == 5 else 0.0)
        rj = rjb + (rjb_shift if n == 6 else 0.0)
        rp = rps + (rps_shift if n == 2 else 0.0)
        tf = "{:11.4E}" if per < 0 else "{:11.5E}"
        lines.append(" 0.050 " + tf.format(p) + " " + tf.format(freq) +
                     f" {mm:6.3f} {rj:7.2f} {0.0:5.2f} {rj:7.2f} {ff:7.2f} {rp:7.2f} {k0:6.4f}"
                     f"        {1:2d} {100.0:8.2f} {g:13.6E}  {g * 981.0:13.6E}")
    if drop_last:
        lines = lines[:-1]
    return "\n".join(lines) + "\n"


def fas_col(k0, scale, freq_shift=0.0):
    lines = ["! Parameter file: wna.params", "! No Rjb to Rrup conversion",
             "      f:____      T:____      M      Rjb     h     Rrup    F_FF      Rps     k0"
             " numsource       S:____ fds(cm-s):____ fas(cm/s):____ fas(g-s):____      gsprd"
             "           Q   gsprd*Qop"]
    for m, rjb in ((5.0, 5.0), (6.0, 20.0)):
        for n, f in enumerate((0.1, 1.0, 10.0)):
            fds = scale * 10.0 ** (m - 7.0) / (1.0 + f * f)
            fas = (2 * 3.14159265 * f) ** 2 * fds
            t = 1.0 / f + (freq_shift if n == 1 else 0.0)
            lines.append(f" {f:11.4E} {t:11.4E} {m:6.3f} {rjb:8.3f} {0.0:5.2f} {rjb:8.3f}"
                         f" {5.0:7.2f} {rjb + 1.0:8.3f} {k0:6.4f}        {1:2d} {100.0:12.5E}"
                         f" {fds:14.7E} {fas:14.7E} {fas / 981.0:13.6E} {1.0 / rjb:11.4E}"
                         f" {180.0:11.4E} {0.9 / rjb:11.4E}")
    return "\n".join(lines) + "\n"


# ----------------------------------------------------------------------------------------------
# The configurations


class Cases:
    def __init__(self):
        self.items = []
        self.ids = set()

    def add(self, cid, prog, files=None, reply="\n"):
        if cid in self.ids:
            raise ValueError("duplicate configuration " + cid)
        self.ids.add(cid)
        self.items.append((cid, prog, dict(files or {}), reply))


TD_TIMING_SMALL = " 1.3  0.005  20.0  123.0  3  0"


def model_variants():
    """Params-file variants of the spectral model: (name, overrides, programs)."""
    V = []
    all3 = ("peaksweep", "specsweep", "tracesweep")
    # Source models 1..13, with the stress models each allows.
    V.append(("src01_stress1", dict(), all3))
    V.append(("src01_stress1_slope", dict(stress=" 1  100.0  0.15  6.0  4.0  0.0"), all3))
    V.append(("src01_stress2", dict(stress=" 2  10.0  1.0  0.1  0.0  0.0"), all3))
    V.append(("src01_stress3", dict(stress=" 3  4.6  0.5  0.0  0.0  0.0"), all3))
    V.append(("src01_stress4", dict(stress=" 4  0.0  0.0  0.0  0.0  0.0"), all3))
    V.append(("src01_shape_pf15", dict(source=" 1  1.5  1.333  0.0  0.0"), all3))
    V.append(("src02_stress1", dict(source=" 2  2.0  1.0  0.0  0.0"), all3))
    V.append(("src02_stress1_m65", dict(source=" 2  2.0  1.0  0.0  0.0",
                                        stress=" 1  80.0  0.0  6.5  3.0  0.0",
                                        srcdur=" 0.5  0.5"), all3))
    V.append(("src02_stress3", dict(source=" 2  2.0  1.0  0.0  0.0",
                                    stress=" 3  4.6  0.5  0.0  0.0  0.0"), all3))
    for ns in range(3, 11):
        V.append((f"src{ns:02d}", dict(source=f" {ns}  2.0  1.0  0.0  0.0",
                                       srcdur=" 0.5  0.5"), all3))
    V.append(("src05_stress2", dict(source=" 5  2.0  1.0  0.0  0.0",
                                    stress=" 2  10.0  1.0  0.1  0.0  0.0"), all3))
    V.append(("src11", dict(source=" 11  2.0  0.5  2.0  0.5",
                            twocorner=" -0.4  -0.5  6.0  0.0  0.0  0.0",
                            srcdur=" 0.5  0.5"), all3))
    V.append(("src11_stress2", dict(source=" 11  2.0  0.5  2.0  0.5",
                                    stress=" 2  10.0  1.0  0.1  0.0  0.0",
                                    twocorner=" -0.4  -0.5  6.0  0.0  0.0  0.0"), all3))
    V.append(("src12", dict(source=" 12  2.0  1.0  2.0  1.0",
                            twocorner=" -0.7  -0.5  6.0  1.2  -0.3  0.0",
                            srcdur=" 0.5  0.5"), all3))
    V.append(("src12_eps_const", dict(source=" 12  2.0  1.0  2.0  1.0",
                                      twocorner=" -0.7  -0.5  6.0  -0.3  0.0  6.0"), all3))
    V.append(("src12_stress4", dict(source=" 12  2.0  1.0  2.0  1.0",
                                    stress=" 4  0.0  0.0  0.0  0.0  0.0",
                                    twocorner=" -0.7  -0.5  6.0  1.2  -0.3  0.0"), all3))
    V.append(("src13", dict(source=" 13  2.0  1.0  0.0  0.0", srcdur=" 0.5  0.5"), all3))
    V.append(("src13_stress1", dict(source=" 13  2.0  1.0  0.0  0.0",
                                    stress=" 1  50.0  0.0  7.0  4.0  0.0"), all3))
    # Geometric spreading.
    V.append(("gsprd0_3segs_mdep", dict(nsegs=" 3", segs=["   1.0  -1.1  0.1  6.5",
                                                          "  50.0   0.0  0.0  6.5",
                                                          " 120.0  -0.5  0.0  6.5"]), all3))
    V.append(("gsprd0_rref10", dict(r_ref=" 10.0", segs=["  10.0  -1.0  0.0  6.5",
                                                        "  40.0  -0.5  0.0  6.5"]), all3))
    V.append(("gsprd0_1seg", dict(nsegs=" 1", segs=["   1.0  -1.0  0.0  6.5"]), all3))
    for opt in range(1, 6):
        V.append((f"gsprd{opt}", dict(gsprd=f" {opt}"), all3))
    V.append(("gsprd2_hinge", dict(gsprd=" 2", kzt=" 30.0  -1.2  -0.8  -0.5  0.8  5.0",
                                   r_ref=" 2.0"), all3))
    V.append(("gsprd4_r1_20", dict(gsprd=" 4", kzt=" 20.0  -1.0  -1.0  -0.5  1.0  2.0"), all3))
    V.append(("gsprd6", dict(gsprd=" 6", nsegs=" 0", segs=[" -1.0  50.0  -0.5  1.5"]), all3))
    V.append(("gsprd6_sharp", dict(gsprd=" 6", nsegs=" 0", segs=[" -1.3  70.0  -0.5  4.0"]),
              all3))
    V.append(("gsprd7", dict(gsprd=" 7", nsegs=" 0", segs=[" -1.0  50.0  -0.5"]), all3))
    V.append(("gsprd7_ztor", dict(gsprd=" 7", nsegs=" 0", segs=[" -1.2  40.0  -0.6"]), all3))
    # Q forms.
    V.append(("q_3seg", dict(q=" 1.0  100.0  0.0  0.2  1.5  1.0  180.0  0.45  3.5"), all3))
    V.append(("q_3seg_ft_equal", dict(q=" 1.0  150.0  0.3  1.0  1.0  1.0  200.0  0.5  3.6"),
              all3))
    V.append(("q_magdep_rrup", dict(q=" -1.0  180.0  0.45  0.05  6.0  0.0  0.0  0.0  3.5"), all3))
    V.append(("q_magdep_rps", dict(q=" -2.0  180.0  0.45  0.05  6.0  0.0  0.0  0.0  3.5"), all3))
    # Site, diminution and filters.
    V.append(("fmax15", dict(dimin=" 15.0  0.04  0.0  6.0"), all3))
    V.append(("kappa_mdep", dict(dimin=" 0.0  0.03  0.005  6.0"), all3))
    V.append(("amps_one_point", dict(amps=[" 1", "   1.0  1.5"]), all3))
    V.append(("lowcut_n8", dict(lowcut=" 0.05  8"), all3))
    V.append(("lowcut_n6", dict(lowcut=" 0.1  6"), all3))
    V.append(("lowcut_n2", dict(lowcut=" 0.1  2"), all3))
    V.append(("lowcut_n12", dict(lowcut=" 0.2  12"), all3))
    V.append(("highcut1", dict(highcut=" 1  5.0  15.0  1.0"), all3))
    V.append(("highcut1_eta2", dict(highcut=" 1  5.0  15.0  2.0"), all3))
    V.append(("highcut2", dict(highcut=" 2  5.0  15.0  1.0"), all3))
    V.append(("highcut2_eta2", dict(highcut=" 2  8.0  30.0  2.0"), all3))
    # Finite-fault factor.
    V.append(("ff_none", dict(ff=" 0  0  0.0  0.0  0.0  0.0  0.0"), all3))
    V.append(("ff_iflag2", dict(ff=" 2  1  -0.405  0.235  0.0  0.0  0.0"), all3))
    V.append(("ff_nlines2", dict(ff=" 1  2  -1.72  0.43  -0.405  0.235  0.0"), all3))
    V.append(("ff_nlines3", dict(ff=" 1  3  -1.72  0.43  -0.405  0.235  1.0"), all3))
    V.append(("ff_nlines999", dict(ff=" 1  999  -1.72  0.43  -0.405  0.235  2.0"), all3))
    V.append(("ff_nlines1000", dict(ff=" 1  1000  -1.0  0.4  0.1  2.0  6.0"), all3))
    V.append(("ff_nlines0_iflag0", dict(ff=" 0  0  -0.405  0.235  0.0  0.0  0.0"), all3))
    # Path duration and RV settings.
    V.append(("pathdur_knots", dict(pathdur=[" 3", "   0.0  0.0", "  10.0  0.0", "  70.0  9.6",
                                             " 0.04"]), all3))
    V.append(("pathdur_none", dict(pathdur=[" 0", " 0.1"]), all3))
    V.append(("rv_accuracy", dict(rv=" 3.0  1.0e-4  1.0e-2  2"), ("peaksweep",)))
    # Oscillator corrections 0..5 (3..5 read the two synthetic tables).
    for oc in range(0, 6):
        V.append((f"osc{oc}", dict(rv=f" 10.0  1.0e-5  1.0e-3  {oc}"),
                  ("peaksweep", "peakpairs", "peaksweep_qdraw") if oc != 2 else ("peaksweep",)))
    V.append(("osc3_other_names", dict(rv=" 10.0  1.0e-5  1.0e-3  3",
                                       wna="tables/wna coefficients.txt",
                                       ena="tables/ena_coefficients.txt"), ("peaksweep",)))
    return V


def add_model_sweeps(cases):
    tables = {"trms4osc_wna.txt": trms4osc_text("WNA", TABLE_MAGS, TABLE_DISTS),
              "trms4osc_ena.txt": trms4osc_text("ENA", TABLE_MAGS, TABLE_DISTS, scale=1.1)}
    for name, over, progs in model_variants():
        rv_params = params_text(**over)
        td_over = dict(over)
        td_over.setdefault("timing", TD_TIMING_SMALL)
        files = dict(tables)
        if name == "osc3_other_names":
            files = {"tables/wna coefficients.txt": tables["trms4osc_wna.txt"],
                     "tables/ena_coefficients.txt": tables["trms4osc_ena.txt"]}
        files["wna.params"] = rv_params
        files["td.params"] = params_text(**td_over)
        for prog in progs:
            f = dict(files)
            if prog == "peaksweep":
                f["peaksweep.ctl"] = rv_ctl()
            elif prog == "peaksweep_qdraw":
                f["peaksweep_qdraw.ctl"] = rv_ctl("peaksweep_qdraw", short="Y", order="SKTRM")
            elif prog == "peakpairs":
                f["peakpairs.ctl"] = pairs_ctl()
            elif prog == "specsweep":
                f["specsweep.ctl"] = fas_ctl()
            elif prog == "tracesweep":
                f["tracesweep.ctl"] = td_ctl()
            cases.add(f"model_{name}_{prog}", prog, f)
    # Stress from the control file (log-spaced and listed) with the models that take it.
    for src, extra in (("1", {}), ("2", {}), ("11", dict(twocorner=" -0.4  -0.5  6.0  0.0  0.0"
                                                          "  0.0")),
                       ("12", dict(twocorner=" -0.7  -0.5  6.0  1.2  -0.3  0.0")),
                       ("13", {})):
        pf = " 2.0  0.5  2.0  0.5" if src == "11" else " 2.0  1.0  2.0  1.0"
        over = dict(source=f" {src} {pf}", **extra)
        rv_params = params_text(**over)
        td_params = params_text(timing=TD_TIMING_SMALL, **over)
        cases.add(f"stressctl_src{src}_peaksweep", "peaksweep",
                  {"wna.params": rv_params,
                   "peaksweep.ctl": rv_ctl(istressflag="0", stresses="3  30.0  300.0")})
        cases.add(f"stressctl_src{src}_specsweep", "specsweep",
                  {"wna.params": rv_params,
                   "specsweep.ctl": fas_ctl(istressflag="1", stresses="2  30.0  300.0")})
        cases.add(f"stressctl_src{src}_tracesweep", "tracesweep",
                  {"td.params": td_params,
                   "tracesweep.ctl": td_ctl(istressflag="1", stresses="2  30.0  300.0",
                                            mags="1 6.0", dists="1 20.0")})
        cases.add(f"stressctl_src{src}_qdraw", "peaksweep_qdraw",
                  {"wna.params": rv_params,
                   "peaksweep_qdraw.ctl": rv_ctl("peaksweep_qdraw", istressflag="1",
                                                 stresses="2  30.0  300.0", nsamples="2")})
    # Trms4osc tables that do not cover every case (messages and missing values).
    narrow = {"trms4osc_wna.txt": trms4osc_text("WNA", [5.0, 6.0, 7.0], [5.0, 50.0, 500.0]),
              "trms4osc_ena.txt": trms4osc_text("ENA", [5.0, 6.0, 7.0], [5.0, 50.0, 500.0],
                                                scale=0.9, zero_ratio_at=(1, 1))}
    for oc in (3, 4, 5):
        f = dict(narrow)
        f["wna.params"] = params_text(rv=f" 10.0  1.0e-5  1.0e-3  {oc}")
        f["peaksweep.ctl"] = rv_ctl(mags="4  4.5  5.5  6.5  7.5", dists="3  2.0  20.0  150.0")
        cases.add(f"osc{oc}_narrow_tables_peaksweep", "peaksweep", f)


def add_peaksweep_sweeps(cases):
    P = "peaksweep"
    for order in ("SKMRT", "STKMR", "SKTRM", "SKTMR", "KTMRS"):
        for short in ("N", "Y"):
            cases.add(f"ps_order_{order}_short{short}", P, {
                "peaksweep.ctl": rv_ctl(order=order, short=short, ik0flag="1",
                                        kappas="2  0.02  0.05", istressflag="1",
                                        stresses="2  50.0  150.0", mags="2  5.0  7.0",
                                        dists="2  5.0  60.0", case="1",
                                        depth="5.0  8.0  1.0  0.0  0.0  8.0  11.0")})
    cases.add("ps_order_lowercase", P, {"peaksweep.ctl": rv_ctl(order="  sktmr")})
    V = [
        ("logper_pga", dict(iperflag="0", addpga="Y", periods="5  0.02  5.0")),
        ("logper_nopga", dict(iperflag="0", addpga="n", periods="4  0.05  2.0")),
        ("logper_one", dict(iperflag="0", addpga="Y", periods="1  0.3  3.0")),
        ("list_with_pga_flag", dict(iperflag="2", addpga="Y", periods="3  0.0  -1.0  0.5")),
        ("mag_range", dict(imagflag="0", mags="4.0  0.75  7.0")),
        ("mag_range_flag2", dict(imagflag="2", mags="5.0  0.5  7.0")),
        ("kappa_log", dict(ik0flag="0", kappas="3  0.01  0.08")),
        ("kappa_list", dict(ik0flag="3", kappas="3  0.005  0.03  0.06")),
        ("dist_log", dict(irflag="0", dists="4  1.0  300.0")),
        ("dist_list_zero", dict(dists="3  0.0  10.0  100.0")),
        ("depth_cubic", dict(case="1", depth="5.0  5.0  1.0  0.2  -0.05  7.5  9.0",
                             mags="4  4.5  5.0  6.0  7.5")),
        ("depth_ztor", dict(case="2", fault="1.0", mags="4  4.5  5.0  6.0  8.0")),
        ("depth_ztor_fault3", dict(case="2", fault="3.0", mags="4  4.5  5.0  6.0  8.0")),
        ("stress_log", dict(istressflag="0", stresses="3  25.0  400.0")),
        ("stress_list", dict(istressflag="1", stresses="3  10.0  100.0  1000.0")),
        ("tag_blank", dict(tag="")),
        ("tag_ab", dict(tag="ab", short="Y")),
        ("tag_long", dict(tag="  abcdefgh")),
        ("damp_002", dict(damp="0.02")),
        ("damp_020", dict(damp="0.20", short="y")),
        ("title_blank", dict(title="")),
        ("title_long", dict(title="A title line that runs on past the eighty characters of the"
                                  " title buffer, so that the summary shows where it is cut")),
        ("sum_is_params", dict(sum="WNA.PARAMS")),
        ("col_is_params", dict(col="wna.params")),
        ("date_blanks", dict(date="   03/03/23   ")),
        ("commas", dict(mags="3,4.5,6.0,7.5", dists="3, 2.0, 20.0, 150.0")),
        ("list_over_lines", dict(periods="6  -1.0  0.0\n -2.0  -3.0\n 0.1  1.0")),
        ("empty_counts", dict(mags="0", dists="2  5.0  50.0")),
    ]
    for name, over in V:
        cases.add(f"ps_{name}", P, {"peaksweep.ctl": rv_ctl(**over)})
    # The prompt: another name, a reply starting with four blanks, a missing name then a valid
    # one, a missing name and the end of input.
    cases.add("ps_prompt_other_name", P, {"other.ctl": rv_ctl(sum="other.sum", col="other.col")},
              reply="other.ctl\n")
    cases.add("ps_prompt_four_blanks", P, {"peaksweep.ctl": rv_ctl()}, reply="    whatever\n")
    cases.add("ps_prompt_retry", P, {"peaksweep.ctl": rv_ctl(mags="1 6.0")},
              reply="no_such.ctl\n\n")
    cases.add("ps_prompt_end_of_input", P, {}, reply="no_such.ctl\n")
    cases.add("ps_prompt_no_input", P, {}, reply="")


def add_other_program_sweeps(cases):
    # peakpairs: the six loop orders in both layouts, lists and ranges, MR files.
    for order in ("KST", "KTS", "SKT", "STK", "TKS", "TSK"):
        for short in ("N", "Y"):
            cases.add(f"pp_order_{order}_short{short}", "peakpairs",
                      {"peakpairs.ctl": pairs_ctl(order=order, short=short)})
    V = [
        ("order_lower", dict(order="tsk")),
        ("logper_pga", dict(iperflag="0", addpga="Y", periods="4  0.05  3.0")),
        ("list_pga_flag", dict(iperflag="1", addpga="Y", periods="2  0.0  1.0")),
        ("kappa_params", dict(ik0flag="-1")),
        ("kappa_log", dict(ik0flag="0", kappas="3  0.01  0.06")),
        ("stress_params", dict(istressflag="-1")),
        ("stress_log", dict(istressflag="0", stresses="3  20.0  200.0")),
        ("depth_none", dict(case="0")),
        ("depth_ztor", dict(case="2", fault="3.0")),
        ("tag_blank", dict(tag="", short="Y")),
    ]
    for name, over in V:
        cases.add(f"pp_{name}", "peakpairs", {"peakpairs.ctl": pairs_ctl(**over)})
    cases.add("pp_mr_header_only", "peakpairs",
              {"peakpairs.ctl": pairs_ctl(mr="mr_header.txt"), "mr_header.txt": "  M  Rjb\n"})
    cases.add("pp_mr_malformed", "peakpairs",
              {"peakpairs.ctl": pairs_ctl(mr="mr_bad.txt"),
               "mr_bad.txt": "  M  Rjb\n 5.0 10.0\n 6.5, 40.0\n 7.0 x\n 7.5 100.0\n"})
    cases.add("pp_mr_no_header", "peakpairs",
              {"peakpairs.ctl": pairs_ctl(mr="mr_empty.txt"), "mr_empty.txt": ""})
    cases.add("pp_mr_missing", "peakpairs", {"peakpairs.ctl": pairs_ctl(mr="no_such_mr.txt")})
    cases.add("pp_bad_order", "peakpairs", {"peakpairs.ctl": pairs_ctl(order="SKTX")})
    cases.add("pp_bad_order_no_pairs", "peakpairs",
              {"peakpairs.ctl": pairs_ctl(order="XYZ", mr="mr_header.txt"),
               "mr_header.txt": "  M  Rjb\n"})

    # peaksweep_qdraw: loop orders, layouts, sample counts, stress sources.
    Q = "peaksweep_qdraw"
    for order in ("SKMRT", "STKMR", "SKTRM", "SKTMR", "KTMRS"):
        for short in ("N", "Y"):
            cases.add(f"qd_order_{order}_short{short}", Q,
                      {"peaksweep_qdraw.ctl": rv_ctl(Q, order=order, short=short, nsamples="3",
                                                     mags="2  5.0  7.0", dists="2  10.0  80.0",
                                                     periods="3  -1.0  0.0  0.3")})
    V = [
        ("nsamples0", dict(nsamples="0")),
        ("nsamples1", dict(nsamples="1", short="Y")),
        ("all_samples", dict(nsamples="36", periods="2  0.0  1.0", mags="1 6.0",
                             dists="1 30.0")),
        ("stress_log", dict(istressflag="0", stresses="2  50.0  200.0")),
        ("stress_list", dict(istressflag="1", stresses="2  50.0  200.0", order="SKTRM")),
        ("kappa_log", dict(ik0flag="0", kappas="2  0.02  0.05")),
        ("logper", dict(iperflag="0", addpga="Y", periods="3  0.05  2.0")),
        ("depth_ztor", dict(case="2")),
        ("tag_abcdef", dict(tag="abcdef", short="Y")),
    ]
    for name, over in V:
        cases.add(f"qd_{name}", Q, {"peaksweep_qdraw.ctl": rv_ctl(Q, **over)})
    cases.add("qd_src13", Q, {"wna.params": params_text(source=" 13  2.0  1.0  0.0  0.0"),
                              "peaksweep_qdraw.ctl": rv_ctl(Q, short="Y")})
    cases.add("qd_samples_missing", Q,
              {"peaksweep_qdraw.ctl": rv_ctl(Q, samples="no_such_samples.txt")})

    # tracesweep: layouts, lists and ranges, window and noise kinds, timing.
    T = "tracesweep"
    td_default = params_text(timing=TD_TIMING_SMALL)
    V = [
        ("long", {}),
        ("short", dict(short="  y")),
        ("nper0", dict(periods="0")),
        ("logper", dict(iperflag="0", periods="4  0.05  2.0")),
        ("logper_one", dict(iperflag="0", periods="1  0.5  5.0")),
        ("mag_range", dict(imagflag="2", mags="5.0  1.0  7.0", dists="1  20.0")),
        ("kappa_list", dict(ik0flag="1", kappas="2  0.02  0.06", mags="1 6.0")),
        ("kappa_log", dict(ik0flag="0", kappas="2  0.02  0.06", mags="1 6.0")),
        ("dist_log", dict(irflag="0", dists="3  2.0  100.0", mags="1 6.0")),
        ("depth_cubic", dict(case="1", depth="5.0  5.0  1.0  0.0  0.0  7.0  7.0")),
        ("depth_ztor", dict(case="2", fault="3.0")),
        ("stress_log", dict(istressflag="0", stresses="2  50.0  200.0", mags="1 6.0")),
        ("tag_blank", dict(tag="", short="Y")),
        ("tag_abcdef", dict(tag="abcdef")),
        ("damp_010", dict(damp="0.10")),
        ("sum_is_params", dict(sum="TD.params")),
        ("col_is_params", dict(col="td.params")),
        # Many cases of a few simulations: the cases shared among threads, in loop order.
        ("many_cases", dict(mags="4  5.0  5.5  6.5  7.5", dists="5  2.0  10.0  30.0  80.0  200.0",
                            ik0flag="1", kappas="2  0.02  0.06", istressflag="1",
                            stresses="2  50.0  150.0", periods="3  0.1  0.5  2.0")),
    ]
    for name, over in V:
        cases.add(f"td_{name}", T, {"td.params": td_default, "tracesweep.ctl": td_ctl(**over)})
    for name, window, timing in (
            ("box_window", " 0  0.05  0.2  0.05  2.0  1.0", TD_TIMING_SMALL),
            ("box_taper10", " 0  0.10  0.2  0.05  1.5  1.2", TD_TIMING_SMALL),
            ("exp_window_shape", " 1  0.05  0.3  0.1  1.5  1.5", TD_TIMING_SMALL),
            ("uniform_noise", " 1  0.05  0.2  0.05  2.0  1.0", " 1.3  0.005  20.0  123.0  3  1"),
            ("seed_dt", " 1  0.05  0.2  0.05  2.0  1.0", " 1.5  0.01  5.0  987.0  4  0"),
            ("short_tshift", " 1  0.05  0.2  0.05  2.0  1.0", " 1.3  0.005  0.5  123.0  2  0"),
            ("one_sim", " 1  0.05  0.2  0.05  2.0  1.0", " 1.3  0.005  20.0  55.0  1  0")):
        cases.add(f"td_{name}", T, {"td.params": params_text(window=window, timing=timing),
                                    "tracesweep.ctl": td_ctl()})
    # The same many cases with a low-cut filter: the first case raises tshift for the others.
    cases.add("td_many_cases_lowcut", T,
              {"td.params": params_text(timing=TD_TIMING_SMALL, lowcut=" 0.1  4"),
               "tracesweep.ctl": td_ctl(mags="4  5.0  5.5  6.5  7.5",
                                        dists="5  2.0  10.0  30.0  80.0  200.0", ik0flag="1",
                                        kappas="2  0.02  0.06", periods="3  0.1  0.5  2.0")})
    cases.add("td_osc_tables_not_read", T,
              {"td.params": params_text(timing=TD_TIMING_SMALL, rv=" 10.0  1.0e-5  1.0e-3  4",
                                        wna="no_such_wna.txt", ena="no_such_ena.txt"),
               "tracesweep.ctl": td_ctl()})

    # specsweep: the predictor kinds (frequencies or periods, range or list), the loops.
    S = "specsweep"
    V = [
        ("freq_list", {}),
        ("freq_range", dict(spacing="0", pred="12  0.05  50.0")),
        ("freq_range_one", dict(spacing="0", pred="1  2.0  50.0")),
        ("period_range", dict(kind="N", spacing="0", pred="10  0.02  20.0")),
        ("period_range_lower", dict(kind="n", spacing="0", pred="1  0.1  2.0")),
        ("period_list", dict(kind="periods", spacing="2", pred="4  0.5  1.0  2.0  0.1")),
        ("freq_list_lower_y", dict(kind="yes", pred="3  50.0  1.0  0.1")),
        ("mag_range", dict(imagflag="0", mags="4.0  0.5  7.0")),
        ("kappa_log", dict(ik0flag="0", kappas="3  0.01  0.08")),
        ("kappa_list", dict(ik0flag="2", kappas="2  0.02  0.06")),
        ("dist_log", dict(irflag="0", dists="4  1.0  200.0")),
        ("depth_none", dict(case="0")),
        ("depth_cubic", dict(case="1")),
        ("depth_ztor", dict(case="2")),
        ("stress_log", dict(istressflag="0", stresses="3  30.0  300.0")),
        ("stress_list", dict(istressflag="1", stresses="2  50.0  200.0")),
        ("tag_blank", dict(tag="")),
        ("tag_ab", dict(tag=" ab")),
        ("tag_first_char_only", dict(tag="x")),
        ("tag_long", dict(tag=" abcdefghij")),
        ("sum_is_params", dict(sum="Wna.Params")),
    ]
    for name, over in V:
        cases.add(f"fas_{name}", S, {"specsweep.ctl": fas_ctl(**over)})

    # sweepcompare: the three column-file kinds, lengths, missing values, mismatches.
    C = "sweepcompare"
    inputs = {
        "cmp/td_a.col": td_short_col(0.04, 1.0),
        "cmp/td_b.col": td_short_col(0.02, 1.3),
        "cmp/td_b_short.col": td_short_col(0.02, 1.3, drop_last=True),
        "cmp/td_neg.col": td_short_col(0.04, 1.0, negative_at=4),
        "cmp/td_per.col": td_short_col(0.02, 1.0, per_shift=0.01),
        "cmp/td_mag.col": td_short_col(0.02, 1.0, mag_shift=0.1),
        "cmp/td_rjb.col": td_short_col(0.02, 1.0, rjb_shift=1.0),
        "cmp/td_rps.col": td_short_col(0.02, 1.0, rps_shift=1.0),
        "cmp/fas_a.col": fas_col(0.04, 1.0),
        "cmp/fas_b.col": fas_col(0.02, 0.7),
        "cmp/fas_t.col": fas_col(0.02, 0.7, freq_shift=0.5),
    }
    V = [
        ("rv_cgs", dict(ncols="14 14 14 14")),
        ("rv_same", dict(f2="sweepcompare_inputs/rv_short_k0.040.col")),
        ("td", dict(which="2", f1="cmp/td_a.col", f2="cmp/td_b.col")),
        ("td_lengths", dict(which="2", f1="cmp/td_a.col", f2="cmp/td_b_short.col")),
        ("td_negative", dict(which="2", f1="cmp/td_neg.col", f2="cmp/td_b.col")),
        ("td_per_mismatch", dict(which="2", f1="cmp/td_a.col", f2="cmp/td_per.col")),
        ("td_per_within_eps", dict(which="2", eps="0.2", f1="cmp/td_a.col", f2="cmp/td_per.col")),
        ("td_mag_mismatch", dict(which="2", f1="cmp/td_a.col", f2="cmp/td_mag.col")),
        ("td_rjb_mismatch", dict(which="2", f1="cmp/td_a.col", f2="cmp/td_rjb.col")),
        ("td_rps_mismatch", dict(which="2", f1="cmp/td_a.col", f2="cmp/td_rps.col")),
        ("fas", dict(which="3", ncols="17 13 17 13", f1="cmp/fas_a.col", f2="cmp/fas_b.col")),
        ("fas_g", dict(which="3", ncols="17 14 17 14", f1="cmp/fas_b.col", f2="cmp/fas_a.col")),
        ("fas_t_mismatch", dict(which="3", ncols="17 13 17 13", f1="cmp/fas_a.col",
                                f2="cmp/fas_t.col")),
        ("skip_unequal", dict(which="2", nskip="3 4", f1="cmp/td_a.col", f2="cmp/td_b.col")),
        ("missing_input", dict(f2="cmp/no_such.col")),
        ("bad_which", dict(which="4")),
        ("wrong_date", dict(date="03/03/2016")),
    ]
    for name, over in V:
        f = dict(inputs)
        f["sweepcompare.ctl"] = cmp_ctl(**over)
        cases.add(f"cmp_{name}", C, f)
    cases.add("cmp_prompt_other_name", C, {"mine.ctl": cmp_ctl(sum="mine.sum", out="mine.out")},
              reply="mine.ctl\n")
    cases.add("cmp_prompt_end_of_input", C, {}, reply="nothing_here.ctl\n")

    # sitecurve: the four rules, lists and ranges, velocities, errors.
    G = "sitecurve"
    amps_comments = ("! a crustal amplification table with comment lines\n"
                     "| a second comment line\n! namps, then the pairs\n"
                     " 4\n 1.0 1.0\n 10.0 100.0\n 20.0 120.0\n 50.0 150.0\n")
    for it in (1, 2, 3, 4):
        cases.add(f"site_interp{it}", G, {"sitecurve.ctl": site_ctl(interp=str(it))})
        cases.add(f"site_interp{it}_list", G, {
            "sitecurve.ctl": site_ctl(interp=str(it), amps="amps4.txt", ifreqflag="1",
                                      freqs="9  0.5  1.0  2.0  5.0  10.0  15.0  20.0  50.0  80.0"),
            "amps4.txt": amps_comments})
    V = [
        ("same_velocity", dict(vout="3.5 2.8")),
        ("one_freq", dict(freqs="1 2.0 100.0")),
        ("dense", dict(freqs="200 0.005 200.0", vout="2.0 2.5")),
        ("bad_interp", dict(interp="5")),
        ("freq_start_zero", dict(freqs="5 0.0 10.0")),
        ("wrong_date", dict(date="2/10/15")),
        ("amps_missing", dict(amps="no_such_amps.txt")),
    ]
    for name, over in V:
        cases.add(f"site_{name}", G, {"sitecurve.ctl": site_ctl(**over)})
    cases.add("site_prompt_end_of_input", G, {}, reply="nothing_here.ctl\n")


def add_error_cases(cases):
    """Inputs that stop a program with a message (compared with the exit status)."""
    P = "peaksweep"
    stops = [
        ("ctl_wrong_date", dict(date="03/03/2023"), {}),
        ("ctl_wrong_date_text", dict(date="03/03/23 new"), {}),
        ("params_missing", dict(params="no_such.params"), {}),
        ("bad_loop_order", dict(order="SKMR"), {}),
        ("bad_loop_order_long", dict(order="SKMRTX"), {}),
        ("per_start_zero", dict(iperflag="0", periods="3  0.0  1.0"), {}),
        ("r_start_zero", dict(irflag="0", dists="3  0.0  100.0"), {}),
        ("k0_start_zero", dict(ik0flag="0", kappas="2  0.0  0.04"), {}),
        ("stress_start_zero", dict(istressflag="0", stresses="2  0.0  100.0"), {}),
        ("bad_depth_case", dict(case="3"), {}),
        ("bad_period", dict(periods="3  0.1  -1.5  1.0"), {}),
        ("ctl_truncated", dict(stresses=""), {}),
        ("ctl_not_a_number", dict(mags="3  4.5  six  7.5"), {}),
        ("stress_for_src3", dict(istressflag="1", stresses="1  100.0"),
         dict(source=" 3  2.0  1.0  0.0  0.0")),
        ("params_wrong_date", {}, dict(date="2/25/21")),
        ("params_bad_nlines", {}, dict(ff=" 1  5  -0.405  0.235  0.0  0.0  0.0")),
        ("params_bad_highcut", {}, dict(highcut=" 3  20.0  30.0  1.0")),
        ("params_bad_numsource", {}, dict(source=" 14  2.0  1.0  0.0  0.0")),
        ("params_numsource0", {}, dict(source=" 0  2.0  1.0  0.0  0.0")),
        ("params_src12_low_stress", dict(istressflag="1", stresses="1  1.0"),
         dict(source=" 12  2.0  1.0  2.0  1.0", twocorner=" -0.7  -0.5  6.0  1.2  -0.3  0.0")),
        ("params_bad_iflag", {}, dict(ff=" 3  1  -0.405  0.235  0.0  0.0  0.0")),
        ("params_nlines0_iflag1", {}, dict(ff=" 1  0  -0.405  0.235  0.0  0.0  0.0")),
        ("params_truncated", {}, dict(stop_after="amps")),
        ("params_not_a_number", {}, dict(q=" 1.0  abc  0.45  1.0  1.0  1.0  180.0  0.45  3.5")),
        ("params_q_short", {}, dict(q=" -1.0  180.0  0.45  0.05  6.0")),
        ("osc_table_missing", {}, dict(rv=" 10.0  1.0e-5  1.0e-3  3", wna="no_such_wna.txt")),
        ("osc_table_ena_missing", {}, dict(rv=" 10.0  1.0e-5  1.0e-3  5", ena="no_such_ena.txt")),
    ]
    tables = {"trms4osc_wna.txt": trms4osc_text("WNA", TABLE_MAGS, TABLE_DISTS),
              "trms4osc_ena.txt": trms4osc_text("ENA", TABLE_MAGS, TABLE_DISTS)}
    for name, ctl_over, par_over in stops:
        f = dict(tables)
        f["peaksweep.ctl"] = rv_ctl(**ctl_over)
        if par_over:
            f["wna.params"] = params_text(**par_over)
        cases.add(f"stop_ps_{name}", P, f)
    cases.add("stop_ps_osc_table_short", P, {
        "wna.params": params_text(rv=" 10.0  1.0e-5  1.0e-3  4"),
        "trms4osc_wna.txt": trms4osc_text("WNA", TABLE_MAGS, TABLE_DISTS),
        "trms4osc_ena.txt": "\n".join(trms4osc_text("ENA", TABLE_MAGS, TABLE_DISTS)
                                      .splitlines()[:9]) + "\n",
        "peaksweep.ctl": rv_ctl()})

    T = "tracesweep"
    td_default = params_text(timing=TD_TIMING_SMALL)
    for name, ctl_over, par_over in [
            ("per_zero", dict(periods="2  0.0  1.0"), {}),
            ("per_start_zero", dict(iperflag="0", periods="0  0.0  1.0"), {}),
            ("r_start_zero", dict(irflag="0", dists="2  0.0  10.0"), {}),
            ("k0_start_zero", dict(ik0flag="0", kappas="2  0.0  0.04"), {}),
            ("stress_start_zero", dict(istressflag="0", stresses="2  0.0  100.0"), {}),
            ("stress_for_src4", dict(istressflag="1", stresses="1  100.0"),
             dict(source=" 4  2.0  1.0  0.0  0.0", timing=TD_TIMING_SMALL)),
            ("bad_depth_case", dict(case="5"), {}),
            ("dt_too_large", dict(mags="2  4.0  7.0", dists="2  1.0  50.0"),
             dict(timing=" 1.3  5.0  20.0  123.0  2  0")),
            ("ctl_wrong_date", dict(date="03/02/23"), {}),
            ("params_missing", dict(params="missing.params"), {}),
            ("params_no_td_lines", {}, dict(stop_after="ena"))]:
        f = {"td.params": params_text(**par_over) if par_over else td_default,
             "tracesweep.ctl": td_ctl(**ctl_over)}
        cases.add(f"stop_td_{name}", T, f)
    cases.add("stop_td_prompt_end_of_input", T, {}, reply="nothing.ctl\n")

    S = "specsweep"
    for name, ctl_over, par_over in [
            ("negative_freq", dict(pred="3  1.0  -0.5  2.0"), {}),
            ("zero_period", dict(kind="N", pred="3  1.0  0.0  2.0"), {}),
            ("pred_start_zero", dict(spacing="0", pred="5  0.0  10.0"), {}),
            ("k0_start_zero", dict(ik0flag="0", kappas="2  0.0  0.04"), {}),
            ("r_start_zero", dict(irflag="0", dists="2  0.0  10.0"), {}),
            ("stress_start_zero", dict(istressflag="0", stresses="2  0.0  100.0"), {}),
            ("stress_for_src5", dict(istressflag="1", stresses="1  100.0"),
             dict(source=" 5  2.0  1.0  0.0  0.0")),
            ("bad_depth_case", dict(case="7"), {}),
            ("ctl_wrong_date", dict(date="01/24/2021"), {}),
            ("params_bad_highcut", {}, dict(highcut=" 9  20.0  30.0  1.0"))]:
        f = {"specsweep.ctl": fas_ctl(**ctl_over)}
        if par_over:
            f["wna.params"] = params_text(**par_over)
        cases.add(f"stop_fas_{name}", S, f)

    Q = "peaksweep_qdraw"
    cases.add("stop_qd_bad_order", Q, {"peaksweep_qdraw.ctl": rv_ctl(Q, order="MRTSK")})
    cases.add("stop_qd_stress_for_src7", Q, {
        "peaksweep_qdraw.ctl": rv_ctl(Q, istressflag="1", stresses="1  100.0"),
        "wna.params": params_text(source=" 7  2.0  1.0  0.0  0.0")})
    cases.add("stop_pp_per_start_zero", "peakpairs",
              {"peakpairs.ctl": pairs_ctl(iperflag="0", periods="3  0.0  1.0")})
    cases.add("stop_pp_wrong_date", "peakpairs", {"peakpairs.ctl": pairs_ctl(date="03/03/23")})


PROGRAMS = ("peaksweep", "peakpairs", "peaksweep_qdraw", "tracesweep", "specsweep",
            "sweepcompare", "sitecurve")


def build_cases():
    cases = Cases()
    for prog in PROGRAMS:
        cases.add(f"example_{prog}", prog)
    add_model_sweeps(cases)
    add_peaksweep_sweeps(cases)
    add_other_program_sweeps(cases)
    add_error_cases(cases)
    return cases


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: gen_cases.py EXAMPLES_DIR OUT_DIR")
    examples, out = sys.argv[1], sys.argv[2]

    def ignore_outputs(folder, names):
        # Outputs of an earlier run in the examples folder itself (make demo) are not inputs.
        if os.path.abspath(folder) != os.path.abspath(examples):
            return []
        return [n for n in names if n.endswith((".sum", ".col", ".out"))]

    cases = build_cases()
    root = os.path.join(out, "cases")
    os.makedirs(root, exist_ok=True)
    with open(os.path.join(out, "cases.list"), "w") as listing:
        for cid, prog, files, reply in cases.items:
            d = os.path.join(root, cid)
            shutil.copytree(examples, d, ignore=ignore_outputs)
            for name, text in files.items():
                path = os.path.join(d, name)
                os.makedirs(os.path.dirname(path), exist_ok=True)
                with open(path, "w") as f:
                    f.write(text)
            with open(d + ".prog", "w") as f:
                f.write(prog + "\n")
            with open(d + ".stdin", "w") as f:
                f.write(reply)
            listing.write(f"{cid} {prog}\n")
    print(len(cases.items))


if __name__ == "__main__":
    main()
