"""tremo-trmsfit: the duration-equation fit, the bracketed root, the Trms4osc writer against the
programs' reader, params copies, the control file and a small calibration end to end."""
import math
import os
import shutil
import subprocess

import numpy as np
import pytest

from conftest import BUILD, EXAMPLES, run_program

from tremo import trmsfit
from tremo.columns import read_columns

WNA = os.path.join(EXAMPLES, "wna.params")
X = np.geomspace(0.005, 20.0, 30)


def cubic_correction(x, damp):
    """Drms/Dex of the cubic oscillator correction, by its own definition: Dex + To g^3/(g^3 +
    1/3) with To = T/(2 pi damp) and g = Dex/T, divided by Dex."""
    g = 1.0 / x
    return 1.0 + (x / (2 * math.pi * damp)) * g ** 3 / (g ** 3 + 1.0 / 3.0)


def test_the_equation_holds_the_cubic_correction_and_its_limits():
    ratio = trmsfit.duration_ratio(X, 0.05, trmsfit.CUBIC_CORRECTION)
    np.testing.assert_allclose(ratio, cubic_correction(X, 0.05), rtol=1e-12)
    # c2 = c4 = 0: the ratio is c1 everywhere; x -> 0 gives c1 + c2 when c4 = 0.
    np.testing.assert_allclose(trmsfit.duration_ratio(X, 0.05, (1.3, 0, 1, 0, 1, 1, 1)), 1.3)
    assert trmsfit.duration_ratio([1e-9], 0.05, (1.2, -0.3, 1, 0, 1, 1, 1))[0] == \
        pytest.approx(0.9, rel=1e-8)


@pytest.mark.parametrize("c", [
    (1.0, 0.0, 1.0, 1.0, 1.0 / 3.0, 3.0, 1.0),
    (1.2, -0.25, 1.5, 0.8, 0.3, 2.5, 1.2),
    (1.05, -0.15, 1.2, 0.7, 0.18, 2.0, 1.3),
])
def test_fit_recovers_known_coefficients(c):
    damp = 0.05
    exact = trmsfit.duration_ratio(X, damp, c)
    fit = trmsfit.fit_duration_ratio(X, exact, damp)
    np.testing.assert_allclose(fit.c, c, rtol=1e-4, atol=1e-6)
    assert fit.rms < 1e-8 and fit.npoints == X.size
    # With 1 % scatter (log-normal) the curve comes back within 3 %, the residual near 1 %.
    noisy = exact * np.exp(np.random.default_rng(7).normal(0.0, 0.01, X.size))
    fit = trmsfit.fit_duration_ratio(X, noisy, damp)
    np.testing.assert_allclose(trmsfit.duration_ratio(X, damp, fit.c), exact, rtol=0.03)
    assert 0.002 < fit.rms < 0.006
    assert all(lo <= v <= hi for v, lo, hi in zip(fit.c, trmsfit.LOWER, trmsfit.UPPER))


def test_fit_failures():
    exact = trmsfit.duration_ratio(X, 0.05, trmsfit.CUBIC_CORRECTION)
    with pytest.raises(trmsfit.FitFailure, match="7 usable points, at least 8"):
        trmsfit.fit_duration_ratio(X[:7], exact[:7], 0.05)
    # Points that are not positive and finite do not count.
    bad = exact.copy()
    bad[:23] = np.nan
    with pytest.raises(trmsfit.FitFailure, match="7 usable points"):
        trmsfit.fit_duration_ratio(X, bad, 0.05)
    # Scatter no curve of the equation follows: refused by the residual limit.
    wild = exact * np.where(np.arange(X.size) % 2 == 0, 3.0, 1.0 / 3.0)
    with pytest.raises(trmsfit.FitFailure, match="rms residual .* exceeds 0.05"):
        trmsfit.fit_duration_ratio(X, wild, 0.05)
    # A failed point is written as "no coefficients": c1 = c2 = 0 (and the other five 0).
    point = trmsfit.PointResult(6.0, 10.0)
    point.c8, point.c9 = 1.1, 0.9
    assert point.coefficients == [0.0] * 7 + [1.1, 0.9]


