"""Pictures of the suite's column files, to PNG or SVG (matplotlib, Agg backend).

    tremo-plot peaksweep.col                      response spectra, a panel per distance
    tremo-plot peaksweep.col --kind distance      PGA and PGV against distance
    tremo-plot specsweep.col                      Fourier spectra
    tremo-plot tracesweep.col peaksweep.col       TD against RV for the cases both hold
    tremo-plot SD_sims.out | sitecurve.out | sweepcompare.out
    tremo-plot records/case0001_sim0001.txt       a simulated record and its response spectrum

From Python, figure(paths, kind=..., ...) returns the matplotlib Figure and plot_files(...) writes
it; main(argv) is the command line. Kinds: spectrum, distance, fas, td-rv, sims, site, ratio,
record.
"""
import argparse
import math
import os
import re
import sys

import numpy as np

from ._tools import OutputClash, add_version_option, refuse_clashes
from .columns import read_columns

__all__ = ["KINDS", "figure", "plot_files", "main"]

KINDS = ("spectrum", "distance", "fas", "td-rv", "sims", "site", "ratio", "record")

_MOTION = {"rv_long", "rv_short", "qdraw_long", "qdraw_short", "td_long", "td_short"}
_RV = {"rv_long", "rv_short", "qdraw_long", "qdraw_short"}
_TD = {"td_long", "td_short"}
_DEFAULT_KIND = {"fas": "fas", "sd_sims": "sims", "sitecurve": "site", "compare": "ratio"}
_GMIM = (("gmim_V76(useDK80eq2)(g)", "gmim_V76(useDK80eq2)(cgs)"),
         ("gmim(g)", "gmim(cgs)"), ("gmim_dk80(g)", "gmim_dk80(cgs)"))
_LINESTYLES = ("-", "--", ":", "-.")
_VARIANT_LABELS = {"S": "stress %s bars", "k0": "κ0 %s s", "damp": "damping %s"}
_MAX_PANELS = 6
_TWO_PI = 2.0 * math.pi


class PlotError(ValueError):
    """A selection or a pair of files that gives nothing to draw."""


# ---------------------------------------------------------------------------------------------
# Values of a motion table (RV or TD): gmim holds PSA at the oscillator periods, PGA at T = 0 and
# PGV (cm/s) at T = -1 in every layout, long or short.

def _gmim(table):
    for g, cgs in _GMIM:
        if g in table.names:
            return g, cgs
    raise PlotError("%s: no gmim columns" % table.path)


def _psa_label(imt, units):
    if imt == "psa":
        return "PSA (g)" if units == "g" else "PSA (cm/s²)"
    return {"psv": "PSV (cm/s)", "sd": "SD (cm)"}[imt]


def _spectral_values(rows, imt, units):
    g, cgs = _gmim(rows)
    period = rows["T"]
    if imt == "psa":
        return rows[g] if units == "g" else rows[cgs]
    omega = _TWO_PI / period
    return rows[cgs] / omega if imt == "psv" else rows[cgs] / (omega * omega)


def _peak_values(rows, which, units):
    g, cgs = _gmim(rows)
    if which == "pga":
        return rows[g] if units == "g" else rows[cgs]
    return rows[cgs]


def _peak_label(which, units):
    if which == "pga":
        return "PGA (g)" if units == "g" else "PGA (cm/s²)"
    return "PGV (cm/s)"


# ---------------------------------------------------------------------------------------------
# Cases and selections

_CASE_FIELDS = (("M", "M"), ("Rjb", "Rjb"), ("S", "S"), ("k0", "k0"), ("damp", "damp"),
                ("sample", "sample"))


def _case_names(table, without=()):
    return [n for n, _ in _CASE_FIELDS if n in table.names and n not in without]


def _groups(rows, names):
    """Indices of the rows of each distinct combination of the named columns, in file order."""
    order, groups = [], {}
    keys = list(zip(*(np.round(np.asarray(rows[n], dtype=float), 6) for n in names))) \
        if names else [()] * len(rows)
    for i, key in enumerate(keys):
        if key not in groups:
            groups[key] = []
            order.append(key)
        groups[key].append(i)
    return [(dict(zip(names, key)), np.array(groups[key])) for key in order]


def _fmt(v):
    return ("%.4g" % v) if isinstance(v, (float, np.floating)) else str(v)


def _select(table, column, wanted, what):
    if not wanted or column not in table.names:
        return table
    values = np.asarray(table[column], dtype=float)
    keep = np.zeros(len(table), dtype=bool)
    for w in wanted:
        keep |= np.isclose(values, w, rtol=1e-4, atol=1e-6)
    if not keep.any():
        have = ", ".join(_fmt(v) for v in np.unique(values))
        raise PlotError("%s: no case with %s %s; the file has %s %s" % (
            os.path.basename(table.path or "?"), what, ", ".join(_fmt(w) for w in wanted), what,
            have))
    return table[keep]


