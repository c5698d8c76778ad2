#!/usr/bin/python3
"""Time per RV value on one core: the sweep programs' specified and accurate integrations beside a
plain numba RVT doing the same job.

The job is that of bench/rv_accurate_bench: one case of a sweep is PGV, PGA and 5 %-damped PSA at
21 periods from 0.01 to 10 s, at M 4, 5, 6, 7, 8 and Rjb 1, 10, 30, 100, 200 km, on the example
model (examples/wna.params: a single-corner source of 100 bars, 1/R to 40 km and R^-0.5 beyond
with a magnitude-dependent finite-fault term, Q 180 f^0.45, the generic-rock amplification,
kappa 0.04 s).

The plain numba RVT is the form a user writes in an afternoon: the same model's spectrum on a
fixed log-spaced frequency grid (evaluated once a case and used for its 23 values, as the
accurate mode does), the four moments by the trapezoidal rule on that grid, the cubic
oscillator correction, and Vanmarcke's peak factor by the trapezoidal rule in the normalised
peak (step 0.02 up to 8). It is timed at three grid sizes (two lower ends at 2,048 points, and
once more with the spectrum evaluated anew for every value), each set beside a converged run of
itself (200,000 points from 1e-4 Hz, step 0.001) so that speed is read with the accuracy it buys: the accurate mode is within 2e-6 of independent converged references (its tests).

    bench/rv_numba_compare.py [BUILD]      (default: build; CPU=N pins to core N, default 0)

Prints the machine's load before and after. Needs python3-numba (Debian) for the numba rows; the
C++ rows come from BUILD/bench/rv_accurate_bench.
"""
import json
import math
import os
import subprocess
import sys
import time

import numpy as np

BUILD = sys.argv[1] if len(sys.argv) > 1 else "build"
CPU = int(os.environ.get("CPU", "0"))
REPEATS = 5


def cxx_rows():
    exe = os.path.join(BUILD, "bench", "rv_accurate_bench")
    if not os.access(exe, os.X_OK):
        sys.exit(f"bench/rv_numba_compare.py: no {exe}")
    out = subprocess.run(
        ["taskset", "-c", str(CPU), exe, "--benchmark_filter=eps1e5",
         f"--benchmark_repetitions={REPEATS}", "--benchmark_report_aggregates_only=true",
         "--benchmark_format=json"],
        capture_output=True, text=True, check=True, env=dict(os.environ, TREMO_THREADS="1"))
    rows = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        if b.get("aggregate_name") == "median":
            rows[b["run_name"]] = 1e6 / b["items_per_second"]
    return rows


try:
    import numba
except ImportError:  # pragma: no cover
    numba = None

if numba is not None:
    njit = numba.njit(cache=False, fastmath=False)

    @njit
    def spectrum(f, m, rjb, famp, amp, out):
        """The example model's Fourier spectrum of acceleration (cm/s) at f; returns the duration."""
        rho, beta, stress, kappa = 2.8, 3.5, 100.0, 0.04
        m0 = 10.0 ** (1.5 * m + 16.05)
        fc = 4.906e6 * beta * (stress / m0) ** (1.0 / 3.0)
        h = 10.0 ** (-0.405 + 0.235 * m)
        r = math.sqrt(rjb * rjb + h * h)
        g = 1.0 / r if r <= 40.0 else (1.0 / 40.0) * (40.0 / r) ** 0.5
        c = 0.55 * 2.0 * 0.707 / (4.0 * math.pi * rho * beta ** 3) * 1e-20 * m0 * g
        j = 0
        for i in range(f.size):
            fi = f[i]
            w = 2.0 * math.pi * fi
            if fi <= famp[0]:
                a = amp[0]
            elif fi >= famp[-1]:
                a = amp[-1]
            else:
                while famp[j + 1] < fi:
                    j += 1
                t = math.log(fi / famp[j]) / math.log(famp[j + 1] / famp[j])
                a = amp[j] * (amp[j + 1] / amp[j]) ** t
            q = 180.0 * fi ** 0.45
            out[i] = (c * w * w / (1.0 + (fi / fc) ** 2) * math.exp(-math.pi * fi * r / (q * beta))
                      * a * math.exp(-math.pi * kappa * fi))
        return 1.0 / fc + 0.05 * r

    @njit
    def moments(f, a, fosc, zeta, velocity):
        m0 = m1 = m2 = m4 = 0.0
        p0 = p1 = p2 = p4 = 0.0
        for i in range(f.size):
            w = 2.0 * math.pi * f[i]
            y = a[i] * a[i]
            if velocity:
                y /= w * w
            if fosc > 0.0:
                r = f[i] / fosc
                y /= (1.0 - r * r) ** 2 + (2.0 * zeta * r) ** 2
            c0, c1, c2 = y, y * w, y * w * w
            c4 = c2 * w * w
            if i > 0:
                h = 0.5 * (f[i] - f[i - 1])
                m0 += h * (c0 + p0)
                m1 += h * (c1 + p1)
                m2 += h * (c2 + p2)
                m4 += h * (c4 + p4)
            p0, p1, p2, p4 = c0, c1, c2, c4
        return 2.0 * m0, 2.0 * m1, 2.0 * m2, 2.0 * m4

    @njit
    def vanmarcke(m0, m1, m2, dur, step):
        nz = math.sqrt(m2 / m0) / math.pi * dur
        de = max(0.0, 1.0 - m1 * m1 / (m0 * m2)) ** 0.6
        s, prev = 0.0, 1.0
        for i in range(1, int(round(8.0 / step)) + 1):
            z = i * step
            e = math.exp(-0.5 * z * z)
            v = 1.0 - (1.0 - e) * math.exp(
                -nz * e * (1.0 - math.exp(-math.sqrt(0.5 * math.pi) * de * z)) / (1.0 - e))
            s += 0.5 * step * (v + prev)
            prev = v
        return s

    @njit
    def sweep(f, a, mags, rjbs, famp, amp, periods, zeta, step, out, every_value):
        n = 0
        for m in mags:
            for rjb in rjbs:
                dur = spectrum(f, m, rjb, famp, amp, a)
                for k in range(periods.size):
                    if every_value:  # as if the case were new: the spectrum anew
                        dur = spectrum(f, m, rjb, famp, amp, a)
                    t = periods[k]
                    fosc = 1.0 / t if t > 0.0 else 0.0
                    m0, m1, m2, m4 = moments(f, a, fosc, zeta, t < 0.0)
                    trms = dur
                    if fosc > 0.0:
                        to = t / (2.0 * math.pi * zeta)
                        g3 = (dur / to) ** 3
                        trms = dur + to * g3 / (g3 + 1.0 / 3.0)
                    out[n] = vanmarcke(m0, m1, m2, dur, step) * math.sqrt(m0 / trms)
                    n += 1