def test_root_is_the_closed_form_of_the_rv_peak():
    # y = pf sqrt(m0/D): the duration that gives the target is m0 (pf/target)^2.
    pf, m0 = 2.7, 40.0

    def peak(d):
        return pf * math.sqrt(m0 / d)

    for target in (0.5, 3.0, 25.0):
        d = trmsfit.rms_duration_root(peak, target, 0.01, 1e4)
        assert d == pytest.approx(m0 * (pf / target) ** 2, rel=1e-6)


@pytest.mark.parametrize("target, lower, upper, peak, message", [
    (100.0, 1.0, 10.0, None, "TD value 100 is above the RV peak .* at the shortest rms duration"),
    (0.01, 1.0, 10.0, None, "TD value 0.01 is below the RV peak .* at the longest rms duration"),
    (0.0, 1.0, 10.0, None, "is not a positive number"),
    (float("nan"), 1.0, 10.0, None, "is not a positive number"),
    (1.0, 10.0, 1.0, None, "is not 0 < lower < upper"),
    (1.0, 0.0, 10.0, None, "is not 0 < lower < upper"),
    (1.0, 1.0, 10.0, lambda d: float("nan") if d > 5 else 1.0 / d, "peak at the upper end"),
    (1.0, 1.0, 10.0, lambda d: -1.0, "peak at the lower end"),
])
def test_root_bracketing_failures(target, lower, upper, peak, message):
    peak = peak or (lambda d: 3.0 / math.sqrt(d))
    with pytest.raises(trmsfit.BracketError, match=message):
        trmsfit.rms_duration_root(peak, target, lower, upper)


def _table(nm, nr, seed):
    rng = np.random.default_rng(seed)
    mags = np.round(np.linspace(4.0, 8.0, nm) + 0.0123, 4)
    dists = np.geomspace(1.7, 300.0, nr)
    # Coefficients the reader takes: c1 above 0, c2 of either sign, exponents (c3, c6, c7)
    # within +-100, c4, c5 and the ratios c8, c9 not below 0.
    coef = rng.uniform(0.001, 3.0, (nm, nr, 9)) * 10.0 ** rng.integers(-3, 2, (nm, nr, 9))
    coef[:, :, 1] *= rng.choice([-1.0, 1.0], (nm, nr))
    coef[0, 0, :2] = 0.0  # a point without coefficients
    return mags, dists, coef


@pytest.mark.parametrize("nm, nr", [(3, 3), (13, 15), (2, 2)])
def test_writer_against_the_programs_reader(tmp_path, core, nm, nr):
    mags, dists, coef = _table(nm, nr, nm * 100 + nr)
    table = str(tmp_path / "fitted.txt")
    trmsfit.write_trms4osc(table, mags, dists, coef, ("made by a test", "second line"),
                           notes=["a note below the table", "1 2 3 4 5 6 7 8 9 10 11"])
    model = trmsfit.rv_recipe(WNA, 3, trms4osc_file=table).build()
    f32 = np.float32
    for group in ("kw12wna_pars", "kw12ena_pars"):
        t = getattr(model, group)
        assert (t["nm4kw12osc"], t["nr4kw12osc"]) == (nm, nr)
        np.testing.assert_array_equal(t["m4kw12osc"], mags.astype(f32))
        # The reader keeps log10 of the distance it read, rounded to float32.
        np.testing.assert_array_equal(
            t["logr4kw12osc"], np.log10(dists.astype(f32).astype(np.float64)).astype(f32))
        for k in range(9):
            np.testing.assert_array_equal(t["c%d_kw12osc" % (k + 1)], coef[:, :, k].astype(f32))
    # The plain-text reader of the tool agrees.
    m2, d2, c2 = trmsfit.read_trms4osc_text(table)
    np.testing.assert_array_equal(c2, coef.astype(f32))
    np.testing.assert_array_equal(m2, mags.astype(f32))


