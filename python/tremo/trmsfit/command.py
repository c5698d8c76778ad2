"""The command tremo-trmsfit: a control file in, a Trms4osc table and its report out."""
import os
import sys

from .._tools import OutputClash, add_version_option
from .calibrate import DEFAULT_OUTPUT, calibrate
from .control import CONTROL_KEYS, ControlError, check_grid, read_control
from .engine import EngineError
from .report import summary_lines, write_report

__all__ = ["main"]

USAGE_EPILOG = """\
The control file holds one setting per line, "name value(s)"; "#" starts a comment. Names:
""" + "\n".join("  %-11s %s" % item for item in CONTROL_KEYS.items()) + """

params, magnitudes, distances and periods are required. nsims and seed default to those of the
params file, damping to 0.05, bracket to 0.02 1000, max_rms to 0.05, output to
trms4osc_fit.txt and report to the output's name without extension + "_report"; without
check_seed the report's check uses the simulations the table was fitted on. The options below
override the file. No output may replace the control file, the params file or a table the
params file makes the reader read."""


def _settings(args):
    settings = read_control(args.control)
    for key in ("output", "report"):
        if getattr(args, key):
            settings[key] = os.path.abspath(getattr(args, key))
    for key in ("nsims", "seed", "check_seed"):
        if getattr(args, key) is not None:
            settings[key] = getattr(args, key)
    check_grid(settings, "the options")
    if settings["output"] is None:
        settings["output"] = os.path.abspath(DEFAULT_OUTPUT)
    if settings["report"] is None:
        settings["report"] = os.path.splitext(settings["output"])[0] + "_report"
    return settings


def main(argv=None, version=None):
    import argparse

    parser = argparse.ArgumentParser(
        prog="tremo-trmsfit",
        description="Fits a Trms4osc oscillator-duration table (osc_crrctn 3, 4, 5) for a model "
                    "to the means of time-domain simulations of that model.",
        epilog=USAGE_EPILOG, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("control", help="the control file")
    parser.add_argument("-o", "--output", help="the Trms4osc file to write")
    parser.add_argument("--report", help="prefix of the report files (PREFIX.txt, PREFIX.png)")
    parser.add_argument("--nsims", type=int, help="simulations per case")
    parser.add_argument("--seed", type=float, help="seed of the simulations")
    parser.add_argument("--check-seed", dest="check_seed", type=float, metavar="SEED",
                        help="check the table on fresh simulations from SEED as well")
    parser.add_argument("-j", "--jobs", type=int, help="parallel processes (default: every core)")
    parser.add_argument("-q", "--quiet", action="store_true", help="no progress lines")
    add_version_option(parser, version)
    args = parser.parse_args(argv)
    try:
        from .._core import TremoError  # a stop of the params reader
    except ImportError:
        TremoError = EngineError
    try:
        settings = _settings(args)
        points, table = calibrate(settings, jobs=args.jobs,
                                  progress=None if args.quiet else sys.stdout)
        text, png = write_report(settings["report"], points, settings, table)
    except (ControlError, OutputClash, EngineError, TremoError, OSError, ValueError) as error:
        sys.stderr.write("tremo-trmsfit: %s\n" % error)
        return 1
    for line in summary_lines(points, settings):
        print(line)
    print("tremo-trmsfit: report " + text + (" and " + png if png else ""))
    failed = [(p.m, p.r) for row in points for p in row if p.fit is None]
    if failed:
        print("tremo-trmsfit: %d points without coefficients (c1 = c2 = 0): %s; cells touching "
              "them interpolate towards a zero duration there" % (
                  len(failed), ", ".join("M %g R %g" % mr for mr in failed)))
    return 0
