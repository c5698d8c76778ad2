#!/usr/bin/python3
"""Compares the outputs of two builds' runs of the same configurations, byte for byte.

    compare_runs.py WORK_DIR

WORK_DIR holds cases.list and cases/ (written by gen_cases.py; cases_base/ too when the base
build ran on other examples) and the runs of the two builds
in base/ and new/ (written by run_case.sh): for every configuration ID, the folder ID/ the
program ran in, and ID.stdout, ID.stderr and ID.rc (console text and exit status).

Every file in a run folder that the program wrote or changed (a file equal to its input in
both runs is an input, not an output) and the three console files are compared. The only
lines left out of the comparison are the clock lines of the summary files: " Date: ",
" Time Start: ", " Total elapsed time (sec): " and " Elapsed time (sec): " followed by a value
of the form those lines carry. Prints the figures, lists the differing files with their
first differing line, writes the full list to WORK_DIR/differences.txt and exits 1 when any
file differs, 0 when none does.
"""

import os
import re
import sys

CLOCK_LINES = [
    (re.compile(rb"^ Date: \d{4}/\d{2}/\d{2}$"), b" Date: <clock>"),
    (re.compile(rb"^ Time Start: \d{2}:\d{2}:\d{2}\.\d{3}$"), b" Time Start: <clock>"),
    (re.compile(rb"^ Total elapsed time \(sec\): +[-+0-9.E*]+$"),
     b" Total elapsed time (sec): <clock>"),
    (re.compile(rb"^ Elapsed time \(sec\): +[-+0-9.E*]+$"), b" Elapsed time (sec): <clock>"),
]


def masked_lines(data):
    lines = data.split(b"\n")
    masked = 0
    for i, line in enumerate(lines):
        for pattern, replacement in CLOCK_LINES:
            if pattern.match(line):
                lines[i] = replacement
                masked += 1
                break
    return lines, masked


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except FileNotFoundError:
        return None


def files_under(folder):
    out = set()
    if not os.path.isdir(folder):
        return out
    for root, _, names in os.walk(folder):
        for n in names:
            out.add(os.path.relpath(os.path.join(root, n), folder))
    return out


def shorten(line, width=150):
    text = line.decode("utf-8", "replace").replace("\r", "\\r")
    return text if len(text) <= width else text[:width] + " ..."


def first_difference(a, b):
    """(line number, base line, new line) of the first differing line of two masked texts."""
    la, _ = masked_lines(a)
    lb, _ = masked_lines(b)
    for i in range(max(len(la), len(lb))):
        x = la[i] if i < len(la) else None
        y = lb[i] if i < len(lb) else None
        if x != y:
            return i + 1, x, y
    return None


def main():
    work = sys.argv[1]
    with open(os.path.join(work, "cases.list")) as f:
        ids = [line.split()[0] for line in f if line.strip()]
    n_files = n_bytes = n_masked = 0
    diffs = []
    timeouts = []
    for cid in ids:
        tmpl_new = os.path.join(work, "cases", cid)
        tmpl_base = os.path.join(work, "cases_base", cid)
        if not os.path.isdir(tmpl_base):
            tmpl_base = tmpl_new
        sides = [os.path.join(work, s, cid) for s in ("base", "new")]
        names = files_under(sides[0]) | files_under(sides[1])
        entries = []
        for rel in sorted(names):
            b = read(os.path.join(sides[0], rel))
            n = read(os.path.join(sides[1], rel))
            if (b is not None and n is not None and b == read(os.path.join(tmpl_base, rel)) and
                    n == read(os.path.join(tmpl_new, rel))):
                continue  # an input each run left as it was
            entries.append((os.path.join(cid, rel), b, n))
        for ext in (".stdout", ".stderr", ".rc"):
            entries.append((cid + ext, read(sides[0] + ext), read(sides[1] + ext)))
        for side, path in zip(("base", "new"), sides):
            if (read(path + ".rc") or b"").strip() == b"124":
                timeouts.append(f"{side}: {cid}")
        for name, b, n in entries:
            n_files += 1
            n_bytes += max(len(b or b""), len(n or b""))
            if b is None or n is None:
                diffs.append((name, "written only by the " + ("new" if b is None else "base") +
                              " build"))
                continue
            mb, kb = masked_lines(b)
            mn, _ = masked_lines(n)
            n_masked += kb
            if mb != mn:
                line_no, x, y = first_difference(b, n)
                x = "(end of file)" if x is None else shorten(x)
                y = "(end of file)" if y is None else shorten(y)
                diffs.append((name, f"first difference at line {line_no}:\n"
                                    f"      base: {x}\n      new:  {y}"))
    with open(os.path.join(work, "differences.txt"), "w") as f:
        for name, what in diffs:
            f.write(f"{name}: {what}\n")
    for name, what in diffs[:40]:
        print(f"  DIFFERS {name}: {what}")
    if len(diffs) > 40:
        print(f"  ... and {len(diffs) - 40} more (all in {work}/differences.txt)")
    for t in timeouts:
        print(f"  TIMEOUT {t}")
    print(f"compare: {len(ids)} configurations run with each build, {n_files} files compared, "
          f"{n_bytes} bytes compared, {n_masked} clock lines masked, "
          f"{len(diffs)} differing files")
    return 1 if diffs else 0


if __name__ == "__main__":
    sys.exit(main())
