"""Oscillator-duration (Trms4osc) tables for a model of one's own, fitted to time-domain means.

For every magnitude M and effective distance R of a grid, the time-domain engine gives the mean
peak responses of oscillators (and PGA and PGV) over many simulations; for each oscillator the
rms duration Drms is found for which the random-vibration peak of the same model, with the same
peak factor, equals that mean; the ratio Drms/Dex (Dex the excitation duration) as a function of
x = T/Dex is fitted by the duration equation

    Drms/Dex = [c1 + c2 (1 - x^c3)/(1 + x^c3)] [1 + c4/(2 pi damp) (x/(1 + c5 x^c6))^c7]

and PGA and PGV give the TD/RV ratios c8 and c9. The result is written as a Trms4osc file that
the programs read with osc_crrctn 3, 4 or 5.

The pieces are usable on their own: `duration_ratio` (the equation), `fit_duration_ratio` (the
bounded least-squares fit), `rms_duration_root` (the bracketed root), `write_trms4osc` and
`read_trms4osc_text` (the file), `read_control` (the control file), `calibrate` (the whole run)
and `main` (the command tremo-trmsfit).
"""
import math
import os
import shutil
import subprocess
import sys
import tempfile
from concurrent.futures import ThreadPoolExecutor, as_completed

import numpy as np

# ---------------------------------------------------------------------------------------------
# The duration equation and its fit
# ---------------------------------------------------------------------------------------------

NAMES = ("c1", "c2", "c3", "c4", "c5", "c6", "c7")

# The equation with these coefficients is the cubic oscillator correction (osc_crrctn 1):
# Drms/Dex = 1 + x/(2 pi damp) / (1 + x^3/3). It is the first starting point of the fit.
CUBIC_CORRECTION = (1.0, 0.0, 1.0, 1.0, 1.0 / 3.0, 3.0, 1.0)

# Bounds of the fit. c1 > 0 keeps a fitted point from ever reading as "no coefficients"
# (c1 = c2 = 0); c3, c5, c7 > 0 keep the powers of the equation defined and monotone.
LOWER = (0.05, -3.0, 0.05, 0.0, 1.0e-4, 0.0, 0.1)
UPPER = (10.0, 3.0, 10.0, 20.0, 100.0, 10.0, 10.0)

# Further starting points: a rising and a falling long-period trend, a quadratic correction.
_STARTS = (
    CUBIC_CORRECTION,
    (1.0, 0.0, 2.0, 1.0, 0.5, 2.0, 1.0),
    (1.2, -0.2, 1.0, 1.0, 1.0 / 3.0, 3.0, 1.0),
    (0.8, 0.2, 1.0, 1.0, 1.0 / 3.0, 3.0, 1.0),
    (1.0, 0.0, 1.0, 0.5, 1.0, 2.0, 2.0),
)


def duration_ratio(x, damp, c):
    """Drms/Dex of the duration equation at x = T/Dex (array), damping `damp` and the seven
    coefficients c, in double precision (the programs compute the same in double from float32
    coefficients)."""
    x = np.asarray(x, dtype=float)
    c1, c2, c3, c4, c5, c6, c7 = (float(v) for v in c)
    xc3 = np.power(x, c3)
    duration_part = c1 + c2 * (1.0 - xc3) / (1.0 + xc3)
    u = x / (1.0 + c5 * np.power(x, c6))
    damping_part = 1.0 + (c4 / (2.0 * math.pi * damp)) * np.power(u, c7)
    return duration_part * damping_part


class FitFailure(RuntimeError):
    """The duration equation could not be fitted at a table point."""


class FitResult:
    """Coefficients c (7 floats), rms and largest absolute residual in log10(Drms/Dex), the
    number of points and the optimizer's message."""

    def __init__(self, c, rms, worst, npoints, message):
        self.c = tuple(float(v) for v in c)
        self.rms = float(rms)
        self.worst = float(worst)
        self.npoints = int(npoints)
        self.message = message

    def __repr__(self):
        return "FitResult(c=%s, rms=%.4g, worst=%.4g, n=%d)" % (
            ", ".join("%.5g" % v for v in self.c), self.rms, self.worst, self.npoints)


def _log_residuals(c, x, log_ratio, damp):
    with np.errstate(all="ignore"):
        model = duration_ratio(x, damp, c)
        r = np.where(model > 0, np.log10(np.where(model > 0, model, 1.0)), -10.0) - log_ratio
    return np.where(np.isfinite(r), r, 10.0)


