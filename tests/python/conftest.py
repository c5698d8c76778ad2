"""Fixtures of the Python tests: the example runs of every program (and a few variants of their
control files), made once per test session in a scratch folder by the build's programs.

TREMO_BUILD_DIR names the build folder (its programs and python/), TREMO_SOURCE_DIR the source
tree (examples/); run_pytest.py sets both."""
import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.environ.get("TREMO_SOURCE_DIR") or os.path.normpath(os.path.join(HERE, "..", ".."))
BUILD = os.environ.get("TREMO_BUILD_DIR") or os.path.join(SOURCE, "build")
EXAMPLES = os.path.join(SOURCE, "examples")
PYTHON = sys.executable


def edit(text, *pairs):
    """text with each (old, new) replaced once; an old text that is not there is an error."""
    for old, new in pairs:
        assert old in text, "not in the control file: %r" % old
        text = text.replace(old, new, 1)
    return text


def _short(flag_label):
    return (flag_label + "\nN\n", flag_label + "\nY\n")


# name: (program, control file of examples/, edits of it, column file written)
RUNS = {
    "peaksweep": ("peaksweep", "peaksweep.ctl", (), "peaksweep.col"),
    "peaksweep_short": ("peaksweep", "peaksweep.ctl", (
        _short("!Short column file (Y: columns 1-12 and the two gmim columns; N: all 46 columns)?"),
        ("\nwna\n", "\na b\n"),  # a tag with a blank inside
        ("6  4.0  5.0  6.0  6.5  7.0  8.0", "2  5.0  7.0"),
        ("5  1.0  10.0  30.0  100.0  200.0", "2  10.0  100.0")), "peaksweep.col"),
    "peakpairs": ("peakpairs", "peakpairs.ctl", (), "peakpairs.col"),
    "qdraw": ("peaksweep_qdraw", "peaksweep_qdraw.ctl", (), "peaksweep_qdraw.col"),
    "qdraw_long": ("peaksweep_qdraw", "peaksweep_qdraw.ctl", (
        ("(at most 10000):\n36\n", "(at most 10000):\n3\n"),
        ("the Q parameters; N: all 46 columns)?\nY\n",
         "the Q parameters; N: all 46 columns)?\nN\n"),
        ("\nqdr\n", "\n\n")), "peaksweep_qdraw.col"),  # a blank tag
    "tracesweep": ("tracesweep", "tracesweep.ctl", (), "tracesweep.col"),
    "tracesweep_short": ("tracesweep", "tracesweep.ctl", (
        _short("!Short column file (Y: columns 1-12 and the two gmim columns; N: all 38 columns)?"),
        ("\nwna\n", "\nab\n")), "tracesweep.col"),
    # RV for the cases of the tracesweep example, at periods that include its four.
    "rv_for_td": ("peaksweep", "peaksweep.ctl", (
        ("!  (in a list, -1.0 = PGV, 0.0 = PGA, -2.0 and -3.0 = the two instruments)\n0\n",
         "!  (in a list, -1.0 = PGV, 0.0 = PGA, -2.0 and -3.0 = the two instruments)\n1\n"),
        ("21  0.01  10.0", "15  -1.0 0.0 0.05 0.07 0.1 0.15 0.2 0.3 0.5 0.7 1.0 1.5 2.0 3.0 5.0"),
        ("6  4.0  5.0  6.0  6.5  7.0  8.0", "2  5.5  6.5"),
        ("5  1.0  10.0  30.0  100.0  200.0", "2  10.0  40.0")), "peaksweep.col"),
    # The named motions and one oscillator at one case, as Model.rv's tidy table gives them.
    "rv_named": ("peaksweep", "peaksweep.ctl", (
        ("!  (in a list, -1.0 = PGV, 0.0 = PGA, -2.0 and -3.0 = the two instruments)\n0\n",
         "!  (in a list, -1.0 = PGV, 0.0 = PGA, -2.0 and -3.0 = the two instruments)\n1\n"),
        ("21  0.01  10.0", "3  0.0 -1.0 1.0"),
        ("6  4.0  5.0  6.0  6.5  7.0  8.0", "1  6.0"),
        ("5  1.0  10.0  30.0  100.0  200.0", "1  20.0")), "peaksweep.col"),
    # osc_crrctn 3 with cases outside its Trms4osc table (M 3, Rjb 500 km): failed estimates
    # and the values they take from the case before them.
    "rv_osc3_outside": ("peaksweep", "peaksweep_osc3.ctl", (
        ("\nSKMRT\n", "\nSKTMR\n"),
        ("!  (in a list, -1.0 = PGV, 0.0 = PGA, -2.0 and -3.0 = the two instruments)\n0\n",
         "!  (in a list, -1.0 = PGV, 0.0 = PGA, -2.0 and -3.0 = the two instruments)\n1\n"),
        ("21  0.01  10.0", "5  0.2 0.0 -1.0 1.0 3.0"),
        ("6  4.0  5.0  6.0  6.5  7.0  8.0", "3  3.0  6.0  7.5"),
        ("5  1.0  10.0  30.0  100.0  200.0", "3  20.0  500.0  60.0")), "peaksweep_osc3.col"),
    "specsweep": ("specsweep", "specsweep.ctl", (), "specsweep.col"),
    # Frequencies as a list, so that model.fas can be given the same float values.
    "fas_list": ("specsweep", "specsweep.ctl", (
        ("list (any other value):\n0\n", "list (any other value):\n1\n"),
        ("\n 50 0.1 50.0\n", "\n 7 0.1 0.5 1.0 2.0 10.0 33.3 50.0\n")), "specsweep.col"),
    # An RV grid in the loop order SKTMR with a kappa, a stress and a depth term of its own.
    "rv_grid": ("peaksweep", "peaksweep.ctl", (
        ("\nSKMRT\n", "\nSKTMR\n"),
        ("!  (in a list, -1.0 = PGV, 0.0 = PGA, -2.0 and -3.0 = the two instruments)\n0\n",
         "!  (in a list, -1.0 = PGV, 0.0 = PGA, -2.0 and -3.0 = the two instruments)\n1\n"),
        ("21  0.01  10.0", "7  0.05 -1.0 0.2 0.0 1.0 3.0 -2.0"),
        ("6  4.0  5.0  6.0  6.5  7.0  8.0", "3  5.0  6.0  7.5"),
        ("-1\n!nk0, k0_start", "1\n!nk0, k0_start"), ("\n1  0.04\n", "\n1  0.03\n"),
        ("5  1.0  10.0  30.0  100.0  200.0", "3  2.0  20.0  150.0"),
        ("\n0\n!fault_code", "\n1\n!fault_code"),
        ("4.0  10.0  0.0  0.0  0.0  8.0  10.0", "4.0  5.0  1.5  0.5  0.0  8.0  12.0"),
        ("-1\n!nstress", "1\n!nstress"), ("\n1  100.0", "\n1  60.0")), "peaksweep.col"),
    "sweepcompare": ("sweepcompare", "sweepcompare.ctl", (), "sweepcompare.out"),
    "sitecurve": ("sitecurve", "sitecurve.ctl", (), "sitecurve.out"),
}
# The grid of rv_grid with another peak-factor method and the accurate integration.
for _name, _args in (("rv_grid_clh", ("--peak-factor", "clh")),
                     ("rv_grid_dk85_accurate", ("--peak-factor", "dk85", "--rv-integration",
                                                "accurate"))):
    RUNS[_name] = RUNS["rv_grid"] + (_args,)


