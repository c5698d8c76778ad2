#!/usr/bin/python3
"""Draws docs/rvt_inverse.png: tremo-rvt --inverse on a target it has not seen.

The target is the 5 %-damped PSA, at 30 periods of 0.01-10 s, of a spectrum made here (a
single-corner source, M 6, 10 km, kappa 0.03 s, times a broad site resonance at 3 Hz), computed
by tremo-rvt itself; the inverse sees only the target. Left: target and achieved PSA; right: the
true and the inverse spectrum.

    docs/rvt_inverse.py [BUILD_DIR]        (default: build)
"""
import csv
import math
import os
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
duration = 5.5


def true_fas(f):
    fc = 0.9
    site = 1 + 1.8 / math.sqrt((1 - (f / 3) ** 2) ** 2 + (f / 3 / 1.2) ** 2)
    return 35 * f * f / (1 + (f / fc) ** 2) * math.exp(-math.pi * 0.03 * f) * site


freqs = [0.002 * 10 ** (i / 200) for i in range(1101)]
with open(os.path.join(work, "true.txt"), "w") as f:
    for x in freqs:
        f.write("%.10g %.10g\n" % (x, true_fas(x)))
periods = [0.01 * 10 ** (3 * i / 29) for i in range(30)]
out = subprocess.run([prog, os.path.join(work, "true.txt"), "--duration", str(duration),
                      "--periods", ",".join("%.10g" % t for t in periods)],
                     check=True, capture_output=True, text=True).stdout
target = [(float(r["period_s"]), float(r["value"])) for r in csv.DictReader(out.splitlines())
          if r["motion"] == "PSA"]
with open(os.path.join(work, "target.txt"), "w") as f:
    for t, v in target:
        f.write("%.10g %.10g\n" % (t, v))
run = subprocess.run([prog, "--inverse", os.path.join(work, "target.txt"), "--duration",
                      str(duration), "-o", os.path.join(work, "fas.csv"), "--fit",
                      os.path.join(work, "fit.csv")], check=True, capture_output=True, text=True)
print(run.stderr.strip())
fit = list(csv.DictReader(open(os.path.join(work, "fit.csv"))))
fas = list(csv.DictReader(open(os.path.join(work, "fas.csv"))))

fig, (ax1, ax2) = plt.subplots(1, 2, figsize=(11, 4.2))
ax1.loglog([float(r["period_s"]) for r in fit], [float(r["target_cm_s2"]) / 980.665 for r in fit],
           "ko", mfc="none", label="target")
ax1.loglog([float(r["period_s"]) for r in fit], [float(r["achieved_cm_s2"]) / 980.665 for r in fit],
           "r+", ms=9, label="achieved (forward RV of the inverse FAS)")
worst = max(abs(float(r["misfit"])) for r in fit)
ax1.set_title("PSA, 5 %% damping; largest misfit %.2g %%" % (100 * worst))
ax1.set_xlabel("period (s)")
ax1.set_ylabel("PSA (g)")
ax1.legend(fontsize=8)
ax2.loglog(freqs, [true_fas(x) for x in freqs], "k-", lw=1, label="true FAS")
ax2.loglog([float(r["frequency_hz"]) for r in fas], [float(r["fas_cm_s"]) for r in fas], "r--",
           label="inverse FAS")
ax2.axvspan(1 / periods[-1], 1 / periods[0], color="0.92", zorder=0,
            label="oscillator band")
ax2.set_ylim(1e-3, 200)
ax2.set_xlabel("frequency (Hz)")
ax2.set_ylabel("acceleration FAS (cm/s)")
ax2.set_title("tremo-rvt --inverse, D = %g s" % duration)
ax2.legend(fontsize=8)
fig.tight_layout()
fig.savefig(os.path.join(here, "rvt_inverse.png"), dpi=90)