def _apply_selection(table, opts):
    table = _select(table, "M", opts.get("mag"), "M")
    table = _select(table, "Rjb", opts.get("dist"), "Rjb")
    table = _select(table, "S", opts.get("stress"), "stress")
    table = _select(table, "k0", opts.get("kappa"), "kappa")
    return table


def _spread(values, n):
    """At most n of the sorted values, spread evenly."""
    values = sorted(values)
    if len(values) <= n:
        return values
    idx = np.unique(np.round(np.linspace(0, len(values) - 1, n)).astype(int))
    return [values[i] for i in idx]


def _constant_note(table, names=("S", "k0")):
    parts = []
    for n in names:
        if n in table.names and len(table):
            u = np.unique(table[n])
            if len(u) == 1:
                parts.append({"S": "stress %s bars", "k0": "κ0 %s s"}[n] % _fmt(u[0]))
    return parts


# ---------------------------------------------------------------------------------------------
# Figure helpers

# Margins of a figure, in inches: room for the y labels, the x labels, two title lines and a
# legend at the right. The layout is set by hand, which costs nothing at drawing time.
_LEFT, _BOTTOM, _TOP, _RIGHT_LEGEND, _RIGHT = 0.95, 0.6, 0.8, 1.9, 0.3


def _new_figure(npanels, width=4.3, height=3.5, sharey=True, legend="auto", sharex=True):
    """A figure of npanels panels in a balanced grid. legend "auto" puts the legend into a spare
    panel when the grid has one and right of the panels otherwise; "right" always right of the
    panels; "inside" leaves it to the caller (a legend inside a panel)."""
    from matplotlib.figure import Figure

    ncols = npanels if npanels <= 3 else int(math.ceil(math.sqrt(npanels)))
    rows = int(math.ceil(npanels / float(ncols)))
    spare = rows * ncols - npanels
    right_legend = legend == "right" or (legend == "auto" and spare == 0)
    fig = Figure(figsize=(width * ncols + _LEFT + (_RIGHT_LEGEND if right_legend else _RIGHT),
                          height * rows + _TOP + _BOTTOM), dpi=100)
    axes = fig.subplots(rows, ncols, squeeze=False, sharex=sharex, sharey=sharey)
    flat = list(axes.ravel())
    for ax in flat[npanels:]:
        ax.set_axis_off()  # a spare panel: the legend goes there
    fig.tremo_layout = {"right_legend": right_legend, "spare": flat[npanels:],
                        "wspace": 0.1 if sharey else 0.32}
    return fig, flat[:npanels], ncols


def _decade_label(v, _pos=None):
    if not v > 0:
        return ""
    if 0.99e-3 <= v < 1.01e5:
        return "%g" % v
    return "$10^{%d}$" % int(round(math.log10(v)))


def _minor_label(axis_limits):
    """Labels some minor ticks on an axis spanning less than two decades: 2, 3 and 5 times a
    power of ten, and 4 and 7 too below 1.2 decades."""
    def label(v, _pos=None):
        lo, hi = sorted(axis_limits())
        if not (v > 0 and lo > 0) or math.log10(hi / lo) >= 2.0:
            return ""
        shown = (2.0, 3.0, 5.0) if math.log10(hi / lo) >= 1.2 else (2.0, 3.0, 4.0, 5.0, 7.0)
        mantissa = v / 10.0 ** math.floor(math.log10(v) + 1e-9)
        return ("%g" % v) if any(abs(mantissa - m) < 1e-6 for m in shown) else ""
    return label


def _thin_minor_ticks(ax):
    """No minor ticks on a log axis of more than three decades: they would be crowded (and
    each tick costs drawing time)."""
    from matplotlib.ticker import NullLocator

    for axis, limits in ((ax.xaxis, ax.get_xlim()), (ax.yaxis, ax.get_ylim())):
        lo, hi = sorted(limits)
        if axis.get_scale() == "log" and lo > 0 and math.log10(hi / lo) > 3.0:
            axis.set_minor_locator(NullLocator())


def _log_axes(ax, x=True, y=True):
    from matplotlib.ticker import FuncFormatter

    if x:
        ax.set_xscale("log")
        ax.xaxis.set_major_formatter(FuncFormatter(_decade_label))
        ax.xaxis.set_minor_formatter(FuncFormatter(_minor_label(ax.get_xlim)))
    if y:
        ax.set_yscale("log")
        ax.yaxis.set_major_formatter(FuncFormatter(_decade_label))
        ax.yaxis.set_minor_formatter(FuncFormatter(_minor_label(ax.get_ylim)))
    ax.tick_params(which="minor", labelsize="x-small")
    ax.grid(True, which="major", color="0.85", linewidth=0.7)
    ax.grid(True, which="minor", color="0.93", linewidth=0.4)


