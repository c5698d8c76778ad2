#!/usr/bin/python3
"""Draws docs/rvt_inverse.png: tremo-rvt --inverse on targets it has not seen.

Three spectra made here: an omega-squared source (M 7, 30 km, kappa 0.04 s) on a ground-motion
model's 21 periods; the same form (M 6, 15 km, kappa 0.03 s) times a site peak of Q 4 at a
frequency drawn at random, on 30 periods of 0.01-10 s; and a single-corner source times a soft
layer over a halfspace (fundamental 1.3 Hz and its odd harmonics) on 50 periods. The target is
each spectrum's 5 %-damped PSA by tremo-rvt; the inverse sees only the target. Left: target and
achieved PSA; middle: the true and the inverse spectrum; right: their ratio, with the middle of
the band (3 times the lowest to 0.15 times the highest target frequency) shaded.

    docs/rvt_inverse.py [BUILD_DIR]        (default: build)
"""
import cmath
import csv
import math
import os
import random
import subprocess
import sys
import tempfile

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

here = os.path.dirname(os.path.abspath(__file__))
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "build"))
prog = os.path.join(build, "tremo-rvt")
work = tempfile.mkdtemp(prefix="rvt_inverse_")


def source(f, m, r, kappa, stress=60.0):
    m0 = 10 ** (1.5 * m + 16.05)
    fc = 4.906e6 * 3.5 * (stress / m0) ** (1.0 / 3.0)
    return (m0 * 5e-24 * (2 * math.pi * f) ** 2 / (1 + (f / fc) ** 2) / r
            * math.exp(-math.pi * f * r / (180.0 * f ** 0.45 * 3.5) - math.pi * kappa * f))


def site_peak(f, f0, q, height):
    return math.sqrt(1 + (height ** 2 - 1) / q ** 2 / ((1 - (f / f0) ** 2) ** 2 + (f / (q * f0)) ** 2))


def soft_layer(f, f0, impedance, xi):
    """|transfer| of a damped soft layer (fundamental f0) over an elastic halfspace."""
    kh = (math.pi / 2) * (f / f0) / complex(1, xi)
    return 1.0 / abs(cmath.cos(kh) + 1j * impedance * complex(1, xi) * cmath.sin(kh))


gmm = [0.01, 0.02, 0.03, 0.05, 0.075, 0.1, 0.15, 0.2, 0.25, 0.3, 0.4, 0.5, 0.75, 1, 1.5, 2, 3, 4,
       5, 7.5, 10]
f_peak = 10 ** random.Random(2027).uniform(0.0, 1.0)
cases = [
    ("smooth, M 7, kappa 0.04 s, 21 periods", gmm, 16.0, lambda f: source(f, 7.0, 30.0, 0.04)),
    ("site peak Q 4 at %.2f Hz, 30 periods" % f_peak,
     [0.01 * 10 ** (3 * i / 29) for i in range(30)], 6.0,
     lambda f: source(f, 6.0, 15.0, 0.03) * site_peak(f, f_peak, 4.0, 4.0)),
    ("soft layer, f0 1.3 Hz, 50 periods", [0.01 * 10 ** (3 * i / 49) for i in range(50)], 6.0,
     lambda f: source(f, 6.0, 15.0, 0.03) * soft_layer(f, 1.3, 0.3, 0.03)),
]

freqs = [0.005 * 10 ** (i / 400) for i in range(1841)]
fig, axes = plt.subplots(len(cases), 3, figsize=(15, 4.0 * len(cases)))
for row, (label, periods, duration, fas_of) in zip(axes, cases):
    true = [fas_of(x) for x in freqs]
    tag = "case%d" % len(os.listdir(work))
    with open(os.path.join(work, tag + "_true.txt"), "w") as f:
        for x, a in zip(freqs, true):
            f.write("%.10g %.10g\n" % (x, a))
    out = subprocess.run([prog, os.path.join(work, tag + "_true.txt"), "--duration", str(duration),
                          "--periods", ",".join("%.10g" % t for t in periods)],
                         check=True, capture_output=True, text=True).stdout
    target = [(float(r["period_s"]), float(r["value"])) for r in csv.DictReader(out.splitlines())
              if r["motion"] == "PSA"]
    with open(os.path.join(work, tag + "_target.txt"), "w") as f:
        for t, v in target:
            f.write("%.10g %.10g\n" % (t, v))
    run = subprocess.run([prog, "--inverse", os.path.join(work, tag + "_target.txt"), "--duration",
                          str(duration), "-o", os.path.join(work, tag + "_fas.csv"), "--fit",
                          os.path.join(work, tag + "_fit.csv")],
                         check=True, capture_output=True, text=True)
    print(label + ": " + run.stderr.strip())
    fit = list(csv.DictReader(open(os.path.join(work, tag + "_fit.csv"))))
    fas = list(csv.DictReader(open(os.path.join(work, tag + "_fas.csv"))))
    gf = [float(r["frequency_hz"]) for r in fas]
    ga = [float(r["fas_cm_s"]) for r in fas]

    ax1, ax2, ax3 = row
    ax1.loglog([float(r["period_s"]) for r in fit],
               [float(r["target_cm_s2"]) / 980.665 for r in fit], "ko", mfc="none", label="target")
    ax1.loglog([float(r["period_s"]) for r in fit],
               [float(r["achieved_cm_s2"]) / 980.665 for r in fit], "r+", ms=9,
               label="achieved (forward RV of the inverse FAS)")
    worst = max(abs(float(r["misfit"])) for r in fit)
    ax1.set_title("%s\nPSA, 5 %% damping; largest misfit %.2g %%" % (label, 100 * worst),
                  fontsize=10)
    ax1.set_xlabel("period (s)")
    ax1.set_ylabel("PSA (g)")
    ax1.legend(fontsize=8)
    lo, hi = 1 / max(periods), 1 / min(periods)
    ax2.loglog(freqs, true, "k-", lw=1, label="true FAS")
    ax2.loglog(gf, ga, "r--", label="inverse FAS")
    ax2.axvspan(lo, hi, color="0.92", zorder=0, label="oscillator band")
    ax2.set_ylim(max(true) * 1e-5, max(true) * 3)
    ax2.set_xlabel("frequency (Hz)")
    ax2.set_ylabel("acceleration FAS (cm/s)")
    ax2.set_title("tremo-rvt --inverse, D = %g s" % duration, fontsize=10)
    ax2.legend(fontsize=8)
    ratio = [(x, a / fas_of(x)) for x, a in zip(gf, ga) if lo <= x <= hi]
    mid = sorted(abs(r - 1) for x, r in ratio if 3 * lo <= x <= 0.15 * hi)
    ax3.semilogx([x for x, _ in ratio], [100 * (r - 1) for _, r in ratio], "r.-", ms=3, lw=0.6)
    ax3.axhline(0, color="k", lw=0.6)
    ax3.axvspan(3 * lo, 0.15 * hi, color="0.92", zorder=0)
    ax3.set_ylim(-10, 10)
    ax3.set_xlabel("frequency (Hz)")
    ax3.set_ylabel("inverse / true - 1 (%)")
    ax3.set_title("median over the shaded band %.2g %%" % (100 * mid[len(mid) // 2]), fontsize=10)
fig.tight_layout()
fig.savefig(os.path.join(here, "rvt_inverse.png"), dpi=80)