def fit_duration_ratio(x, ratio, damp, max_rms=0.05, starts=None):
    """Fits c1..c7 of the duration equation to the points (x, Drms/Dex) by bounded nonlinear
    least squares (scipy.optimize.least_squares, trust-region reflective, within LOWER..UPPER)
    on log10 of the ratio: the table is interpolated in log10, and a relative error e of the
    ratio is an error of about -e/2 in the RV peak. Several starting points are tried (the cubic
    correction first) and the best kept.

    Raises FitFailure when there are fewer points than coefficients plus one, when no start
    converges, or when the rms residual in log10 exceeds `max_rms`."""
    from scipy.optimize import least_squares

    x = np.asarray(x, dtype=float)
    ratio = np.asarray(ratio, dtype=float)
    keep = np.isfinite(x) & np.isfinite(ratio) & (x > 0) & (ratio > 0)
    x, ratio = x[keep], ratio[keep]
    if x.size < len(NAMES) + 1:
        raise FitFailure("%d usable points, at least %d needed for 7 coefficients"
                         % (x.size, len(NAMES) + 1))
    log_ratio = np.log10(ratio)
    lower, upper = np.array(LOWER), np.array(UPPER)
    best = None
    for start in (starts or _STARTS):
        x0 = np.clip(np.array(start, dtype=float), lower + 1e-9, upper - 1e-9)
        try:
            res = least_squares(_log_residuals, x0, bounds=(lower, upper), method="trf",
                                args=(x, log_ratio, damp), x_scale="jac", max_nfev=4000,
                                xtol=1e-12, ftol=1e-12, gtol=1e-12)
        except (ValueError, FloatingPointError) as error:  # a start the optimizer refuses
            last_message = str(error)
            continue
        last_message = res.message
        if res.status <= 0 or not np.all(np.isfinite(res.x)):
            continue
        if best is None or res.cost < best.cost:
            best = res
    if best is None:
        raise FitFailure("the least-squares fit did not converge: " + str(last_message))
    r = _log_residuals(best.x, x, log_ratio, damp)
    rms = float(np.sqrt(np.mean(r * r)))
    worst = float(np.max(np.abs(r)))
    if not rms <= max_rms:
        raise FitFailure("rms residual %.3g in log10(Drms/Dex) exceeds %.3g" % (rms, max_rms))
    return FitResult(best.x, rms, worst, x.size, best.message)


# ---------------------------------------------------------------------------------------------
# The rms duration that makes the RV peak equal the TD mean
# ---------------------------------------------------------------------------------------------

class BracketError(ValueError):
    """No rms duration in the bracket gives the RV peak asked for."""


def rms_duration_root(rv_peak, target, lower, upper, rtol=1e-7):
    """The rms duration D in [lower, upper] (s) with rv_peak(D) = target, by a bracketed root
    finder (scipy.optimize.brentq: inverse quadratic interpolation safeguarded by bisection) on
    log(rv_peak(D)) - log(target).

    The RV peak falls as the rms duration grows (y_rms = sqrt(m0/D) with a peak factor that
    depends on the excitation duration only), so a root exists in the bracket exactly when the
    peak at `lower` is at or above the target and the peak at `upper` at or below it. Raises
    BracketError, saying which end fails, when the target is not a positive finite number, the
    bracket is not 0 < lower < upper, a peak at an end is not a positive finite number, or the
    target lies outside the peaks at the two ends."""
    from scipy.optimize import brentq

    target = float(target)
    if not (math.isfinite(target) and target > 0):
        raise BracketError("the TD value %r is not a positive number" % target)
    if not (0 < lower < upper and math.isfinite(upper)):
        raise BracketError("the bracket [%r, %r] s is not 0 < lower < upper" % (lower, upper))
    at_lower, at_upper = float(rv_peak(lower)), float(rv_peak(upper))
    for name, d, peak in (("lower", lower, at_lower), ("upper", upper, at_upper)):
        if not (math.isfinite(peak) and peak > 0):
            raise BracketError("the RV peak at the %s end (%.4g s) is %r" % (name, d, peak))
    f_lower = math.log(at_lower) - math.log(target)
    f_upper = math.log(at_upper) - math.log(target)
    if f_lower == 0.0:
        return float(lower)
    if f_upper == 0.0:
        return float(upper)
    if f_lower * f_upper > 0:
        if f_lower < 0:
            why = ("the TD value %.4g is above the RV peak %.4g at the shortest rms duration "
                   "%.4g s" % (target, at_lower, lower))
        else:
            why = ("the TD value %.4g is below the RV peak %.4g at the longest rms duration "
                   "%.4g s" % (target, at_upper, upper))
        raise BracketError("no rms duration in [%.4g, %.4g] s: %s" % (lower, upper, why))
    return float(brentq(lambda d: math.log(float(rv_peak(d))) - math.log(target), lower, upper,
                        rtol=rtol, xtol=1e-12 * upper, maxiter=200))


# ---------------------------------------------------------------------------------------------
# The Trms4osc file
# ---------------------------------------------------------------------------------------------

def _f32(v):
    """The shortest decimal that reads back as the float32 of v."""
    return np.format_float_scientific(np.float32(v), unique=True, trim="-", exp_digits=2)


def _f32_positional(v):
    return np.format_float_positional(np.float32(v), unique=True, trim="-")


def write_trms4osc(path, magnitudes, distances, coefficients, header=("", ""), notes=()):
    """Writes a Trms4osc coefficient file: two header lines, the counts, the column headings
    and one line "M R c1 .. c9" per point, the magnitude running fastest (for each distance, every
    magnitude), then `notes` as lines beginning with "#" (below the table, where the reader does
    not look). `coefficients` has the shape (nM, nR, 9); a point without coefficients holds
    c1 = c2 = 0. Every number is written as the shortest decimal that reads back as its float32,
    so the reader's tables equal np.float32 of the values given."""
    magnitudes = np.asarray(magnitudes, dtype=float)
    distances = np.asarray(distances, dtype=float)
    coefficients = np.asarray(coefficients, dtype=float)
    nm, nr = magnitudes.size, distances.size
    if not (1 <= nm <= 13 and 1 <= nr <= 15):
        raise ValueError("a Trms4osc table holds 1..13 magnitudes and 1..15 distances, not %d x %d"
                         % (nm, nr))
    if coefficients.shape != (nm, nr, 9):
        raise ValueError("coefficients of shape %s, expected (%d, %d, 9)"
                         % (coefficients.shape, nm, nr))
    if np.any(np.diff(magnitudes) <= 0) or np.any(np.diff(distances) <= 0) or distances[0] <= 0:
        raise ValueError("magnitudes and distances must be ascending (distances > 0)")
    lines = [" ".join(str(header[0]).split()), " ".join(str(header[1]).split()),
             "%d %d" % (nm, nr),
             "M R c1 c2 c3 c4 c5 c6 c7 c8(TD/RV_PGA) c9(TD/RV_PGV)"]
    for i in range(nr):
        for j in range(nm):
            place = [_f32_positional(magnitudes[j]), _f32_positional(distances[i])]
            lines.append(" ".join(place + [_f32(v) for v in coefficients[j, i]]))
    lines.extend("# " + note for note in notes)
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def read_trms4osc_text(path):
    """Reads a Trms4osc file as the programs' reader does (two header lines, the counts, the
    headings, nR x nM lines): (magnitudes, distances, coefficients (nM, nR, 9)) as float32."""
    with open(path) as f:
        lines = f.read().splitlines()
    nm, nr = (int(v) for v in lines[2].replace(",", " ").split()[:2])
    mags = np.zeros(nm, np.float32)
    dists = np.zeros(nr, np.float32)
    coef = np.zeros((nm, nr, 9), np.float32)
    at = 4
    for i in range(nr):
        for j in range(nm):
            values = np.array(lines[at].replace(",", " ").split()[:11], dtype=np.float32)
            at += 1
            mags[j], dists[i] = values[0], values[1]
            coef[j, i] = values[2:]
    return mags, dists, coef


