"""tremo.read_columns on the column file of every program, long and short forms."""
import math

import numpy as np
import pytest

import tremo

# run -> (kind, tag, head lines above the data, rows). The rows follow from the control files:
PGV_PGA = 2
CASES = {
    "peaksweep": ("rv_long", "_wna", 3, 6 * 5 * (21 + PGV_PGA)),    # 6 M, 5 Rjb, 21 periods
    "peaksweep_short": ("rv_short", "_a b", 3, 2 * 2 * (21 + PGV_PGA)),
    "peakpairs": ("rv_long", "_wna", 3, 12 * 2 * 2 * (11 + PGV_PGA)),  # 12 pairs, 2 S, 2 k0
    "qdraw": ("qdraw_short", "_qdr", 3, 36 * 4 * 3 * 3),             # 36 samples, 4 T, 3 M, 3 R
    "qdraw_long": ("qdraw_long", "____", 3, 3 * 4 * 3 * 3),
    "tracesweep": ("td_long", "_wna", 3, 2 * 2 * (4 + PGV_PGA)),      # 2 M, 2 Rjb, 4 periods
    "tracesweep_short": ("td_short", "__ab", 3, 2 * 2 * (4 + PGV_PGA)),
    "rv_for_td": ("rv_long", "_wna", 3, 2 * 2 * 15),
    "specsweep": ("fas", "_wna", 3, 50 * 3 * 3),                      # 50 f, 3 M, 3 Rjb
    "sweepcompare": ("compare", None, 3, 8),
    "sitecurve": ("sitecurve", None, 6, 25),
    "sd_sims": ("sd_sims", None, 1, 200),                             # nsims of wna.params
    "compare_input": ("rv_short", "____", 3, 8),
}


def test_every_column_file_by_its_names(runs):
    for run, (kind, tag, head, nrows) in CASES.items():
        path = runs[run]
        t = tremo.read_columns(path)
        lines = open(path).read().splitlines()
        assert (t.kind, t.tag, len(t), t.path) == (kind, tag, nrows, path), run
        assert t.preamble == tuple(lines[:head - 1]), run
        if kind != "sd_sims":
            assert t.names == tremo.KINDS[kind].names, run
        assert run in ("peaksweep_short",) or t.labels == tuple(lines[head - 1].split()), run
        for name, label in zip(t.names, t.labels):
            assert label in (name, name + ":" + (tag or "")), (run, label)
        # Every value equals the number written in the file (numpy's own text reader).
        text = np.loadtxt(path, skiprows=head, ndmin=2)
        assert text.shape == (nrows, len(t.names)), run
        for k, name in enumerate(t.names):
            assert np.array_equal(np.asarray(t[name], dtype=float), text[:, k]), (run, name)


def test_tagged_and_untagged_labels(runs):
    rv = tremo.read_columns(runs["peaksweep"])
    assert rv.labels[1:3] == ("T:_wna", "F:_wna") and rv.names[1:3] == ("T", "F")
    assert "R2PF:V76(useDK80eq2)" in rv.names and "DurSource" in rv.names
    td = tremo.read_columns(runs["tracesweep"])
    assert td.labels[12] == "psa(cgs):_wna" and td.names[12] == "psa(cgs)"
    short = tremo.read_columns(runs["peaksweep_short"])
    assert short.labels[1] == "T:_a b" and short.names == tremo.KINDS["rv_short"].names


def test_case_values_and_integer_columns(runs):
    t = tremo.read_columns(runs["peaksweep"])
    assert t.dtype["numsource"] == np.int64 and t.dtype["na_V76(useDK80eq2)"] == np.int64
    assert sorted(set(t["M"])) == [4.0, 5.0, 6.0, 6.5, 7.0, 8.0]
    assert sorted(set(t["Rjb"])) == [1.0, 10.0, 30.0, 100.0, 200.0]
    periods = np.unique(t["T"][t["T"] > 0])
    assert len(periods) == 21 and periods[0] == 0.01 and periods[-1] == 10.0
    assert (t["T"] == -1).sum() == (t["T"] == 0).sum() == 30
    # A table of rows is a Table, a column a plain array.
    rows = t[t["M"] == 6.0]
    assert isinstance(rows, tremo.Table) and rows.kind == "rv_long" and len(rows) == 5 * 23
    assert type(t["M"]) is np.ndarray


