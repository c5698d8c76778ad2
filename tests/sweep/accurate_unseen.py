#!/usr/bin/python3
"""peaksweep --rv-integration accurate against a double-precision re-evaluation of the model.

The reference is written here from the model's published forms for the params files it makes:
a single-corner omega-square point source with a constant stress, the finite-fault factor
h = 10^(c1 + c2 M) added in quadrature, a two-segment power-law spreading, Q = Q0 f^eta, kappa,
the crustal amplification interpolated linearly in f and logarithmically in amplitude, the
source plus path duration, and the none, cubic and Liu-Pezeshk oscillator corrections. The
moments are integrated with scipy's adaptive quadrature on [0, fup] with the amplification
knots and the resonance as breakpoints; the peak factor is the Vanmarcke first-passage mean with
the Der Kiureghian bandwidth exponent (tests/support/rv_reference.py). The cases are chosen where
the specified single-precision integration is furthest off: light damping, long periods, coarse
eps_int.

    accurate_unseen.py BUILD_DIR WORK_DIR

Exit status 0 when every row agrees within 3e-4, 1 otherwise, 77 (skipped) without scipy.
"""
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
try:
    import numpy as np
    from scipy import integrate
    import rv_reference as ref
except ImportError as e:  # pragma: no cover
    print("accurate_unseen.py:0: Skipped")
    print(f"numpy and scipy are needed for the double-precision model reference ({e})")
    sys.exit(77)

TOL = 3e-4
PERIODS = [-1.0, 0.0, 0.01, 0.05, 0.2, 0.57617, 0.7, 1.9, 5.0, 10.0, 20.0]
MAGS = [3.0, 5.5, 6.0, 8.0]
DISTS = [1.0, 25.0, 300.0]