def test_writer_refuses_tables_the_reader_cannot_hold(tmp_path):
    path = str(tmp_path / "t.txt")
    with pytest.raises(ValueError, match="1..13 magnitudes and 1..15 distances"):
        trmsfit.write_trms4osc(path, np.arange(14.0), [10.0], np.zeros((14, 1, 9)))
    with pytest.raises(ValueError, match="ascending"):
        trmsfit.write_trms4osc(path, [6.0, 5.0], [10.0], np.zeros((2, 1, 9)))
    with pytest.raises(ValueError, match="shape"):
        trmsfit.write_trms4osc(path, [5.0, 6.0], [10.0], np.zeros((1, 2, 9)))


def test_a_case_at_its_effective_distance_is_the_case_itself(core):
    """The calibration evaluates a case at Rps with the finite-fault factor off: the same PSA as
    the params file's model at the Rjb whose Rps that is, Rps = sqrt(Rjb^2 + h^2) with
    log10 h = -0.405 + 0.235 M (the example's factor), to the accuracy of the adaptive moment
    integrals (which take other steps for another distance)."""
    model = core.Model.read(WNA)
    at_rps = trmsfit.rv_recipe(WNA, int(model.osc_crrctn)).build()
    assert (at_rps.iflag_f_ff, model.iflag_f_ff) == (0, 1)
    periods = [-1.0, 0.0, 0.1, 1.0, 5.0]
    for m, rjb in ((5.0, 2.0), (6.5, 30.0), (8.0, 150.0)):
        rps = math.hypot(rjb, 10.0 ** (-0.405 + 0.235 * m))
        original = model.rv(magnitudes=[m], distances=[rjb], periods=periods, layout="programs")
        moved = at_rps.rv(magnitudes=[m], distances=[rps], periods=periods, layout="programs")
        np.testing.assert_allclose(moved[trmsfit.RV_GMIM], original[trmsfit.RV_GMIM],
                                   rtol=3e-4)


def test_control_file(tmp_path):
    good = tmp_path / "fit.ctl"
    good.write_text("# a calibration\nparams wna.params   # the model\nmagnitudes 5 6.5 8\n"
                    "distances 5, 30, 150\nperiods log 9 0.01 10\nnsims 50\n")
    s = trmsfit.read_control(str(good))
    assert s["params"] == str(tmp_path / "wna.params")
    assert s["magnitudes"] == [5.0, 6.5, 8.0] and s["distances"] == [5.0, 30.0, 150.0]
    assert len(s["periods"]) == 9 and s["periods"][0] == 0.01 and s["periods"][-1] == 10.0
    assert (s["nsims"], s["seed"], s["damping"]) == (50, None, 0.05)
    base = "params wna.params\nmagnitudes 5 6\ndistances 10 20\nperiods log 9 0.01 10\n"
    for text, message in [
        (base + "kappa 0.04\n", "line 5: unknown setting 'kappa'"),
        (base + "nsims many\n", "line 5: expected a number of simulations"),
        (base + "magnitudes 5\n", "line 5: magnitudes is already set on line 2"),
        (base.replace("magnitudes 5 6", "magnitudes 6 5"), "ascending magnitudes"),
        (base.replace("periods log 9 0.01 10", "periods 0.1 0.2"), "at least 8 periods"),
        (base.replace("distances 10 20\n", ""), "the setting distances is missing"),
        (base + "damping\n", "line 5: damping needs a value"),
    ]:
        bad = tmp_path / "bad.ctl"
        bad.write_text(text)
        with pytest.raises(trmsfit.ControlError, match=message) as error:
            trmsfit.read_control(str(bad))
        assert str(bad) in str(error.value)