def _magnitude_colors(mags):
    from matplotlib import colormaps

    cmap = colormaps["viridis"]
    mags = sorted(set(float(m) for m in mags))
    if len(mags) == 1:
        return {mags[0]: cmap(0.35)}
    return {m: cmap(0.9 * i / (len(mags) - 1)) for i, m in enumerate(mags)}


def _label_axes(axes, ncols, xlabel, ylabel):
    n = len(axes)
    for i, ax in enumerate(axes):
        if i % ncols == 0:
            ax.set_ylabel(ylabel)
        if i >= n - ncols:
            ax.set_xlabel(xlabel)
        ax.tick_params(labelbottom=True)


def _positive(x, y):
    x = np.asarray(x, dtype=float)
    y = np.asarray(y, dtype=float)
    ok = np.isfinite(x) & np.isfinite(y) & (x > 0) & (y > 0)
    return x[ok], y[ok]


def _style_key(case, names):
    return tuple(case[n] for n in names if n in case)


def _title(table, what):
    name = os.path.basename(table.path or "")
    params = ""
    for line in table.preamble:
        m = re.search(r"Parameter file:\s*(\S.*)", line)
        if m:
            params = "  (params %s)" % m.group(1).strip()
    return "%s: %s%s" % (name, what, params)


def _legend(fig, handles, title=None):
    """The figure's legend: in a spare panel when there is one, else right of the panels."""
    if not handles:
        return
    layout = fig.tremo_layout
    if layout["spare"] and not layout["right_legend"]:
        layout["spare"][0].legend(handles=handles, loc="center", title=title, frameon=False,
                                  fontsize="medium", title_fontsize="medium")
    else:
        # Room for the longest label: the figure widens when the margin is short of it.
        longest = max(len(h.get_label()) for h in handles)
        need = max(_RIGHT_LEGEND, 0.75 + 0.075 * longest)
        width, height = fig.get_size_inches()
        if need > _RIGHT_LEGEND:
            width += need - _RIGHT_LEGEND
            fig.set_size_inches(width, height)
        layout["right_width"] = need
        fig.legend(handles=handles, loc="center left",
                   bbox_to_anchor=(1 - (need - 0.1) / width, 0.5), title=title, frameon=False,
                   fontsize="small", title_fontsize="small")


def _curves_by_panel(axes, ncols, table, panel_col, panel_values, panel_title, draw_x,
                     draw_y, xlabel, ylabel, variants=("S", "k0", "damp")):
    """One panel per value of panel_col; in each, one curve per case, coloured by magnitude and
    dashed by the other case values that vary; Q samples as thin lines around their geometric
    mean. Returns the legend handles."""
    from matplotlib.lines import Line2D

    shown = np.zeros(len(table), dtype=bool)
    for value in panel_values:
        shown |= np.isclose(table[panel_col], value)
    table = table[shown]
    colors = _magnitude_colors(table["M"])
    varying = [n for n in variants if n in table.names and len(np.unique(table[n])) > 1]
    styles = {}
    for case, _ in _groups(table, varying):
        styles.setdefault(_style_key(case, varying), _LINESTYLES[len(styles) % len(_LINESTYLES)])
    has_samples = "sample" in table.names and len(np.unique(table["sample"])) > 1
    for ax, value in zip(axes, panel_values):
        rows = table[np.isclose(table[panel_col], value)]
        base = [n for n in ("M",) + tuple(varying) if n in rows.names]
        for case, idx in _groups(rows, base):
            sub = rows[idx]
            color = colors[float(case["M"])]
            style = styles[_style_key(case, varying)]
            if has_samples:
                stack = []
                for _, sidx in _groups(sub, ["sample"]):
                    s = sub[sidx]
                    x, y = _positive(draw_x(s), draw_y(s))
                    ax.plot(x, y, color=color, linewidth=0.6, alpha=0.3, linestyle=style)
                    stack.append((x, y))
                x0 = stack[0][0]
                same = [y for x, y in stack if len(x) == len(x0) and np.allclose(x, x0)]
                if same:
                    ax.plot(x0, np.exp(np.mean(np.log(same), axis=0)), color=color,
                            linewidth=2.0, linestyle=style, marker="o", markersize=3)
            else:
                x, y = _positive(draw_x(sub), draw_y(sub))
                ax.plot(x, y, color=color, linewidth=1.6, linestyle=style,
                        marker="o" if len(x) <= 12 else None, markersize=3)
        ax.set_title(panel_title(value), fontsize="medium")
        _log_axes(ax)
    _label_axes(axes, ncols, xlabel, ylabel)
    handles = [Line2D([], [], color=c, linewidth=2, label="M %s" % _fmt(m))
               for m, c in sorted(colors.items())]
    for key, style in styles.items():
        if len(styles) > 1:
            text = ", ".join(_VARIANT_LABELS[n] % _fmt(v) for n, v in zip(varying, key))
            handles.append(Line2D([], [], color="0.3", linestyle=style, label=text))
    if has_samples:
        handles.append(Line2D([], [], color="0.5", linewidth=0.6, alpha=0.5,
                              label="each Q sample"))
        handles.append(Line2D([], [], color="0.2", linewidth=2.0, label="geometric mean"))
    return handles


