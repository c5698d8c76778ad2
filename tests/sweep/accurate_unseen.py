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
eps_int. Every peak-factor method is run in accurate mode with the two oscillator corrections;
and with the cubic correction, peaksweep --peak-factor clh must give the default estimate times
R2PF:CL / R2PF:V76 (the same rms motion) within what the columns print. Also: peakpairs in
accurate mode with its kappas, stresses and depth term; specsweep's spectrum of a case through
tremo-rvt (Liu-Pezeshk and a Trms4osc table) against peaksweep's estimate; Model.rv in accurate
mode.

    accurate_unseen.py BUILD_DIR WORK_DIR

Exit status 0 when every row agrees within 3e-4, 1 otherwise, 77 (skipped) without scipy.
"""
import csv
import io
import math
import os
import shutil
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
                 eps_int=1e-5, amp_cutoff=1e-3, fm=0.0, lowcut=(0.0, 8), highcut=(0, 20.0, 30.0, 1.0)):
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
        t = t.replace(" 0.0  0.04  0.0  6.0", f" {self.fm}  {self.kappa}  0.0  6.0")
        t = t.replace("\n 0.0  8\n", f"\n {self.lowcut[0]}  {self.lowcut[1]}\n")
        t = t.replace("\n 0  20.0  30.0  1.0\n", "\n " + "  ".join(map(str, self.highcut)) + "\n")
        t = t.replace(" 10.0  1.0e-5  1.0e-3  2", f" 10.0  {self.eps_int}  {self.amp_cutoff}  "
                      f"{self.osc}")
        return t

    def fup(self):
        kappa = -math.log(self.amp_cutoff) / (math.pi * self.kappa)
        return min(kappa, self.fm / self.amp_cutoff ** 0.25) if self.fm > 0 else kappa

    def case(self, mag, rjb, depth=0.0):
        m0 = 10 ** (1.5 * mag + 16.05)
        fa = 4906000.0 * self.beta * (self.stress / m0) ** (1 / 3)
        h = 10 ** (self.ff[0] + self.ff[1] * mag)
        r = math.hypot(math.hypot(rjb, depth), h)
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
            if self.fm > 0:
                dim /= math.sqrt(1 + (f / self.fm) ** 8)
            if self.lowcut[0] > 0:
                dim /= 1 + (self.lowcut[0] / f) ** self.lowcut[1]
            kind, f1, f2, eta = self.highcut
            if kind and f >= f2:
                dim = 0.0
            elif kind and f > f1:
                x = (f - f1) / (f2 - f1)
                dim *= (0.5 * (1 + math.cos(math.pi * x)) if kind == 1
                        else math.cos(math.pi / 2 * x)) ** eta
            return const / (1 + (f / fa) ** 2) * site * dim

        durex = 1.0 / fa + self.path_slope * r
        knots = list(famp) + ([self.highcut[1], self.highcut[2]] if self.highcut[0] else [])
        return displacement, durex, knots

    def moments(self, mag, rjb, period, damp, depth=0.0):
        """(m0, m1, m2, m4) of the motion and the excitation duration."""
        key = (mag, rjb, period, damp, depth, self.kappa, self.stress)
        cache = self.__dict__.setdefault("_cache", {})
        if key in cache:
            return cache[key]
        disp, durex, knots = self.case(mag, rjb, depth)
        fup = self.fup()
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
        mom = []
        for k in (0, 1, 2, 4):
            def integrand(f, k=k):
                return amp(f) ** 2 * (2 * math.pi * (f if f > 0 else 0.001)) ** k
            v, _ = integrate.quad(integrand, 0.0, fup, points=sorted(pts), limit=2000,
                                  epsabs=0, epsrel=1e-10)
            mom.append(2 * v)
        cache[key] = (tuple(mom), durex)
        return cache[key]

    def gmim(self, mag, rjb, period, damp, method="vanmarcke", depth=0.0):
        """The estimate as the column file reports it: PGV (cm/s), PGA (cm/s^2), or for an
        oscillator the pseudo-spectral acceleration (cm/s^2)."""
        m, durex = self.moments(mag, rjb, period, damp, depth)
        fn = 1.0 / period if period > 0 else None
        drms = ref.rms_duration(["none", "cubic", "liu-pezeshk"][self.osc], m, durex, fn, damp)
        peak = ref.peak_factor(method, m, durex, fn, damp) * math.sqrt(m[0] / drms)
        return peak * (2 * math.pi * fn if fn else 1.0)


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


def read_col(path, first="damp"):
    """The column file's rows as lists of numbers, and its labels."""
    with open(path) as fh:
        lines = fh.read().splitlines()
    k = next(i for i, line in enumerate(lines) if line.lstrip().startswith(first))
    head = lines[k].split()
    rows = [[float(x) for x in line.split()] for line in lines[k + 1:]
            if len(line.split()) == len(head)]
    return head, rows


