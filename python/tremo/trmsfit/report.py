"""The report of a calibration: RV/TD of PSA, PGA and PGV before (osc_crrctn 1, 2) and after
(osc_crrctn 3 with the new table), as text and as a figure.

RV/TD against the TD means the table was fitted on is an in-sample check: it shows how well the
duration equation follows those means, not how well the table predicts other simulations. The
check on fresh simulations (check_seed) divides the same RV by the TD means of simulations from
another seed."""
import os
import sys

import numpy as np

from .calibrate import point_summary

__all__ = ["OPTION_LABELS", "rv_td_ratios", "summary_lines", "write_report_text",
           "report_figure", "write_report"]

OPTION_LABELS = {1: "osc_crrctn 1 (cubic)", 2: "osc_crrctn 2 (quadratic)",
                 3: "osc_crrctn 3 (fitted table)"}


def rv_td_ratios(p, fresh=False):
    """{osc_crrctn: (PSA ratios RV/TD by period, PGA ratio, PGV ratio)} of a point, against the
    TD means fitted on, or (fresh=True) against those of the fresh simulations."""
    psa_td, pga_td, pgv_td = p.fresh_td if fresh else (p.psa_td, p.pga_td, p.pgv_td)
    out = {}
    for osc, (psa, pga, pgv) in sorted(p.rv.items()):
        out[osc] = (np.array(psa) / np.array(psa_td), pga / pga_td, pgv / pgv_td)
    return out


def _has_fresh(points):
    return points[0][0].fresh_td is not None


def _seed_of(settings, key):
    value = settings.get(key)
    return "" if value is None else " (seed %g)" % value


def _summary_block(points, fresh):
    lines = []
    for osc in sorted(points[0][0].rv):
        ratios = [rv_td_ratios(p, fresh)[osc] for row in points for p in row]
        psa = np.concatenate([r[0] for r in ratios])
        pga = np.array([r[1] for r in ratios])
        pgv = np.array([r[2] for r in ratios])
        dev = np.abs(psa - 1.0)
        lines.append("  %-28s PSA largest %6.2f %%, rms %5.2f %%; PGA largest %6.2f %%; "
                     "PGV largest %6.2f %%" % (OPTION_LABELS[osc], 100 * dev.max(),
                                               100 * np.sqrt(np.mean(dev ** 2)),
                                               100 * np.abs(pga - 1).max(),
                                               100 * np.abs(pgv - 1).max()))
    return lines


def summary_lines(points, settings=None):
    """The largest and the rms departure |RV/TD - 1| of PSA over all points and periods, per
    option, and the largest for PGA and PGV: against the simulations fitted on, then (after a
    check on fresh simulations) against those."""
    settings = settings or {}
    lines = ["RV/TD over all points: PSA largest |RV/TD-1| and rms; PGA and PGV largest",
             "against the simulations the table was fitted on%s: an in-sample check, it shows "
             "the fit, not a prediction" % _seed_of(settings, "seed_used")]
    lines += _summary_block(points, fresh=False)
    if _has_fresh(points):
        lines.append("against fresh simulations%s, not used in the fit:"
                     % _seed_of(settings, "check_seed"))
        lines += _summary_block(points, fresh=True)
    else:
        lines.append("(check_seed S in the control file, or --check-seed S, repeats the check on "
                     "fresh simulations)")
    return lines


def _point_table(p, options, fresh):
    ratios = rv_td_ratios(p, fresh)
    psa_td, pga_td, pgv_td = p.fresh_td if fresh else (p.psa_td, p.pga_td, p.pgv_td)
    out = ["  %9s %9s %12s" % ("T(s)", "T/Dex", "TD_PSA(g)")
           + "".join(" %9s" % ("RV/TD_%d" % o) for o in options)]
    for k, t in enumerate(p.periods):
        out.append("  %9.4g %9.4g %12.5g" % (t, t / p.dex, psa_td[k] / 981.0)
                   + "".join(" %9.4f" % ratios[o][0][k] for o in options))
    out.append("  %9s %9s %12.5g" % ("PGA", "", pga_td / 981.0)
               + "".join(" %9.4f" % ratios[o][1] for o in options))
    out.append("  %9s %9s %12.5g" % ("PGV", "", pgv_td)
               + "".join(" %9.4f" % ratios[o][2] for o in options) + "   (PGV in cm/s)")
    return out