# ---------------------------------------------------------------------------------------------
# Params files: the data lines of the reader, and copies with some values changed
# ---------------------------------------------------------------------------------------------

def _is_label(line):
    stripped = line.lstrip()
    return stripped[:1] in ("!", "|")


def params_data_lines(lines):
    """Index (0-based) of the data line of each item of a params file, by the reader's walk:
    {item: line index}, items 'date', 'title', 'constants', ..., 'rv', 'wna_file', 'ena_file',
    'td_window', 'td_timing' (the last two only when the file has them). Each data item is taken
    to be on one line, as in hand-edited files."""
    at = 0
    found = {}

    def labels():
        nonlocal at
        at += 1  # the first line is a label whatever it holds
        while at < len(lines) and _is_label(lines[at]):
            at += 1

    def take(name):
        nonlocal at
        if at >= len(lines):
            raise ValueError("the params file ends before its %s line" % name)
        found[name] = at
        at += 1

    def count_of(name):
        return int(float(lines[found[name]].replace(",", " ").split()[0]))

    for name in ("date", "title", "constants", "source", "stress", "two_corner", "finite_fault",
                 "gsprd_option", "gsprd_freq", "r_ref"):
        labels()
        take(name)
    take("nsegs")
    option = count_of("gsprd_option")
    nrows = 1 if option in (6, 7) else max(count_of("nsegs"), 0)
    for k in range(nrows):
        take("gsprd_%d" % k)
    for name in ("q", "source_duration", "nknots"):
        labels()
        take(name)
    for k in range(max(count_of("nknots"), 0)):
        take("knot_%d" % k)
    take("slope_last")
    labels()
    take("namps")
    for k in range(max(count_of("namps"), 0)):
        take("amp_%d" % k)
    for name in ("diminution", "lowcut", "highcut", "rv", "wna_file", "ena_file"):
        labels()
        take(name)
    try:
        for name in ("td_window", "td_timing"):
            labels()
            take(name)
    except ValueError:
        found.pop("td_window", None)
    return found


def _set_fields(line, changes):
    tokens = line.replace(",", " ").split()
    for index, value in changes.items():
        tokens[index] = str(value)
    return " " + "  ".join(tokens)


def params_copy(source, target, osc_crrctn=None, trms4osc_file=None, seed=None, nsims=None,
                no_finite_fault=False):
    """Writes `target`, the params file `source` with the values given changed (the rest kept as
    it is, label lines included): osc_crrctn; the WNA and the ENA Trms4osc file names (both set to
    `trms4osc_file`); the seed and the number of simulations of the time-domain timing line;
    `no_finite_fault` sets iflag_f_ff 0, so that the effective distance of a case is its
    distance."""
    with open(source) as f:
        lines = f.read().splitlines()
    where = params_data_lines(lines)
    if osc_crrctn is not None:
        lines[where["rv"]] = _set_fields(lines[where["rv"]], {3: int(osc_crrctn)})
    if trms4osc_file is not None:
        lines[where["wna_file"]] = trms4osc_file
        lines[where["ena_file"]] = trms4osc_file
    if seed is not None or nsims is not None:
        if "td_timing" not in where:
            raise ValueError("the params file %s has no time-domain timing line" % source)
        changes = {}
        if seed is not None:
            changes[3] = repr(float(seed))
        if nsims is not None:
            changes[4] = int(nsims)
        lines[where["td_timing"]] = _set_fields(lines[where["td_timing"]], changes)
    if no_finite_fault:
        lines[where["finite_fault"]] = _set_fields(lines[where["finite_fault"]], {0: 0})
    with open(target, "w") as out:
        out.write("\n".join(lines) + "\n")


# ---------------------------------------------------------------------------------------------
# The control file
# ---------------------------------------------------------------------------------------------

CONTROL_KEYS = {
    "params": "the params file of the model (it must hold the time-domain lines)",
    "magnitudes": "the magnitudes of the table, ascending (at most 13)",
    "distances": "the effective distances Rps of the table (km), ascending (at most 15)",
    "periods": "the oscillator periods (s), or: log N Tmin Tmax",
    "damping": "the oscillator damping (fraction of critical)",
    "nsims": "the number of simulations per case",
    "seed": "the seed of the simulations",
    "output": "the Trms4osc file to write",
    "report": "the prefix of the report files (PREFIX.txt, PREFIX.png)",
    "bracket": "the rms-duration bracket of the root, as two multiples of Dex",
    "max_rms": "the largest rms fit residual in log10(Drms/Dex) accepted at a point",
}

