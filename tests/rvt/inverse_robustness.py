#!/usr/bin/python3
"""tremo-rvt --inverse over a broad table of targets it has not seen.

The true spectra are made here by closed forms: an omega-squared point source (Brune corner from
M and stress drop, geometric spreading 1/R, a frequency-dependent Q and kappa) alone, times site
peaks of Q 2-6 at frequencies drawn at random, or times the transfer function of a soft layer
over an elastic halfspace (the fundamental and its odd harmonics). tests/support/rv_reference.py
turns each into target PSA on a period set (a ground-motion model's irregular 21 periods, or
regular sets of 20 to 100), with damping 2-10 % and the peak factors and oscillator corrections
the reference knows. The inverse spectrum written by tremo-rvt goes back through the reference,
never through the engine, and must
- meet the target within 0.5 % at every period,
- lie within 1 % of the true spectrum over the middle of the band (median over the spectrum's
  samples from 3 times the lowest to 0.15 times the highest target frequency, 0.3-15 Hz for
  periods of 0.01-10 s),
- fall monotonically beyond the band's ends and have no spike near them: in the outer parts of
  the band the inverse has no more peaks or troughs of more than 5 % prominence than the true
  spectrum has of more than 1 %.

    inverse_robustness.py BUILD_DIR WORK_DIR [--sweep N SEED [--starts]]

With --sweep, N cases are drawn at random from the same families (seeded by SEED) in place of the
table, and every case's figures are printed; with --starts on period sets beginning at 0.01, 0.02,
0.03 or 0.05 s (the model's, or 15-100 regular periods). Exit status 0 when all agree, 1 otherwise, 77
(skipped) without numpy and scipy.
"""
import csv
import math
import os
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
try:
    import numpy as np
    import rv_reference as ref
except ImportError as e:  # pragma: no cover
    print("inverse_robustness.py:0: Skipped")
    print(f"numpy and scipy are needed for the independent RV reference ({e})")
    sys.exit(77)

GMM = np.array([0.01, 0.02, 0.03, 0.05, 0.075, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.5, 0.75, 1.0,
                1.5, 2.0, 3.0, 4.0, 5.0, 7.5, 10.0])
FREQS = np.geomspace(0.005, 200.0, 1841)  # 400 a decade: fine for a Q 6 peak and the harmonics


def period_set(name):
    """"gmm21", "regN" (N periods of 0.01-10 s), or either with "@T": the ground-motion model's
    periods from T s on ("gmm@0.02": its 20 without 0.01 s), N periods of T-10 s."""
    name, _, start = name.partition("@")
    if name == "gmm21":
        return GMM if not start else GMM[GMM >= float(start) * (1 - 1e-9)]
    return np.geomspace(float(start or 0.01), 10.0, int(name[3:]))  # "regN"


def source(f, m, r, stress, kappa):
    """Omega-squared acceleration spectrum (cm/s) of a point source at r km."""
    m0 = 10 ** (1.5 * m + 16.05)
    fc = 4.906e6 * 3.5 * (stress / m0) ** (1.0 / 3.0)
    return (m0 * 5e-24 * (2 * math.pi * f) ** 2 / (1 + (f / fc) ** 2) / r
            * np.exp(-math.pi * f * r / (180.0 * f ** 0.45 * 3.5) - math.pi * kappa * f)), fc


def peak(f, f0, q, height):
    """A site resonance at f0 of quality q, `height` times at f0 and 1 far from it."""
    return np.sqrt(1 + (height ** 2 - 1) / q ** 2
                   / ((1 - (f / f0) ** 2) ** 2 + (f / (q * f0)) ** 2))


