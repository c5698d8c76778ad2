#!/usr/bin/python3
"""An independent random-vibration reference for tremo-rvt.

It recomputes, with numpy and scipy's adaptive quadrature, PGA, PGV and PSA (5 % and 2 %
damping, 0.01-10 s) of three spectra (smooth, resonant, rough) for every peak-factor method and
the oscillator corrections none, cubic and liu-pezeshk, and compares them with what tremo-rvt
writes. It shares no code with the engine: the moments are integrated in f over each interval of
the log-log interpolated spectrum with the resonance as a breakpoint, the Vanmarcke factor as the
mean x p(x) of the peak density (the derivative of the distribution, written out), the
Cartwright-Longuet-Higgins factor from its integral, the others from their closed forms.

    rvt_oracle.py BUILD_DIR [WORK_DIR]

Exit status 0 when every value agrees within the tolerance, 1 otherwise, 77 (skipped) without
scipy.
"""
import math
import os
import subprocess
import sys
import tempfile

try:
    import numpy as np
    from scipy import integrate
except ImportError as e:  # pragma: no cover
    print("rvt_oracle.py:0: Skipped")
    print(f"numpy and scipy are needed for the independent RV reference ({e})")
    sys.exit(77)

TOL = 1e-4          # asserted; the requirement is 0.5 %
G = 980.665
PERIODS = np.geomspace(0.01, 10.0, 31)


# ----- spectra the engine has not seen -------------------------------------------------------
def omega_squared(f, m=5.8, r=35.0, stress=60.0, kappa=0.03):
    m0 = 10 ** (1.5 * m + 16.05)
    fc = 4.906e6 * 3.6 * (stress / m0) ** (1 / 3)
    c = 0.55 * 2 * 0.707 / (4 * math.pi * 2.7 * 3.6 ** 3 * 1e20)
    return (c * m0 * (2 * math.pi * f) ** 2 / (1 + (f / fc) ** 2) / r
            * np.exp(-math.pi * f * r / (200 * f ** 0.5 * 3.6)) * np.exp(-math.pi * kappa * f))


def spectra():
    out = {}
    f = np.geomspace(0.02, 60.0, 400)
    out["smooth"] = (f, omega_squared(f))
    # a narrow site resonance (Q 25 at 2.7 Hz) on a coarse grid of 12 points a decade
    f = np.geomspace(0.02, 60.0, 43)
    site = 1 + 6.0 / np.sqrt((1 - (f / 2.7) ** 2) ** 2 + (f / (2.7 * 25)) ** 2)
    out["resonant"] = (f, omega_squared(f, m=6.6, r=15.0, stress=90.0) * site)
    # rough: log-normal scatter of 0.5 ln units on 30 points a decade
    rng = np.random.default_rng(20270103)
    f = np.geomspace(0.05, 40.0, 88)
    out["rough"] = (f, omega_squared(f, m=5.0, r=10.0) * np.exp(0.5 * rng.standard_normal(f.size)))
    return out


DURATIONS = {"smooth": 8.3, "resonant": 11.0, "rough": 2.4}


# ----- the reference ---------------------------------------------------------------------------
def moments(f, a, response, fn=None, zeta=None):
    """m0, m1, m2, m4 of 2 |H|^2 A^2 (2 pi f)^k over the log-log interpolated spectrum."""
    lf, la = np.log(f), np.log(np.where(a > 0, a, 1.0))

    def weight(x):
        w = 2 * math.pi * x
        if response == "pga":
            return 1.0
        if response == "pgv":
            return 1.0 / (w * w)
        return fn ** 4 / ((fn * fn - x * x) ** 2 + (2 * zeta * x * fn) ** 2)

    out = []
    for k in (0, 1, 2, 4):
        total = 0.0
        for i in range(f.size - 1):
            if a[i] <= 0 or a[i + 1] <= 0:
                continue
            s = (la[i + 1] - la[i]) / (lf[i + 1] - lf[i])

            def g(x, i=i, s=s):
                amp = math.exp(la[i] + s * (math.log(x) - lf[i]))
                return 2 * amp * amp * weight(x) * (2 * math.pi * x) ** k

            pts = None
            if fn is not None and f[i] < fn < f[i + 1]:
                pts = [fn * (1 - 3 * zeta), fn, fn * (1 + 3 * zeta)]
                pts = [p for p in pts if f[i] < p < f[i + 1]]
            v, _ = integrate.quad(g, f[i], f[i + 1], points=pts, epsrel=1e-11, epsabs=0,
                                  limit=400)
            total += v
        out.append(total)
    return out


