"""model.fas, model.rv and model.td against the programs' column files, and the grid on threads.

A column file holds each float32 value rounded by its edit descriptor (ES10.3, F7.2, ...). The
module gives the float32 values themselves; the comparison writes each module value with the
decimals of the file's field (Python's correctly rounded formatting, not the suite's own
formatter) and asks for the very text of the file, value by value."""
import os

import numpy as np
import pytest

import tremo
from conftest import EXAMPLES, RECORDS_NSIMS

WNA = os.path.join(EXAMPLES, "wna.params")


def file_rows(path):
    """The data fields of a column file as texts, one list per line (read_columns' lines)."""
    t = tremo.read_columns(path)
    lines = [line.split() for line in open(path, encoding="latin-1").read().splitlines()]
    rows = [tokens for tokens in lines if tokens and _numeric(tokens)]
    assert len(rows) == len(t)
    return t, rows


def _numeric(tokens):
    try:
        [float(x) for x in tokens]
    except ValueError:
        return False
    return True


def as_written(value, token):
    """value written with the decimals of the field `token` (E or F form), as Fortran does."""
    if "E" in token or "e" in token:
        mantissa = token.upper().split("E")[0]
        decimals = len(mantissa.split(".")[1]) if "." in mantissa else 0
        return "%.*E" % (decimals, value)
    if "." in token:
        return "%.*f" % (len(token.split(".")[1]), value)
    return "%d" % value


def assert_written_equal(table, names, rows, order, program):
    """Every value of the module's table (rows taken in `order`) written as the file wrote it."""
    assert len(order) == len(rows)
    bad = []
    for line, (i, tokens) in enumerate(zip(order, rows), start=1):
        assert len(tokens) >= len(names)
        for name, token in zip(names, tokens):
            value = table[name][i]
            if as_written(value, token) != token and float(as_written(value, token)) != float(
                    token):
                bad.append("line %d %s: %s wrote %s, module %r" % (line, name, program, token,
                                                                   value))
    assert not bad, "\n".join(bad[:20]) + ("\n... %d in all" % len(bad))


def grid_order(loop_order, nt, nm, nr):
    """Grid rows (period, magnitude, distance) in the order a peaksweep run writes them."""
    at = lambda t, m, r: (t * nm + m) * nr + r  # noqa: E731
    if loop_order == "SKMRT":
        return [at(t, m, r) for m in range(nm) for r in range(nr) for t in range(nt)]
    if loop_order == "SKTRM":
        return [at(t, m, r) for t in range(nt) for r in range(nr) for m in range(nm)]
    return [at(t, m, r) for t in range(nt) for m in range(nm) for r in range(nr)]


def floats(text):
    return np.array(text.split(), dtype=np.float32)


# run name -> (loop order, periods, magnitudes, distances, keyword arguments of model.rv)
RV_RUNS = {
    "rv_for_td": ("SKMRT", "-1.0 0.0 0.05 0.07 0.1 0.15 0.2 0.3 0.5 0.7 1.0 1.5 2.0 3.0 5.0",
                  "5.5 6.5", "10.0 40.0", {}),
    "rv_grid": ("SKTMR", "0.05 -1.0 0.2 0.0 1.0 3.0 -2.0", "5.0 6.0 7.5", "2.0 20.0 150.0",
                dict(kappa=0.03, stress=60.0, depth=dict(
                    case_h4rjb2rrup=1, m1=4.0, h1=5.0, c1=1.5, c2=0.5, c3=0.0, m2=8.0,
                    h2=12.0))),
}
# The same grid with the programs' --peak-factor and --rv-integration.
RV_RUNS["rv_grid_clh"] = RV_RUNS["rv_grid"][:4] + (dict(RV_RUNS["rv_grid"][4],
                                                        peak_factor="clh"),)
RV_RUNS["rv_grid_dk85_accurate"] = RV_RUNS["rv_grid"][:4] + (dict(
    RV_RUNS["rv_grid"][4], peak_factor="dk85", integration="accurate"),)


@pytest.mark.parametrize("run", sorted(RV_RUNS))
def test_rv_equals_peaksweep(runs, core, run):
    order, per, mags, dists, kwargs = RV_RUNS[run]
    model = tremo.Model.read(WNA)
    per, mags, dists = floats(per), floats(mags), floats(dists)
    t = model.rv(magnitudes=mags, distances=dists, periods=per, damping=0.05, loop_order=order,
                 layout="programs", **kwargs)
    assert t.kind == "rv_long" and len(t) == len(per) * len(mags) * len(dists)
    written, rows = file_rows(runs[run])
    assert t.names[:46] == written.names
    assert_written_equal(t, written.names, rows, grid_order(order, len(per), len(mags),
                                                            len(dists)), "peaksweep")
    assert t.names[12] == written.names[12]  # the method's label, as the program writes it
    np.testing.assert_array_equal(t["dur_ex"], t["DurEx"])
    np.testing.assert_array_equal(t["dur_rms"], t["DurRMS"])
    pytest.importorskip("pandas")
    frame = t.to_pandas()
    assert list(frame.columns) == list(t.names) and frame.attrs["kind"] == "rv_long"