def layer(f, f0, impedance, xi):
    """|transfer| of a damped soft layer (fundamental f0) over an elastic halfspace, its surface
    over the halfspace's outcrop: 1/|cos k*H + i a* sin k*H|, k* = 2 pi f / Vs*, Vs* = Vs (1 + i xi),
    a* the complex impedance ratio."""
    kh = (math.pi / 2) * (f / f0) / (1 + 1j * xi)
    a = impedance * (1 + 1j * xi)
    return 1.0 / np.abs(np.cos(kh) + 1j * a * np.sin(kh))


def truth(case):
    """The true spectrum on FREQS and the ground-motion duration of a case."""
    a, fc = source(FREQS, case["m"], case["r"], case["stress"], case["kappa"])
    for f0, q, h in case.get("peaks", ()):
        a = a * peak(FREQS, f0, q, h)
    if "layer" in case:
        a = a * layer(FREQS, *case["layer"])
    return a, 1.0 / fc + 0.05 * case["r"]


def case(name, periods, m, r, stress, kappa, zeta=0.05, method="vanmarcke", corr="none", **kw):
    return dict(name=name, periods=periods, m=m, r=r, stress=stress, kappa=kappa, zeta=zeta,
                method=method, corr=corr, **kw)


def table():
    """The fixed cases: each family on the period sets, dampings and peak factors it stresses.
    The resonance frequencies are drawn once from a seeded generator, not placed by hand."""
    rng = np.random.default_rng(20270103)

    def site_peaks(count):
        return tuple((float(10 ** rng.uniform(-0.4, 1.2)), float(rng.uniform(2, 6)),
                      float(rng.uniform(2, 6))) for _ in range(count))

    def soft_layer():
        return (float(10 ** rng.uniform(-0.2, 0.7)), float(rng.uniform(0.15, 0.5)),
                float(rng.uniform(0.02, 0.06)))

    return [
        case("m7.5-k0.04-gmm", "gmm21", 7.5, 40, 60, 0.04),
        case("m5-k0.06-gmm-clh", "gmm21", 5.0, 15, 100, 0.06, method="clh"),
        case("m3.5-k0.01-gmm-dk85", "gmm21", 3.5, 10, 30, 0.01, method="dk85"),
        case("m8-k0.02-reg20", "reg20", 8.0, 80, 50, 0.02, zeta=0.1),
        case("m4-k0.03-reg50-2pct", "reg50", 4.0, 8, 80, 0.03, zeta=0.02, method="clh"),
        case("m6-k0.05-reg100-tm", "reg100", 6.0, 20, 50, 0.05, method="toro-mcguire",
             corr="cubic"),
        case("m5.2-k0.02-reg100-10pct", "reg100", 5.17, 42, 123, 0.0217, zeta=0.1, method="clh",
             corr="cubic"),
        case("peak1-gmm", "gmm21", 6.0, 15, 80, 0.03, peaks=site_peaks(1)),
        case("peak1-reg30-dav", "reg30", 5.5, 12, 60, 0.04, method="davenport",
             peaks=site_peaks(1)),
        case("peak2-reg30-10pct", "reg30", 6.5, 25, 70, 0.025, zeta=0.1, peaks=site_peaks(2)),
        case("peak1-reg20-2pct-lp", "reg20", 7.0, 30, 50, 0.035, zeta=0.02, corr="liu-pezeshk",
             peaks=site_peaks(1)),
        case("layer-gmm", "gmm21", 6.5, 20, 60, 0.03, layer=soft_layer()),
        case("layer-reg50-clh", "reg50", 6.0, 15, 100, 0.04, method="clh", layer=soft_layer()),
        case("layer-reg100", "reg100", 7.0, 30, 40, 0.02, layer=soft_layer()),
        case("peak2-reg20-2pct", "reg20", 6.0, 20, 80, 0.03, zeta=0.02, peaks=site_peaks(2)),
        # a model's set without 0.01 s: its shortest periods, on the plateau above the kappa
        # fall-off, stalled 0.18 % off when a held top point's step was cut back
        case("layer-gmm-from0.02", "gmm21@0.02", 7.41, 5.34, 127, 0.037, zeta=0.1, method="clh",
             layer=(2.30, 0.28, 0.028)),
        # beyond the targets' resolution (see RESOLUTION)
        case("layer-gmm-low", "gmm21", 6.0, 30, 60, 0.03, layer=(0.8, 0.3, 0.03)),
    ]