DEFAULTS = {"damping": 0.05, "nsims": None, "seed": None, "bracket": (0.02, 1000.0),
            "max_rms": 0.05, "report": None, "output": None}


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
    folder. Returns a dict of the settings (DEFAULTS for those not given)."""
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


# ---------------------------------------------------------------------------------------------
# The engine back end: the programs run on generated control files
# ---------------------------------------------------------------------------------------------

_RV_CTL = """!Control file for peaksweep, written by tremo-trmsfit.
!Date:
03/03/23
!Summary file:
peaksweep.sum
!Title:
{title}
!Params file:
{params}
!Column file:
peaksweep.col
!Short column file?
N
!Column tag:
fit
!Oscillator damping:
{damp!r}
!Loop order:
SKTMR
!iperflag:
1
!PGV and PGA in front (not used with a list):
N
!nper, then the periods:
{nper} {periods}
!imagflag:
1
!nmag, then the magnitudes:
{nmag} {mags}
!ik0flag:
-1
!not read:
1  0.04
!irflag:
1
!nr, then the distances:
{nr} {dists}
!case_h4rjb2rrup:
0
!fault_code:
1.0
!m1, h1, c1, c2, c3, m2, h2:
4.0  10.0  0.0  0.0  0.0  8.0  10.0
!istressflag:
-1
!not read:
1  100.0
"""

_TD_CTL = """!Control file for tracesweep, written by tremo-trmsfit.
!Date:
03/03/23
!Summary file:
tracesweep.sum
!Title:
{title}
!Params file:
{params}
!Column file:
tracesweep.col
!Short column file?
N
!Column tag:
fit
!Oscillator damping:
{damp!r}
!iperflag:
1
!nper, then the periods:
{nper} {periods}
!imagflag:
1
!nmag, then the magnitudes:
{nmag} {mags}
!ik0flag:
-1
!not read:
1  0.04
!irflag:
1
!nr, then the distances:
{nr} {dists}
!case_h4rjb2rrup:
0
!fault_code:
1.0
!m1, h1, c1, c2, c3, m2, h2:
4.0  10.0  0.0  0.0  0.0  8.0  10.0
!istressflag:
-1
!not read:
1  100.0
"""


def _fmt_list(values):
    """Numbers for a control file, 60 characters a line at most (a free-format read goes on to
    the next line for the values it still needs)."""
    lines, line = [], ""
    for v in values:
        word = repr(float(v))
        if line and len(line) + 1 + len(word) > 60:
            lines.append(line)
            line = word
        else:
            line = (line + " " + word) if line else word
    lines.append(line)
    return "\n".join(lines)


class ProgramError(RuntimeError):
    pass


def _run_program(exe, folder, ctl_text, ctl_name):
    with open(os.path.join(folder, ctl_name), "w") as f:
        f.write(ctl_text)
    done = subprocess.run([exe], input="\n", cwd=folder, capture_output=True, text=True)
    if done.returncode != 0:
        tail = [line for line in (done.stdout + done.stderr).splitlines() if line.strip()][-3:]
        raise ProgramError("%s stopped (exit %d) in %s: %s"
                           % (os.path.basename(exe), done.returncode, folder, " / ".join(tail)))


def find_programs(bin_dir=None):
    """The folder of peaksweep and tracesweep: `bin_dir`, else the folder of this command's
    script (the build folder, or bin/ of an installation), else PATH."""
    candidates = [bin_dir] if bin_dir else []
    candidates.append(os.path.dirname(os.path.realpath(sys.argv[0] or ".")))
    for folder in candidates:
        if folder and all(os.access(os.path.join(folder, p), os.X_OK)
                          for p in ("peaksweep", "tracesweep")):
            return folder
    found = shutil.which("peaksweep")
    if found and shutil.which("tracesweep"):
        return os.path.dirname(found)
    raise ProgramError("peaksweep and tracesweep were not found (give --bin DIR)")


class ProgramBackend:
    """Runs peaksweep and tracesweep on control files it writes in a scratch folder, on copies of
    the params file with the finite-fault factor off (so that the distance of a case is its
    effective distance Rps, the distance of the table), the seed and the number of simulations
    set."""

    name = "programs"

    def __init__(self, params, scratch, bin_dir=None):
        self.params = os.path.abspath(params)
        self.scratch = scratch
        self.bin = find_programs(bin_dir)
        self.peaksweep = os.path.join(self.bin, "peaksweep")
        self.tracesweep = os.path.join(self.bin, "tracesweep")

    def _params(self, name, **changes):
        path = os.path.join(self.scratch, name)
        params_copy(self.params, path, no_finite_fault=True, **changes)
        return path

    def rv(self, periods, mags, dists, damp, osc_crrctn, trms4osc_file=None, label="rv"):
        """peaksweep over PGV, PGA and the periods: the long column table, read."""
        from .columns import read_columns

        folder = os.path.join(self.scratch, label)
        os.makedirs(folder, exist_ok=True)
        params = self._params(label + ".params", osc_crrctn=osc_crrctn,
                              trms4osc_file=trms4osc_file)
        all_periods = [-1.0, 0.0] + list(periods)
        ctl = _RV_CTL.format(title="tremo-trmsfit RV, osc_crrctn %d" % osc_crrctn,
                             params=params, damp=float(damp), nper=len(all_periods),
                             periods=_fmt_list(all_periods), nmag=len(mags),
                             mags=_fmt_list(mags), nr=len(dists), dists=_fmt_list(dists))
        _run_program(self.peaksweep, folder, ctl, "peaksweep.ctl")
        return read_columns(os.path.join(folder, "peaksweep.col"))

    def td_case(self, m, r, periods, damp, nsims, seed, index):
        """tracesweep for one case: the long column table, read."""
        from .columns import read_columns

        folder = os.path.join(self.scratch, "td%03d" % index)
        os.makedirs(folder, exist_ok=True)
        params = self._params("td%03d.params" % index, seed=seed, nsims=nsims)
        ctl = _TD_CTL.format(title="tremo-trmsfit TD", params=params, damp=float(damp),
                             nper=len(periods), periods=_fmt_list(periods), nmag=1,
                             mags=_fmt_list([m]), nr=1, dists=_fmt_list([r]))
        _run_program(self.tracesweep, folder, ctl, "tracesweep.ctl")
        return read_columns(os.path.join(folder, "tracesweep.col"))


def module_engine_available():
    """Whether the package evaluates the model itself (Model.rv with duration_rms, Model.td)."""
    try:
        from . import _core
    except ImportError:
        return False
    return hasattr(_core.Model, "rv") and hasattr(_core.Model, "td")


class ModuleRvPeak:
    """The RV PSA (cgs) of one oscillator case with an imposed rms duration, by Model.rv with
    duration_rms; picklable (the model is read again in a process that gets it)."""

    def __init__(self, params):
        self.params = params
        self._model = None

    def __getstate__(self):
        return {"params": self.params, "_model": None}

    def __call__(self, period, m, r, damp, duration):
        if self._model is None:
            from . import _core
            self._model = _core.Model.read(self.params)
        table = self._model.rv(magnitudes=[m], distances=[r], periods=[period], damping=damp,
                               duration_rms=np.full((1, 1, 1), duration), threads=1,
                               layout="programs")
        return float(table[RV_GMIM][0])


class ModuleBackend(ProgramBackend):
    """The model evaluated by the package itself (Model.rv, Model.td) on the same params copies
    as the programs back end; the root uses Model.rv with the rms duration imposed."""

    name = "module"

    def __init__(self, params, scratch, bin_dir=None):
        self.params = os.path.abspath(params)
        self.scratch = scratch
        self.rv_engine = ModuleRvPeak(self._params("rv_root.params", osc_crrctn=1))

    def rv(self, periods, mags, dists, damp, osc_crrctn, trms4osc_file=None, label="rv"):
        from . import _core

        params = self._params(label + ".params", osc_crrctn=osc_crrctn,
                              trms4osc_file=trms4osc_file)
        model = _core.Model.read(params)
        return model.rv(magnitudes=list(mags), distances=list(dists),
                        periods=[-1.0, 0.0] + list(periods), damping=damp, layout="programs")

    def td_case(self, m, r, periods, damp, nsims, seed, index):
        from . import _core

        model = _core.Model.read(self._params("td%03d.params" % index), td=True)
        return model.td(magnitudes=[m], distances=[r], periods=list(periods), nsims=nsims,
                        seed=seed, damping=damp).table


# Column names of the tables read back.
RV_GMIM = "gmim_V76(useDK80eq2)(cgs)"


def _rows(table, m, r):
    sel = (np.isclose(table["M"], m, rtol=0, atol=5e-4)
           & np.isclose(table["Rjb"], r, rtol=1e-3, atol=5e-3))
    return table[sel]


def _at(rows, period, column):
    hit = rows[np.isclose(rows["T"], period, rtol=1e-3, atol=1e-6)]
    if len(hit) != 1:
        raise ProgramError("no single row for period %g in a column file" % period)
    return float(hit[column][0])


# ---------------------------------------------------------------------------------------------
# Calibration
# ---------------------------------------------------------------------------------------------

class PointResult:
    """Everything found at one table point (M, R)."""

    def __init__(self, m, r):
        self.m, self.r = m, r
        self.dex = math.nan
        self.periods = []
        self.psa_td = []
        self.x, self.ratio = [], []
        self.root_failures = []  # (period, message)
        self.fit = None
        self.fit_failure = None
        self.pga_td = self.pgv_td = self.pga_rv = self.pgv_rv = math.nan
        self.c8 = self.c9 = 0.0
        self.rv = {}  # osc_crrctn -> (psa list, pga, pgv)

    @property
    def coefficients(self):
        c = list(self.fit.c) if self.fit is not None else [0.0] * 7
        return c + [self.c8, self.c9]


def _progress(stream, text):
    if stream is not None:
        stream.write(text + "\n")
        stream.flush()


def calibrate(settings, jobs=None, bin_dir=None, progress=sys.stdout, keep_scratch=None,
              engine="auto"):
    """The whole calibration for the settings of a control file: TD means per case on `jobs`
    parallel runs (None: every core), the roots, the fits, the table, the RV runs with osc_crrctn
    1, 2 and (with the new table) 3. `engine`: "programs" (peaksweep and tracesweep), "module"
    (Model.rv and Model.td of the package) or "auto" (the module when it has them). Returns
    (points, the table file written) where points is the nM x nR list of lists of
    PointResult."""
    mags, dists, periods = settings["magnitudes"], settings["distances"], settings["periods"]
    damp = settings["damping"]
    jobs = jobs or os.cpu_count() or 1
    scratch = keep_scratch or tempfile.mkdtemp(prefix="tremo-trmsfit-")
    os.makedirs(scratch, exist_ok=True)
    try:
        if engine == "auto":
            engine = "module" if module_engine_available() else "programs"
        if engine == "module" and not module_engine_available():
            raise ProgramError("the package has no Model.rv and Model.td; use the programs")
        backend = (ModuleBackend if engine == "module" else ProgramBackend)(
            settings["params"], scratch, bin_dir)
        rv_engine = getattr(backend, "rv_engine", None)
        nsims, seed = _td_settings(settings)
        points = [[PointResult(m, r) for r in dists] for m in mags]
        cases = [(j, i) for j in range(len(mags)) for i in range(len(dists))]

        _progress(progress, "tremo-trmsfit: %d magnitudes x %d distances, %d periods, "
                  "%d simulations per case (seed %s), %d parallel runs, engine: %s"
                  % (len(mags), len(dists), len(periods), nsims, _seed_text(seed), jobs,
                     backend.name))
        rv1 = backend.rv(periods, mags, dists, damp, 1, label="rv_osc1")
        rv2 = backend.rv(periods, mags, dists, damp, 2, label="rv_osc2")

        import time
        start = time.time()
        td = {}
        # One case per thread driving a program, or per process evaluating the module.
        pool_of = _process_pool if backend.name == "module" else (
            lambda n: ThreadPoolExecutor(max_workers=n))
        with pool_of(jobs) as pool:
            futures = {pool.submit(backend.td_case, mags[j], dists[i], periods, damp, nsims,
                                   seed, k): (j, i) for k, (j, i) in enumerate(cases)}
            for done, future in enumerate(as_completed(futures), 1):
                j, i = futures[future]
                td[(j, i)] = future.result()
                _progress(progress, "  TD case %d of %d done: M %g, R %g km (%.1f s)"
                          % (done, len(cases), mags[j], dists[i], time.time() - start))

        # The roots and fits, one point per process.
        with _process_pool(jobs) as pool:
            futures = {}
            for (j, i) in cases:
                p = points[j][i]
                futures[pool.submit(_solve_point, p, periods, damp, settings["bracket"],
                                    settings["max_rms"], _rows(rv1, p.m, p.r),
                                    _rows(rv2, p.m, p.r), td[(j, i)], rv_engine)] = (j, i)
            for future in as_completed(futures):
                j, i = futures[future]
                p = points[j][i] = future.result()
                _progress(progress, "  M %g, R %g km: %s" % (p.m, p.r, _point_summary(p)))

        output = settings["output"] or os.path.abspath("trms4osc_fit.txt")
        header, notes = _provenance(settings, points, nsims, seed, backend.name)
        coefficients = np.array([[points[j][i].coefficients for i in range(len(dists))]
                                 for j in range(len(mags))])
        write_trms4osc(output, mags, dists, coefficients, header, notes)
        _progress(progress, "tremo-trmsfit: wrote " + output)

        rv3 = backend.rv(periods, mags, dists, damp, 3, trms4osc_file=os.path.abspath(output),
                         label="rv_osc3")
        for (j, i) in cases:
            p = points[j][i]
            rows = _rows(rv3, p.m, p.r)
            p.rv[3] = ([_at(rows, t, RV_GMIM) for t in periods], _at(rows, 0.0, RV_GMIM),
                       _at(rows, -1.0, RV_GMIM))
        return points, output
    finally:
        if keep_scratch is None:
            shutil.rmtree(scratch, ignore_errors=True)


def _process_pool(jobs):
    import multiprocessing
    from concurrent.futures import ProcessPoolExecutor

    methods = multiprocessing.get_all_start_methods()
    context = multiprocessing.get_context("fork" if "fork" in methods else None)
    return ProcessPoolExecutor(max_workers=jobs, mp_context=context)


def _seed_text(seed):
    return "%g" % seed


def _td_settings(settings):
    """nsims and seed: those of the control file, else those of the params file."""
    nsims, seed = settings.get("nsims"), settings.get("seed")
    if nsims is None or seed is None:
        with open(settings["params"]) as f:
            lines = f.read().splitlines()
        where = params_data_lines(lines)
        if "td_timing" not in where:
            raise ControlError("%s has no time-domain timing line" % settings["params"])
        tokens = lines[where["td_timing"]].replace(",", " ").split()
        seed = float(tokens[3]) if seed is None else seed
        nsims = int(tokens[4]) if nsims is None else nsims
    return int(nsims), float(seed)


def _solve_point(p, periods, damp, bracket, max_rms, rv1, rv2, td, rv_engine=None):
    """Roots, fit and PGA/PGV ratios of one point from its RV (osc_crrctn 1 and 2) and TD rows;
    returns the point. rv_engine(T, M, R, damp, D), when given, is the RV PSA with the rms
    duration D imposed by the engine; else that peak follows from the osc_crrctn 1 run."""
    p.periods = list(periods)
    # The gmim columns hold each row's motion (PSA, PGA, PGV in cgs) to seven digits; the
    # duration ratios DurRMS/DurEx and T/DurEx are written to six.
    p.dex = periods[0] / _at(rv1, periods[0], "T/DurEx")
    # TD: the arithmetic means over the simulations (PSA of the oscillators, PGA, PGV).
    p.psa_td = [_at(td, t, "gmim(cgs)") for t in periods]
    p.pga_td = _at(td, 0.0, "gmim(cgs)")
    p.pgv_td = _at(td, -1.0, "gmim(cgs)")
    p.pga_rv = _at(rv1, 0.0, RV_GMIM)
    p.pgv_rv = _at(rv1, -1.0, RV_GMIM)
    for osc, rows in ((1, rv1), (2, rv2)):
        p.rv[osc] = ([_at(rows, t, RV_GMIM) for t in periods], _at(rows, 0.0, RV_GMIM),
                     _at(rows, -1.0, RV_GMIM))
    for t, target in zip(periods, p.psa_td):
        dex = t / _at(rv1, t, "T/DurEx")
        psa1 = _at(rv1, t, RV_GMIM)
        drms1 = _at(rv1, t, "DurRMS/DurEx") * dex

        if rv_engine is not None:
            def rv_peak(d, t=t):
                return rv_engine(t, p.m, p.r, damp, d)
        else:
            def rv_peak(d, psa1=psa1, drms1=drms1):
                # PSA of the RV peak for an imposed rms duration d. The peak factor depends on
                # the excitation duration only, so only y_rms = sqrt(m0/d) changes with d: the
                # peak is that of the osc_crrctn 1 run (rms duration drms1) scaled by
                # sqrt(drms1/d).
                return psa1 * math.sqrt(drms1 / d)

        try:
            d = rms_duration_root(rv_peak, target, bracket[0] * p.dex, bracket[1] * p.dex)
        except BracketError as error:
            p.root_failures.append((t, str(error)))
            continue
        p.x.append(t / p.dex)
        p.ratio.append(d / p.dex)
    try:
        p.fit = fit_duration_ratio(p.x, p.ratio, damp, max_rms=max_rms)
    except FitFailure as error:
        p.fit_failure = str(error)
    if p.pga_rv > 0 and p.pga_td > 0:
        p.c8 = p.pga_td / p.pga_rv
    if p.pgv_rv > 0 and p.pgv_td > 0:
        p.c9 = p.pgv_td / p.pgv_rv
    return p


def _point_summary(p):
    if p.fit is None:
        text = "NO COEFFICIENTS (%s)" % p.fit_failure
    else:
        text = "fit of %d points, rms residual %.4f, largest %.4f in log10(Drms/Dex)" % (
            p.fit.npoints, p.fit.rms, p.fit.worst)
    if p.root_failures:
        text += "; %d periods without a root" % len(p.root_failures)
    return text + "; TD/RV PGA %.4f, PGV %.4f" % (p.c8, p.c9)


def _provenance(settings, points, nsims, seed, engine):
    fits = [p.fit for row in points for p in row if p.fit is not None]
    failed = sum(1 for row in points for p in row if p.fit is None)
    worst = max((f.rms for f in fits), default=float("nan"))
    periods = settings["periods"]
    header = (
        "Trms4osc table fitted by tremo-trmsfit to time-domain means: model %s, damping %g, "
        "%d simulations per case, seed %s" % (os.path.basename(settings["params"]),
                                                settings["damping"], nsims, _seed_text(seed)),
        "grid %d M (%g-%g) x %d Rps (%g-%g km), %d periods %g-%g s; largest rms fit residual "
        "%.4f in log10(Drms/Dex); %d points without coefficients; c8, c9 = TD/RV for PGA, PGV"
        % (len(settings["magnitudes"]), settings["magnitudes"][0], settings["magnitudes"][-1],
           len(settings["distances"]), settings["distances"][0], settings["distances"][-1],
           len(periods), periods[0], periods[-1], worst, failed))
    notes = ["made by tremo-trmsfit; the lines above are the table, these are not read",
             "params file: %s (relative to this file)" % os.path.relpath(
                 settings["params"], os.path.dirname(os.path.abspath(
                     settings["output"] or "trms4osc_fit.txt"))),
             "periods (s): %s" % " ".join("%.4g" % t for t in periods),
             "engine: %s; TD: arithmetic means over the simulations" % (
                 "the package (Model.rv with duration_rms, Model.td)" if engine == "module"
                 else "the programs (peaksweep, tracesweep)"),
             "distance: Rps, the effective distance of the model (finite-fault factor included)",
             "per point: M R npoints rms_log10 largest_log10 periods_without_root"]
    for row in points:
        for p in row:
            if p.fit is None:
                notes.append("%g %g no coefficients: %s" % (p.m, p.r, p.fit_failure))
            else:
                notes.append("%g %g %d %.5f %.5f %d" % (p.m, p.r, p.fit.npoints, p.fit.rms,
                                                        p.fit.worst, len(p.root_failures)))
    return header, notes


# ---------------------------------------------------------------------------------------------
# The report
# ---------------------------------------------------------------------------------------------

OPTION_LABELS = {1: "osc_crrctn 1 (cubic)", 2: "osc_crrctn 2 (quadratic)",
                 3: "osc_crrctn 3 (fitted table)"}


def rv_td_ratios(p):
    """{osc_crrctn: (PSA ratios RV/TD by period, PGA ratio, PGV ratio)} of a point."""
    out = {}
    for osc, (psa, pga, pgv) in sorted(p.rv.items()):
        out[osc] = (np.array(psa) / np.array(p.psa_td), pga / p.pga_td, pgv / p.pgv_td)
    return out


def summary_lines(points):
    """The largest and the rms departure |RV/TD - 1| of PSA over all points and periods, per
    option, and the same for PGA and PGV."""
    lines = ["RV/TD over all points: PSA largest |RV/TD-1| and rms; PGA and PGV largest"]
    options = sorted(points[0][0].rv)
    for osc in options:
        psa = np.concatenate([rv_td_ratios(p)[osc][0] for row in points for p in row])
        pga = np.array([rv_td_ratios(p)[osc][1] for row in points for p in row])
        pgv = np.array([rv_td_ratios(p)[osc][2] for row in points for p in row])
        dev = np.abs(psa - 1.0)
        lines.append("  %-28s PSA largest %6.2f %%, rms %5.2f %%; PGA largest %6.2f %%; "
                     "PGV largest %6.2f %%" % (OPTION_LABELS[osc], 100 * dev.max(),
                                               100 * np.sqrt(np.mean(dev ** 2)),
                                               100 * np.abs(pga - 1).max(),
                                               100 * np.abs(pgv - 1).max()))
    return lines


def write_report_text(path, points, settings, table_file):
    options = sorted(points[0][0].rv)
    out = ["tremo-trmsfit report: RV/TD of PSA before (osc_crrctn 1, 2) and after (osc_crrctn 3 "
           "with %s)" % os.path.basename(table_file),
           "model %s, damping %g; TD = arithmetic mean over the simulations"
           % (settings["params"], settings["damping"]), ""]
    out.extend(summary_lines(points))
    for row in points:
        for p in row:
            ratios = rv_td_ratios(p)
            out.append("")
            out.append("M %g  Rps %g km  Dex %.4g s  %s" % (p.m, p.r, p.dex, _point_summary(p)))
            if p.fit is not None:
                out.append("  c1..c7 = " + " ".join("%.6g" % v for v in p.fit.c))
            for t, why in p.root_failures:
                out.append("  T %g s: %s" % (t, why))
            out.append("  %9s %9s %12s" % ("T(s)", "T/Dex", "TD_PSA(g)")
                       + "".join(" %9s" % ("RV/TD_%d" % o) for o in options))
            for k, t in enumerate(p.periods):
                out.append("  %9.4g %9.4g %12.5g" % (t, t / p.dex, p.psa_td[k] / 981.0)
                           + "".join(" %9.4f" % ratios[o][0][k] for o in options))
            out.append("  %9s %9s %12.5g" % ("PGA", "", p.pga_td / 981.0)
                       + "".join(" %9.4f" % ratios[o][1] for o in options))
            out.append("  %9s %9s %12.5g" % ("PGV", "", p.pgv_td)
                       + "".join(" %9.4f" % ratios[o][2] for o in options)
                       + "   (PGV in cm/s)")
    with open(path, "w") as f:
        f.write("\n".join(out) + "\n")


def report_figure(points, title=""):
    """A matplotlib Figure (Agg): RV/TD of PSA against period, a panel per point (magnitudes in
    rows, distances in columns), a line per option, the band of +-5 % shaded."""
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


# ---------------------------------------------------------------------------------------------
# The command
# ---------------------------------------------------------------------------------------------

USAGE_EPILOG = """\
The control file holds one setting per line, "name value(s)"; "#" starts a comment. Names:
""" + "\n".join("  %-11s %s" % item for item in CONTROL_KEYS.items()) + """