def _finish(fig, title, notes=()):
    """The title (with the notes on a second line) and the margins."""
    if notes:
        title = title + "\n" + "; ".join(notes)
    width, height = fig.get_size_inches()
    fig.suptitle(title, fontsize="medium", y=1 - 0.08 / height, va="top")
    for ax in fig.axes:
        _thin_minor_ticks(ax)
    layout = fig.tremo_layout
    right = layout.get("right_width", _RIGHT_LEGEND) if layout["right_legend"] else _RIGHT
    fig.subplots_adjust(left=_LEFT / width, right=1 - right / width, bottom=_BOTTOM / height,
                        top=1 - _TOP / height, wspace=layout["wspace"],
                        hspace=layout.get("hspace", 0.42))
    return fig


def _panel_values(table, column, notes):
    values = sorted(set(float(v) for v in np.unique(table[column])))
    shown = _spread(values, _MAX_PANELS)
    if len(shown) < len(values):
        notes.append("%d of %d distances shown (choose with --dist)" % (len(shown), len(values)))
    return shown


# ---------------------------------------------------------------------------------------------
# The kinds of figure

def _spectrum(tables, opts):
    table = _apply_selection(_one_motion_table(tables, "spectrum"), opts)
    imt, units = _motion_imt(opts), opts.get("units") or "g"
    osc = table[table["T"] > 0]
    if not len(osc):
        raise PlotError("%s: no oscillator periods to draw a spectrum of" % table.path)
    notes = _constant_note(osc)
    dists = _panel_values(osc, "Rjb", notes)
    fig, axes, ncols = _new_figure(len(dists))
    _legend(fig, _curves_by_panel(axes, ncols, osc, "Rjb", dists,
                                  lambda r: "Rjb = %s km" % _fmt(r), lambda s: s["T"],
                                  lambda s: _spectral_values(s, imt, units), "Period (s)",
                                  _psa_label(imt, units)))
    method = "TD (mean of the simulations)" if table.kind in _TD else "RV"
    damp = np.unique(osc["damp"])
    what = "%s %s%s" % (method, ("%g%%-damped " % (100 * damp[0])) if len(damp) == 1 else "",
                        imt.upper())
    return _finish(fig, _title(table, what), notes)


def _distance(tables, opts):
    table = _apply_selection(_one_motion_table(tables, "distance"), opts)
    units = opts.get("units") or "g"
    panels = []
    if (table["T"] == 0).any():
        panels.append(("PGA", table[table["T"] == 0], lambda s: _peak_values(s, "pga", units),
                       _peak_label("pga", units)))
    if (table["T"] == -1).any():
        panels.append(("PGV", table[table["T"] == -1], lambda s: _peak_values(s, "pgv", units),
                       _peak_label("pgv", units)))
    periods = np.unique(table["T"][table["T"] > 0])
    for p in opts.get("period") or ():
        if not len(periods):
            break
        near = periods[np.argmin(np.abs(np.log(periods / p)))]
        rows = table[np.isclose(table["T"], near)]
        panels.append(("PSA at T = %s s" % _fmt(near), rows,
                       lambda s: _spectral_values(s, "psa", units), _psa_label("psa", units)))
    if not panels:
        raise PlotError("%s: no PGA, PGV or chosen period to draw against distance" % table.path)
    fig, axes, _ = _new_figure(len(panels), width=4.6, sharey=False)
    handles = []
    for ax, (name, rows, values, label) in zip(axes, panels):
        handles = _curves_by_panel([ax], 1, rows, "T", [float(rows["T"][0])],
                                   lambda _v, n=name: n, lambda s: s["Rjb"], values, "Rjb (km)",
                                   label)
        ax.set_ylabel(label)
    _legend(fig, handles)
    notes = _constant_note(table)
    method = "TD (mean of the simulations)" if table.kind in _TD else "RV"
    return _finish(fig, _title(table, "%s peak motions against distance" % method), notes)