def half_unit(text):
    """Half a unit of the last printed digit of a number as written, relative to it."""
    mant, _, exp = text.upper().partition("E")
    decimals = len(mant.partition(".")[2])
    return 0.5 * 10.0 ** (int(exp or 0) - decimals) / abs(float(text))


def clh_against_default(build, folder):
    """peaksweep --peak-factor clh against the default run: the same rms motion, so the
    estimate is the default one times R2PF:CL / R2PF:V76, within what the columns print."""
    out = []
    texts = {}
    for opts in ((), ("--peak-factor", "clh")):
        head, _ = run_peaksweep(build, folder, *opts)
        with open(os.path.join(folder, "peaksweep.col")) as fh:
            lines = fh.read().splitlines()
        k = next(i for i, line in enumerate(lines) if line.lstrip().startswith("damp"))
        texts[opts] = (head, [line.split() for line in lines[k + 1:]
                              if len(line.split()) == len(head)])
    (h0, r0), (h1, r1) = texts[()], texts[("--peak-factor", "clh")]
    g0, g1 = column(h0, "gmim", "(cgs)"), column(h1, "gmim", "(cgs)")
    v76, cl = column(h0, "R2PF:V76"), column(h0, "R2PF:CL_eq68")
    m2, m4, dex = column(h0, "amom2"), column(h0, "amom4"), column(h0, "DurEx:")
    worst = 0.0
    few = 0
    for a, b in zip(r0, r1):
        # R2PF:CL takes at least 1.002 extrema, the method at least 2: compare where they agree
        if float(a[dex]) * math.sqrt(float(a[m4]) / float(a[m2])) / math.pi < 2.0:
            few += 1
            continue
        expect = float(a[g0]) * float(a[cl]) / float(a[v76])
        tol = half_unit(a[g0]) + half_unit(a[cl]) + half_unit(a[v76]) + half_unit(b[g1])
        err = abs(float(b[g1]) / expect - 1)
        worst = max(worst, err / tol)
        if err > tol:
            out.append(f"clh T={a[1]} M={a[3]} Rjb={a[4]}: {b[g1]}, default {a[g0]} x "
                       f"{a[cl]} / {a[v76]} = {expect:.7g} (off {err:.2e}, print {tol:.1e})")
    print(f"clh against default x R2PF:CL/R2PF:V76: worst {worst:.2f} of the print resolution"
          f" over {len(r0) - few} rows ({few} with fewer than 2 extrema left out)")
    return out


def column(head, prefix, suffix=""):
    return next(i for i, h in enumerate(head) if h.startswith(prefix) and h.endswith(suffix))


def run_peaksweep(build, folder, *options):
    p = subprocess.run([os.path.join(build, "peaksweep"), "-q", "-C", folder, *options,
                        "peaksweep.ctl"], capture_output=True, text=True)
    if p.returncode != 0:
        raise RuntimeError(f"{folder} {' '.join(options)}: exit {p.returncode} {p.stderr}")
    return read_col(os.path.join(folder, "peaksweep.col"))


