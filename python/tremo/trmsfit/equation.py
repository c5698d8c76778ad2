"""The duration equation of the Trms4osc tables and its bounded least-squares fit.

    Drms/Dex = [c1 + c2 (1 - x^c3)/(1 + x^c3)] [1 + c4/(2 pi damp) (x/(1 + c5 x^c6))^c7]

with x = T/Dex (T the oscillator period, Dex the excitation duration) and damp the oscillator
damping (fraction of critical)."""
import math

import numpy as np

__all__ = ["NAMES", "CUBIC_CORRECTION", "LOWER", "UPPER", "duration_ratio", "FitFailure",
           "FitResult", "fit_duration_ratio"]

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