def numba_rows():
    famp = np.array([0.01, 0.09, 0.16, 0.51, 0.84, 1.25, 2.26, 3.17, 6.05, 16.6, 61.2, 100.0])
    amp = np.array([1.0, 1.1, 1.18, 1.42, 1.58, 1.74, 2.06, 2.25, 2.58, 3.13, 4.0, 4.4])
    periods = np.array([-1.0, 0.0] + [0.01 * 10 ** (3 * i / 20) for i in range(21)])
    mags = np.array([4.0, 5.0, 6.0, 7.0, 8.0])
    rjbs = np.array([1.0, 10.0, 30.0, 100.0, 200.0])
    values = mags.size * rjbs.size * periods.size

    def run(f, step, reps, every_value=False):
        a, out = np.empty(f.size), np.empty(values)
        sweep(f, a, mags, rjbs, famp, amp, periods, 0.05, step, out, every_value)  # compile
        best = []
        for _ in range(REPEATS):
            t0 = time.process_time()
            for _ in range(reps):
                sweep(f, a, mags, rjbs, famp, amp, periods, 0.05, step, out, every_value)
            best.append((time.process_time() - t0) / reps / values)
        return float(np.median(best)), out

    _, converged = run(np.geomspace(1e-4, 300.0, 200_000), 0.001, 1)
    rows = []
    for n, lo in ((512, 1e-3), (1024, 1e-3), (2048, 1e-2), (2048, 1e-3)):
        us, got = run(np.geomspace(lo, 100.0, n), 0.02, 20)
        rows.append((f"{n} points {lo:g}-100 Hz", us * 1e6,
                     float(np.max(np.abs(got / converged - 1)))))
    us, got = run(np.geomspace(1e-3, 100.0, 2048), 0.02, 5, every_value=True)
    rows.append(("  numba, 2048 points, a new case every value", us * 1e6,
                 float(np.max(np.abs(got / converged - 1)))))
    return rows


def main():
    print(f"load before: {os.popen('uptime').read().strip()}")
    os.sched_setaffinity(0, {CPU})
    cxx = cxx_rows()
    nb = numba_rows() if numba is not None else []
    print(f"load after:  {os.popen('uptime').read().strip()}")
    print(f"\none core (CPU {CPU}), microseconds a value (median of {REPEATS}); the job of "
          "bench/rv_accurate_bench at eps_int 1e-5")
    acc = cxx.get("BM_AccurateVanmarcke_eps1e5")
    print(f"  {'':44s} {'us a value':>10s} {'accurate is':>12s} {'largest deviation':>18s}")
    for name, label in (("BM_SpecifiedVanmarcke_eps1e5", "programs, specified integration, vanmarcke"),
                        ("BM_AccurateVanmarcke_eps1e5", "programs, accurate integration, vanmarcke"),
                        ("BM_SpecifiedClh_eps1e5", "programs, specified integration, clh"),
                        ("BM_AccurateClh_eps1e5", "programs, accurate integration, clh"),
                        ("BM_AccurateVanmarcke_eps1e5_interleaved",
                         "  accurate, vanmarcke, a new case every value"),
                        ("BM_AccurateClh_eps1e5_interleaved",
                         "  accurate, clh, a new case every value")):
        if name not in cxx:
            continue
        us = cxx[name]
        print(f"  {label:44s} {us:10.2f} {us / acc:11.1f}x")
    if numba is None:
        print("  (no numba rows: python3-numba is not installed)")
    for label, us, dev in nb:
        label = label if label.startswith(" ") else "plain numba RVT, " + label
        print(f"  {label:44s} {us:10.2f} {us / acc:11.1f}x {dev:18.1e}")
    print("\n'accurate is' is each row's time over the accurate Vanmarcke row's. 'A new case "
          "every value': the periods\noutermost, so that no value shares its case's spectrum with "
          "the one before (the numba rows share it,\nas the rows above do, but the last; the "
          "accurate mode keeps the spectra of the last 128 cases\nand evaluates each case's once "
          "also then). The numba rows' deviation is from the same code converged; the\naccurate "
          "mode's from independent converged references is at most 2e-6.")


if __name__ == "__main__":
    main()