def test_fas_equals_specsweep(runs, core):
    model = tremo.Model.read(WNA)
    f = floats("0.1 0.5 1.0 2.0 10.0 33.3 50.0")
    t = model.fas(magnitudes=[5.0, 6.0, 7.0], distances=[5.0, 20.0, 80.0], freqs=f,
                  layout="programs",
                  depth=dict(case_h4rjb2rrup=1, m1=5.0, h1=5.0, c1=1.0, m2=7.0, h2=7.0))
    written, rows = file_rows(runs["fas_list"])
    assert t.kind == "fas" and t.names == written.names
    assert_written_equal(t, written.names, rows, range(len(rows)), "specsweep")


def test_td_equals_tracesweep(runs, core):
    model = tremo.Model.read(WNA, td=True)
    per = floats("0.1 0.3 1.0 3.0")
    run = model.td(magnitudes=[5.5, 6.5], distances=[10.0, 40.0], periods=per)
    written, rows = file_rows(runs["tracesweep"])
    assert run.table.kind == "td_long" and run.table.names == written.names
    assert_written_equal(run.table, written.names, rows, range(len(rows)), "tracesweep")
    # SD_sims.out holds the simulations of the last case.
    sims, sim_rows = file_rows(runs["sd_sims"])
    assert run.sd.shape == (4, model.nsims, 4)
    names = sims.names[1:]
    sd = {name: run.sd[-1][:, j] for j, name in enumerate(names)}
    sd["isim"] = np.arange(1, model.nsims + 1)
    assert_written_equal(sd, sims.names, sim_rows, range(len(sim_rows)), "tracesweep")
    np.testing.assert_array_equal(run.cases["M"], np.float32([5.5, 5.5, 6.5, 6.5]))


def test_grid_on_threads_equals_serial(core):
    model = tremo.Model.read(WNA)
    per = np.r_[-1.0, 0.0, np.geomspace(0.02, 5.0, 10)]
    mags, dists = np.linspace(4.5, 7.5, 7), np.geomspace(1.0, 200.0, 9)
    for order in ("SKTMR", "SKMRT"):
        grid = dict(magnitudes=mags, distances=dists, periods=per, loop_order=order,
                    layout="programs")
        one = model.rv(threads=1, **grid)
        many = model.rv(threads=max(4, os.cpu_count() or 1), **grid)
        assert one.tobytes() == many.tobytes()
    # The grid equals its cases evaluated one call at a time in loop order, each call started
    # where the loop order would have left it: here, the oscillator rows, which carry nothing.
    single = model.rv(magnitudes=mags[3:4], distances=dists[4:5], periods=per[2:3],
                      layout="programs")
    row = np.ravel_multi_index((2, 3, 4), (len(per), len(mags), len(dists)))
    assert one[row:row + 1].tobytes() == single.tobytes()


def test_duration_rms_sets_the_rms_motion(core):
    """y_rms = sqrt(m0 / Trms) with the imposed Trms, and the peak is its factor times y_rms;
    the excitation duration, the moments and the peak factor's counts stay as they were."""
    model = tremo.Model.read(WNA)
    per, mags, dists = [0.0, 0.1, 1.0, 4.0], [5.0, 7.0], [10.0, 100.0]
    grid = dict(magnitudes=mags, distances=dists, periods=per, layout="programs")
    base = model.rv(**grid)
    trms = np.float32(2.5) * base["dur_ex"].reshape(4, 2, 2)
    trms[1, 0, 0] = np.nan  # this case keeps the model's rule
    t = model.rv(duration_rms=trms, **grid)
    osc = t["T"] > 0
    kept = np.zeros(len(t), bool)
    kept[np.ravel_multi_index((1, 0, 0), (4, 2, 2))] = True
    imposed = osc & ~kept
    np.testing.assert_array_equal(t["dur_rms"][imposed], trms.ravel()[imposed])
    np.testing.assert_array_equal(t["dur_rms"][~imposed], base["dur_rms"][~imposed])
    for name in ("dur_ex", "amom0", "anz"):
        np.testing.assert_array_equal(t[name], base[name])
    y = np.sqrt(t["amom0"].astype(np.float64) / t["dur_rms"])
    np.testing.assert_allclose(t["y_rms"], y, rtol=1e-6)
    assert np.all(t["avib_used"][imposed] == 1.0)
    np.testing.assert_allclose(t["psv(cgs)_V76(useDK80eq2)"][osc],
                               t["R2PF:V76(useDK80eq2)"][osc] * t["y_rms"][osc], rtol=1e-6)
    # broadcasting: one duration for every case
    one = model.rv(duration_rms=3.0, **grid)
    assert np.all(one["dur_rms"][osc] == np.float32(3.0))
    with pytest.raises(ValueError, match="broadcast"):
        model.rv(duration_rms=np.ones((3, 2, 2)), **grid)


def _rv(**kw):
    grid = dict(magnitudes=6.0, distances=10.0, periods=[1.0])
    grid.update(kw)
    return lambda m: m.rv(**grid)


