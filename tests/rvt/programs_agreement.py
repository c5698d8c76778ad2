#!/usr/bin/python3
"""The any-spectrum RV engine on the programs' own model.

specsweep tabulates the example model's acceleration FAS (3,000 frequencies, log-spaced up to the
programs' upper integration frequency fup) for one magnitude and distance; peaksweep computes PGA,
PGV and PSA for the same case; tremo-rvt, given that FAS and peaksweep's excitation duration DurEx,
must give

  * the programs' estimate (gmim, Vanmarcke with their oscillator correction) within 2e-3: the
    programs' own integrator is accurate to about 1e-3 at eps_int 1e-5;
  * with --peak-factor clh and the same correction, y_rms x R2PF:CL within 2e-3;

for osc_crrctn 1 (cubic) and 2 (Liu and Pezeshk).

    programs_agreement.py BUILD_DIR SOURCE_DIR [WORK_DIR]
"""
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile

TOL = 2e-3
PERIODS = [0.02, 0.05, 0.1, 0.2, 0.3, 0.5, 1.0, 2.0, 3.0, 5.0, 10.0]
M, R = 6.5, 20.0


def columns(path):
    with open(path) as f:
        lines = [l.split() for l in f if l.strip() and not l.lstrip().startswith("!")]
    start = next(i for i, l in enumerate(lines) if l[0] in ("damp", "f:_wna"))
    head = lines[start]
    rows = [dict(zip(head, row)) for row in lines[start + 1:] if len(row) == len(head)]
    if not rows:
        raise SystemExit("no rows in " + path)
    return rows


def find(row, prefix):
    for k, v in row.items():
        if k.startswith(prefix):
            return float(v)
    raise KeyError(prefix)


def peaksweep_ctl():
    per = [-1.0, 0.0] + PERIODS
    return "\n".join([
        "!peaksweep for the agreement test", "03/03/23", "!sum", "ps.sum", "!title",
        "agreement", "!params", "test.params", "!col", "ps.col", "!short", "N", "!tag", "wna",
        "!damping", "0.05", "!order", "SKMRT", "!iperflag", "1", "!pgv pga in front", "N",
        "!periods", "%d %s" % (len(per), " ".join(str(p) for p in per)), "!imagflag", "1",
        "!mags", "1 %g" % M, "!ik0flag", "-1", "!kappas", "1 0.04", "!irflag", "1", "!dists",
        "1 %g" % R, "!case_h4rjb2rrup", "0", "!fault", "1.0", "!depth", "4.0 10.0 0 0 0 8.0 10.0",
        "!istressflag", "-1", "!stresses", "1 100.0", ""])


def specsweep_ctl(fup):
    return "\n".join([
        "!specsweep for the agreement test", "01/24/21", "!sum", "ss.sum", "!title",
        "agreement", "!params", "test.params", "!col", "ss.col", "!tag", " wna", "!freqs", "Y",
        "!range", "0", "!n start stop", "3000 0.001 %.7g" % fup, "!imagflag", "1", "!mags",
        "1 %g" % M, "!ik0flag", "-1", "!kappa", " 1 0.04", "!irflag", "1", "!dists",
        "1 %g" % R, "!case", "0", "!depth", " 5.0 5.0 1.0 0.0 0.0 7.0 7.0", "!istressflag", "-1",
        "!stress", " 1 100.0", ""])


def run(args, cwd):
    p = subprocess.run(args, cwd=cwd, capture_output=True, text=True, input="")
    if p.returncode != 0:
        raise SystemExit("%s failed (%d): %s %s" % (args[0], p.returncode, p.stdout[-500:],
                                                    p.stderr[-500:]))
    return p.stdout


def main():
    build, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    work = sys.argv[3] if len(sys.argv) > 3 else tempfile.mkdtemp(prefix="rvt_programs_")
    worst = 0.0
    count = 0
    failures = []
    for osc, name in ((1, "cubic"), (2, "liu-pezeshk")):
        d = os.path.join(work, "osc%d" % osc)
        shutil.rmtree(d, ignore_errors=True)
        shutil.copytree(os.path.join(source, "examples"), d,
                        ignore=shutil.ignore_patterns("cluster", "*.sum", "*.col", "*.out"))
        text = open(os.path.join(d, "wna.params")).read()
        text, n = re.subn(r"(\n\s*10\.0\s+1\.0e-5\s+1\.0e-3\s+)2(\s*\n)", r"\g<1>%d\2" % osc, text)
        if n != 1:
            raise SystemExit("the random-vibration line of examples/wna.params has changed")
        open(os.path.join(d, "test.params"), "w").write(text)
        open(os.path.join(d, "ps.ctl"), "w").write(peaksweep_ctl())
        run([os.path.join(build, "peaksweep"), "ps.ctl"], d)
        summary = open(os.path.join(d, "ps.sum")).read()
        fup = float(re.search(r"fup calculated in driver =\s*(\S+)", summary).group(1))
        open(os.path.join(d, "ss.ctl"), "w").write(specsweep_ctl(fup))
        run([os.path.join(build, "specsweep"), "ss.ctl"], d)
        with open(os.path.join(d, "fas.txt"), "w") as f:
            for row in columns(os.path.join(d, "ss.col")):
                f.write("%s %s\n" % (row["f:_wna"], find(row, "fas(cm/s)")))
        rows = columns(os.path.join(d, "ps.col"))
        for method in ("vanmarcke", "clh"):
            for row in rows:
                t = find(row, "T:")
                dur = find(row, "DurEx:")
                out = run([os.path.join(build, "tremo-rvt"), "fas.txt", "--duration", repr(dur),
                           "--periods", repr(t if t > 0 else 1.0), "--peak-factor", method,
                           "--osc-correction", name], d)
                lines = out.splitlines()
                pick = {-1.0: 2, 0.0: 1}.get(t, 3)
                got = float(lines[pick].split(",")[3])
                if method == "vanmarcke":
                    want = find(row, "gmim_V76(useDK80eq2)(cgs)")
                else:
                    # y_rms of an oscillator is in PSV units (cm/s)
                    want = find(row, "y_rms") * find(row, "R2PF:CL")
                    if t > 0:
                        want *= 2 * math.pi / t
                dev = abs(got / want - 1)
                count += 1
                worst = max(worst, dev)
                if dev > TOL:
                    failures.append((name, method, t, got, want, dev))
    print("programs_agreement: %d values, largest relative deviation %.2e" % (count, worst))
    for f in failures:
        print("  differs:", f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
