#!/usr/bin/python3
"""Draws docs/rvt_example.png: the 5 %-damped PSA of examples/fas_m6.5_r20.txt by tremo-rvt for
every peak-factor method (cubic oscillator correction), with the spectrum itself beside it.

    docs/rvt_example.py [BUILD_DIR]        (default: build)
"""
import csv
import io
import os
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt  # noqa: E402

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)
build = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build"))
fas_file = os.path.join(root, "examples", "fas_m6.5_r20.txt")
periods = [0.01 * 10 ** (i / 12) for i in range(37)]

fig, (ax1, ax2) = plt.subplots(1, 2, figsize=(10, 4))
freqs, amps = [], []
for line in open(fas_file):
    if line.strip() and not line.startswith("#"):
        f, a = map(float, line.split())
        freqs.append(f)
        amps.append(a)
ax1.loglog(freqs, amps, "k.-", ms=3)
ax1.set_xlabel("frequency (Hz)")
ax1.set_ylabel("acceleration FAS (cm/s)")
ax1.set_title("examples/fas_m6.5_r20.txt")
for method in ("vanmarcke", "clh", "davenport", "dk85", "toro-mcguire"):
    out = subprocess.run([os.path.join(build, "tremo-rvt"), fas_file, "--duration", "6.0",
                          "--periods", ",".join("%.6g" % t for t in periods),
                          "--osc-correction", "cubic", "--peak-factor", method],
                         check=True, capture_output=True, text=True).stdout
    rows = [r for r in csv.DictReader(io.StringIO(out)) if r["motion"] == "PSA"]
    ax2.loglog([float(r["period_s"]) for r in rows], [float(r["psa_g"]) for r in rows],
               label=method)
ax2.set_xlabel("period (s)")
ax2.set_ylabel("PSA (g), 5 % damping")
ax2.set_title("tremo-rvt, cubic correction, D = 6 s")
ax2.legend()
fig.tight_layout()
fig.savefig(os.path.join(here, "rvt_example.png"), dpi=90)
