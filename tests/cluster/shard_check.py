#!/usr/bin/python3
"""Runs sweeps whole and in shards, merges the shards and compares, byte for byte.

    shard_check.py BUILD_DIR WORK_DIR [--cases CASES_DIR] [--shards 1,2,3,7] [--jobs 4]

Without --cases the configurations are the examples: every control file of the five programs
that take --shard, as it stands in examples/. With --cases, the configurations that
tests/compare/gen_cases.py wrote to CASES_DIR (cases.list, cases/ID/, ID.prog, ID.stdin), those
of the five programs that end normally.

For each configuration and each N, the program runs once without --shard and N times with
--shard K/N (K = 1..N) in a fresh copy of the folder; tremo-merge joins the N shards; the merged
summary and column files (and "SD_sims.out" of tracesweep) must equal those of the single run
byte for byte, the clock lines of compare_runs.py aside. Prints one line per configuration and a
table per program, and exits 1 when any merged file differs or any run fails.
"""

import concurrent.futures
import glob
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "compare"))
from compare_runs import masked_lines  # noqa: E402

SHARD_PROGRAMS = ["peaksweep", "peakpairs", "peaksweep_qdraw", "tracesweep", "specsweep"]
TIMEOUT = 600


def run(build, prog, folder, reply, args=()):
    with open(os.path.join(folder, ".console"), "ab") as log:
        p = subprocess.run([os.path.join(build, prog), *args], cwd=folder, input=reply,
                           stdout=log, stderr=subprocess.STDOUT, timeout=TIMEOUT)
    return p.returncode


def read_manifest(path):
    kv = {}
    with open(path) as f:
        for line in f:
            if " = " in line:
                k, v = line.rstrip("\n").split(" = ", 1)
                kv[k.strip()] = v.strip()
    return kv


def same_masked(a_path, b_path):
    try:
        with open(a_path, "rb") as f:
            a = f.read()
        with open(b_path, "rb") as f:
            b = f.read()
    except FileNotFoundError as e:
        return False, "missing %s" % e.filename
    la, lb = masked_lines(a)[0], masked_lines(b)[0]
    if la == lb:
        return True, ""
    for i, (x, y) in enumerate(zip(la, lb)):
        if x != y:
            return False, "line %d: %r / %r" % (i + 1, x[:60], y[:60])
    return False, "%d / %d lines" % (len(la), len(lb))


def check(build, work, cid, prog, source, reply, shard_counts):
    """Returns (cid, prog, {N: (ok, detail)}) or None when the single run stops."""
    base = os.path.join(work, cid)
    shutil.rmtree(base, ignore_errors=True)
    single = os.path.join(base, "single")
    shutil.copytree(source, single)
    if run(build, prog, single, reply) != 0:
        return None
    results = {}
    for n in shard_counts:
        folder = os.path.join(base, "n%d" % n)
        shutil.copytree(source, folder)
        rcs = [run(build, prog, folder, reply, ["--shard", "%d/%d" % (k, n)])
               for k in range(1, n + 1)]
        if any(rcs):
            results[n] = (False, "shard exit status %s" % rcs)
            continue
        manifests = sorted(glob.glob(os.path.join(folder, "**", "*.shard-*-of-%d.manifest" % n),
                                     recursive=True))
        merged = os.path.join(folder, "merged")
        os.makedirs(merged)
        p = subprocess.run([os.path.join(build, "tremo-merge"), "-o", merged, *manifests],
                           capture_output=True, text=True)
        if p.returncode != 0:
            results[n] = (False, "merge: " + (p.stderr or p.stdout).strip())
            continue
        kv = read_manifest(manifests[0])
        names = [kv["summary"], kv["column"]]
        if os.path.exists(os.path.join(single, "SD_sims.out")):
            names.append("SD_sims.out")
        ok, detail = True, ""
        for name in names:
            same, why = same_masked(os.path.join(merged, os.path.basename(name)),
                                    os.path.join(single, name))
            if not same:
                ok, detail = False, "%s: %s" % (name, why)
                break
        results[n] = (ok, detail)
    return cid, prog, results


def example_configs(source_dir):
    examples = os.path.join(source_dir, "examples")
    return [(prog, prog, examples, b"\n") for prog in SHARD_PROGRAMS]


def generated_configs(cases_dir):
    out = []
    with open(os.path.join(cases_dir, "cases.list")) as f:
        for line in f:
            cid, prog = line.split()
            if prog not in SHARD_PROGRAMS:
                continue
            with open(os.path.join(cases_dir, "cases", cid + ".stdin"), "rb") as r:
                reply = r.read()
            out.append((cid, prog, os.path.join(cases_dir, "cases", cid), reply))
    return out


def main(argv):
    args = list(argv[1:])
    def option(name, default):
        if name in args:
            i = args.index(name)
            value = args[i + 1]
            del args[i:i + 2]
            return value
        return default
    cases = option("--cases", None)
    shard_counts = [int(x) for x in option("--shards", "1,2,3,7").split(",")]
    jobs = int(option("--jobs", "4"))
    if len(args) != 2:
        print(__doc__)
        return 2
    build, work = (os.path.abspath(a) for a in args)
    source_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
    configs = generated_configs(cases) if cases else example_configs(source_dir)
    os.makedirs(work, exist_ok=True)

    failures = 0
    table = {}
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        futures = [pool.submit(check, build, work, cid, prog, src, reply, shard_counts)
                   for cid, prog, src, reply in configs]
        for fut in futures:
            result = fut.result()
            if result is None:
                continue
            cid, prog, results = result
            row = table.setdefault(prog, {n: [0, 0] for n in shard_counts})
            marks = []
            for n in shard_counts:
                ok, detail = results[n]
                row[n][0 if ok else 1] += 1
                marks.append("N=%d %s" % (n, "identical" if ok else "DIFFERS (%s)" % detail))
                failures += 0 if ok else 1
            print("%-40s %-16s %s" % (cid, prog, "; ".join(marks)), flush=True)
    print()
    print("%-16s %s" % ("program", "  ".join("N=%d identical/differing" % n for n in shard_counts)))
    for prog in SHARD_PROGRAMS:
        if prog in table:
            print("%-16s %s" % (prog, "  ".join("%10d/%d%13s" % (table[prog][n][0], table[prog][n][1], "")
                                                 for n in shard_counts)))
    print("\n%d differing merges" % failures)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
