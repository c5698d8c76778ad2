"""tremo-export: every layout of the examples' outputs to CSV and NetCDF, loaded back by pandas and
xarray under the plain names, each value checked against the number written in the column file
(read here token by token, not through the package's reader); the refusals."""
import csv
import os
import shutil
import subprocess

import numpy as np
import pytest

from conftest import BUILD, PYTHON

pandas = pytest.importorskip("pandas")
from tremo import export  # noqa: E402

# run -> (layout, plain names that must be there, in this order among the columns)
LAYOUTS = {
    "peaksweep": ("rv_long", ["damping", "period_s", "motion", "magnitude", "distance_km",
                              "psa_cm_s2", "psa_g", "motion_g", "peak_factor", "q"]),
    "peaksweep_short": ("rv_short", ["period_s", "motion", "rps_km", "motion_g", "motion_cgs"]),
    "qdraw": ("qdraw_short", ["sample", "period_s", "motion", "motion_g", "q0", "c_q_km_s"]),
    "qdraw_long": ("qdraw_long", ["sample", "period_s", "psa_g", "dur_rms_s"]),
    "tracesweep": ("td_long", ["period_s", "motion", "psa_g", "arias_cm_s", "dur_95_05_s",
                               "motion_cgs"]),
    "tracesweep_short": ("td_short", ["period_s", "motion", "motion_g"]),
    "specsweep": ("fas", ["frequency_hz", "period_s", "magnitude", "fas_cm_s", "gsprd_qop"]),
    "sweepcompare": ("compare", ["damping", "period_s", "frequency_hz", "magnitude",
                                 "distance_km_f1", "distance_km_f2", "y_f1", "ratio_f1_f2",
                                 "ratio_f2_f1_squared"]),
    "sitecurve": ("sitecurve", ["frequency_hz", "log10_frequency_hz", "amp", "amp_modified"]),
    "sd_sims": ("sd_sims", ["simulation", "sd_cm_0.100s"]),
}
MARKERS = (-999.9, -999.0, -9.99)


def tremo_export(*args):
    script = os.path.join(BUILD, "tremo-export")
    if not os.path.exists(script):
        pytest.skip("tremo-export is not in the build folder " + BUILD)
    return subprocess.run([PYTHON, script, *args], capture_output=True, text=True, timeout=120)


def written_numbers(path):
    """The data lines of a column file as the numbers written: one list of floats a line (a
    line is data when every token is a number)."""
    rows = []
    for line in open(path, encoding="latin-1"):
        tokens = line.split()
        try:
            rows.append([float(t) for t in tokens])
        except ValueError:
            rows = []  # a header or label line: the data start below it
    return np.array([r for r in rows if r])


def motion_of(t):
    return {0.0: "PGA", -1.0: "PGV", -2.0: "two-pole", -3.0: "five-pole"}.get(t, "PSA")


@pytest.mark.parametrize("run", LAYOUTS)
def test_each_layout_loads_under_plain_names_with_the_values_written(runs, tmp_path, run):
    kind, expected = LAYOUTS[run]
    source = runs[run]
    csv_out, nc = str(tmp_path / "out.csv"), str(tmp_path / "out.nc")
    for out in (csv_out, nc):
        done = tremo_export(source, "-o", out)
        assert done.returncode == 0, done.stderr
        assert done.stdout.strip() == out
    frame = pandas.read_csv(csv_out)
    names = list(frame.columns)
    assert [n for n in names if n in expected] == expected, names
    assert all(n == n.lower() and " " not in n for n in names)
    numbers = written_numbers(source)
    file_columns = [n for n in names if n != "motion"]
    assert numbers.shape == (len(frame), len(file_columns))
    for k, name in enumerate(file_columns):
        written = numbers[:, k]
        got = frame[name].to_numpy(dtype=float)
        missing = np.isin(written, MARKERS) & np.isnan(got)
        # Every value is the number written, or NaN where the file writes a missing marker.
        assert np.all((got == written) | missing), name
        if name in ("period_s", "magnitude", "distance_km", "frequency_hz"):
            assert not missing.any(), name  # the case is never missing
    if "motion" in names:
        period = numbers[:, file_columns.index("period_s")]
        assert list(frame["motion"]) == [motion_of(t) for t in period]

    xarray = pytest.importorskip("xarray")
    pytest.importorskip("netCDF4")
    with xarray.open_dataset(nc) as ds:
        assert list(ds.data_vars) == names
        assert ds.attrs["layout"] == kind
        for name in file_columns:
            np.testing.assert_array_equal(ds[name].values, frame[name].to_numpy(), name)
        assert ds["magnitude" if "magnitude" in names else names[0]].dims == ("row",)
        if "psa_g" in names:
            assert ds["psa_g"].attrs["units"] == "g"
            assert ds["psa_g"].attrs["long_name"].startswith("psa(g)")


def test_missing_markers_kept_when_asked_and_a_units_row(runs, tmp_path):
    source = runs["peaksweep"]
    plain = str(tmp_path / "plain.csv")
    kept = str(tmp_path / "kept.csv")
    units = str(tmp_path / "units.csv")
    assert tremo_export(source, "-o", plain).returncode == 0
    assert tremo_export(source, "-o", kept, "--keep-missing").returncode == 0
    assert tremo_export(source, "-o", units, "--units-row").returncode == 0
    a, b = pandas.read_csv(plain), pandas.read_csv(kept)
    # The PGA and PGV rows have no PSV / PSA in the long form: markers there, NaN by default.
    pgv = a["motion"] == "PGV"
    assert a.loc[pgv, "psa_g"].isna().all()
    assert set(b.loc[pgv, "psa_g"]) <= set(MARKERS) and len(b.loc[pgv, "psa_g"]) > 0
    with_units = pandas.read_csv(units, skiprows=[1])
    pandas.testing.assert_frame_equal(with_units, a)
    second = next(row for k, row in enumerate(csv.reader(open(units))) if k == 1)
    assert second[a.columns.get_loc("psa_g")] == "g"
    assert second[a.columns.get_loc("distance_km")] == "km"


# name -> (output given, how it is made from the input, message)
REFUSALS = {
    "the output is the column file": ("f.csv", None, "an output may not replace an input"),
    "another spelling of it": ("sub/../f.csv", None, "an output may not replace an input"),
    "a hard link to it": ("linked.csv", "link", "an output may not replace an input"),
    "an extension of no format": ("out.txt", None, "must end in .csv or .nc"),
}


@pytest.mark.parametrize("name", REFUSALS)
def test_refusals_write_nothing(runs, tmp_path, name):
    output, how, message = REFUSALS[name]
    source = tmp_path / "f.csv"  # a column file under a name of the output format
    shutil.copy(runs["peaksweep_short"], source)
    (tmp_path / "sub").mkdir()
    if how == "link":
        os.link(source, tmp_path / output)
    before = {f: f.read_bytes() for f in tmp_path.iterdir() if f.is_file()}
    done = tremo_export(str(source), "-o", str(tmp_path / output))
    assert done.returncode == 2 and message in done.stderr, done.stderr
    assert done.stderr.startswith("tremo-export: ")
    assert {f: f.read_bytes() for f in tmp_path.iterdir() if f.is_file()} == before


def test_a_file_of_no_known_layout_is_refused(tmp_path):
    path = tmp_path / "other.col"
    path.write_text("a b c\n1 2 3\n")
    with pytest.raises(export.ExportError, match="matches no known layout"):
        export.export(str(path), str(tmp_path / "other.csv"))
    assert not (tmp_path / "other.csv").exists()
    assert [p.name for p in tmp_path.iterdir()] == ["other.col"]  # no temporary left