def test_small_calibration_end_to_end(tmp_path, core):
    """A 2 x 2 grid with few simulations: the table is read back by the reader and RV with it is
    within a few percent of the TD means fitted on at every period, PGA and PGV equal by
    construction; the check on fresh simulations divides the same RV by the means of a direct
    time-domain run from the check seed."""
    if not trmsfit.module_engine_available():
        pytest.skip("this build of the package has no Model.rv and Model.td")
    shutil.copy(WNA, tmp_path / "wna.params")
    (tmp_path / "fit.ctl").write_text(
        "params wna.params\nmagnitudes 5.5 6.5\ndistances 10 40\nperiods log 12 0.02 10\n"
        "nsims 40\nseed 321\ncheck_seed 77\noutput fit.txt\n")
    s = trmsfit.read_control(str(tmp_path / "fit.ctl"))
    points, table = trmsfit.calibrate(s, jobs=2, progress=None)
    assert table == str(tmp_path / "fit.txt")
    td_model = core.Model.read(str(tmp_path / "wna.params"), td=True).replace(iflag_f_ff=0)
    for row in points:
        for p in row:
            assert p.fit is not None and not p.root_failures
            psa3, pga3, pgv3 = trmsfit.rv_td_ratios(p)[3]
            assert np.all(np.abs(psa3 - 1) < 0.06), psa3
            assert pga3 == pytest.approx(1.0, abs=2e-3) and pgv3 == pytest.approx(1.0, abs=2e-3)
            fresh = td_model.td(magnitudes=[p.m], distances=[p.r], periods=p.periods, nsims=40,
                                seed=77.0, damping=0.05)
            t = fresh.table
            np.testing.assert_array_equal(p.fresh_td[0], t["gmim(cgs)"][t["T"] > 0])
            fresh3 = trmsfit.rv_td_ratios(p, fresh=True)[3][0]
            np.testing.assert_allclose(fresh3 * np.array(p.fresh_td[0]), np.array(p.rv[3][0]))
    text, png = trmsfit.write_report(str(tmp_path / "rep"), points, s, table)
    report = open(text).read()
    assert "osc_crrctn 3 (fitted table)" in report and os.path.getsize(png) > 1000
    assert "fitted on (seed 321): an in-sample check" in report
    assert "against fresh simulations (seed 77), not used in the fit" in report
    # The file's first two lines say how it was made.
    head = open(table).read().splitlines()[:2]
    assert "40 simulations per case, seed 321" in head[0] and "2 M (5.5-6.5)" in head[1]


def trmsfit_tool(*args, cwd=None):
    tool = os.path.join(BUILD, "tremo-trmsfit")
    if not os.path.exists(tool):
        pytest.skip("tremo-trmsfit is not in " + BUILD)
    return subprocess.run([tool, *args], capture_output=True, text=True, cwd=cwd, timeout=120)


def test_command_line_stops_with_one_message(tmp_path):
    (tmp_path / "bad.ctl").write_text("params wna.params\n")
    done = trmsfit_tool(str(tmp_path / "bad.ctl"))
    assert done.returncode == 1
    assert done.stderr.startswith("tremo-trmsfit: ") and "magnitudes is missing" in done.stderr


def test_version_of_the_python_commands(core):
    for tool in ("tremo-trmsfit", "tremo-plot", "tremo-export"):
        path = os.path.join(BUILD, tool)
        if not os.path.exists(path):
            pytest.skip(tool + " is not in " + BUILD)
        done = subprocess.run([path, "--version"], capture_output=True, text=True, timeout=60)
        assert done.returncode == 0, done.stderr
        assert done.stdout == "%s, TREMO version %s\n" % (tool, core.__version__)


GRID = "magnitudes 5 6\ndistances 10 20\nperiods log 9 0.02 5\nnsims 2\n"


# name -> (control file text, options, the text of the refusal)
REFUSED = {
    "output is the params file": ("params wna.params\noutput wna.params\n", [],
                                  'table "%s/wna.params" is the params file'),
    "output is the control file": ("params wna.params\noutput fit.ctl\n", [],
                                   'table "%s/fit.ctl" is the control file'),
    "-o names the params file": ("params wna.params\n", ["-o", "wna.params"],
                                 'table "%s/wna.params" is the params file'),
    "-o, another spelling": ("params wna.params\n", ["-o", "sub/../fit.ctl"],
                             'table "%s/fit.ctl" is the control file'),
    "a hard link to the params file": ("params wna.params\noutput linked.txt\n", [],
                                       'table "%s/linked.txt" is the params file'),
    "report over the control file": ("params wna.params\noutput t.txt\nreport fit\n", [],
                                     'report "%s/fit.ctl"'),
    "report over the table": ("params wna.params\noutput rep.png\nreport rep\n", [],
                              'report "%s/rep.png" is the table'),
    "output is a table the params file reads": (
        "params osc3.params\noutput trms4osc_wna_fit.txt\n", [],
        'is the WNA Trms4osc file of the params file'),
}