VARIANTS = [
    ("osc2-eps5e-5-d01", Model(osc=2, eps_int=5e-5), 0.01),
    ("osc1-eps2e-5-d02", Model(osc=1, eps_int=2e-5, kappa=0.02, q0=120.0, eta=0.6), 0.02),
    ("osc0-eps1e-4-d30", Model(osc=0, eps_int=1e-4, stress=30.0, kappa=0.06), 0.3),
    ("osc2-3seg-d05", Model(osc=2, eps_int=1e-5, segs=((1.0, -1.1), (50.0, 0.0), (120.0, -0.5)),
                            path_slope=0.1, amps=((0.1, 1.0), (1.0, 1.8), (8.0, 2.9))), 0.05),
    ("osc2-wna-eps5e-5-d01", Model(osc=2, eps_int=5e-5, amps=(
        (0.01, 1.0), (0.09, 1.1), (0.16, 1.18), (0.51, 1.42), (0.84, 1.58), (1.25, 1.74),
        (2.26, 2.06), (3.17, 2.25), (6.05, 2.58), (16.6, 3.13), (61.2, 4.0), (100.0, 4.4))), 0.01),
    ("osc1-filters-d01", Model(osc=1, eps_int=2e-5, fm=8.0, lowcut=(0.2, 4),
                               highcut=(2, 10.0, 25.0, 2.0)), 0.01),
]


METHODS = ["vanmarcke", "clh", "davenport", "dk85", "toro-mcguire"]


def peakpairs_accurate(build, work, control_template):
    """peakpairs --rv-integration accurate --peak-factor dk85 on pairs, kappas, stresses and a
    depth term of its own."""
    name, model, damp = VARIANTS[0]
    folder = os.path.join(work, name)
    pairs = [(3.5, 0.5), (5.2, 12.0), (7.7, 140.0)]
    with open(os.path.join(folder, "pairs.txt"), "w") as fh:
        fh.write("  M  Rjb\n" + "".join(f" {m} {r}\n" for m, r in pairs))
    t = control_template.replace("wna.params", "case.params").replace(
        "peakpairs_mr.txt", "pairs.txt")
    t = t.replace("!Oscillator damping (fraction of critical):\n0.05",
                  f"!Oscillator damping (fraction of critical):\n{damp}")
    t = t.replace("\n0\n!Put PGV", "\n1\n!Put PGV")
    t = t.replace("11  0.01  10.0", f"{len(PERIODS)}  " + "  ".join(map(str, PERIODS)))
    t = t.replace("2  0.02  0.04", "2  0.025  0.07").replace("2  50.0  100.0", "2  20.0  250.0")
    with open(os.path.join(folder, "peakpairs.ctl"), "w") as fh:
        fh.write(t)
    p = subprocess.run([os.path.join(build, "peakpairs"), "-q", "-C", folder, "--rv-integration",
                        "accurate", "--peak-factor", "dk85", "peakpairs.ctl"],
                       capture_output=True, text=True)
    if p.returncode != 0:
        return [f"peakpairs: exit {p.returncode} {p.stderr.strip()}"]
    head, rows = read_col(os.path.join(folder, "peakpairs.col"))
    g = column(head, "gmim", "(cgs)")
    k0, st = head.index("k0"), column(head, "S:")
    out = []
    worst = 0.0
    for row in rows:
        t, mag, rjb = row[1], row[3], row[4]
        depth = 8.0 + 1.0 * min(max(mag - 5.0, 0.0), 3.0)   # the control file's depth term
        m = Model(**{**{k: v for k, v in model.__dict__.items() if not k.startswith("_")},
                     "kappa": row[k0], "stress": row[st]})
        expect = m.gmim(mag, rjb, t, damp, "dk85", depth)
        err = abs(row[g] / expect - 1)
        worst = max(worst, err)
        if err > TOL:
            out.append(f"peakpairs T={t} M={mag} Rjb={rjb} k0={row[k0]} S={row[st]}: "
                       f"{row[g]!r}, reference {expect!r}")
    if len(rows) != len(pairs) * len(PERIODS) * 4:
        out.append(f"peakpairs: {len(rows)} rows")
    print(f"peakpairs accurate dk85 against the reference: worst {worst:.2e} over {len(rows)} rows")
    return out