# The median FAS bound of a case whose targets cannot resolve the true spectrum to 1 %: a soft
# layer (fundamental 0.8 Hz) whose harmonics at 2.4, 4, 5.6, 7.2 Hz ..., each narrower than the
# 0.12-0.18 decade between a ground-motion model's periods, crowd the middle of the band. The
# inverse meets its targets within the tolerance (0.1 %) 7.6 % (median) from the true spectrum,
# which the targets therefore cannot tell from it; the bound guards against a worse inverse, and
# the round trip and the edges are held as for every case.
# A soft layer (fundamental 2.3 Hz) on the model's 20 periods from 0.02 s is likewise resolved to
# 1.45 % (median), as most layers on 20 or 21 periods are.
RESOLUTION = {"layer-gmm-low": 0.10, "layer-gmm-from0.02": 0.03}


def sweep(count, seed, starts=False):
    """Cases drawn at random from the same families; with `starts`, on period sets whose shortest
    period is 0.01, 0.02, 0.03 or 0.05 s (the ground-motion model's from there on, or 15-100
    regular ones up to 10 s)."""
    rng = np.random.default_rng(seed)
    sets = ["gmm21", "reg20", "reg30", "reg50", "reg100"]
    if starts:
        sets = [f"{kind}@{t:g}" for kind in ("gmm21", "reg15", "reg21", "reg30", "reg50", "reg100")
                for t in (0.01, 0.02, 0.03, 0.05)]
    methods = ["vanmarcke", "clh", "davenport", "dk85", "toro-mcguire"]
    out = []
    for i in range(count):
        kind = ["smooth", "peaks", "layer"][i % 3]
        kw = {}
        if kind == "peaks":
            kw["peaks"] = tuple((float(10 ** rng.uniform(-0.4, 1.2)), float(rng.uniform(2, 6)),
                                 float(rng.uniform(2, 6))) for _ in range(int(rng.integers(1, 3))))
        elif kind == "layer":
            kw["layer"] = (float(10 ** rng.uniform(-0.2, 0.7)), float(rng.uniform(0.15, 0.5)),
                           float(rng.uniform(0.02, 0.06)))
        m = float(rng.uniform(3.5, 8.0))
        out.append(case(f"{kind}{i}", str(rng.choice(sets)), m,
                        float(10 ** rng.uniform(0.7, 2.0)), float(rng.uniform(30, 150)),
                        float(rng.uniform(0.01, 0.06)), zeta=float(rng.choice([0.02, 0.05, 0.1])),
                        method=str(rng.choice(methods)),
                        corr=str(rng.choice(["none", "cubic", "liu-pezeshk"])), **kw))
    return out


def extremes(la, prominence):
    """The count of peaks and troughs of the sequence la that rise (fall) by more than
    `prominence` above (below) the lowest (highest) value on each side before a higher (lower)
    one."""
    count = 0
    for sign in (1, -1):
        x = sign * np.asarray(la)
        for i in range(1, x.size - 1):
            if not (x[i] > x[i - 1] and x[i] >= x[i + 1]):
                continue
            left = x[:i][::-1]
            right = x[i + 1:]
            lmin = left[:np.argmax(left > x[i])].min() if np.any(left > x[i]) else left.min()
            rmin = right[:np.argmax(right > x[i])].min() if np.any(right > x[i]) else right.min()
            if x[i] - max(lmin, rmin) > prominence:
                count += 1
    return count