class Model:
    """One params file's model (the forms it selects), evaluated in double precision."""

    def __init__(self, kappa=0.04, stress=100.0, q0=180.0, eta=0.45, osc=2, rho=2.8, beta=3.5,
                 amps=((0.01, 1.0), (0.09, 1.1), (0.51, 1.42), (2.26, 2.06), (6.05, 2.58),
                       (16.6, 3.13), (61.2, 4.0)),
                 segs=((1.0, -1.0), (40.0, -0.5)), ff=(-0.405, 0.235), path_slope=0.05,
                 eps_int=1e-5, amp_cutoff=1e-3):
        self.__dict__.update(locals())
        del self.__dict__["self"]

    def params_text(self, template):
        t = template
        t = t.replace(" 2.8  3.5  0.707  0.55  2.0", f" {self.rho}  {self.beta}  0.707  0.55  2.0")
        t = t.replace(" 1  100.0  0.0  7.0  4.0  0.0", f" 1  {self.stress}  0.0  7.0  4.0  0.0")
        t = t.replace(" 1  1  -0.405  0.235  0.0  0.0  0.0",
                      f" 1  1  {self.ff[0]}  {self.ff[1]}  0.0  0.0  0.0")
        seg = " 1.0\n 2\n   1.0  -1.0  0.0  6.5\n  40.0  -0.5  0.0  6.5\n"
        assert seg in t
        t = t.replace(seg, f" 1.0\n {len(self.segs)}\n" + "".join(
            f"   {r}  {s}  0.0  6.5\n" for r, s in self.segs))
        t = t.replace(" 1.0  180.0  0.45  1.0  1.0  1.0  180.0  0.45  3.5",
                      f" 1.0  {self.q0}  {self.eta}  1.0  1.0  1.0  {self.q0}  {self.eta}  3.5")
        t = t.replace(" 0.05\n!Crustal amp", f" {self.path_slope}\n!Crustal amp")
        i = t.index("!Crustal amplification")
        i = t.index("\n", t.index("\n", i) + 1) + 1   # after the label line and its second line
        j = t.index("!High-frequency")
        t = t[:i] + f" {len(self.amps)}\n" + "".join(
            f"   {f}  {a}\n" for f, a in self.amps) + t[j:]
        t = t.replace(" 0.0  0.04  0.0  6.0", f" 0.0  {self.kappa}  0.0  6.0")
        t = t.replace(" 10.0  1.0e-5  1.0e-3  2", f" 10.0  {self.eps_int}  {self.amp_cutoff}  "
                      f"{self.osc}")
        return t

    def case(self, mag, rjb):
        m0 = 10 ** (1.5 * mag + 16.05)
        fa = 4906000.0 * self.beta * (self.stress / m0) ** (1 / 3)
        h = 10 ** (self.ff[0] + self.ff[1] * mag)
        r = math.hypot(rjb, h)
        # segmented spreading, r_ref = 1
        g = 1.0 / self.segs[0][0]
        j = 0
        for k in range(1, len(self.segs)):
            if r >= self.segs[k][0]:
                g *= (self.segs[k][0] / self.segs[k - 1][0]) ** self.segs[k - 1][1]
                j = k
        g *= (r / self.segs[j][0]) ** self.segs[j][1]
        const = 0.707 * 0.55 * 2.0 * 1e-20 / (4 * math.pi * self.rho * self.beta ** 3) * m0 * g
        famp = np.array([a[0] for a in self.amps])
        amp = np.array([a[1] for a in self.amps])

        def displacement(f):
            if f == 0:
                f = 0.001
            if f <= famp[0]:
                site = amp[0]
            elif f >= famp[-1]:
                site = amp[-1]
            else:
                i = np.searchsorted(famp, f, side="right") - 1
                site = amp[i] * 10 ** ((f - famp[i]) * math.log10(amp[i + 1] / amp[i])
                                       / (famp[i + 1] - famp[i]))
            q = self.q0 * f ** self.eta
            dim = math.exp(-math.pi * f * (r / (q * 3.5) + self.kappa))
            return const / (1 + (f / fa) ** 2) * site * dim

        durex = 1.0 / fa + self.path_slope * r
        return displacement, durex, list(famp)

    def gmim(self, mag, rjb, period, damp):
        """The estimate as the column file reports it: PGV (cm/s), PGA (cm/s^2), or for an
        oscillator the pseudo-spectral acceleration (cm/s^2)."""
        disp, durex, knots = self.case(mag, rjb)
        fup = -math.log(self.amp_cutoff) / (math.pi * self.kappa)
        if period > 0:
            fn = 1.0 / period

            def amp(f):
                ff = f if f > 0 else 0.001
                return (2 * math.pi * fn * ff * ff * disp(f)
                        / math.sqrt((fn * fn - ff * ff) ** 2 + (2 * damp * ff * fn) ** 2))
            pts = [x for x in knots + [fn * (1 - 3 * damp), fn, fn * (1 + 3 * damp)] if x < fup]
        else:
            power = 2 if period == 0 else 1

            def amp(f):
                return (2 * math.pi * (f if f > 0 else 0.001)) ** power * disp(f)
            pts = [x for x in knots if x < fup]
            fn = None
        mom = []
        for k in (0, 1, 2, 4):
            def integrand(f, k=k):
                return amp(f) ** 2 * (2 * math.pi * (f if f > 0 else 0.001)) ** k
            v, _ = integrate.quad(integrand, 0.0, fup, points=sorted(pts), limit=2000,
                                  epsabs=0, epsrel=1e-10)
            mom.append(2 * v)
        m0, m1, m2, m4 = mom
        nz = max(2 * math.sqrt(m2 / m0) / (2 * math.pi) * durex, 1.33)
        delta = math.sqrt(max(0.0, 1 - m1 * m1 / (m0 * m2)))
        if fn is None or self.osc == 0:
            drms = durex
        else:
            to = 1 / (2 * math.pi * damp * fn)
            gam = durex * fn
            if self.osc == 1:
                drms = durex + to * gam ** 3 / (gam ** 3 + 1 / 3)
            else:
                drms = durex + to * gam ** 2 / (gam ** 2 + delta * math.sqrt(2 * math.pi))
        psv_or_peak = ref.vanmarcke(nz, delta) * math.sqrt(m0 / drms)
        return psv_or_peak * (2 * math.pi * fn if fn else 1.0)


def control_text(template, damp, params="case.params"):
    t = template
    t = t.replace("wna.params", params)
    t = t.replace("!Oscillator damping (fraction of critical):\n0.05",
                  f"!Oscillator damping (fraction of critical):\n{damp}")
    t = t.replace("\n0\n!Put PGV", "\n1\n!Put PGV")
    t = t.replace("21  0.01  10.0", f"{len(PERIODS)}  " + "  ".join(map(str, PERIODS)))
    t = t.replace("6  4.0  5.0  6.0  6.5  7.0  8.0",
                  f"{len(MAGS)}  " + "  ".join(map(str, MAGS)))
    t = t.replace("5  1.0  10.0  30.0  100.0  200.0",
                  f"{len(DISTS)}  " + "  ".join(map(str, DISTS)))
    return t


