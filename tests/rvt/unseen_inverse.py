#!/usr/bin/python3
"""tremo-rvt --inverse on targets made by tests/support/rv_reference.py from spectra of its own.

For each true spectrum (an omega-squared source with kappa and a Q path; the same times a broad site
resonance (Q 2, 3.7 times at 2 Hz); times a sharp one (Q 4, 7 times; Q 8, 8 times) halfway between
two target frequencies; times two peaks; a small magnitude whose corner lies inside the band) the
reference gives the target PSA at 30 periods of 0.01-10 s; the inverse spectrum is put back through
the reference (not through the engine), and must meet the target within 0.5 % at every period, lie
within 1 % (median) of the true spectrum over the middle of the band, and fall monotonically beyond
the band's ends.

A peak narrower than the targets' spacing is not determined by the PSA at those periods: spectra
that differ from the true one by 2 % (median) over the band meet its targets within 0.001 %, so
for the Q 8 peak and the two peaks the median bound is the resolution the targets allow (2 %, 3 %),
which guards against a worse inverse, not a promise of the true spectrum. Targets no spectrum can meet give a warning naming the periods, exit status 0, a
best fit with finite numbers; malformed targets give exit status 1 with the line.

    unseen_inverse.py BUILD_DIR WORK_DIR

Exit status 0 when all agree, 1 otherwise, 77 (skipped) without numpy and scipy.
"""
import csv
import math
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "support"))
try:
    import numpy as np
    import rv_reference as ref
except ImportError as e:  # pragma: no cover
    print("unseen_inverse.py:0: Skipped")
    print(f"numpy and scipy are needed for the independent RV reference ({e})")
    sys.exit(77)

PERIODS = np.geomspace(0.01, 10.0, 30)


def source(f, m, r, stress, kappa):
    m0 = 10 ** (1.5 * m + 16.05)
    fc = 4.906e6 * 3.5 * (stress / m0) ** (1.0 / 3.0)
    return (m0 * 1e-20 * (2 * math.pi * f) ** 2 / (1 + (f / fc) ** 2) / r
            * np.exp(-math.pi * f * r / (180.0 * f ** 0.5 * 3.5) - math.pi * kappa * f))


def resonance(f, f0, q, peak):
    """A site resonance at f0 of quality q, `peak` times at f0 and 1 far from it."""
    return np.sqrt(1 + (peak ** 2 - 1) / q ** 2 / ((1 - (f / f0) ** 2) ** 2 + (f / (q * f0)) ** 2))


def truths():
    f = np.geomspace(0.01, 100.0, 1601)  # 400 a decade: fine enough for a Q 8 peak
    site = resonance(f, 2.0, 2.0, math.sqrt(13.0))
    # sharp peaks halfway (in ln f) between two target frequencies, narrower than their spacing
    mid = 10 ** 0.5
    sharp4 = resonance(f, mid, 4.0, 7.0)
    sharp8 = resonance(f, mid, 8.0, 8.0)
    two = resonance(f, mid, 4.0, 6.0) * resonance(f, 10 ** (-3.5 / 29), 5.0, 4.0)
    return [("omega2-m7", f, source(f, 7.0, 30.0, 50.0, 0.03), 14.0, 0.05, "vanmarcke", "none"),
            ("site-q2", f, source(f, 6.0, 15.0, 100.0, 0.04) * site, 6.0, 0.05, "vanmarcke",
             "none"),
            ("site-q4-between", f, source(f, 6.0, 15.0, 100.0, 0.04) * sharp4, 6.0, 0.05,
             "vanmarcke", "none"),
            ("site-q8-between", f, source(f, 6.0, 15.0, 100.0, 0.04) * sharp8, 6.0, 0.05,
             "vanmarcke", "none"),
            ("two-peaks", f, source(f, 6.5, 20.0, 80.0, 0.03) * two, 8.0, 0.05, "vanmarcke",
             "none"),
            ("m4.5-2pct", f, source(f, 4.5, 10.0, 30.0, 0.02), 1.5, 0.02, "clh", "none"),
            ("m6.5-20pct-g", f, source(f, 6.5, 20.0, 60.0, 0.035), 8.0, 0.2, "toro-mcguire",
             "cubic")]


def read_csv(path):
    with open(path) as fh:
        return list(csv.DictReader(fh))


# the median FAS bound where the targets cannot resolve the spectrum to 1 % (see above)
FAS_BOUND = {"site-q8-between": 0.02, "two-peaks": 0.03}