def evaluate(c, exe, work):
    periods = period_set(c["periods"])
    a, dur = truth(c)
    zeta, method, corr = c["zeta"], c["method"], c["corr"]
    target = np.array([ref.peak(FREQS, a, dur, "psa", t, zeta, method, corr)[0] for t in periods])
    tfile = os.path.join(work, c["name"] + "_target.txt")
    np.savetxt(tfile, np.column_stack([periods, target]), fmt="%.17g")
    fas_out = os.path.join(work, c["name"] + "_fas.csv")
    p = subprocess.run([exe, "--inverse", tfile, "--duration", repr(dur), "--damping", repr(zeta),
                        "--peak-factor", method, "--osc-correction", corr, "-o", fas_out],
                       capture_output=True, text=True)
    res = dict(name=c["name"], fails=[])
    if p.returncode != 0 or "warning" in p.stderr:
        res["fails"].append(f"exit {p.returncode}: {p.stderr.strip()}")
        return res
    with open(fas_out) as fh:
        rows = list(csv.DictReader(fh))
    gf = np.array([float(r["frequency_hz"]) for r in rows])
    ga = np.array([float(r["fas_cm_s"]) for r in rows])
    if not np.all(np.isfinite(ga)) or np.any(ga < 0):
        res["fails"].append("non-finite or negative amplitudes")
        return res
    achieved = np.array([ref.peak(gf, ga, dur, "psa", t, zeta, method, corr)[0] for t in periods])
    mis = np.abs(achieved / target - 1)
    k = int(np.argmax(mis))
    res["trip"], res["trip_t"] = float(mis[k]), float(periods[k])
    if mis[k] > 5e-3:
        res["fails"].append(f"round trip {mis[k]:.3%} off at T = {periods[k]:.4g} s")
    flo, fhi = 1 / periods.max(), 1 / periods.min()
    mid = (gf >= 3 * flo) & (gf <= 0.15 * fhi)
    true_g = np.exp(np.interp(np.log(gf), np.log(FREQS), np.log(a)))
    dev = np.abs(ga / true_g - 1)
    res["median"] = float(np.median(dev[mid]))
    if res["median"] > RESOLUTION.get(c["name"], 0.01):
        res["fails"].append(f"FAS median deviation {res['median']:.2%}")
    lo, hi = ga[gf <= flo], ga[gf >= fhi]
    if np.any(np.diff(lo[lo > 0]) < 0) or np.any(np.diff(hi) > 0):
        res["fails"].append("not monotone beyond the band")
    # no spike in the outer parts of the band: no peak or trough the true spectrum lacks there
    spikes = 0
    for zone in ((gf >= flo) & (gf <= 3 * flo), (gf >= 0.15 * fhi) & (gf <= fhi)):
        spikes += max(0, extremes(np.log(ga[zone]), 0.05)
                      - extremes(np.log(true_g[zone]), 0.01))
    res["spike"] = spikes
    if spikes:
        res["fails"].append(f"{spikes} peaks or troughs near the edges the true spectrum lacks")
    return res


def main():
    build, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    exe = os.path.join(build, "tremo-rvt")
    cases = table()
    if "--sweep" in sys.argv:
        i = sys.argv.index("--sweep")
        cases = sweep(int(sys.argv[i + 1]), int(sys.argv[i + 2]), "--starts" in sys.argv)
    with ThreadPoolExecutor(max_workers=4) as pool:
        results = list(pool.map(lambda c: evaluate(c, exe, work), cases))
    bad = 0
    for c, r in zip(cases, results):
        figures = (f"round trip {r['trip']:.2e} at {r['trip_t']:.3g} s, FAS median "
                   f"{r['median']:.2e}, edge spikes {r['spike']}" if "median" in r else "")
        print(f"{r['name']} ({c['periods']}, {c['zeta']:g}, {c['method']}, {c['corr']}): "
              f"{figures}")
        for line in r["fails"]:
            print(f"FAIL {r['name']}: {line}")
            bad += 1
    print(f"{bad} failed")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
