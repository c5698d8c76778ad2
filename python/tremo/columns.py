"""The suite's column files as tables: one row per data line, one named column per header label.

read_columns(path) takes the column file of any program (peaksweep and peakpairs in their long and
short forms, peaksweep_qdraw long and short, tracesweep long and short, specsweep, the ratios of
sweepcompare, the curve of sitecurve, and SD_sims.out of tracesweep) and returns a Table: a numpy
structured array whose field names are the header labels of the file, with the run's column tag
taken off (see Names). Values are the numbers as written; missing markers (-999.9, -999.0, -9.99)
stay as they are unless nan_missing=True.

Names. A label that carries the column tag of the run ("T:_wna", "psa(cgs):_wna") is named without
the tag and the colon before it ("T", "psa(cgs)"); every other label is its own name
("psa(g)_V76(useDK80eq2)", "Rjb", "f1/f2"). The tag is kept in Table.tag and the labels as written
in Table.labels. Files of one layout therefore have the same names whatever their tag, which is
what lets tables of two runs be compared or joined.
"""
import math
import os
import re

import numpy as np

__all__ = ["KINDS", "Layout", "Table", "read_columns"]


class Layout:
    """One column layout: the programs that write it and its column names in order."""

    def __init__(self, kind, programs, names, case, integers, description):
        self.kind = kind
        self.programs = tuple(programs)
        self.names = tuple(names)
        self.case = frozenset(case)          # columns that describe the case (never missing)
        self.integers = frozenset(integers)  # columns written as integers
        self.description = description

    def __repr__(self):
        return "Layout(%r, %d columns, written by %s)" % (
            self.kind, len(self.names), ", ".join(self.programs))


_RV_CASE = ["damp", "T", "F", "M", "Rjb", "h", "Rrup", "F_FF", "Rps", "k0", "numsource", "S"]
_RV_LONG = _RV_CASE + [
    "psa(cgs)_V76(useDK80eq2)", "psa(g)_V76(useDK80eq2)", "psv(cgs)_V76(useDK80eq2)",
    "sd(cgs)_V76(useDK80eq2)", "gmim_V76(useDK80eq2)(g)", "gmim_V76(useDK80eq2)(cgs)",
    "fa", "fb", "DurSource", "DurPath", "DurEx", "DurRMS", "DurRMS/DurEx", "T/DurEx", "DurOsc",
    "DurOsc/DurEx", "avib_used", "avib_qv84", "avib_lp99", "y_rms",
    "log(psa_V76(useDK80eq2)(cgs))", "log(psa_V76(useDK80eq2)(g))", "na_V76(useDK80eq2)", "anz",
    "amom0", "amom1", "amom2", "amom4", "dk-delta", "R2PF:V76(useDK80eq2)",
    "slope(power_of_rps_in_gsprd)", "gsprd",
    "R2PF:CL_eq68_(special_purpose,_to_compare_with_R2PF:DKeq02)", "Q"]
_RV_SHORT = _RV_CASE + ["gmim_V76(useDK80eq2)(g)", "gmim_V76(useDK80eq2)(cgs)"]
_Q_SAMPLE = ["Q0", "eta_a", "eta_b", "eta_g", "c_q"]
_TD_LONG = _RV_CASE + [
    "psa(cgs)", "psa(g)", "psv(cgs)", "sd(cgs)", "fa", "fb", "Arias(cgs)", "dur_75_05",
    "dur_95_05", "psagm(cgs)", "psagm(g)", "psvgm(cgs)", "sdgm(cgs)", "Ariasgm(cgs)",
    "dur_75_05gm", "dur_95_05gm", "sd_am_sdev", "sd_gm_fctr", "log(psa(cgs))", "log(psa(g))",
    "DurSource", "DurPath", "DurEx", "gmim(g)", "gmim(cgs)", "Q"]
_TD_SHORT = _RV_CASE + ["gmim_dk80(g)", "gmim_dk80(cgs)"]
_FAS_CASE = ["f", "T", "M", "Rjb", "h", "Rrup", "F_FF", "Rps", "k0", "numsource", "S"]
_FAS = _FAS_CASE + ["fds(cm-s)", "fas(cm/s)", "fas(g-s)", "gsprd", "Q", "gsprd*Qop"]
_COMPARE_CASE = ["damp", "per", "freq", "m", "Rjb_f1", "Rjb_f2", "h_f1", "h_f2", "Rrup_f1",
                 "Rrup_f2", "FFF_f1", "FFF_f2", "Rps_f1", "Rps_f2", "k0_f1", "k0_f2",
                 "numsrc_f1", "numsrc_f2", "stress_f1", "stress_f2"]
_COMPARE = _COMPARE_CASE + ["y_f1", "y_f2", "f1/f2", "f2/f1", "(f1/f2)^2", "(f2/f1)^2"]
_SITECURVE = ["f", "logf", "amp", "amp-modified"]

_RV_PROGRAMS = ("peaksweep", "peakpairs")

