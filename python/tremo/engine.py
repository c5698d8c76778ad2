"""Evaluations of a model: model.fas, model.rv and model.td (methods of tremo.Model), and the
simulated records of tracesweep (read_record).

The numbers come from the extension tremo._core, which evaluates the cases with the programs' own
library calls; this module names the columns (those read_columns gives for the programs' files)
and wraps them in Tables.
"""
import os

import numpy as np

from .columns import KINDS, Table

__all__ = ["TdRun", "Record", "read_record", "attach"]

RV_EXTRA = ("dur_ex", "dur_rms")


def _table(kind, names, columns, program, **meta):
    data = np.empty(len(columns[0]) if columns else 0,
                    dtype=[(name, np.asarray(c).dtype) for name, c in zip(names, columns)])
    for name, column in zip(names, columns):
        data[name] = column
    info = {"kind": kind, "programs": (program,), "tag": None, "labels": tuple(names),
            "preamble": (), "path": None}
    info.update(meta)
    return Table(data, info)


def fas(self, freq, m, r, kappa=None, stress=None, depth=None):
    """The Fourier spectrum of every case of the grid magnitudes x distances x frequencies.

    freq (Hz), m and r (Rjb, km) are numbers or 1-d arrays. Returns a Table of kind "fas" with
    specsweep's column names, one row per case, magnitude outermost and frequency innermost.
    kappa (s), stress (bars): one value for every case (None: the params file's); depth: the
    depth term of the Rjb to Rrup conversion, a dict of case_h4rjb2rrup, fault_code, m1, h1, c1,
    c2, c3, m2, h2 (None: Rrup = Rjb). See docs/python.md."""
    columns = self._fas(freq, m, r, kappa, stress, depth)
    return _table("fas", KINDS["fas"].names, list(columns), "specsweep")


def rv(self, periods, m, r, damping=0.05, kappa=None, stress=None, depth=None,
       duration_rms=None, loop_order="SKTMR", threads=None):
    """Random-vibration peaks of every case of the grid periods x magnitudes x distances.

    periods: oscillator periods (s) and the markers 0 (PGA), -1 (PGV), -2, -3 (instruments).
    Returns a Table of kind "rv_long" with the names read_columns gives for a long peaksweep
    file, and dur_ex, dur_rms (excitation and rms durations used); row i is the case
    np.unravel_index(i, (len(periods), len(m), len(r))).

    duration_rms: None, or rms durations (s) broadcastable to (nT, nM, nR) that the oscillator
    peaks use in place of the rule of osc_crrctn (NaN or <= 0: the model's rule for that case).
    loop_order: the peaksweep loop order whose values the grid reproduces. threads: None (every
    core) or a count; the values do not depend on it. See docs/python.md."""
    columns = self._rv(periods, m, r, float(damping), kappa, stress, depth, duration_rms,
                       str(loop_order).strip().upper(), threads)
    names = KINDS["rv_long"].names + RV_EXTRA
    return _table("rv_long", names, list(columns), "peaksweep", loop_order=loop_order)