def _fas(tables, opts):
    table = _apply_selection(_one_table(tables, {"fas"}, "fas"), opts)
    imt, units = opts.get("imt") or "fas", opts.get("units") or "cgs"
    if imt not in ("fas", "fds"):
        raise PlotError("--imt %s: a specsweep file holds fas and fds" % imt)
    if imt == "fds":
        column, label = "fds(cm-s)", "Fourier displacement spectrum (cm·s)"
    elif units == "g":
        column, label = "fas(g-s)", "Fourier acceleration spectrum (g·s)"
    else:
        column, label = "fas(cm/s)", "Fourier acceleration spectrum (cm/s)"
    notes = _constant_note(table)
    dists = _panel_values(table, "Rjb", notes)
    fig, axes, ncols = _new_figure(len(dists))
    _legend(fig, _curves_by_panel(axes, ncols, table, "Rjb", dists,
                                  lambda r: "Rjb = %s km" % _fmt(r), lambda s: s["f"],
                                  lambda s: s[column], "Frequency (Hz)", label,
                                  variants=("S", "k0")))
    return _finish(fig, _title(table, "Fourier amplitude spectra"), notes)


def _td_rv(tables, opts):
    from matplotlib.figure import Figure
    from matplotlib.lines import Line2D

    td = [t for t in tables if t.kind in _TD]
    rv = [t for t in tables if t.kind in _RV]
    if len(tables) != 2 or len(td) != 1 or len(rv) != 1:
        raise PlotError("td-rv needs two files: a tracesweep column file and an RV column file "
                        "(peaksweep, peakpairs or peaksweep_qdraw) of the same cases")
    td = _apply_selection(td[0], opts)
    rv = _apply_selection(rv[0], opts)
    imt, units = _motion_imt(opts), opts.get("units") or "g"
    keys = ["M", "Rjb", "S", "k0", "damp"]
    td_osc, rv_osc = td[td["T"] > 0], rv[rv["T"] > 0]
    if "sample" in rv_osc.names:
        rv_osc = rv_osc[rv_osc["sample"] == rv_osc["sample"][0]] if len(rv_osc) else rv_osc
    rv_cases = {tuple(c[k] for k in keys): idx for c, idx in _groups(rv_osc, keys)}
    pairs = []
    for case, idx in _groups(td_osc, keys):
        key = tuple(case[k] for k in keys)
        if key in rv_cases:
            pairs.append((case, td_osc[idx], rv_osc[rv_cases[key]]))
    if not pairs:
        raise PlotError("no case (M, Rjb, stress, kappa, damping) is in both %s and %s" % (
            os.path.basename(td.path), os.path.basename(rv.path)))
    notes = []
    dists = _spread(sorted(set(float(c["Rjb"]) for c, _, _ in pairs)), _MAX_PANELS)
    ncols = len(dists)
    fig = Figure(figsize=(4.3 * ncols + _LEFT + _RIGHT_LEGEND, 5.6 + _TOP + _BOTTOM), dpi=100)
    grid = fig.subplots(2, ncols, squeeze=False, sharex=True,
                        gridspec_kw={"height_ratios": [3, 1.4]})
    for ax in grid[1][1:]:
        ax.sharey(grid[1][0])
    fig.tremo_layout = {"right_legend": True, "spare": [], "wspace": 0.32, "hspace": 0.08}
    colors = _magnitude_colors([c["M"] for c, _, _ in pairs])
    for col, dist in enumerate(dists):
        top, bottom = grid[0][col], grid[1][col]
        for case, t_rows, r_rows in pairs:
            if not np.isclose(case["Rjb"], dist):
                continue
            color = colors[float(case["M"])]
            rx, ry = _positive(r_rows["T"], _spectral_values(r_rows, imt, units))
            tx, ty = _positive(t_rows["T"], _spectral_values(t_rows, imt, units))
            order = np.argsort(rx)
            rx, ry = rx[order], ry[order]
            top.plot(rx, ry, color=color, linewidth=1.6)
            top.plot(tx, ty, color=color, linestyle="none", marker="o", markersize=5,
                     markerfacecolor="white", markeredgewidth=1.5)
            inside = (tx >= rx[0]) & (tx <= rx[-1]) if len(rx) > 1 else np.zeros(len(tx), bool)
            if inside.any():
                at = np.exp(np.interp(np.log(tx[inside]), np.log(rx), np.log(ry)))
                bottom.plot(tx[inside], ty[inside] / at, color=color, marker="o", markersize=4)
        top.set_title("Rjb = %s km" % _fmt(dist), fontsize="medium")
        _log_axes(top)
        _log_axes(bottom, y=False)
        bottom.axhline(1.0, color="0.4", linewidth=0.8)
        bottom.set_xlabel("Period (s)")
        if col == 0:
            top.set_ylabel(_psa_label(imt, units))
            bottom.set_ylabel("TD / RV")
    handles = [Line2D([], [], color=c, linewidth=2, label="M %s" % _fmt(m))
               for m, c in sorted(colors.items())]
    handles += [Line2D([], [], color="0.3", linewidth=1.6, label="RV (%s)" %
                       os.path.basename(rv.path)),
                Line2D([], [], color="0.3", linestyle="none", marker="o", markerfacecolor="white",
                       label="TD (%s)" % os.path.basename(td.path))]
    _legend(fig, handles)
    notes += _constant_note(td)
    damp = np.unique(td_osc["damp"])
    what = "%s%s" % (("%g%%-damped " % (100 * damp[0])) if len(damp) == 1 else "", imt.upper())
    return _finish(fig, "TD against RV: %s" % what, notes)