@pytest.mark.parametrize("call, error, match", [
    (_rv(periods=[-4.0]), ValueError, r"periods must be oscillator periods > 0 s.*got -4.0"),
    (_rv(loop_order="XYZ"), ValueError, "loop_order"),
    (_rv(magnitudes=[]), ValueError, "magnitudes must hold at least one value"),
    (_rv(magnitudes=[6.0, 7.0], distances=[10.0, 20.0], stress=-5.0, threads=4), ValueError,
     "stress must be > 0 bars; got -5.0"),
    (_rv(periods=[[1.0]]), ValueError, "periods must be a number or a one-dimensional"),
    (lambda m: m.fas(magnitudes=6.0, distances=10.0, freqs=[1.0],
                     depth=dict(case_h4rjb2rrup=5)), "TremoError", "case_h4rjb2rrup"),
    (lambda m: m.fas(magnitudes=6.0, distances=10.0, freqs=[1.0], depth=dict(h9=1.0)),
     TypeError, "h9"),
    (lambda m: m.replace(numsource=3).rv(magnitudes=6.0, distances=10.0, periods=1.0,
                                         stress=50.0),
     "TremoError", r"^Cannot specify stress for source number 3\.$"),
    (lambda m: m.td(magnitudes=6.0, distances=10.0), ValueError, "td=True"),
    (lambda m: m.rv([1.0], [6.0], [10.0]), TypeError, "positional"),
])
def test_errors_raise(core, call, error, match):
    model = tremo.Model.read(WNA)
    if error == "TremoError":
        error = tremo.TremoError
    with pytest.raises(error, match=match):
        call(model)


def test_td_records(core):
    """The records are the series the simulations measure: their peak is the PGA of the row,
    and their response at a period is the displacement in sd."""
    model = tremo.Model.read(WNA, td=True)
    case = dict(magnitudes=6.0, distances=[20.0], periods=[0.2, 1.0], nsims=3)
    run = model.td(seed=7.0, records=True, **case)
    assert len(run.records) == 1 and run.records[0].shape == (3, run.npts[0])
    acc = run.records[0]
    pga = np.abs(acc).max(axis=1)
    pga_row = run.table[run.table["T"] == 0.0]
    np.testing.assert_allclose(pga_row["psa(cgs)"], pga.mean(), rtol=1e-6)
    sd = tremo.response_sd(acc[1], run.dt, [0.2, 1.0], 0.05)
    np.testing.assert_array_equal(sd, run.sd[0, 1])
    again = model.td(seed=7.0, records=True, **case)
    assert again.records[0].tobytes() == acc.tobytes()
    other = model.td(seed=8.0, records=True, **case)
    assert other.records[0].tobytes() != acc.tobytes()


def test_record_files_load_with_numpy(runs, core, tmp_path):
    """Record files hold the float32 series exactly, with the case in their header."""
    model = tremo.Model.read(WNA, td=True)
    run = model.td(magnitudes=[5.5, 6.5], distances=40.0, periods=[1.0], nsims=2, seed=11.0,
                   records=True)
    paths = run.write_records(tmp_path / "recs")
    assert [os.path.basename(p) for p in paths] == [
        "case0001_sim0001.txt", "case0001_sim0002.txt", "case0002_sim0001.txt",
        "case0002_sim0002.txt"]
    for k, path in enumerate(paths):
        case, sim = divmod(k, 2)
        data = np.loadtxt(path)
        assert data.shape == (run.npts[case], 2)
        assert data[:, 1].astype(np.float32).tobytes() == run.records[case][sim].tobytes()
        np.testing.assert_allclose(data[:, 0], np.arange(run.npts[case]) * 0.005, atol=1e-9)
        rec = tremo.read_record(path)
        assert rec.acc.tobytes() == run.records[case][sim].tobytes() and rec.dt == run.dt
        h = rec.header
        assert (h["M"], h["Rjb"], h["stress"], h["kappa"], h["seed"]) == (
            [5.5, 6.5][case], 40, 100, 0.04, 11)
        assert h["simulation"] == "%d of 2" % (sim + 1) and h["units"] == "cm/s^2"


def test_tracesweep_records_equal_the_module_records(runs, core, tmp_path):
    """tracesweep --records: one file per simulation, loaded by numpy, each the module's series
    of the same case; the module writes the very same files."""
    model = tremo.Model.read(runs["records_params"], td=True)
    run = model.td(magnitudes=[5.5, 6.5], distances=[10.0, 40.0],
                   periods=[0.1, 0.3, 1.0, 3.0], records=True)
    assert run.nsims == RECORDS_NSIMS
    names = sorted(os.listdir(runs["records"]))
    assert names == ["case%04d_sim%04d.txt" % (c, s) for c in range(1, 5)
                     for s in range(1, RECORDS_NSIMS + 1)]
    written = run.write_records(tmp_path / "module")
    for k, (name, path) in enumerate(zip(names, written)):
        case, sim = divmod(k, RECORDS_NSIMS)
        data = np.loadtxt(os.path.join(runs["records"], name))
        assert data[:, 1].astype(np.float32).tobytes() == run.records[case][sim].tobytes()
        assert open(os.path.join(runs["records"], name)).read() == open(path).read()