def main():
    build, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    exe = os.path.join(build, "tremo-rvt")
    bad = []
    for name, f, a, dur, zeta, method, corr in truths():
        target = [ref.peak(f, a, dur, "psa", t, zeta, method, corr)[0] for t in PERIODS]
        in_g = corr != "none"            # one target in g, with --units g
        tfile = os.path.join(work, name + "_target.txt")
        with open(tfile, "w") as out:
            out.write("# period_s psa\n")
            for t, y in zip(PERIODS, target):
                out.write(f"{t!r} {y / ref.G if in_g else y!r}\n")
        fas_out = os.path.join(work, name + "_fas.csv")
        p = subprocess.run([exe, "--inverse", tfile, "--duration", repr(dur), "--damping",
                            repr(zeta), "--peak-factor", method, "--osc-correction", corr,
                            "-o", fas_out] + (["--units", "g"] if in_g else []),
                           capture_output=True, text=True)
        if p.returncode != 0 or "warning" in p.stderr:
            bad.append(f"{name}: exit {p.returncode}: {p.stderr.strip()}")
            continue
        got = read_csv(fas_out)
        gf = np.array([float(r["frequency_hz"]) for r in got])
        ga = np.array([float(r["fas_cm_s"]) for r in got])
        if not np.all(np.isfinite(ga)) or np.any(ga < 0):
            bad.append(f"{name}: the spectrum has non-finite or negative amplitudes")
            continue
        achieved = np.array([ref.peak(gf, ga, dur, "psa", t, zeta, method, corr)[0]
                             for t in PERIODS])
        mis = np.abs(achieved / np.array(target) - 1)
        k = int(np.argmax(mis))
        print(f"{name}: round trip worst {mis[k]:.2e} at T = {PERIODS[k]:.3g} s")
        if mis[k] > 5e-3:
            bad.append(f"{name}: round trip {mis[k]:.3%} off at T = {PERIODS[k]:.4g} s")
        # the spectrum itself over the middle of the band, 0.3-15 Hz
        mid = (gf >= 0.3) & (gf <= 15.0)
        true_mid = np.exp(np.interp(np.log(gf[mid]), np.log(f), np.log(a)))
        med = float(np.median(np.abs(ga[mid] / true_mid - 1)))
        print(f"{name}: FAS median deviation {med:.2e} over 0.3-15 Hz")
        if med > FAS_BOUND.get(name, 0.01):
            bad.append(f"{name}: FAS median deviation {med:.2%} over 0.3-15 Hz")
        # the edges: monotone, no spike (falling toward low frequencies, not rising above)
        lo = ga[(gf > 0) & (gf <= 1 / PERIODS[-1])]
        hi = ga[gf >= 1 / PERIODS[0]]
        if np.any(np.diff(lo[lo > 0]) < 0) or np.any(np.diff(hi) > 0):
            bad.append(f"{name}: the spectrum is not monotone beyond the band")

    # targets no spectrum can meet: a PSA spike at one period, a PSA below PGA-level falling far
    # too fast at short periods; a warning naming periods, status 0, finite best fit
    t = np.geomspace(0.02, 5.0, 20)
    spike = 100.0 * np.ones_like(t)
    spike[10] = 1000.0
    steep = 100.0 * (t / t[0]) ** -6.0
    for label, y in (("spike", spike), ("steep", steep)):
        tfile = os.path.join(work, label + "_target.txt")
        np.savetxt(tfile, np.column_stack([t, y]), fmt="%.10g")
        fit = os.path.join(work, label + "_fit.csv")
        p = subprocess.run([exe, "--inverse", tfile, "--duration", "5", "-o",
                            os.path.join(work, label + "_fas.csv"), "--fit", fit],
                           capture_output=True, text=True)
        rows = read_csv(fit) if os.path.exists(fit) else []
        finite = rows and all(math.isfinite(float(r["achieved_cm_s2"])) for r in rows)
        if p.returncode != 0 or "warning" not in p.stderr or "T =" not in p.stderr or not finite:
            bad.append(f"unmeetable {label}: exit {p.returncode}, {p.stderr.strip()!r}")
    for label, text, words in (("repeated", "0.1 100\n0.1 120\n1 50\n", "line 2"),
                               ("negative", "0.1 100\n0.5 -3\n1 50\n", "line 2"),
                               ("one", "0.1 100\n", "two")):
        tfile = os.path.join(work, label + "_bad.txt")
        with open(tfile, "w") as out:
            out.write(text)
        p = subprocess.run([exe, "--inverse", tfile, "--duration", "5"], capture_output=True,
                           text=True)
        if p.returncode != 1 or words not in p.stderr:
            bad.append(f"bad target {label}: exit {p.returncode}, {p.stderr.strip()!r}")

    for line in bad:
        print("FAIL", line)
    print(f"{len(bad)} failed")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
