"""A second, independent random-vibration reference in numpy and scipy.

Written from the textbook forms, not from the engine: the moments by composite Gauss-Legendre
quadrature in ln f on a mesh that is graded toward the oscillator's resonance (panels of a tenth
of the damping ratio within 40 damping widths of it), each case computed on two meshes so a caller
can see the quadrature has converged; the Vanmarcke factor as the integral of the survival
function 1 - F(x) (the mean of a positive variable), not of x times the density; the
Cartwright-Longuet-Higgins factor from its integral; the Gumbel-type forms in closed form.

Conventions: m_k = 2 int |H|^2 A^2 (2 pi f)^k df with A interpolated log-log between the points
and zero outside them; N_z = D sqrt(m2/m0)/pi, N_e = D sqrt(m4/m2)/pi with D the ground-motion
duration; rms = sqrt(m0/D_rms).
"""
import math

import numpy as np
from scipy import integrate

G = 980.665
EULER = 0.5772156649015329
_GL_X, _GL_W = np.polynomial.legendre.leggauss(12)


def _mesh(lnf, fn, zeta, refine):
    """Panel edges in ln f: the spectrum's knots, a uniform background and, for an oscillator,
    a fine band around ln fn."""
    lo, hi = lnf[0], lnf[-1]
    edges = [lnf, np.arange(lo, hi, 0.02 / refine)]
    if fn is not None:
        u0 = math.log(fn)
        w = 40.0 * zeta
        edges.append(np.arange(u0 - w, u0 + w, zeta / (10.0 * refine)))
        edges.append(np.arange(u0 - 8 * w, u0 + 8 * w, zeta / (2.0 * refine)))
    e = np.unique(np.concatenate(edges))
    return e[(e >= lo) & (e <= hi)]


def _amplitude_sq(u, lnf, amp):
    """A(f)^2 at ln f = u, log-log interpolated, zero on an interval with a zero end."""
    i = np.clip(np.searchsorted(lnf, u, side="right") - 1, 0, lnf.size - 2)
    a0, a1 = amp[i], amp[i + 1]
    ok = (a0 > 0) & (a1 > 0)
    la0 = np.log(np.where(ok, a0, 1.0))
    la1 = np.log(np.where(ok, a1, 1.0))
    t = (u - lnf[i]) / (lnf[i + 1] - lnf[i])
    return np.where(ok, np.exp(2.0 * (la0 + t * (la1 - la0))), 0.0)


def moments(freqs, fas, motion="psa", fn=None, zeta=0.05, refine=1):
    """(m0, m1, m2, m4) of PGA ('pga'), PGV ('pgv') or the pseudo-acceleration of an oscillator
    ('psa', frequency fn, damping zeta)."""
    freqs = np.asarray(freqs, float)
    amp = np.asarray(fas, float)
    lnf = np.log(freqs)
    e = _mesh(lnf, fn if motion == "psa" else None, zeta, refine)
    a, b = e[:-1], e[1:]
    u = (0.5 * (a + b))[:, None] + (0.5 * (b - a))[:, None] * _GL_X[None, :]
    w = (0.5 * (b - a))[:, None] * _GL_W[None, :]
    f = np.exp(u)
    h2 = np.ones_like(f)
    if motion == "pgv":
        h2 = 1.0 / (2 * math.pi * f) ** 2
    elif motion == "psa":
        h2 = fn ** 4 / ((fn ** 2 - f ** 2) ** 2 + (2 * zeta * f * fn) ** 2)
    base = 2.0 * h2 * _amplitude_sq(u, lnf, amp) * f * w   # df = f du
    om = 2 * math.pi * f
    return tuple(float(np.sum(base * om ** k)) for k in (0, 1, 2, 4))


# ----- peak factors, from their published forms ----------------------------------------------
def davenport(n):
    n = max(n, 1.33)
    x = math.sqrt(2 * math.log(n))
    return x + EULER / x


def vanmarcke(nz, delta):
    c = math.sqrt(math.pi / 2) * delta ** 1.2

    def survival(x):
        if x <= 0:
            return 1.0
        r = math.expm1(x * x / 2)
        f = -math.expm1(-x * x / 2) * math.exp(-nz * -math.expm1(-c * x) / r)
        return 1.0 - f

    top = math.sqrt(2 * math.log(max(nz, 2.0))) + 12.0
    mode = math.sqrt(2 * math.log(max(nz, 1.5)))
    val, _ = integrate.quad(survival, 0.0, top, points=[mode], limit=200,
                            epsabs=0, epsrel=1e-11)
    return val


def clh(ne, xi):
    def g(z):
        return -math.expm1(ne * math.log1p(-xi * math.exp(-z * z)))

    top = math.sqrt(math.log(max(ne, 2.0)) + 60.0)
    mode = math.sqrt(math.log(max(ne * xi, 1.0)))
    val, _ = integrate.quad(g, 0.0, top, points=[mode], limit=200, epsabs=0, epsrel=1e-11)
    return math.sqrt(2.0) * val


def peak_factor(method, m, duration, fn=None, zeta=None):
    m0, m1, m2, m4 = m
    nz = max(duration * math.sqrt(m2 / m0) / math.pi, 1.33)
    ne = max(duration * math.sqrt(m4 / m2) / math.pi, 2.0)
    delta = math.sqrt(max(0.0, 1 - m1 * m1 / (m0 * m2)))
    if method == "vanmarcke":
        return vanmarcke(nz, delta)
    if method == "clh":
        return clh(ne, m2 / math.sqrt(m0 * m4))
    if method == "davenport":
        return davenport(nz)
    if method == "dk85":
        if delta <= 0.1:
            neq = max(2.1, 2 * delta * nz)
        elif delta <= 0.69:
            neq = (1.63 * delta ** 0.45 - 0.38) * nz
        else:
            neq = nz
        return davenport(neq)
    if method == "toro-mcguire":
        # 2 f_c D is the count of zero crossings, taken at least 1.33 like the others'
        pf = davenport(nz * (1.63 * delta ** 0.45 - 0.38))
        if fn is not None:
            e = -4 * math.pi * zeta * fn * duration
            pf *= 1.0 if e < -10 else math.sqrt(1 - math.exp(e))
        return pf
    raise ValueError(method)


def rms_duration(correction, m, duration, fn=None, zeta=None):
    if fn is None or correction == "none":
        return duration
    to = 1.0 / (2 * math.pi * zeta * fn)
    gam = duration * fn
    if correction == "cubic":
        return duration + to * gam ** 3 / (gam ** 3 + 1.0 / 3.0)
    if correction == "liu-pezeshk":
        m0, m1, m2, _ = m
        alpha = math.sqrt(max(0.0, 1 - m1 * m1 / (m0 * m2))) * math.sqrt(2 * math.pi)
        return duration + to * gam ** 2 / (gam ** 2 + alpha)
    raise ValueError(correction)


def peak(freqs, fas, duration, motion, period=None, zeta=0.05, method="vanmarcke",
         correction="none", refine=1):
    """The RV peak (cm/s^2 for PGA and PSA, cm/s for PGV) and the moments it came from."""
    fn = None if period is None else 1.0 / period
    m = moments(freqs, fas, motion, fn, zeta, refine)
    if m[0] <= 0:
        return 0.0, m
    drms = rms_duration(correction, m, duration, fn, zeta)
    return peak_factor(method, m, duration, fn, zeta) * math.sqrt(m[0] / drms), m
