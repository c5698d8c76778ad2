#!/usr/bin/python3
"""model.rv on a grid of 30 periods x 20 magnitudes x 30 distances (18000 cases) against
peaksweep's column file for the same cases, and the time of the grid on every core and on one
thread.

Writes a peaksweep control file of the grid (loop order SKTMR, the example params file) in a
scratch folder, runs the build's peaksweep on it, evaluates the same grid with model.rv, and
compares every value of the 46 columns: each module value written with the decimals of the
file's field must be the file's text. Then times model.rv with threads=None (every core) and
threads=1, REPEATS times each (the median), and prints the machine's load before and after.

Usage: bench/python_rv_grid.py BUILD [REPEATS]     (BUILD: the build folder; REPEATS default 3)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

PERIODS = ["-1.0", "0.0"] + ["%.4g" % p for p in np.geomspace(0.01, 10.0, 28)]
MAGS = ["%.2f" % m for m in np.linspace(4.0, 8.0, 20)]
DISTS = ["%.4g" % r for r in np.geomspace(1.0, 300.0, 30)]


def control_text(template):
    def swap(text, old, new):
        assert old in text, old
        return text.replace(old, new, 1)

    t = template
    t = swap(t, "\nSKMRT\n", "\nSKTMR\n")
    t = swap(t, "!  (in a list, -1.0 = PGV, 0.0 = PGA, -2.0 and -3.0 = the two instruments)\n0\n",
             "!  (in a list, -1.0 = PGV, 0.0 = PGA, -2.0 and -3.0 = the two instruments)\n1\n")
    t = swap(t, "21  0.01  10.0", "%d  %s" % (len(PERIODS), " ".join(PERIODS)))
    t = swap(t, "6  4.0  5.0  6.0  6.5  7.0  8.0", "%d  %s" % (len(MAGS), " ".join(MAGS)))
    t = swap(t, "5  1.0  10.0  30.0  100.0  200.0", "%d  %s" % (len(DISTS), " ".join(DISTS)))
    return t


def as_written(value, token):
    if "E" in token or "e" in token:
        mantissa = token.upper().split("E")[0]
        return "%.*E" % (len(mantissa.split(".")[1]) if "." in mantissa else 0, value)
    if "." in token:
        return "%.*f" % (len(token.split(".")[1]), value)
    return "%d" % value


def load():
    return open("/proc/loadavg").read().split()[:3]


def main():
    if len(sys.argv) < 2:
        print(__doc__.strip().splitlines()[-1], file=sys.stderr)
        return 2
    build = os.path.abspath(sys.argv[1])
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    sys.path.insert(0, os.path.join(build, "python"))
    import tremo

    work = tempfile.mkdtemp(prefix="rv_grid_")
    try:
        for name in ("wna.params", "peaksweep.ctl"):
            shutil.copy(os.path.join(ROOT, "examples", name), work)
        with open(os.path.join(work, "peaksweep.ctl")) as f:
            text = control_text(f.read())
        with open(os.path.join(work, "grid.ctl"), "w") as f:
            f.write(text)
        t0 = time.perf_counter()
        subprocess.run([os.path.join(build, "peaksweep"), "-q", "grid.ctl"], cwd=work,
                       check=True, stdout=subprocess.DEVNULL)
        t_program = time.perf_counter() - t0
        col = os.path.join(work, "peaksweep.col")
        written = tremo.read_columns(col)
        rows = [line.split() for line in open(col).read().splitlines()[3:]]

        model = tremo.Model.read(os.path.join(work, "wna.params"))
        per = np.array(PERIODS, dtype=np.float32)
        mags = np.array(MAGS, dtype=np.float32)
        dists = np.array(DISTS, dtype=np.float32)
        shape = (len(per), len(mags), len(dists))
        grid = dict(magnitudes=mags, distances=dists, periods=per, loop_order="SKTMR",
                    layout="programs")
        t = model.rv(**grid)
        assert len(t) == len(rows) == np.prod(shape), (len(t), len(rows))
        compared = differ = 0
        for i, tokens in enumerate(rows):  # SKTMR: the file's rows are the grid's rows
            for name, token in zip(written.names, tokens):
                v = t[name][i]
                compared += 1
                if as_written(v, token) != token and float(as_written(v, token)) != float(token):
                    differ += 1
                    if differ <= 10:
                        print("row %d %s: file %s, module %r" % (i + 1, name, token, v))
        print("grid %d x %d x %d = %d cases, %d values compared with peaksweep's column file: "
              "%d differ" % (shape + (len(rows), compared, differ)))

        print("load before: %s (%d cores)" % (" ".join(load()), os.cpu_count()))
        times = {}
        for label, threads in (("every core", None), ("one thread", 1)):
            runs = []
            for _ in range(repeats):
                t0 = time.perf_counter()
                u = model.rv(threads=threads, **grid)
                runs.append(time.perf_counter() - t0)
                assert u.tobytes() == t.tobytes(), "threads=%s differs" % threads
            times[label] = sorted(runs)[len(runs) // 2]
            print("model.rv, %-10s: median %.3f s of %d (%s)" % (
                label, times[label], repeats, ", ".join("%.3f" % r for r in runs)))
        print("speed-up %.1f; peaksweep on the same control file: %.3f s (one run, one thread)"
              % (times["one thread"] / times["every core"], t_program))
        print("load after: %s" % " ".join(load()))
        return 1 if differ else 0
    finally:
        shutil.rmtree(work)


if __name__ == "__main__":
    sys.exit(main())