def write_report_text(path, points, settings, table_file):
    options = sorted(points[0][0].rv)
    out = ["tremo-trmsfit report: RV/TD of PSA before (osc_crrctn 1, 2) and after (osc_crrctn 3 "
           "with %s)" % os.path.basename(table_file),
           "model %s, damping %g; TD = arithmetic mean over the simulations"
           % (settings["params"], settings["damping"]), ""]
    out.extend(summary_lines(points, settings))
    for row in points:
        for p in row:
            out.append("")
            out.append("M %g  Rps %g km  Dex %.4g s  %s" % (p.m, p.r, p.dex, point_summary(p)))
            if p.fit is not None:
                out.append("  c1..c7 = " + " ".join("%.6g" % v for v in p.fit.c))
            for t, why in p.root_failures:
                out.append("  T %g s: %s" % (t, why))
            out.extend(_point_table(p, options, fresh=False))
            if p.fresh_td is not None:
                out.append("  fresh simulations%s:" % _seed_of(settings, "check_seed"))
                out.extend(_point_table(p, options, fresh=True))
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def report_figure(points, title=""):
    """A matplotlib Figure (Agg): RV/TD of PSA against period, a panel per point (magnitudes in
    rows, distances in columns), a line per option, the band of +-5 % shaded; after a check on
    fresh simulations, osc_crrctn 3 against those as a dotted black line."""
    from matplotlib.figure import Figure

    nm, nr = len(points), len(points[0])
    fig = Figure(figsize=(3.2 * nr + 0.6, 2.4 * nm + 0.9))
    axes = fig.subplots(nm, nr, squeeze=False, sharex=True, sharey=True)
    styles = {1: ("tab:blue", "--"), 2: ("tab:orange", ":"), 3: ("black", "-")}
    for j, row in enumerate(points):
        for i, p in enumerate(row):
            ax = axes[j][i]
            ax.axhspan(0.95, 1.05, color="0.9", zorder=0)
            ax.axhline(1.0, color="0.5", lw=0.8)
            for osc, (psa, _, _) in rv_td_ratios(p).items():
                color, dash = styles.get(osc, ("gray", "-"))
                ax.plot(p.periods, psa, color=color, ls=dash, lw=1.4,
                        label=OPTION_LABELS.get(osc, str(osc)))
            if p.fresh_td is not None and 3 in p.rv:
                ax.plot(p.periods, rv_td_ratios(p, fresh=True)[3][0], color="black", ls=":",
                        lw=1.2, label=OPTION_LABELS[3] + ", fresh simulations")
            ax.set_xscale("log")
            ax.set_title("M %g, Rps %g km" % (p.m, p.r), fontsize=9)
            ax.tick_params(labelsize=8)
            if i == 0:
                ax.set_ylabel("PSA RV/TD", fontsize=9)
            if j == nm - 1:
                ax.set_xlabel("period (s)", fontsize=9)
    axes[0][0].legend(fontsize=7, loc="best")
    if title:
        fig.suptitle(title, fontsize=10)
    fig.tight_layout()
    return fig


def write_report(prefix, points, settings, table_file):
    """PREFIX.txt (the table) and PREFIX.png (the figure); returns their names."""
    text, png = prefix + ".txt", prefix + ".png"
    write_report_text(text, points, settings, table_file)
    try:
        fig = report_figure(points, "RV/TD of PSA, %s (shaded: +-5 %%)"
                            % os.path.basename(settings["params"]))
        fig.savefig(png, dpi=110)
    except ImportError as error:  # matplotlib missing: the text report stands alone
        png = None
        sys.stderr.write("tremo-trmsfit: no figure (%s)\n" % error)
    return text, png