def _sims(tables, opts):
    from matplotlib.lines import Line2D

    table = _one_table(tables, {"sd_sims"}, "sims")
    names = [n for n in table.names if n != "isim"]
    periods = np.array([float(n.lstrip("SD_")) for n in names])
    values = np.array([np.asarray(table[n], dtype=float) for n in names]).T  # sims x periods
    fig, axes, _ = _new_figure(1, width=6.0, height=4.5, legend="inside")
    ax = axes[0]
    for row in values:
        x, y = _positive(periods, row)
        ax.plot(x, y, color="0.6", linewidth=0.5, alpha=0.35)
    x, y = _positive(periods, values.mean(axis=0))
    ax.plot(x, y, color="C3", linewidth=2.2, marker="o", label="arithmetic mean")
    ok = (values > 0).all(axis=0)
    gm = np.exp(np.log(np.where(values > 0, values, 1.0)).mean(axis=0))
    ax.plot(periods[ok], gm[ok], color="C0", linewidth=1.8, linestyle="--", marker="s",
            markersize=4, label="geometric mean")
    _log_axes(ax)
    ax.set_xlabel("Period (s)")
    ax.set_ylabel("SD (cm)")
    handles = [Line2D([], [], color="0.6", linewidth=0.8, label="each simulation (%d)" %
                      len(values))] + ax.get_legend_handles_labels()[0]
    ax.legend(handles=handles, fontsize="small", frameon=False)
    return _finish(fig, "%s: spectral displacement of every simulation of the last TD case" %
                   os.path.basename(table.path))


def _site(tables, opts):
    table = _one_table(tables, {"sitecurve"}, "site")
    fig, axes, _ = _new_figure(1, width=6.0, height=4.5, legend="inside")
    ax = axes[0]
    labels = ["input curve", "rescaled curve"]
    for i, key in enumerate(("input amps", "modified amps")):
        for line in table.preamble:
            m = re.search(r"vel, dens for %s =\s*(\S+)\s+(\S+)" % key, line)
            if m:
                labels[i] += " (β %s km/s, ρ %s g/cm³)" % (m.group(1), m.group(2))
    ax.plot(*_positive(table["f"], table["amp"]), color="C0", linewidth=1.8, marker="o",
            markersize=3, label=labels[0])
    ax.plot(*_positive(table["f"], table["amp-modified"]), color="C3", linewidth=1.6,
            linestyle="--", label=labels[1])
    _log_axes(ax)
    ax.set_xlabel("Frequency (Hz)")
    ax.set_ylabel("Crustal amplification")
    ax.legend(fontsize="small", frameon=False)
    source = ""
    for line in table.preamble:
        m = re.search(r"crustal amps file:\s*(\S.*)", line)
        if m:
            source = " of %s" % m.group(1).strip()
    return _finish(fig, "%s: amplification curve%s" % (os.path.basename(table.path), source))


def _ratio(tables, opts):
    table = _one_table(tables, {"compare"}, "ratio")
    table = _select(table, "m", opts.get("mag"), "M")
    table = _select(table, "Rjb_f1", opts.get("dist"), "Rjb")
    rows = table[table["per"] > 0]
    if not len(rows):
        raise PlotError("%s: no oscillator periods to draw ratios at" % table.path)
    fig, axes, _ = _new_figure(1, width=6.0, height=4.5, legend="inside")
    ax = axes[0]
    colors = _magnitude_colors(rows["m"])
    styles = {}
    for case, idx in _groups(rows, ["m", "Rjb_f1"]):
        sub = rows[idx]
        style = styles.setdefault(case["Rjb_f1"], _LINESTYLES[len(styles) % len(_LINESTYLES)])
        x, y = _positive(sub["per"], sub["f1/f2"])
        ax.plot(x, y, color=colors[float(case["m"])], linestyle=style, marker="o", markersize=4,
                label="M %s, Rjb %s km" % (_fmt(case["m"]), _fmt(case["Rjb_f1"])))
    _log_axes(ax, y=False)
    ax.axhline(1.0, color="0.4", linewidth=0.8)
    ax.set_xlabel("Period (s)")
    ax.set_ylabel("f1 / f2")
    ax.legend(fontsize="small", frameon=False)
    files = [re.sub(r"^\s*Input file (\d) =\s*", r"f\1: ", line) for line in table.preamble
             if "Input file" in line]
    return _finish(fig, "%s: ratio of the compared column" % os.path.basename(table.path),
                   files)


