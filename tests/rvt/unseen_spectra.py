#!/usr/bin/python3
"""tremo-rvt on spectra and cases of its own, against tests/support/rv_reference.py.

Every peak-factor method with the corrections none, cubic and liu-pezeshk on: an omega-squared
source with a Q path and kappa on a coarse grid; a rock spectrum times a sharp site peak whose
maximum lies between two points 0.1 decade apart; a 14-point log-normal scattered spectrum; a
spectrum with a gap of zeros. PGA, PGV and PSA at 0.01-20 s, damping 1 %, 2 %, 5 % and 30 %,
durations 0.3 s to 200 s. Besides: the spectrum that is zero, the large-count limits, the Python
call against the program, and bad command lines.

    unseen_spectra.py BUILD_DIR WORK_DIR

Exit status 0 when all agree, 1 otherwise, 77 (skipped) without numpy and scipy.
"""
import csv
import io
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
    print("unseen_spectra.py:0: Skipped")
    print(f"numpy and scipy are needed for the independent RV reference ({e})")
    sys.exit(77)

TOL = 5e-3          # the engine's promise against an independent implementation
CONVERGED = 2e-6    # the reference against itself on a finer mesh


def omega_squared(f, m=6.2, r=40.0, stress=80.0, kappa=0.035, q0=150.0, eta=0.6):
    m0 = 10 ** (1.5 * m + 16.05)
    fc = 4.906e6 * 3.5 * (stress / m0) ** (1.0 / 3.0)
    amp = 0.55 * 0.707 * 2 / (4 * math.pi * 2.8 * 3.5 ** 3 * 1e20)
    return (amp * m0 * (2 * math.pi * f) ** 2 / (1 + (f / fc) ** 2) / r
            * np.exp(-math.pi * f * r / (q0 * f ** eta * 3.5) - math.pi * kappa * f))


def cases():
    out = []
    f = np.geomspace(0.05, 50.0, 19)                       # 6 points a decade
    out.append(("smooth-coarse", f, omega_squared(f), 7.5))
    f = np.geomspace(0.1, 30.0, 26)                        # 10 points a decade
    fr = 1.0 / 0.35 * 1.03                                 # peak between two points
    site = 1 + 9.0 / np.sqrt((1 - (f / fr) ** 2) ** 2 + (f / (fr * 40.0)) ** 2)
    out.append(("site-peak", f, omega_squared(f, m=5.5, r=12.0) * site, 3.2))
    rng = np.random.default_rng(7_2027)
    f = np.geomspace(0.2, 25.0, 14)
    out.append(("rough-14pt", f, omega_squared(f, m=4.8, r=8.0)
                * np.exp(0.7 * rng.standard_normal(f.size)), 0.3))
    f = np.geomspace(0.01, 80.0, 60)
    a = omega_squared(f, m=7.6, r=150.0)
    a[(f > 0.8) & (f < 1.5)] = 0.0
    out.append(("gap-long", f, a, 200.0))
    return out


PERIODS = [0.01, 0.033, 0.1, 0.35, 0.347, 1.0, 3.0, 10.0, 20.0]
METHODS = ["vanmarcke", "clh", "davenport", "dk85", "toro-mcguire"]
CORRECTIONS = ["none", "cubic", "liu-pezeshk"]
DAMPINGS = [0.01, 0.02, 0.05, 0.3]


def run(exe, args, check=True):
    p = subprocess.run([exe] + args, capture_output=True, text=True)
    if check and p.returncode != 0:
        raise SystemExit(f"{' '.join(args)}: exit {p.returncode}\n{p.stderr}")
    return p


def rows(text):
    return list(csv.DictReader(io.StringIO(text)))