def vanmarcke(nz, delta):
    c = math.sqrt(math.pi / 2) * delta ** 1.2

    def pdf(x):  # derivative of F(x) = (1 - e^(-x^2/2)) exp(-N (1 - e^(-c x)) / (e^(x^2/2) - 1))
        if x <= 0:
            return 0.0
        m = math.exp(-x * x / 2)
        r = math.expm1(x * x / 2)
        o = math.exp(-c * x)
        q = -math.expm1(-c * x)
        t = math.exp(-nz * q / r)
        dq = c * o
        dr = x * (r + 1)
        return x * m * t + (1 - m) * t * (-nz) * (dq * r - q * dr) / (r * r)

    top = math.sqrt(2 * math.log(nz + 1)) + 12
    mode = math.sqrt(2 * math.log(max(nz, 1.5)))
    v, _ = integrate.quad(lambda x: x * pdf(x), 0, top, points=[mode], epsabs=0, epsrel=1e-12,
                          limit=400)
    return v


def clh(ne, xi):
    v, _ = integrate.quad(lambda z: 1 - (1 - xi * math.exp(-z * z)) ** ne, 0, np.inf,
                          epsabs=0, epsrel=1e-12, limit=400)
    return math.sqrt(2) * v


def davenport(n):
    x = math.sqrt(2 * math.log(n))
    return x + 0.5772 / x


def peak_factor(method, m, d, fn, zeta):
    m0, m1, m2, m4 = m
    nz = max(d * math.sqrt(m2 / m0) / math.pi, 1.33)
    ne = d * math.sqrt(m4 / m2) / math.pi
    delta = math.sqrt(max(0.0, 1 - m1 * m1 / (m0 * m2)))
    if method == "vanmarcke":
        return vanmarcke(nz, delta)
    if method == "clh":
        return clh(max(ne, 2.0), min(1.0, math.sqrt(m2 * m2 / (m0 * m4))))
    if method == "davenport":
        return davenport(nz)
    factor = 1.63 * delta ** 0.45 - 0.38
    if method == "dk85":
        if delta <= 0.1:
            neq = max(2.1, 2 * delta * nz)
        elif delta <= 0.69:
            neq = factor * nz
        else:
            neq = nz
        return davenport(max(neq, 1.33))
    if method == "toro-mcguire":
        pf = davenport(max(nz * factor, 1.33))
        if fn is not None:
            e = -4 * math.pi * zeta * fn * d
            pf *= 1.0 if e < -10 else math.sqrt(1 - math.exp(e))
        return pf
    raise ValueError(method)


def rms_duration(correction, m, d, fn, zeta):
    if fn is None or correction == "none":
        return d
    to, g = 1 / (2 * math.pi * zeta * fn), d * fn
    if correction == "cubic":
        return d + to * g ** 3 / (g ** 3 + 1 / 3)
    delta = math.sqrt(max(0.0, 1 - m[1] ** 2 / (m[0] * m[2])))
    return d + to * g * g / (g * g + delta * math.sqrt(2 * math.pi))


def main():
    build = sys.argv[1]
    work = sys.argv[2] if len(sys.argv) > 2 else tempfile.mkdtemp(prefix="rvt_oracle_")
    os.makedirs(work, exist_ok=True)
    prog = os.path.join(build, "tremo-rvt")
    methods = ["vanmarcke", "clh", "davenport", "dk85", "toro-mcguire"]
    worst, count, bad = 0.0, 0, []
    for name, (f, a) in spectra().items():
        path = os.path.join(work, name + ".txt")
        np.savetxt(path, np.column_stack([f, a]), fmt="%.17g")
        d = DURATIONS[name]
        cache = {}
        for zeta in (0.05, 0.02):
            for correction in ("none", "cubic", "liu-pezeshk"):
                for method in methods:
                    args = [prog, path, "--duration", str(d), "--damping", str(zeta),
                            "--peak-factor", method, "--osc-correction", correction,
                            "--periods", ",".join("%.17g" % t for t in PERIODS)]
                    run = subprocess.run(args, capture_output=True, text=True)
                    if run.returncode != 0:
                        print(" ".join(args), run.stderr)
                        return 1
                    rows = [line.split(",") for line in run.stdout.splitlines()[1:]]
                    for row in rows:
                        motion = row[0]
                        fn = None if motion != "PSA" else 1 / float(row[1])
                        key = (motion, row[1], zeta if fn else 0)
                        if key not in cache:
                            cache[key] = moments(f, a, motion.lower() if fn is None else "psa",
                                                 fn, zeta)
                        m = cache[key]
                        drms = rms_duration(correction, m, d, fn, zeta)
                        ref = peak_factor(method, m, d, fn, zeta) * math.sqrt(m[0] / drms)
                        got = float(row[3])
                        dev = abs(got / ref - 1)
                        count += 1
                        worst = max(worst, dev)
                        if dev > TOL:
                            bad.append((name, method, correction, zeta, motion, row[1], got, ref))
    print(f"rvt_oracle: {count} values compared, largest relative deviation {worst:.2e}")
    for b in bad[:20]:
        print("  differs:", b)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
