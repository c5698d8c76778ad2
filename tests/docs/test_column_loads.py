"""The one-line loads of docs/columns.md, run on the outputs of every example.

The built programs (TREMO_BINARY_DIR) run each example control file of examples/ in a scratch
folder, and the short column layouts of peaksweep and tracesweep besides; every numpy and pandas
call that docs/columns.md shows is then evaluated there, and what it loads is checked against the
file read independently: one row per data line, one column per label of the head line, the same
numbers, and the labels as the pandas column names.

Run by CTest as docs_column_loads: /usr/bin/python3 -m pytest tests/docs/test_column_loads.py.
"""

import os
import re
import shutil
import subprocess
from pathlib import Path

import pytest

SKIP = "docs_column_loads skipped: "
try:
    import numpy as np
    import pandas as pd
except ImportError as missing:  # pragma: no cover - depends on the machine
    pytest.skip(SKIP + f"{missing.name} is not installed (apt-get install python3-numpy "
                "python3-pandas)", allow_module_level=True)

SOURCE = Path(os.environ.get("TREMO_SOURCE_DIR", Path(__file__).resolve().parents[2]))
BINARY = Path(os.environ.get("TREMO_BINARY_DIR", SOURCE / "build"))

# Each example: the program, and its outputs with the number of data lines the example gives.
EXAMPLES = {
    "peaksweep": {"peaksweep.col": 23 * 6 * 5},           # PGV, PGA, 21 periods; 6 M; 5 R
    "peakpairs": {"peakpairs.col": 12 * 13 * 2 * 2},      # 12 pairs, 13 periods, 2 k0, 2 S
    "peaksweep_qdraw": {"peaksweep_qdraw.col": 4 * 3 * 3 * 36},  # 4 T, 3 M, 3 R, 36 samples
    "tracesweep": {"tracesweep.col": 2 * 2 * 6,           # 2 M, 2 R; PGV, PGA and 4 periods
                   "SD_sims.out": 200},                   # the simulations of the last case
    "specsweep": {"specsweep.col": 3 * 3 * 50},           # 3 M, 3 R, 50 frequencies
    "sweepcompare": {"sweepcompare.out": 8},
    "sitecurve": {"sitecurve.out": 25},
}
# Short layouts, made from the example control files: (program, output, lines, base output).
SHORT = [
    ("peaksweep", "peaksweep_short.col", 23 * 6 * 5, "peaksweep.col"),
    ("tracesweep", "tracesweep_short.col", 2 * 2 * 6, "tracesweep.col"),
]


def is_number(token):
    try:
        float(token)
        return True
    except ValueError:
        return False


def read_table(path):
    """The labels (the line before the first data line) and the data lines as floats."""
    lines = path.read_text().splitlines()
    first = next(i for i, line in enumerate(lines)
                 if line.split() and all(is_number(t) for t in line.split()))
    labels = lines[first - 1].split() if first > 0 else []
    rows = [[float(t) for t in line.split()] for line in lines[first:]]
    return labels, np.array(rows)


def documented_loads():
    """{file name: {"numpy": call, "pandas": call}} from the code blocks of docs/columns.md."""
    text = (SOURCE / "docs" / "columns.md").read_text()
    loads = {}
    for kind, pattern in (("numpy", r'np\.loadtxt\("([^"]+)"[^)\n]*\)'),
                          ("pandas", r'pd\.read_csv\("([^"]+)"[^)\n]*\)')):
        for m in re.finditer(pattern, text):
            loads.setdefault(m.group(1), {})[kind] = m.group(0)
    return loads


def make_short(folder, program, output):
    """A copy of the example control file with the short column layout and its own outputs."""
    ctl = (folder / f"{program}.ctl").read_text().splitlines(keepends=True)
    for i, line in enumerate(ctl):
        if line.startswith("!Short column file"):
            assert ctl[i + 1].strip() == "N"
            ctl[i + 1] = "Y\n"
    text = "".join(ctl).replace(f"\n{program}.col\n", f"\n{output}\n")
    text = text.replace(f"\n{program}.sum\n", f"\n{program}_short.sum\n")
    name = f"{program}_short.ctl"
    (folder / name).write_text(text)
    return name