def main():
    build, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    exe = os.path.join(build, "tremo-rvt")
    bad = []
    worst = {}
    nvalues = 0
    plist = ",".join(repr(p) for p in PERIODS)
    for name, f, a, dur in cases():
        fas_file = os.path.join(work, name + ".txt")
        with open(fas_file, "w") as out:
            out.write("# frequency_hz fas_cm_s\n")
            for x, y in zip(f, a):
                out.write(f"{x!r}, {y!r}\n")
        cache = {}
        for zeta in DAMPINGS:
            for method in METHODS:
                for corr in CORRECTIONS:
                    got = rows(run(exe, [fas_file, "--duration", repr(dur), "--periods", plist,
                                         "--damping", repr(zeta), "--peak-factor", method,
                                         "--osc-correction", corr]).stdout)
                    for row in got:
                        per = float(row["period_s"]) if row["period_s"] else None
                        motion = row["motion"].lower()
                        key = (motion, per, zeta)
                        if key not in cache:
                            m1 = ref.moments(f, a, motion, per and 1 / per, zeta, 1)
                            m2 = ref.moments(f, a, motion, per and 1 / per, zeta, 2)
                            conv = max(abs(x - y) / abs(y) for x, y in zip(m1, m2) if y)
                            if conv > CONVERGED:
                                bad.append(f"reference not converged {name} {key}: {conv:.1e}")
                            cache[key] = m2
                        m = cache[key]
                        fn = per and 1 / per
                        drms = ref.rms_duration(corr, m, dur, fn, zeta)
                        expect = ref.peak_factor(method, m, dur, fn, zeta) * math.sqrt(m[0] / drms)
                        value = float(row["value"])
                        err = abs(value / expect - 1)
                        nvalues += 1
                        k = (method, corr)
                        if err > worst.get(k, (0,))[0]:
                            worst[k] = (err, name, row["motion"], per, zeta)
                        if not err <= TOL:
                            bad.append(f"{name} {method}/{corr} {row['motion']} T={per} "
                                       f"zeta={zeta}: {value!r}, reference {expect!r}")
    print(f"{nvalues} values against the reference; the worst a method and correction:")
    for k, (err, name, motion, per, zeta) in sorted(worst.items()):
        print(f"  {k[0]:13s} {k[1]:12s} {err:.2e}  ({name}, {motion}, T={per}, zeta={zeta})")

    # a spectrum that is zero everywhere: values 0 and a status, never NaN
    zero = os.path.join(work, "zero.txt")
    with open(zero, "w") as out:
        out.write("0.1 0\n1 0\n10 0\n")
    p = run(exe, [zero, "--duration", "5", "--periods", "0.1,1"])
    for row in rows(p.stdout):
        if float(row["value"]) != 0.0 or row["status"] != "zero spectrum":
            bad.append(f"zero spectrum: {row}")
    if "warning" not in p.stderr:
        bad.append("zero spectrum: no warning on the error output")
    # a tiny spectrum scales exactly: the peak is linear in the amplitude
    f = np.geomspace(0.1, 20.0, 12)
    a = omega_squared(f)
    for scale, label in ((1.0, "one"), (1e-150, "tiny")):
        path = os.path.join(work, f"scale_{label}.txt")
        np.savetxt(path, np.column_stack([f, a * scale]), fmt="%.17g")
    one = rows(run(exe, [os.path.join(work, "scale_one.txt"), "--duration", "4",
                         "--periods", "0.2,2"]).stdout)
    tiny = rows(run(exe, [os.path.join(work, "scale_tiny.txt"), "--duration", "4",
                          "--periods", "0.2,2"]).stdout)
    for r1, r2 in zip(one, tiny):
        if abs(float(r2["value"]) / (float(r1["value"]) * 1e-150) - 1) > 1e-9:
            bad.append(f"tiny spectrum: {r2['motion']} {r2['value']} vs {r1['value']} * 1e-150")

    # large counts: every Gumbel-type method meets sqrt(2 ln N) + gamma/sqrt(2 ln N) and so do
    # vanmarcke and clh; a broad white band over 1-20 Hz lasting 1e6 s
    white = os.path.join(work, "white.txt")
    with open(white, "w") as out:
        out.write("1 1\n20 1\n")
    m0 = 2 * 19.0
    m2 = 2 * (2 * math.pi) ** 2 * (20 ** 3 - 1) / 3
    dur = 1e6
    nz = dur * math.sqrt(m2 / m0) / math.pi
    x = math.sqrt(2 * math.log(nz))
    gumbel = x + ref.EULER / x
    for method in METHODS:
        row = rows(run(exe, [white, "--duration", repr(dur), "--periods", "1",
                             "--peak-factor", method]).stdout)[0]
        if method == "clh":
            m4 = 2 * (2 * math.pi) ** 4 * (20 ** 5 - 1) / 5
            ne = dur * math.sqrt(m4 / m2) / math.pi
            xi = m2 / math.sqrt(m0 * m4)
            y = math.sqrt(2 * math.log(ne * xi))
            limit = y + ref.EULER / y
        else:
            limit = gumbel
        pf = float(row["peak_factor"])
        # the asymptote's next term is O(1/x^3): 2 % at N ~ 1e7 for the crossing forms
        if abs(pf / limit - 1) > 0.02:
            bad.append(f"large-N {method}: peak factor {pf}, asymptote {limit}")
        # and the reference's factor on the analytic moments of the band (m1 too)
        m1 = 2 * (2 * math.pi) * (20 ** 2 - 1) / 2
        m4 = 2 * (2 * math.pi) ** 4 * (20 ** 5 - 1) / 5
        expect = ref.peak_factor(method, (m0, m1, m2, m4), dur)   # the PGA row
        if abs(pf / expect - 1) > TOL:
            bad.append(f"large-N {method}: peak factor {pf}, reference {expect}")
        if abs(float(row["m0"]) / m0 - 1) > 1e-6 or abs(float(row["m2"]) / m2 - 1) > 1e-6:
            bad.append(f"white band moments: {row['m0']} {row['m2']} against {m0} {m2}")

    # the Python call gives the program's numbers
    try:
        sys.path.insert(0, os.path.join(build, "python"))
        import tremo
        from tremo import _core  # noqa: F401  (not built in a sanitized build)
    except ImportError as e:
        print(f"the Python module was not imported ({e}); its comparison skipped")
    else:
        name, f, a, dur = cases()[1]
        for method in METHODS:
            r = tremo.rvt(f, a, dur, PERIODS, damping=0.02, peak_factor=method,
                          osc_correction="cubic")
            got = rows(run(exe, [os.path.join(work, name + ".txt"), "--duration", repr(dur),
                                 "--periods", plist, "--damping", "0.02", "--peak-factor",
                                 method, "--osc-correction", "cubic"]).stdout)
            py = [float(r.pga_cm_s2), float(r.pgv_cm_s)] + list(np.asarray(r.psa_cm_s2))
            for row, v in zip(got, py):
                if abs(float(row["value"]) / v - 1) > 1e-9:
                    bad.append(f"python {method} {row['motion']} {row['period_s']}: "
                               f"{v!r}, program {row['value']}")

    # --periods given twice adds to the list
    p = run(exe, [os.path.join(work, "smooth-coarse.txt"), "--duration", "5", "--periods", "0.1",
                  "--periods", "1"])
    if [r["period_s"] for r in rows(p.stdout)] != ["", "", "0.1", "1"]:
        bad.append(f"--periods twice: {p.stdout[:200]!r}")

    # bad command lines: a clear message and exit 2 (1 for a bad file), no output rows
    fas_file = os.path.join(work, "smooth-coarse.txt")
    nonincr = os.path.join(work, "nonincreasing.txt")
    with open(nonincr, "w") as out:
        out.write("0.1 1\n1 2\n1 3\n")
    negative = os.path.join(work, "negative.txt")
    with open(negative, "w") as out:
        out.write("0.1 1\n1 -2\n2 3\n")
    nan = os.path.join(work, "nan.txt")
    with open(nan, "w") as out:
        out.write("0.1 1\n1 nan\n2 3\n")
    for args, status, words in (
            ([fas_file, "--duration", "0", "--periods", "1"], 2, "--duration"),
            ([fas_file, "--duration", "-3", "--periods", "1"], 2, "--duration"),
            ([fas_file, "--duration", "5", "--periods", "1,-1"], 2, "period"),
            ([fas_file, "--duration", "5", "--periods", "0"], 2, "period"),
            ([fas_file, "--duration", "5", "--periods", "1", "--damping", "1"], 2, "--damping"),
            ([fas_file, "--duration", "5", "--periods", "1", "--damping", "0"], 2, "--damping"),
            ([fas_file, "--duration", "5", "--periods", "1", "--peak-factor", "rayleigh"], 2,
             "rayleigh"),
            ([fas_file, "--duration", "5", "--periods", "1", "--osc-correction", "quartic"], 2,
             "quartic"),
            ([fas_file, "--duration", "5", "--periods", "1", "--damping", "0.05", "--damping",
              "0.02"], 2, "given twice"),
            ([fas_file, "--duration", "5", "--duration", "5", "--periods", "1"], 2, "given twice"),
            ([nonincr, "--duration", "5", "--periods", "1"], 1, "line 3"),
            ([negative, "--duration", "5", "--periods", "1"], 1, "line 2"),
            ([nan, "--duration", "5", "--periods", "1"], 1, "line 2")):
        p = run(exe, args, check=False)
        if p.returncode != status or words not in p.stderr or "nan" in p.stdout.lower():
            bad.append(f"{' '.join(os.path.basename(x) for x in args)}: exit {p.returncode}, "
                       f"{p.stderr.strip()!r}, stdout {p.stdout[:60]!r}")

    for line in bad:
        print("FAIL", line)
    print(f"{len(bad)} failed")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