def program(name):
    path = os.path.join(BUILD, name)
    if not os.path.exists(path):
        pytest.skip("the program %s is not built in %s" % (name, BUILD))
    return path


def run_program(name, folder, ctl_name="", args=()):
    """Runs a program in folder with the options args, answering its prompt with ctl_name;
    returns the console text."""
    done = subprocess.run([program(name)] + list(args), input=ctl_name + "\n", cwd=folder,
                          capture_output=True, text=True, timeout=120)
    return done.stdout + done.stderr


RECORDS_NSIMS = 3


def _records_run(root):
    """tracesweep --records recs on the tracesweep example with RECORDS_NSIMS simulations a
    case; the folder of the run."""
    folder = root / "records"
    shutil.copytree(EXAMPLES, folder)
    params = edit((folder / "wna.params").read_text(), (
        " 1.3  0.005  20.0  123.0  200  0", " 1.3  0.005  20.0  123.0  %d  0" % RECORDS_NSIMS))
    (folder / "wna.params").write_text(params)
    done = subprocess.run([program("tracesweep"), "--records", "recs", "tracesweep.ctl"],
                          cwd=folder, capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stdout[-2000:] + done.stderr
    return folder


@pytest.fixture(scope="session")
def runs(tmp_path_factory):
    """name -> path of the column file of each run of RUNS, plus "sd_sims" (SD_sims.out of the
    tracesweep example), "compare_input" (an input of the sweepcompare example), "records" (the
    folder of tracesweep --records on the tracesweep example with RECORDS_NSIMS simulations,
    whose params file is "records_params") and "record" (its first file)."""
    root = tmp_path_factory.mktemp("runs")
    for program_name, *_ in RUNS.values():
        program(program_name)

    def one(item):
        name, (program_name, ctl, edits, column, *args) = item
        folder = root / name
        shutil.copytree(EXAMPLES, folder)
        text = open(folder / ctl).read()
        if edits:
            text = edit(text, *edits)
        (folder / ctl).write_text(text)
        console = run_program(program_name, folder, ctl, *args)
        path = folder / column
        assert path.exists(), "%s wrote no %s:\n%s" % (program_name, column, console[-2000:])
        return name, str(path)

    with ThreadPoolExecutor(max_workers=min(len(RUNS), os.cpu_count() or 2)) as pool:
        paths = dict(pool.map(one, RUNS.items()))
    paths["sd_sims"] = str(root / "tracesweep" / "SD_sims.out")
    records = _records_run(root)
    paths["records"] = str(records / "recs")
    paths["records_params"] = str(records / "wna.params")
    paths["record"] = str(records / "recs" / "case0001_sim0001.txt")
    paths["compare_input"] = os.path.join(EXAMPLES, "sweepcompare_inputs",
                                          "rv_short_k0.040.col")
    return paths


@pytest.fixture(scope="session")
def core():
    """The extension, or a skip saying why it cannot be imported."""
    try:
        from tremo import _core
    except ImportError as error:
        pytest.skip("the extension tremo._core cannot be imported: %s" % error)
    return _core