def test_missing_markers_kept_or_made_nan(runs):
    kept = tremo.read_columns(runs["peaksweep"])
    nan = tremo.read_columns(runs["peaksweep"], nan_missing=True)
    pga, pgv = kept["T"] == 0, kept["T"] == -1
    # A PGA row holds -999.9 in psv and sd and -999.00 in Q; a PGV row -999.9 in psa (cgs) and
    # in psa (g), the unit of g having no PGV.
    assert (kept["psv(cgs)_V76(useDK80eq2)"][pga] == -999.9).all()
    assert (kept["Q"][pga | pgv] == -999.0).all()
    assert (kept["psa(g)_V76(useDK80eq2)"][pgv] == -999.9).all()
    for name in ("psv(cgs)_V76(useDK80eq2)", "sd(cgs)_V76(useDK80eq2)", "Q"):
        assert np.isnan(nan[name][pga]).all(), name
    assert np.isnan(nan["psa(g)_V76(useDK80eq2)"][pgv]).all()
    # The case columns keep their codes (T = -1 for PGV, F = 999.99 for PGA) and the rest
    # is unchanged.
    assert (nan["T"] == kept["T"]).all() and (nan["F"][pga] == 999.99).all()
    values = kept["gmim_V76(useDK80eq2)(g)"]
    assert np.array_equal(nan["gmim_V76(useDK80eq2)(g)"], values) and (values > 0).all()
    cmp = tremo.read_columns(runs["sweepcompare"], nan_missing=True)
    assert not np.isnan(cmp["f1/f2"]).any()


def test_to_pandas(runs):
    pandas = pytest.importorskip("pandas")
    t = tremo.read_columns(runs["tracesweep"])
    frame = t.to_pandas()
    assert isinstance(frame, pandas.DataFrame) and tuple(frame.columns) == t.names
    assert frame.attrs["kind"] == "td_long" and frame.attrs["tag"] == "_wna"
    assert np.array_equal(frame["psa(g)"].to_numpy(), t["psa(g)"])
    direct = tremo.read_columns(runs["tracesweep"], pandas=True)
    assert direct.equals(frame)


def test_odd_files(tmp_path, runs):
    lines = open(runs["tracesweep"]).read().splitlines()
    # A field too wide for its layout is written as asterisks: NaN in a float column.
    fields = lines[3].split()
    fields[12] = "**********"
    (tmp_path / "wide.col").write_text("\n".join(lines[:3] + [" ".join(fields)] + lines[4:]))
    wide = tremo.read_columns(tmp_path / "wide.col")
    assert math.isnan(wide["psa(cgs)"][0]) and wide["psa(cgs)"][1] == float(lines[4].split()[12])
    # A header of no known layout still gives a table, by its labels.
    (tmp_path / "other.txt").write_text("! made by hand\n  x  y:abcd  y:abcd\n 1 2 3\n 4 5 6\n")
    other = tremo.read_columns(tmp_path / "other.txt")
    assert other.kind == "unknown" and other.names == ("x", "y:abcd", "y:abcd_2")
    assert other["x"].tolist() == [1, 4] and other.preamble == ("! made by hand",)
    # A line short of values names the file and the line.
    cut = lines[4][:40]
    (tmp_path / "short.col").write_text("\n".join(lines[:4] + [cut]))
    message = r"short\.col, line 5: %d values where the header has 38" % len(cut.split())
    with pytest.raises(ValueError, match=message):
        tremo.read_columns(tmp_path / "short.col")
    # Only the head: no rows, the columns of the layout.
    (tmp_path / "empty.col").write_text("\n".join(lines[:3]) + "\n")
    empty = tremo.read_columns(tmp_path / "empty.col")
    assert (empty.kind, len(empty), empty.dtype["numsource"]) == ("td_long", 0, np.int64)


def test_plain_names_and_the_files_of_another_method(runs):
    """plain_names: the names of the package's DataFrames over the file's values; a file of
    --peak-factor clh (labels naming CLH56) is read as the long layout it is, markers and all."""
    plain = tremo.read_columns(runs["rv_grid"], nan_missing=True, plain_names=True)
    named = tremo.read_columns(runs["rv_grid"], nan_missing=True)
    assert plain.names[:4] == ("damping", "period_s", "frequency_hz", "magnitude")
    assert "psa_g" in plain.names and "peak_factor_clh" in plain.names
    np.testing.assert_array_equal(plain["psa_g"], named["psa(g)_V76(useDK80eq2)"])
    assert plain.labels == named.labels and plain.kind == "rv_long"
    clh = tremo.read_columns(runs["rv_grid_clh"], nan_missing=True)
    assert clh.kind == "rv_long" and clh.method == "CLH56" and named.method == "V76(useDK80eq2)"
    assert "psa(g)_CLH56" in clh.names and clh["na_CLH56"].dtype == np.int64
    pgv = clh["T"] == -1.0
    assert np.isnan(clh["psa(g)_CLH56"][pgv]).all()  # the PGV rows' marker
    accurate = tremo.read_columns(runs["rv_grid_dk85_accurate"], plain_names=True)
    assert accurate.method == "DK85_accurate" and "peak_factor" in accurate.names