def sampled_spectrum(build, work, src, control_template):
    """specsweep's spectrum of one case on 3,000 frequencies up to fup, through tremo-rvt: the
    programs' estimate within their integrator's error, the reference closer still."""
    name, model, damp = VARIANTS[3]
    folder = os.path.join(work, name)
    mag, rjb = 6.0, 25.0
    fup = -math.log(model.amp_cutoff) / (math.pi * model.kappa)
    t = control_template.replace("wna.params", "case.params").replace(
        " 50 0.1 50.0", f" 3000 0.001 {fup * 0.99999:.6f}").replace(
        " 3  5.0 6.0 7.0", f" 1  {mag}").replace(" 3  5.0 20.0 80.0", f" 1  {rjb}").replace(
        "!2: CY14 Ztor):\n1", "!2: CY14 Ztor):\n0")
    with open(os.path.join(folder, "specsweep.ctl"), "w") as fh:
        fh.write(t)
    p = subprocess.run([os.path.join(build, "specsweep"), "-q", "-C", folder, "specsweep.ctl"],
                       capture_output=True, text=True)
    if p.returncode != 0:
        return [f"specsweep: exit {p.returncode} {p.stderr.strip()}"]
    head, rows = read_col(os.path.join(folder, "specsweep.col"), "f:")
    fc, ac = column(head, "f:"), column(head, "fas(cm/s)")
    fas = os.path.join(folder, "fas.txt")
    with open(fas, "w") as fh:
        fh.write("".join(f"{r[fc]!r} {r[ac]!r}\n" for r in rows))
    _, durex, _ = model.case(mag, rjb)
    rmod = math.hypot(rjb, 10 ** (model.ff[0] + model.ff[1] * mag))
    periods = [t for t in PERIODS if t > 0]
    out = []
    # the Liu-Pezeshk correction of the params file, then the WNA Trms4osc table (osc_crrctn 3)
    for osc, extra in ((2, ["--osc-correction", "liu-pezeshk"]),
                       (3, ["--osc-correction", "trms4osc", "--trms4osc",
                            os.path.join(src, "examples", "trms4osc_wna.txt"),
                            "--magnitude", repr(mag), "--distance", repr(rmod)])):
        if osc == 3:
            with open(os.path.join(folder, "case.params")) as fh:
                text = fh.read()
            with open(os.path.join(folder, "case.params"), "w") as fh:
                fh.write(text.replace(f"  {model.amp_cutoff}  2\n", f"  {model.amp_cutoff}  3\n"))
            shutil.copy(os.path.join(src, "examples", "trms4osc_wna.txt"), folder)
        p = subprocess.run([os.path.join(build, "tremo-rvt"), fas, "--duration", repr(durex),
                            "--periods", ",".join(map(repr, periods)), "--damping", repr(damp)]
                           + extra, capture_output=True, text=True)
        if p.returncode != 0:
            return [f"tremo-rvt on specsweep's spectrum: exit {p.returncode} {p.stderr.strip()}"]
        got = {(r["motion"], float(r["period_s"] or 0)): float(r["value"])
               for r in csv.DictReader(io.StringIO(p.stdout))}
        head, rows = run_peaksweep(build, folder)
        g = column(head, "gmim", "(cgs)")
        w_prog = w_ref = 0.0
        for row in rows:
            t = row[1]
            if row[3] != mag or row[4] != rjb:
                continue
            key = ("PGV", 0.0) if t == -1 else ("PGA", 0.0) if t == 0 else ("PSA", t)
            e_prog = abs(got[key] / row[g] - 1)
            e_ref = abs(got[key] / model.gmim(mag, rjb, t, damp) - 1) if osc == 2 else 0.0
            w_prog, w_ref = max(w_prog, e_prog), max(w_ref, e_ref)
            if e_prog > 2e-3 or e_ref > TOL:
                out.append(f"specsweep's spectrum through tremo-rvt, osc_crrctn {osc}, {key}: "
                           f"{got[key]!r}, peaksweep {row[g]!r} ({e_prog:.1e}), reference "
                           f"({e_ref:.1e})")
        print(f"specsweep's spectrum through tremo-rvt, osc_crrctn {osc}: worst {w_prog:.2e} "
              f"from peaksweep" + (f", {w_ref:.2e} from the reference" if osc == 2 else ""))
    return out