@pytest.mark.parametrize("name", REFUSED)
def test_no_output_replaces_an_input(tmp_path, core, name):
    """Refused before anything is written: every file of the folder keeps its bytes and no new
    file appears."""
    text, options, message = REFUSED[name]
    shutil.copy(WNA, tmp_path / "wna.params")
    shutil.copy(os.path.join(EXAMPLES, "trms4osc_wna_fit.txt"), tmp_path)
    (tmp_path / "osc3.params").write_text(
        open(os.path.join(EXAMPLES, "wna_osc3.params")).read())
    (tmp_path / "sub").mkdir()
    os.link(tmp_path / "wna.params", tmp_path / "linked.txt")
    ctl = "fit.ctl" if name != "report over the control file" else "fit.txt"
    (tmp_path / ctl).write_text(text + GRID)
    before = {f: f.read_bytes() for f in tmp_path.iterdir() if f.is_file()}
    done = trmsfit_tool(ctl, *options, cwd=tmp_path)
    assert done.returncode == 1, done.stdout + done.stderr
    assert "an output may not replace an input" in done.stderr or "share one file" in \
        done.stderr, done.stderr
    folder = os.path.realpath(tmp_path)
    assert (message % folder if "%s" in message else message).replace(
        "fit.ctl", ctl) in done.stderr, done.stderr
    after = {f: f.read_bytes() for f in tmp_path.iterdir() if f.is_file()}
    assert after == before


def test_rv_peak_with_imposed_duration_is_the_scaled_peak(core):
    """The RV peak with an imposed rms duration D (Model.rv with duration_rms) is the osc_crrctn 1
    peak times sqrt(D1/D): the peak factor does not depend on the rms duration. Checked where the
    package evaluates the model itself."""
    if not trmsfit.module_engine_available():
        pytest.skip("this build of the package has no Model.rv with duration_rms")
    recipe = trmsfit.rv_recipe(WNA, 1)
    periods, mags, dists = [0.05, 0.3, 2.0, 10.0], [5.0, 7.0], [10.0, 100.0]
    base = recipe.build().rv(magnitudes=mags, distances=dists, periods=periods, damping=0.05,
                             layout="programs")
    engine = trmsfit.ModuleRvPeak(recipe)
    for row in base:
        d1 = float(row["dur_rms"])
        for factor in (0.3, 1.0, 4.0):
            expected = float(row[trmsfit.RV_GMIM]) * math.sqrt(1.0 / factor)
            got = engine(float(row["T"]), float(row["M"]), float(row["Rjb"]), 0.05, factor * d1)
            assert got == pytest.approx(expected, rel=2e-6)


def test_shipped_example_runs_with_osc_crrctn_3(tmp_path, core):
    """examples/peaksweep_osc3.ctl runs peaksweep with the shipped table: every case has an
    estimate, the summary echoes the table's name, and the reader holds the file's numbers."""
    folder = tmp_path / "examples"
    shutil.copytree(EXAMPLES, folder)
    console = run_program("peaksweep", folder, "peaksweep_osc3.ctl")
    table = read_columns(str(folder / "peaksweep_osc3.col"))
    assert len(table) == 690 and np.all(table[trmsfit.RV_GMIM] > 0), console[-500:]
    assert "out of range" not in console
    summary = open(folder / "peaksweep_osc3.sum").read()
    assert " WNA Trms4osc coefficients from file trms4osc_wna_fit.txt" in summary
    here = os.getcwd()
    os.chdir(folder)  # the Trms4osc names are relative to the working folder, as in a run
    try:
        model = core.Model.read("wna_osc3.params")
    finally:
        os.chdir(here)
    mags, dists, coef = trmsfit.read_trms4osc_text(str(folder / "trms4osc_wna_fit.txt"))
    t = model.kw12wna_pars
    np.testing.assert_array_equal(t["m4kw12osc"], mags)
    for k in range(9):
        np.testing.assert_array_equal(t["c%d_kw12osc" % (k + 1)], coef[:, :, k])
    assert np.all(coef[:, :, 0] > 0)  # every point of the shipped table has coefficients


