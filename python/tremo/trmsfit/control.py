"""The control file of tremo-trmsfit: one setting per line, "name value(s)"."""
import os

import numpy as np

from .equation import NAMES

__all__ = ["CONTROL_KEYS", "DEFAULTS", "ControlError", "parse_periods", "read_control",
           "check_grid"]

CONTROL_KEYS = {
    "params": "the params file of the model (it must hold the time-domain lines)",
    "magnitudes": "the magnitudes of the table, ascending (at most 13)",
    "distances": "the effective distances Rps of the table (km), ascending (at most 15)",
    "periods": "the oscillator periods (s), or: log N Tmin Tmax",
    "damping": "the oscillator damping (fraction of critical)",
    "nsims": "the number of simulations per case",
    "seed": "the seed of the simulations",
    "check_seed": "a seed of fresh simulations on which the table is checked once fitted",
    "output": "the Trms4osc file to write",
    "report": "the prefix of the report files (PREFIX.txt, PREFIX.png)",
    "bracket": "the rms-duration bracket of the root, as two multiples of Dex",
    "max_rms": "the largest rms fit residual in log10(Drms/Dex) accepted at a point",
}

DEFAULTS = {"damping": 0.05, "nsims": None, "seed": None, "check_seed": None,
            "bracket": (0.02, 1000.0), "max_rms": 0.05, "report": None, "output": None}


class ControlError(ValueError):
    """A control file that cannot be used; the message names the file, the line and what was
    expected."""


def _numbers(values, where, what):
    try:
        return [float(v) for v in values]
    except ValueError:
        raise ControlError("%s: expected %s, found %r" % (where, what, " ".join(values)))


def parse_periods(values, where="periods"):
    """A period list, or "log N Tmin Tmax" for N log-spaced periods."""
    if values and values[0].lower() == "log":
        n, lo, hi = _numbers(values[1:4], where, "log N Tmin Tmax")
        if len(values) != 4 or n < 2 or not 0 < lo < hi:
            raise ControlError("%s: expected log N Tmin Tmax with N >= 2 and 0 < Tmin < Tmax"
                               % where)
        return [float("%.4g" % t) for t in np.geomspace(lo, hi, int(n))]
    periods = _numbers(values, where, "periods (s)")
    if not periods or any(p <= 0 for p in periods):
        raise ControlError("%s: expected periods > 0 (s)" % where)
    return sorted(periods)


def read_control(path):
    """Reads a control file: one setting per line, a name and its value(s), separated by blanks;
    "#" starts a comment; blank lines are skipped. Paths are relative to the control file's
    folder. Returns a dict of the settings (DEFAULTS for those not given), "control" the control
    file's own path."""
    settings = dict(DEFAULTS)
    seen = {}
    folder = os.path.dirname(os.path.abspath(path))
    try:
        text = open(path).read().splitlines()
    except OSError as error:
        raise ControlError("%s: cannot be read (%s)" % (path, error.strerror))
    for number, line in enumerate(text, 1):
        words = line.split("#", 1)[0].replace(",", " ").split()
        if not words:
            continue
        where = "%s, line %d" % (path, number)
        key, values = words[0].lower(), words[1:]
        if key not in CONTROL_KEYS:
            raise ControlError("%s: unknown setting %r; expected one of %s"
                               % (where, words[0], ", ".join(CONTROL_KEYS)))
        if key in seen:
            raise ControlError("%s: %s is already set on line %d" % (where, key, seen[key]))
        seen[key] = number
        if not values:
            raise ControlError("%s: %s needs a value (%s)" % (where, key, CONTROL_KEYS[key]))
        if key in ("params", "output", "report"):
            settings[key] = os.path.join(folder, values[0])
        elif key in ("magnitudes", "distances"):
            settings[key] = _numbers(values, where, CONTROL_KEYS[key])
        elif key == "periods":
            settings[key] = parse_periods(values, where)
        elif key == "bracket":
            lo_hi = _numbers(values, where, "two multiples of Dex")
            if len(lo_hi) != 2 or not 0 < lo_hi[0] < lo_hi[1]:
                raise ControlError("%s: expected two multiples 0 < low < high" % where)
            settings[key] = tuple(lo_hi)
        elif key in ("nsims",):
            settings[key] = int(_numbers(values[:1], where, "a number of simulations")[0])
        else:
            settings[key] = _numbers(values[:1], where, CONTROL_KEYS[key])[0]
    settings["control"] = os.path.abspath(path)
    for key in ("params", "magnitudes", "distances", "periods"):
        if key not in seen:
            raise ControlError("%s: the setting %s is missing (%s)" % (path, key,
                                                                         CONTROL_KEYS[key]))
    check_grid(settings, path)
    return settings


def check_grid(settings, where):
    m, r = settings["magnitudes"], settings["distances"]
    if not 1 <= len(m) <= 13 or list(m) != sorted(set(m)):
        raise ControlError("%s: expected 1 to 13 ascending magnitudes" % where)
    if not 1 <= len(r) <= 15 or list(r) != sorted(set(r)) or r[0] <= 0:
        raise ControlError("%s: expected 1 to 15 ascending distances > 0 (km)" % where)
    if len(settings["periods"]) < len(NAMES) + 1:
        raise ControlError("%s: at least %d periods are needed to fit 7 coefficients"
                           % (where, len(NAMES) + 1))
    if not 0 < settings["damping"] < 1:
        raise ControlError("%s: the damping must lie between 0 and 1" % where)
    if settings["nsims"] is not None and settings["nsims"] < 2:
        raise ControlError("%s: at least 2 simulations per case" % where)