class TdRun:
    """The result of model.td: table (kind "td_long", tracesweep's names: per case a PGV row, a
    PGA row and a row per period), sd (float32, ncases x nsims x nper: the oscillator
    displacement in cm of every simulation), cases (a Table of M, Rjb, Rrup, stress, kappa per
    case), records (with records=True: a list, per case, of float32 arrays nsims x npts of the
    ground acceleration in cm/s^2; else None), npts (per case), dt, nsims, seed, periods."""

    def __init__(self, d, periods):
        self.table = _table("td_long", KINDS["td_long"].names, list(d["columns"]), "tracesweep")
        self.sd = d["sd"]
        names = ("M", "Rjb", "Rrup", "stress", "kappa")
        self.cases = _table("cases", names, [d["cases"][n] for n in names], "tracesweep")
        self.records = d["records"]
        self.npts = tuple(d["npts"])
        self.dt = np.float32(d["dt"])
        self.nsims = int(d["nsims"])
        self.seed = np.float32(d["seed"])
        self.periods = periods

    def time(self, case=0):
        """The times (s) of the samples of the records of a case."""
        return np.arange(self.npts[case]) * np.float64(self.dt)

    def write_records(self, folder):
        """Writes the records (records=True) as tracesweep --records does for a run of these
        cases: folder/case0001_sim0001.txt, ... (the folder is made when missing). Returns the
        paths written."""
        from . import _core

        if self.records is None:
            raise ValueError("write_records needs a run made with records=True")
        folder = os.fspath(folder)
        os.makedirs(folder, exist_ok=True)
        paths = []
        for k, case in enumerate(self.cases):
            for i, acc in enumerate(self.records[k]):
                path = os.path.join(folder, _core.record_file_name(k + 1, i + 1))
                text = _core.record_text(k + 1, case["M"], case["Rjb"], case["Rrup"],
                                         case["stress"], case["kappa"], self.nsims, self.seed,
                                         i + 1, acc, self.dt)
                with open(path, "w", encoding="ascii", newline="\n") as f:
                    f.write(text)
                paths.append(path)
        return paths

    def __repr__(self):
        return "<tremo.TdRun %d cases x %d simulations, %d periods, dt %s%s>" % (
            len(self.cases), self.nsims, len(self.periods), self.dt,
            ", with records" if self.records is not None else "")


def td(self, m, r, periods=None, nsims=None, seed=None, damping=0.05, kappa=None, stress=None,
       depth=None, records=False):
    """Time-domain simulations of every case of the grid magnitudes x distances (magnitude
    outer), as tracesweep runs them; the model must be read with td=True. periods: oscillator
    periods (s, > 0) or None; nsims, seed: None for the params file's. Returns a TdRun. See
    docs/python.md."""
    per = np.atleast_1d(np.asarray([] if periods is None else periods, dtype=np.float32))
    d = self._td(m, r, per, nsims, seed, float(damping), kappa, stress, depth, bool(records))
    return TdRun(d, per)


class Record:
    """A simulated record: acc (float32, cm/s^2), dt (s), npts, time (s) and header (the values
    of its '# key: value' lines, numbers as numbers)."""

    def __init__(self, acc, dt, header, path=None):
        self.acc = np.asarray(acc, dtype=np.float32)
        self.dt = np.float32(dt)
        self.header = dict(header)
        self.path = path

    npts = property(lambda self: len(self.acc))

    @property
    def time(self):
        return np.arange(len(self.acc)) * np.float64(self.dt)

    def __repr__(self):
        return "<tremo.Record %s: %d samples at dt %s>" % (self.path, self.npts, self.dt)


def _header_value(text):
    for kind in (int, float):
        try:
            return kind(text)
        except ValueError:
            pass
    return text


def read_record(path):
    """Reads a record file of tracesweep --records (or any file of '#' header lines and lines of
    time and acceleration, or of acceleration alone with a '# dt:' line) into a Record."""
    path = os.fspath(path)
    header = {}
    with open(path, "r", encoding="latin-1") as f:
        for line in f:
            if not line.startswith("#"):
                break
            key, sep, value = line[1:].partition(":")
            if sep:
                header[key.strip()] = _header_value(value.strip())
    data = np.loadtxt(path, dtype=np.float64, comments="#", ndmin=2)
    if data.shape[1] == 2:
        acc = data[:, 1]
        dt = header.get("dt", data[1, 0] - data[0, 0] if len(data) > 1 else 0.0)
    elif data.shape[1] == 1:
        acc = data[:, 0]
        if "dt" not in header:
            raise ValueError("%s: one value a line and no '# dt:' line" % path)
        dt = header["dt"]
    else:
        raise ValueError("%s: %d values a line; expected time and acceleration" % (
            path, data.shape[1]))
    if "npts" in header and header["npts"] != len(acc):
        raise ValueError("%s: the header says npts %s, the file holds %d values" % (
            path, header["npts"], len(acc)))
    return Record(acc.astype(np.float32), dt, header, path)


def attach(model_class):
    """Makes fas, rv and td methods of the extension's Model."""
    model_class.fas = fas
    model_class.rv = rv
    model_class.td = td