@pytest.fixture(scope="module")
def outputs(tmp_path_factory):
    folder = tmp_path_factory.mktemp("examples")
    examples = SOURCE / "examples"
    for item in examples.iterdir():
        if item.is_dir():
            shutil.copytree(item, folder / item.name)
        elif item.suffix not in (".sum", ".col", ".out"):
            shutil.copy(item, folder / item.name)
    runs = [(program, f"{program}.ctl") for program in EXAMPLES]
    runs += [(program, make_short(folder, program, output)) for program, output, _, _ in SHORT]
    for program, ctl in runs:
        done = subprocess.run([str(BINARY / program), "-q", ctl], cwd=folder,
                              capture_output=True, text=True, check=False)
        assert done.returncode == 0, f"{program} {ctl}: {done.stdout[-500:]}"
        assert done.stderr == "", f"{program} {ctl}: {done.stderr}"
    return folder


def test_every_output_has_a_numpy_and_a_pandas_load():
    loads = documented_loads()
    for files in EXAMPLES.values():
        for name in files:
            assert set(loads.get(name, {})) == {"numpy", "pandas"}, name


def cases():
    for files in EXAMPLES.values():
        for name, rows in files.items():
            yield name, rows, name
    for _, name, rows, base in SHORT:
        yield name, rows, base


@pytest.mark.parametrize("name,rows,documented", list(cases()))
def test_documented_loads(outputs, name, rows, documented, monkeypatch):
    monkeypatch.chdir(outputs)
    labels, data = read_table(outputs / name)
    assert data.shape == (rows, len(labels)), name
    loads = documented_loads()[documented]
    env = {"np": np, "pd": pd}

    a = eval(loads["numpy"].replace(f'"{documented}"', f'"{name}"'), env)
    assert a.shape == data.shape, name
    assert np.array_equal(a, data), name

    df = eval(loads["pandas"].replace(f'"{documented}"', f'"{name}"'), env)
    assert list(df.columns) == labels, name
    assert df.shape == data.shape, name
    assert np.array_equal(df.to_numpy(dtype=float), data), name


def test_missing_markers_where_the_manual_puts_them(outputs, monkeypatch):
    """A few rows of the manual's tables, checked on the loaded frames."""
    monkeypatch.chdir(outputs)
    rv = pd.read_csv("peaksweep.col", sep=r"\s+", skiprows=2)
    pgv, pga = rv[rv["T:_wna"] == -1.0], rv[rv["T:_wna"] == 0.0]
    assert (pga["F:_wna"] == 999.99).all()
    assert (pgv["psa(cgs)_V76(useDK80eq2)"] == -999.9).all()
    assert (pgv["psa(g)_V76(useDK80eq2)"] == -999.9).all()
    # PGV in cm/s in both (ES10.3 against ES13.6).
    assert np.allclose(pgv["psv(cgs)_V76(useDK80eq2)"], pgv["gmim_V76(useDK80eq2)(cgs)"],
                       rtol=1e-3)
    assert (pga["psv(cgs)_V76(useDK80eq2)"] == -999.9).all()
    assert (pga["sd(cgs)_V76(useDK80eq2)"] == -999.9).all()
    assert (rv[rv["T:_wna"] <= 0]["Q"] == -999.0).all()

    td = pd.read_csv("tracesweep.col", sep=r"\s+", skiprows=2)
    pgv, pga = td[td["T:_wna"] == -1.0], td[td["T:_wna"] == 0.0]
    assert (pgv["psa(cgs):_wna"] == -999.9).all() and (pga["psv(cgs):_wna"] == -999.9).all()
    assert (pga["F:_wna"] == 999.99).all()
    # Geometric means lie below the arithmetic ones (the means of positive values).
    osc = td[td["T:_wna"] > 0]
    assert (osc["psagm(cgs):_wna"] <= osc["psa(cgs):_wna"]).all()

    fas = pd.read_csv("specsweep.col", sep=r"\s+", skiprows=2)
    assert np.allclose(fas["T:_wna"], 1.0 / fas["f:_wna"], rtol=1e-4)