params, magnitudes, distances and periods are required. nsims and seed default to those of the
params file, damping to 0.05, bracket to 0.02 1000, max_rms to 0.05, output to
trms4osc_fit.txt and report to the output's name without extension + "_report". The options
below override the file."""


def main(argv=None):
    import argparse

    parser = argparse.ArgumentParser(
        prog="tremo-trmsfit",
        description="Fits a Trms4osc oscillator-duration table (osc_crrctn 3, 4, 5) for a model "
                    "to the means of time-domain simulations of that model.",
        epilog=USAGE_EPILOG, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("control", help="the control file")
    parser.add_argument("-o", "--output", help="the Trms4osc file to write")
    parser.add_argument("--report", help="prefix of the report files (PREFIX.txt, PREFIX.png)")
    parser.add_argument("--nsims", type=int, help="simulations per case")
    parser.add_argument("--seed", type=float, help="seed of the simulations")
    parser.add_argument("-j", "--jobs", type=int, help="parallel TD runs (default: every core)")
    parser.add_argument("--bin", help="the folder of peaksweep and tracesweep")
    parser.add_argument("--keep", metavar="DIR", help="keep the programs' runs in DIR")
    parser.add_argument("--engine", choices=("auto", "module", "programs"), default="auto",
                        help="evaluate the model by the package (module: Model.rv, Model.td) "
                             "or by running peaksweep and tracesweep (programs); auto: the "
                             "module when it has them")
    parser.add_argument("-q", "--quiet", action="store_true", help="no progress lines")
    args = parser.parse_args(argv)
    try:
        settings = read_control(args.control)
        for key in ("output", "report"):
            if getattr(args, key):
                settings[key] = os.path.abspath(getattr(args, key))
        if args.nsims is not None:
            settings["nsims"] = args.nsims
        if args.seed is not None:
            settings["seed"] = args.seed
        check_grid(settings, "the options")
        if settings["output"] is None:
            settings["output"] = os.path.abspath("trms4osc_fit.txt")
        if settings["report"] is None:
            settings["report"] = os.path.splitext(settings["output"])[0] + "_report"
        if os.path.abspath(settings["output"]) in (os.path.abspath(settings["report"] + ext)
                                                   for ext in (".txt", ".png")):
            raise ControlError("the report %s.txt/.png would overwrite the table %s"
                               % (settings["report"], settings["output"]))
        points, table = calibrate(settings, jobs=args.jobs, bin_dir=args.bin,
                                  progress=None if args.quiet else sys.stdout,
                                  keep_scratch=args.keep, engine=args.engine)
        text, png = write_report(settings["report"], points, settings, table)
    except (ControlError, ProgramError, OSError, ValueError) as error:
        sys.stderr.write("tremo-trmsfit: %s\n" % error)
        return 1
    for line in summary_lines(points):
        print(line)
    print("tremo-trmsfit: report " + text + (" and " + png if png else ""))
    failed = [(p.m, p.r) for row in points for p in row if p.fit is None]
    if failed:
        print("tremo-trmsfit: %d points without coefficients (c1 = c2 = 0): %s; cells touching "
              "them interpolate towards a zero duration there" % (
                  len(failed), ", ".join("M %g R %g" % mr for mr in failed)))
    return 0
