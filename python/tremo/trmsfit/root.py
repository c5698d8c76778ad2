"""The rms duration that makes the random-vibration peak of an oscillator equal a time-domain
mean: a bracketed root."""
import math

__all__ = ["BracketError", "rms_duration_root"]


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