KINDS = {layout.kind: layout for layout in [
    Layout("rv_long", _RV_PROGRAMS, _RV_LONG, _RV_CASE, ["numsource", "na_V76(useDK80eq2)"],
           "RV peak motions, long form (46 columns)"),
    Layout("rv_short", _RV_PROGRAMS, _RV_SHORT, _RV_CASE, ["numsource"],
           "RV peak motions, short form (14 columns)"),
    Layout("qdraw_long", ["peaksweep_qdraw"], ["sample"] + _RV_LONG, ["sample"] + _RV_CASE,
           ["sample", "numsource", "na_V76(useDK80eq2)"],
           "RV peak motions per Q sample, long form (47 columns)"),
    Layout("qdraw_short", ["peaksweep_qdraw"], ["sample"] + _RV_SHORT + _Q_SAMPLE,
           ["sample"] + _RV_CASE + _Q_SAMPLE, ["sample", "numsource"],
           "RV peak motions per Q sample, short form with the sample's Q (20 columns)"),
    Layout("td_long", ["tracesweep"], _TD_LONG, _RV_CASE, ["numsource"],
           "TD averages over the simulations, long form (38 columns)"),
    Layout("td_short", ["tracesweep"], _TD_SHORT, _RV_CASE, ["numsource"],
           "TD averages over the simulations, short form (14 columns)"),
    Layout("fas", ["specsweep"], _FAS, _FAS_CASE, ["numsource"],
           "Fourier amplitude spectra with their path terms (17 columns)"),
    Layout("compare", ["sweepcompare"], _COMPARE, _COMPARE_CASE, ["numsrc_f1", "numsrc_f2"],
           "ratios of one column between two runs (26 columns)"),
    Layout("sitecurve", ["sitecurve"], _SITECURVE, ["f", "logf"], [],
           "a crustal amplification curve and its rescaled form (4 columns)"),
    Layout("sd_sims", ["tracesweep"], ["isim"], ["isim"], ["isim"],
           "SD_sims.out: spectral displacement (cm) of every simulation of the last TD case, "
           "one column SD__<period> per period"),
]}

_SD_LABEL = re.compile(r"SD[_0-9.]{7}$")
# The peak-factor method in the labels of an RV file (--peak-factor, --rv-integration): the
# programs' own V76(useDK80eq2), or another method's tag, "_accurate" after it for the accurate
# integration.
_METHOD = re.compile(r"(?:V76\(useDK80eq2\)|CLH56|D64|DK85|TM87)(?:_accurate)?")
_DEFAULT_METHOD = "V76(useDK80eq2)"
_TAG = re.compile(r"(?:^|\s)[Tf]:(.{4})(?=\s|$)")
_ASTERISKS = re.compile(r"\*+$")
_MARKERS = (-999.9, -999.0)
_MARKER_G = -9.99


class Table(np.ndarray):
    """A column file as a numpy structured array, one field per column.

    t["M"] is a plain numpy array; t[t["M"] == 6.0] is a Table of those rows. Besides the array:
    kind (a key of tremo.KINDS, or "unknown"), programs, tag, labels (as written in the header),
    preamble (the lines above the header), path, and to_pandas()."""

    def __new__(cls, data, meta):
        obj = np.asarray(data).view(cls)
        obj.meta = dict(meta)
        return obj

    def __array_finalize__(self, obj):
        self.meta = dict(getattr(obj, "meta", {}))

    def __getitem__(self, key):
        result = super().__getitem__(key)
        if isinstance(result, np.ndarray) and result.dtype.names is None:
            return result.view(np.ndarray)
        return result

    kind = property(lambda self: self.meta.get("kind", "unknown"))
    programs = property(lambda self: self.meta.get("programs", ()))
    tag = property(lambda self: self.meta.get("tag"))
    labels = property(lambda self: self.meta.get("labels", ()))
    preamble = property(lambda self: self.meta.get("preamble", ()))
    path = property(lambda self: self.meta.get("path"))
    method = property(lambda self: self.meta.get("method"))

    @property
    def names(self):
        """The column names, in file order."""
        return self.dtype.names

    def to_pandas(self):
        """The table as a pandas DataFrame (pandas needed); the metadata goes to DataFrame.attrs."""
        import pandas

        frame = pandas.DataFrame({name: np.asarray(self[name]) for name in self.dtype.names},
                                 columns=list(self.dtype.names))
        frame.attrs.update(self.meta)
        return frame


def _is_number(token):
    if _ASTERISKS.match(token):
        return True
    try:
        float(token)
    except ValueError:
        return False
    return True


def _is_data_line(line):
    tokens = line.split()
    return bool(tokens) and all(_is_number(t) for t in tokens)