def python_accurate(build, work):
    """Model.rv(integration="accurate") against the same reference."""
    sys.path.insert(0, os.path.join(build, "python"))
    try:
        import tremo
        from tremo import _core  # noqa: F401  (not built in a sanitized build)
    except ImportError as e:
        print(f"the Python module was not imported ({e}); Model.rv not checked")
        return []
    name, model, damp = VARIANTS[1]
    m = tremo.Model.read(os.path.join(work, name, "case.params"))
    out = []
    worst = 0.0
    for method in METHODS:
        df = m.rv(magnitudes=[3.0, 6.0], distances=[1.0, 300.0], periods=[0.01, 0.57617, 20.0],
                  damping=damp, integration="accurate", peak_factor=method)
        for _, row in df[df.motion == "PSA"].iterrows():
            expect = model.gmim(row.magnitude, row.distance_km, row.period_s, damp, method)
            err = abs(row.psa_cm_s2 / expect - 1)
            worst = max(worst, err)
            if err > TOL:
                out.append(f"Model.rv {method} T={row.period_s} M={row.magnitude} "
                           f"R={row.distance_km}: {row.psa_cm_s2!r}, reference {expect!r}")
    print(f"Model.rv accurate against the reference: worst {worst:.2e}")
    return out


def main():
    build, work = sys.argv[1], sys.argv[2]
    src = os.path.normpath(os.path.join(HERE, "..", ".."))
    os.makedirs(work, exist_ok=True)
    with open(os.path.join(src, "examples", "wna.params")) as fh:
        params_template = fh.read()
    with open(os.path.join(src, "examples", "peaksweep.ctl")) as fh:
        control_template = fh.read()
    bad = []
    worst = {}
    nrows = spec_beyond = 0
    for name, model, damp in VARIANTS:
        folder = os.path.join(work, name)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, "case.params"), "w") as fh:
            fh.write(model.params_text(params_template))
        with open(os.path.join(folder, "peaksweep.ctl"), "w") as fh:
            fh.write(control_text(control_template, damp))
        methods = METHODS if model.osc else ["vanmarcke"]
        for method, mode in [(m, "accurate") for m in methods] + [("vanmarcke", "specified")]:
            opts = ["--rv-integration", mode] + (["--peak-factor", method]
                                                 if method != "vanmarcke" else [])
            try:
                head, rows = run_peaksweep(build, folder, *opts)
            except RuntimeError as e:
                bad.append(str(e))
                continue
            g = column(head, "gmim", "(cgs)")
            if mode == "accurate" and "accurate" not in head[g]:
                bad.append(f"{name}: the accurate run's label {head[g]!r} does not say so")
            if len(rows) != len(PERIODS) * len(MAGS) * len(DISTS):
                bad.append(f"{name} {mode} {method}: {len(rows)} rows")
            for row in rows:
                t, mag, rjb, got = row[1], row[3], row[4], row[g]
                expect = model.gmim(mag, rjb, t, damp, method)
                err = abs(got / expect - 1)
                where = f"{name} T={t} M={mag} Rjb={rjb}"
                if mode == "specified":
                    spec_beyond += err > TOL
                    nrows += 1
                if err > worst.get((mode, method), (0.0,))[0]:
                    worst[(mode, method)] = (err, where)
                if mode == "accurate" and err > TOL:
                    bad.append(f"{where} {method}: accurate {got!r}, reference {expect!r} "
                               f"({err:.2e})")
        if model.osc == 1:
            bad += clh_against_default(build, folder)
    with open(os.path.join(src, "examples", "peakpairs.ctl")) as fh:
        bad += peakpairs_accurate(build, work, fh.read())
    with open(os.path.join(src, "examples", "specsweep.ctl")) as fh:
        bad += sampled_spectrum(build, work, src, fh.read())
    bad += python_accurate(build, work)
    for (mode, method), (err, where) in sorted(worst.items()):
        print(f"{mode:9s} {method:12s} against the reference: worst {err:.2e} at {where}")
    print(f"specified: {spec_beyond} of {nrows} rows beyond {TOL:g}")
    for line in bad:
        print("FAIL", line)
    print(f"{len(bad)} failed")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