RECORD_FIRST_LINE = "# tremo simulated ground acceleration"
_RECORD_PERIODS = np.geomspace(0.01, 10.0, 61)


def _is_record(path):
    try:
        with open(path, "r", encoding="latin-1") as f:
            return f.readline().rstrip("\r\n") == RECORD_FIRST_LINE
    except OSError:
        return False


def _record(records, opts):
    """A simulated record (tracesweep --records) and its response spectrum."""
    from .engine import read_record

    if len(records) != 1:
        raise PlotError("--kind record draws one record file, given %d" % len(records))
    try:
        from ._core import response_sd
    except ImportError as error:
        raise PlotError("the response spectrum of a record needs the extension tremo._core (%s)"
                        % error)
    rec = read_record(records[0])
    damping = 0.05
    sd = np.asarray(response_sd(rec.acc, rec.dt, _RECORD_PERIODS, damping), dtype=float)
    omega = 2.0 * np.pi / _RECORD_PERIODS
    psa_g = omega * omega * sd / 981.0
    fig, axes, _ = _new_figure(2, width=5.0, height=3.6, sharey=False, legend="inside",
                               sharex=False)
    fig.tremo_layout["wspace"] = 0.32
    a, b = axes
    a.plot(rec.time, rec.acc, color="C0", linewidth=0.6)
    a.set_xlabel("Time (s)")
    a.set_ylabel("Acceleration (cm/s²)")
    a.tick_params(labelbottom=True)
    peak = int(np.argmax(np.abs(rec.acc)))
    a.plot([rec.time[peak]], [rec.acc[peak]], marker="o", color="C3", markersize=4,
           label="PGA %.3g cm/s²" % abs(rec.acc[peak]))
    a.legend(fontsize="small", frameon=False)
    x, y = _positive(_RECORD_PERIODS, psa_g)
    b.plot(x, y, color="C3", linewidth=1.6)
    _log_axes(b)
    b.set_xlabel("Period (s)")
    b.set_ylabel("PSA (g), %g%% damping" % (100 * damping))
    b.tick_params(labelbottom=True)
    h = rec.header
    units = {"M": "", "Rjb": " km", "stress": " bars", "kappa": " s"}
    what = ", ".join("%s %s%s" % (k, h[k], u) for k, u in units.items() if k in h)
    sim = h.get("simulation", "")
    return _finish(fig, "%s: simulated record%s%s" % (
        os.path.basename(rec.path), (" (" + what + ")") if what else "",
        (", simulation " + str(sim)) if sim else ""))


_DRAW = {"spectrum": _spectrum, "distance": _distance, "fas": _fas, "td-rv": _td_rv,
         "sims": _sims, "site": _site, "ratio": _ratio, "record": _record}


def _motion_imt(opts):
    imt = opts.get("imt") or "psa"
    if imt not in ("psa", "psv", "sd"):
        raise PlotError("--imt %s: RV and TD files are drawn as psa, psv or sd" % imt)
    return imt


def _one_table(tables, kinds, figure_kind):
    if len(tables) != 1:
        raise PlotError("--kind %s draws one file, given %d" % (figure_kind, len(tables)))
    if tables[0].kind not in kinds:
        raise PlotError("--kind %s cannot draw %s (a %s file)" % (
            figure_kind, os.path.basename(tables[0].path), tables[0].kind))
    return tables[0]


def _one_motion_table(tables, figure_kind):
    return _one_table(tables, _MOTION, figure_kind)


def default_kind(tables):
    """The figure drawn when no kind is asked for."""
    kinds = [t.kind for t in tables]
    if len(tables) == 2 and any(k in _TD for k in kinds) and any(k in _RV for k in kinds):
        return "td-rv"
    if len(tables) == 1:
        return _DEFAULT_KIND.get(kinds[0], "spectrum" if kinds[0] in _MOTION else None)
    return None