def _split_header(header):
    """(names, labels, tag) of a header line: the tag is taken off the labels that carry it."""
    match = _TAG.search(header)
    tag = match.group(1) if match else None
    if tag is None:
        labels = header.split()
        return list(labels), list(labels), None
    marked = re.sub(":" + re.escape(tag) + r"(?=\s|$)", ":\0", header)
    names, labels = [], []
    for token in marked.split():
        if token.endswith(":\0"):
            names.append(token[:-2])
            labels.append(token[:-1] + tag)
        else:
            names.append(token)
            labels.append(token)
    return names, labels, tag


def _canonical(name):
    """A label with its method tag as the programs' own method writes it."""
    if name.startswith("R2PF:CL_eq68_"):
        return name
    return _METHOD.sub(lambda m: _DEFAULT_METHOD, name)


def _method_of(names):
    for name in names:
        if not name.startswith("R2PF:CL_eq68_"):
            found = _METHOD.search(name)
            if found:
                return found.group(0)
    return None


def _layout_of(names):
    for layout in KINDS.values():
        if layout.kind != "sd_sims" and tuple(names) == layout.names:
            return layout
    if names and names[0] == "isim" and all(_SD_LABEL.match(n) for n in names[1:]):
        sd = KINDS["sd_sims"]
        return Layout("sd_sims", sd.programs, names, sd.case, sd.integers, sd.description)
    return None


def _unique(names):
    seen, out = {}, []
    for name in names:
        if name in seen:
            seen[name] += 1
            out.append("%s_%d" % (name, seen[name]))
        else:
            seen[name] = 1
            out.append(name)
    return out


def _markers_of(name):
    if name.startswith("log("):
        return _MARKERS
    if "(g)" in name or "(g-s)" in name or name in ("y_f1", "y_f2"):
        return _MARKERS + (_MARKER_G,)
    return _MARKERS


def read_columns(path, nan_missing=False, pandas=False, plain_names=False):
    """Reads a column file of the suite into a Table (or a pandas DataFrame with pandas=True).

    nan_missing=True turns the missing markers of the result columns into NaN: -999.9 and -999.0
    everywhere, and -9.99 in the columns in units of g; the columns that describe the case (period,
    magnitude, distances, ...) are never changed. A field written as asterisks (a value too wide
    for its field) is NaN. plain_names=True names the columns in lower-case words with their
    units, as the DataFrames of Model.rv, Model.td and Model.fas and tremo-export do (T is
    period_s, psa(g)_V76(useDK80eq2) psa_g, Rjb distance_km, ...; the values are the file's:
    the period column still holds 0 for PGA and -1 for PGV); Table.labels keeps the labels.
    The files of another peak-factor method (labels naming CLH56, D64, DK85, TM87, or
    "_accurate") are read as the layout they have, with Table.method holding the tag."""
    path = os.fspath(path)
    with open(path, "r", encoding="latin-1") as f:
        lines = [line.rstrip("\r\n") for line in f]
    while lines and not lines[-1].strip():
        lines.pop()
    first = next((i for i, line in enumerate(lines) if _is_data_line(line)), len(lines))
    if first == 0:
        raise ValueError("%s: no header line above the first data line" % path)
    header_at = first - 1
    while header_at > 0 and not lines[header_at].strip():
        header_at -= 1
    header = lines[header_at]
    names, labels, tag = _split_header(header)
    method = _method_of(names)
    canonical = _unique([_canonical(n) for n in names])
    layout = _layout_of([_canonical(n) for n in names])
    names = _unique(names)

    rows = []
    for number, line in enumerate(lines[first:], start=first + 1):
        tokens = line.split()
        if not tokens:
            continue
        if len(tokens) != len(names):
            raise ValueError("%s, line %d: %d values where the header has %d columns" % (
                path, number, len(tokens), len(names)))
        rows.append(tokens)

    columns = list(zip(*rows)) if rows else [()] * len(names)
    integers = layout.integers if layout else frozenset()
    dtype, values = [], []
    for name, base, tokens in zip(names, canonical, columns):
        is_int = all(re.fullmatch(r"[+-]?\d+", t) for t in tokens) and (
            bool(tokens) or base in integers)
        if is_int:
            column = np.array([int(t) for t in tokens], dtype=np.int64)
        else:
            column = np.array([math.nan if _ASTERISKS.match(t) else float(t) for t in tokens],
                              dtype=np.float64)
            if nan_missing and layout is not None and base not in layout.case:
                column[np.isin(column, _markers_of(base))] = math.nan
        dtype.append((name, column.dtype))
        values.append(column)
    if plain_names:
        from .export import plain_name

        names = _unique([plain_name(n)[0] for n in canonical])
        dtype = [(n, d) for n, (_, d) in zip(names, dtype)]
    data = np.empty(len(rows), dtype=dtype)
    for name, column in zip(names, values):
        data[name] = column

    meta = {
        "kind": layout.kind if layout else "unknown",
        "programs": layout.programs if layout else (),
        "tag": tag,
        "labels": tuple(labels),
        "preamble": tuple(lines[:header_at]),
        "path": path,
        "method": method,
    }
    table = Table(data, meta)
    return table.to_pandas() if pandas else table