def read_col(path):
    with open(path) as fh:
        lines = fh.read().splitlines()
    k = next(i for i, line in enumerate(lines) if line.lstrip().startswith("damp"))
    head = lines[k].split()
    col = next(i for i, h in enumerate(head) if h.startswith("gmim") and h.endswith("(cgs)"))
    out = []
    for line in lines[k + 1:]:
        v = line.split()
        if len(v) == len(head):
            out.append((float(v[0]), float(v[1]), float(v[3]), float(v[4]), float(v[col])))
    return head[col], out


VARIANTS = [
    ("osc2-eps5e-5-d01", Model(osc=2, eps_int=5e-5), 0.01),
    ("osc1-eps2e-5-d02", Model(osc=1, eps_int=2e-5, kappa=0.02, q0=120.0, eta=0.6), 0.02),
    ("osc0-eps1e-4-d30", Model(osc=0, eps_int=1e-4, stress=30.0, kappa=0.06), 0.3),
    ("osc2-3seg-d05", Model(osc=2, eps_int=1e-5, segs=((1.0, -1.1), (50.0, 0.0), (120.0, -0.5)),
                            path_slope=0.1, amps=((0.1, 1.0), (1.0, 1.8), (8.0, 2.9))), 0.05),
]


def main():
    build, work = sys.argv[1], sys.argv[2]
    src = os.path.normpath(os.path.join(HERE, "..", ".."))
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(src, "examples", "wna.params")) as fh:
        params_template = fh.read()
    with open(os.path.join(src, "examples", "peaksweep.ctl")) as fh:
        control_template = fh.read()
    bad = []
    worst_acc = (0.0, "")
    worst_spec = (0.0, "")
    nrows = spec_beyond = 0
    for name, model, damp in VARIANTS:
        folder = os.path.join(work, name)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "case.params"), "w") as fh:
            fh.write(model.params_text(params_template))
        with open(os.path.join(folder, "peaksweep.ctl"), "w") as fh:
            fh.write(control_text(control_template, damp))
        results = {}
        for mode in ("accurate", "specified"):
            p = subprocess.run([os.path.join(build, "peaksweep"), "-q", "-C", folder,
                                "--rv-integration", mode, "peaksweep.ctl"],
                               capture_output=True, text=True)
            if p.returncode != 0:
                bad.append(f"{name} {mode}: exit {p.returncode} {p.stderr.strip()}")
                continue
            label, rows = read_col(os.path.join(folder, "peaksweep.col"))
            if mode == "accurate" and "accurate" not in label:
                bad.append(f"{name}: the accurate run's label {label!r} does not say so")
            results[mode] = rows
        if "accurate" not in results:
            continue
        if len(results["accurate"]) != len(PERIODS) * len(MAGS) * len(DISTS):
            bad.append(f"{name}: {len(results['accurate'])} rows")
        for i, (d, t, mag, rjb, got) in enumerate(results["accurate"]):
            expect = model.gmim(mag, rjb, t, damp)
            err = abs(got / expect - 1)
            nrows += 1
            where = f"{name} T={t} M={mag} Rjb={rjb}"
            if err > worst_acc[0]:
                worst_acc = (err, where)
            if err > TOL:
                bad.append(f"{where}: accurate {got!r}, reference {expect!r} ({err:.2e})")
            if "specified" in results:
                e2 = abs(results["specified"][i][4] / expect - 1)
                spec_beyond += e2 > TOL
                if e2 > worst_spec[0]:
                    worst_spec = (e2, where)
    print(f"accurate against the reference: worst {worst_acc[0]:.2e} at {worst_acc[1]}")
    print(f"specified against the reference: worst {worst_spec[0]:.2e} at {worst_spec[1]}; "
          f"{spec_beyond} of {nrows} rows beyond {TOL:g}")
    for line in bad:
        print("FAIL", line)
    print(f"{len(bad)} failed")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