def figure(paths, kind=None, **opts):
    """The matplotlib Figure of one column file (or of a TD and an RV file for kind "td-rv").

    Options: mag, dist, stress, kappa, period (lists of values), imt ("psa", "psv", "sd"; for
    FAS "fas" or "fds"), units ("g" or "cgs")."""
    if isinstance(paths, (str, os.PathLike)):
        paths = [paths]
    paths = [os.fspath(p) for p in paths]
    if kind == "record" or (kind is None and paths and all(_is_record(p) for p in paths)):
        fig = _record(paths, opts)
        fig.tremo_kind = "record"
        return fig
    tables = [read_columns(p, nan_missing=True) for p in paths]
    for t in tables:
        if t.kind == "unknown":
            raise PlotError("%s: not a column file of the suite (its header matches no known "
                            "layout)" % t.path)
    kind = kind or default_kind(tables)
    if kind not in _DRAW:
        raise PlotError("no figure for %s; choose --kind from %s" % (
            " and ".join(os.path.basename(t.path) for t in tables), ", ".join(KINDS)))
    fig = _DRAW[kind](tables, opts)
    fig.tremo_kind = kind
    return fig


def default_output(paths, kind, fmt="png"):
    first = os.fspath(paths[0] if not isinstance(paths, (str, os.PathLike)) else paths)
    stem = os.path.splitext(first)[0]
    return "%s_%s.%s" % (stem, kind, fmt)


def plot_files(paths, output=None, kind=None, fmt="png", dpi=110, **opts):
    """Draws figure(paths, kind, **opts) to output (PNG or SVG by its extension; by default
    <first file without extension>_<kind>.png next to it) and returns the path written. An
    output naming one of the files drawn is refused (OutputClash) before anything is written."""
    if isinstance(paths, (str, os.PathLike)):
        paths = [paths]
    if output is not None:
        refuse_clashes([("picture", output)], [("file drawn", p) for p in paths])
    fig = figure(paths, kind=kind, **opts)
    if output is None:
        output = default_output(paths, fig.tremo_kind, fmt)
        refuse_clashes([("picture", output)], [("file drawn", p) for p in paths])
    fig.savefig(output, dpi=dpi)
    return output


def _numbers(text):
    try:
        return [float(v) for v in text.replace(",", " ").split()]
    except ValueError:
        raise argparse.ArgumentTypeError("expected numbers separated by commas: %r" % text)


def main(argv=None, version=None):
    parser = argparse.ArgumentParser(
        prog="tremo-plot",
        description="Draws a column file of the TREMO suite (peaksweep, peakpairs, "
                    "peaksweep_qdraw, tracesweep, specsweep, sweepcompare, sitecurve, "
                    "SD_sims.out, the records of tracesweep --records) to PNG or SVG.")
    parser.add_argument("files", nargs="+", metavar="FILE",
                        help="a column file; for --kind td-rv a tracesweep file and an RV file")
    parser.add_argument("-o", "--output", help="image to write (.png or .svg), never one of the "
                        "files drawn; default: FILE without extension + _KIND.png, next to FILE")
    parser.add_argument("--kind", choices=KINDS, help="the figure (default by the file: spectrum "
                        "for RV and TD files, fas for specsweep, td-rv for a TD and an RV file, "
                        "sims, site, ratio, record for a record of tracesweep --records)")
    parser.add_argument("--imt", choices=("psa", "psv", "sd", "fas", "fds"),
                        help="spectral quantity (default psa; fas for specsweep files)")
    parser.add_argument("--units", choices=("g", "cgs"), help="PSA and PGA in g (default) or "
                        "cm/s²; FAS in g·s or cm/s (default)")
    parser.add_argument("--mag", type=_numbers, help="magnitudes to draw, e.g. 5,6,7")
    parser.add_argument("--dist", type=_numbers, help="distances Rjb (km) to draw")
    parser.add_argument("--stress", type=_numbers, help="stress parameters (bars) to draw")
    parser.add_argument("--kappa", type=_numbers, help="kappa values (s) to draw")
    parser.add_argument("--period", type=_numbers,
                        help="--kind distance: periods (s) of PSA panels besides PGA and PGV")
    parser.add_argument("--format", choices=("png", "svg"), default="png",
                        help="format of the default output name (default png)")
    parser.add_argument("--dpi", type=float, default=110, help="resolution of a PNG (default 110)")
    add_version_option(parser, version)
    args = parser.parse_args(argv)

    import matplotlib
    matplotlib.use("Agg")
    opts = {k: getattr(args, k) for k in ("mag", "dist", "stress", "kappa", "period")}
    if args.imt:
        opts["imt"] = args.imt
    if args.units:
        opts["units"] = args.units
    try:
        written = plot_files(args.files, output=args.output, kind=args.kind, fmt=args.format,
                             dpi=args.dpi, **opts)
    except (PlotError, OutputClash, OSError, ValueError) as error:
        print("tremo-plot: %s" % error, file=sys.stderr)
        return 2
    print(written)
    return 0


if __name__ == "__main__":
    sys.exit(main())
