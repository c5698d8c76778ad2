#!/usr/bin/python3
"""same_outputs.py DIR_A DIR_B NAME...: whether the files NAME of two folders are equal byte
for byte, the clock lines of compare_runs.py aside. Prints one line per file; exit 1 on a
difference."""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "compare"))
from compare_runs import masked_lines  # noqa: E402


def main(argv):
    a, b, names = argv[1], argv[2], argv[3:]
    bad = 0
    for name in names:
        with open(os.path.join(a, name), "rb") as f:
            la, ma = masked_lines(f.read())
        with open(os.path.join(b, name), "rb") as f:
            lb, mb = masked_lines(f.read())
        if la == lb:
            print("identical  %-28s %7d lines (%d clock lines masked)" % (name, len(la), ma))
        else:
            bad += 1
            first = next((i for i, (x, y) in enumerate(zip(la, lb)) if x != y), min(len(la), len(lb)))
            print("DIFFERENT  %-28s first at line %d" % (name, first + 1))
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