def _peaksweep_with(folder, osc):
    params = folder / "wna.params"
    params.write_text(params.read_text().replace(" 10.0  1.0e-5  1.0e-3  2\n",
                                                 " 10.0  1.0e-5  1.0e-3  %d\n" % osc))
    console = run_program("peaksweep", folder, "peaksweep.ctl")
    return console, read_columns(str(folder / "peaksweep.col"))


def test_the_tables_wna_params_names_are_shipped(tmp_path):
    """wna.params with osc_crrctn 3, 4 and 5 runs on the shipped trms4osc_wna.txt and
    trms4osc_ena.txt: every case of the peaksweep example has an estimate, the summary names both
    files, and the mean of the two tables' duration ratios (5) puts each oscillator peak between
    those of the two tables (3, 4), the ratio of PGA and PGV at the mean of theirs."""
    psa = {}
    for osc in (3, 4, 5):
        folder = tmp_path / ("osc%d" % osc)
        shutil.copytree(EXAMPLES, folder)
        console, table = _peaksweep_with(folder, osc)
        assert len(table) == 690 and np.all(table[trmsfit.RV_GMIM] > 0), console[-500:]
        assert "out of range" not in console and "DOES NOT EXIST" not in console
        summary = open(folder / "peaksweep.sum").read()
        for region in ("WNA", "ENA"):
            assert " %s Trms4osc coefficients from file trms4osc_%s.txt" % (
                region, region.lower()) in summary
        psa[osc] = table[trmsfit.RV_GMIM].astype(float)
    oscillator = table["T"] > 0
    low, high = np.minimum(psa[3], psa[4]), np.maximum(psa[3], psa[4])
    assert np.all(psa[5][oscillator] >= low[oscillator] * (1 - 2e-6))
    assert np.all(psa[5][oscillator] <= high[oscillator] * (1 + 2e-6))
    assert np.mean(np.abs(psa[4] / psa[3] - 1)[oscillator]) > 0.01  # two tables, not one


@pytest.mark.parametrize("ctl, table, params", [
    ("trmsfit.ctl", "trms4osc_wna.txt", "wna.params"),
    ("trmsfit_ena.ctl", "trms4osc_ena.txt", "ena_hard_rock.params"),
])
def test_each_shipped_table_states_how_it_was_made(core, ctl, table, params):
    """The grid of the table is that of its control file, its first line names the model and
    the simulations, every point has coefficients, and the notes give the model's fields as the
    reader reads them from the params file."""
    settings = trmsfit.read_control(os.path.join(EXAMPLES, ctl))
    assert os.path.basename(settings["output"]) == table
    assert os.path.basename(settings["params"]) == params
    path = os.path.join(EXAMPLES, table)
    mags, dists, coef = trmsfit.read_trms4osc_text(path)
    np.testing.assert_array_equal(mags, np.float32(settings["magnitudes"]))
    np.testing.assert_array_equal(dists, np.float32(settings["distances"]))
    assert np.all(coef[:, :, 0] > 0) and np.all(coef[:, :, 7:] > 0)
    lines = open(path).read().splitlines()
    assert lines[0].endswith("model %s, damping 0.05, %d simulations per case, seed 123"
                             % (params, settings["nsims"]))
    model = core.Model.read(os.path.join(EXAMPLES, params), td=True)
    notes = {line[2:].split(": ", 1)[0]: line[2:].split(": ", 1)[1]
             for line in lines if line.startswith("# model ")}
    assert notes["model title"] == model.title.strip()
    for group, names in (("model crust", ("rho", "beta")), ("model Q", ("Qr1", "s1", "c_q")),
                         ("model site", ("akappa", "famp", "amp")),
                         ("model source", ("scoeff01",)), ("model TD", ("dt",)),
                         ("model spreading", ("rlow", "a_s"))):
        fields = dict(item.split("=") for item in notes[group].split())
        for name in names:
            written = np.array(fields[name].split(","), dtype=float)
            np.testing.assert_allclose(written, np.atleast_1d(getattr(model, name)), rtol=1e-5)
