"""The calling convention and tidy tables of Model.rv, Model.td and Model.fas: values against
peaksweep's column files, the refusal of every bad argument, the view by dimension, signatures,
pickling and progress."""
import inspect
import math
import os
import pickle
import shutil

import numpy as np
import pytest

import tremo
from conftest import EXAMPLES

pytest.importorskip("pandas")  # the tidy tables

WNA = os.path.join(EXAMPLES, "wna.params")

# Missing markers of a long peaksweep file, by the unit of the column.
CGS_MARKERS = (-999.9,)
G_MARKERS = (-999.9, -9.99)

# tidy column: (peaksweep column, its markers, the rows of the motion that hold it)
TIDY_OF_FILE = {
    "psa_g": ("psa(g)_V76(useDK80eq2)", G_MARKERS, None),
    "psa_cm_s2": ("psa(cgs)_V76(useDK80eq2)", CGS_MARKERS, None),
    "psv_cm_s": ("psv(cgs)_V76(useDK80eq2)", CGS_MARKERS, None),
    "sd_cm": ("sd(cgs)_V76(useDK80eq2)", CGS_MARKERS, None),
    "pga_g": ("gmim_V76(useDK80eq2)(g)", G_MARKERS, 0.0),
    "pga_cm_s2": ("gmim_V76(useDK80eq2)(cgs)", CGS_MARKERS, 0.0),
    "pgv_cm_s": ("gmim_V76(useDK80eq2)(cgs)", CGS_MARKERS, -1.0),
}


def file_value(token, markers):
    """A field of a column file as a number, NaN for a missing marker."""
    v = float(token)
    return math.nan if any(v == m for m in markers) else v


def assert_tidy_equals_file(frame, path, grid):
    """Every case of the file (in its own order) found in the frame by its period, magnitude
    and distance, each value as the file wrote it (its decimals), NaN where it has a marker."""
    lines = [line.split() for line in open(path, encoding="latin-1")]
    header = next(i for i, t in enumerate(lines) if t and t[0] == "damp")
    labels = [label.split(":")[0] if label.endswith(":" + label.split(":")[-1]) and ":" in label
              else label for label in lines[header]]
    col = {name: j for j, name in enumerate(labels)}
    rows = [t for t in lines[header + 1:] if t]
    assert len(rows) == len(frame) == grid
    key = {}
    for i, (motion, period, m, r) in enumerate(zip(frame["motion"], frame["period_s"],
                                                   frame["magnitude"], frame["distance_km"])):
        key[(tremo.MOTIONS.get(motion, period), m, r)] = i
    checked = 0
    for tokens in rows:
        i = key[(float(tokens[col["T"]]), float(tokens[col["M"]]), float(tokens[col["Rjb"]]))]
        t = float(tokens[col["T"]])
        for tidy, (label, markers, motion) in TIDY_OF_FILE.items():
            got = frame[tidy].iloc[i]
            if motion is not None and t != motion:
                assert math.isnan(got), (tidy, tokens[:5])
                continue
            token = tokens[col[label]]
            want = file_value(token, markers)
            if math.isnan(want):
                assert math.isnan(got), (tidy, tokens[:5], got)
                continue
            mantissa = token.upper().split("E")[0]
            decimals = len(mantissa.split(".")[1])
            form = "%.*E" if "E" in token.upper() else "%.*f"
            assert float(form % (decimals, got)) == want, (tidy, tokens[:5], token, got)
            checked += 1
    return checked


def test_named_motions_equal_peaksweep(runs, core):
    model = tremo.Model.read(WNA)
    df = model.rv(magnitudes=[6.0], distances=[20.0], periods=["PGA", "PGV", 1.0])
    assert list(df["motion"]) == ["PGA", "PGV", "PSA"]
    assert assert_tidy_equals_file(df, runs["rv_named"], 3) == 10
    # The numbers 0 and -1 are the same motions.
    same = model.rv(magnitudes=6.0, distances=20.0, periods=[0, -1, 1.0])
    assert same.equals(df)
    assert df.attrs["peak_factor"] == "vanmarcke" and df.attrs["units"]["psa_g"] == "g"
    assert df.attrs["title"] == model.title and df.attrs["version"] == tremo.__version__


def test_failed_estimates_are_nan(runs, core, monkeypatch):
    """osc_crrctn 3 outside its table: peaksweep writes -9.99 and -999.9; the frame has NaN."""
    monkeypatch.chdir(EXAMPLES)
    model = tremo.Model.read("wna_osc3.params")
    df = model.rv(magnitudes=[3.0, 6.0, 7.5], distances=[20.0, 500.0, 60.0],
                  periods=[0.2, "PGA", "PGV", 1.0, 3.0])
    assert assert_tidy_equals_file(df, runs["rv_osc3_outside"], 45) > 0
    failed = df["motion"].eq("PSA") & df["psa_g"].isna()
    assert failed.any() and (~failed & df["motion"].eq("PSA")).any()
    assert df.loc[failed, ["psv_cm_s", "sd_cm", "peak_factor", "y_rms"]].isna().all().all()


def rv(**kw):
    grid = dict(magnitudes=6.0, distances=10.0, periods=[1.0])
    grid.update(kw)
    return lambda m: m.rv(**grid)


def fas(**kw):
    grid = dict(magnitudes=6.0, distances=10.0, freqs=[1.0])
    grid.update(kw)
    return lambda m: m.fas(**grid)


def td(**kw):
    grid = dict(magnitudes=6.0, distances=10.0, periods=[1.0], nsims=2)
    grid.update(kw)
    return lambda m: m.td(**grid)


BAD_INPUTS = [
    ("negative distance", rv(distances=[-20.0]), ValueError,
     r"^distances must be >= 0 km; got -20.0$"),
    ("damping 0", rv(damping=0.0), ValueError, r"^damping must be a fraction of critical"),
    ("damping 1", rv(damping=1.0), ValueError, r"between 0 and 1 \(exclusive\); got 1.0"),
    ("negative kappa", rv(kappa=-0.01), ValueError, r"^kappa must be >= 0 s; got -0.01$"),
    ("kappa nan", rv(kappa=math.nan), ValueError, r"^kappa must be finite numbers; got nan$"),
    ("magnitude -1", rv(magnitudes=-1.0), ValueError, r"^magnitudes must be > 0; got -1.0$"),
    ("magnitude 1e7", rv(magnitudes=1e7), ValueError, r"^magnitudes must be <= 10; got"),
    ("period inf", rv(periods=[math.inf]), ValueError, r"^periods must be finite numbers"),
    ("period -0.5", rv(periods=[-0.5]), ValueError, r"^periods must be oscillator periods"),
    ("period as text", rv(periods=["1.0"]), TypeError, r"^periods: '1.0' is not a period"),
    ("magnitude as text", rv(magnitudes="6"), TypeError, r"^magnitudes takes numbers"),
    ("period as bool", rv(periods=[True]), TypeError, r"^periods takes numbers"),
    ("threads 2**70", rv(threads=2 ** 70), ValueError,
     r"^threads must be None or an integer from 1 to 1024; got 1180591620717411303424$"),
    ("threads 0", rv(threads=0), ValueError, r"^threads must be None or an integer from 1"),
    ("threads 1.5", rv(threads=1.5), TypeError, r"^threads must be None or an integer"),
    ("no magnitudes", lambda m: m.rv(distances=10.0, periods=1.0), TypeError,
     r"^magnitudes= is required"),
    ("positional grid", lambda m: m.rv([1.0], [6.0], [10.0]), TypeError, "positional"),
    ("freq nan", fas(freqs=[math.nan]), ValueError, r"^freqs must be finite numbers; got nan$"),
    ("freq -1", fas(freqs=[-1.0]), ValueError, r"^freqs must be >= 0 Hz; got -1.0$"),
    ("stress nan", rv(stress=math.nan), ValueError, r"^stress must be finite numbers"),
    ("stress 0", fas(stress=0.0), ValueError, r"^stress must be > 0 bars; got 0.0$"),
    ("nsims 0", td(nsims=0), ValueError, r"^nsims must be None or an integer from 1 to"),
    ("nsims 2**70", td(nsims=2 ** 70), ValueError, r"^nsims must be None or an integer from 1"),
    ("td of PGA marker -2", td(periods=[-2.0]), ValueError, r"^periods of Model.td are"),
    ("layout", rv(layout="wide"), ValueError, r"^layout must be 'tidy' or 'programs'"),
]


@pytest.mark.parametrize("what, call, error, match", BAD_INPUTS,
                         ids=[b[0] for b in BAD_INPUTS])
def test_bad_inputs_are_refused_naming_the_argument(core, what, call, error, match):
    model = tremo.Model.read(WNA, td=what.startswith(("nsims", "td")))
    with pytest.raises(error, match=match):
        call(model)


def test_a_distance_the_spreading_cannot_use(core):
    """Rjb 0 with no depth term and no finite-fault factor: an effective distance of 0 km."""
    model = tremo.Model.read(WNA).replace(iflag_f_ff=0)
    for call in (rv(distances=[10.0, 0.0]), fas(distances=0.0)):
        with pytest.raises(ValueError, match=r"^distances: Rjb 0.0 km at magnitude 6.0 gives an "
                                             r"effective distance of 0.0 km"):
            call(model)
    # With a depth term the same Rjb is a distance.
    df = model.rv(magnitudes=6.0, distances=0.0, periods=1.0, depth=dict(
        case_h4rjb2rrup=1, m1=4.0, h1=5.0, m2=8.0, h2=5.0))
    assert df["rrup_km"].iloc[0] == pytest.approx(5.0) and df["psa_g"].iloc[0] > 0


def test_tremo_error_is_a_value_error_with_the_console_text(core):
    model = tremo.Model.read(WNA).replace(numsource=3)
    with pytest.raises(tremo.TremoError) as raised:
        model.rv(magnitudes=6.0, distances=10.0, periods=1.0, stress=50.0)
    assert isinstance(raised.value, ValueError)
    assert str(raised.value) == "Cannot specify stress for source number 3."
    assert raised.value.console == " Cannot specify stress for source number   3; QUITTING"


def test_signatures_show_exact_defaults_and_docstrings_name_units(core):
    rv_sig = inspect.signature(tremo.Model.rv)
    assert rv_sig.parameters["damping"].default == 0.05
    assert repr(rv_sig.parameters["damping"].default) == "0.05"
    assert [n for n, p in rv_sig.parameters.items()
            if p.kind is p.KEYWORD_ONLY][:3] == ["magnitudes", "distances", "periods"]
    assert "freqs" in inspect.signature(tremo.Model.fas).parameters
    assert "damping: float = 0.05)" in tremo.response_sd.__doc__
    for call in (tremo.Model.rv, tremo.Model.td, tremo.Model.fas, tremo.to_xarray):
        doc = call.__doc__
        assert "(s" in doc or "km" in doc, call


def test_kappa_and_stress_levels_and_the_view_by_dimension(core):
    pytest.importorskip("xarray")
    model = tremo.Model.read(WNA)
    kw = dict(magnitudes=[5.0, 6.3], distances=[10.0, 40.0, 90.0], periods=["PGA", 0.2, 2.0])
    df = model.rv(stress=[50.0, 150.0], kappa=[0.02, 0.04], **kw)
    assert len(df) == 2 * 2 * 3 * 2 * 3
    ds = tremo.to_xarray(df)
    assert ds["psa_g"].dims == ("period", "magnitude", "distance", "stress", "kappa")
    assert list(ds["period"].values) == ["PGA", 0.2, 2.0]
    assert list(ds["magnitude"].values) == [5.0, 6.3] and ds["psa_g"].attrs["units"] == "g"
    # Each level is the grid of that one stress and kappa; selection by the values asked.
    one = model.rv(stress=150.0, kappa=0.02, **kw)
    cell = ds["psa_g"].sel(period=2.0, magnitude=6.3, distance=90.0, stress=150.0, kappa=0.02)
    row = one[(one["period_s"] == 2.0) & (one["magnitude"] == 6.3) & (one["distance_km"] == 90.0)]
    assert float(cell) == row["psa_g"].iloc[0]
    assert float(ds["pga_g"].sel(period="PGA", magnitude=5.0, distance=10.0, stress=150.0,
                                 kappa=0.02)) == one["pga_g"].iloc[0]
    # The FAS and TD frames have their own dimensions.
    f = tremo.to_xarray(model.fas(magnitudes=[5.0, 6.0], distances=20.0, freqs=[0.5, 5.0]))
    assert f["fas_cm_s"].dims == ("frequency", "magnitude", "distance")
    run = tremo.Model.read(WNA, td=True).td(magnitudes=6.0, distances=[10.0, 30.0],
                                            periods=[0.5], nsims=2)
    t = tremo.to_xarray(run)
    assert list(t["period"].values) == ["PGV", "PGA", 0.5] and t["psa_g"].shape == (3, 1, 2)


def test_models_pickle_by_their_file_and_changes(core, tmp_path):
    shutil.copy(WNA, tmp_path / "wna.params")
    model = tremo.Model.read(tmp_path / "wna.params").replace(stress=60.0).replace(akappa=0.03)
    again = pickle.loads(pickle.dumps(model))
    assert again.to_dict().keys() == model.to_dict().keys()
    for name, value in model.to_dict().items():
        for key, v in (value.items() if isinstance(value, dict) else [(None, value)]):
            got = getattr(again, name) if key is None else getattr(again, name)[key]
            np.testing.assert_array_equal(got, v, err_msg=name)
    grid = dict(magnitudes=[5.0, 7.0], distances=[10.0, 80.0], periods=["PGA", 0.3])
    assert again.rv(**grid).equals(model.rv(**grid))
    data = pickle.dumps(model)
    with open(tmp_path / "wna.params", "a") as f:
        f.write("\n")
    with pytest.raises(ValueError, match="differs from the one the model was read from"):
        pickle.loads(data)


@pytest.mark.parametrize("with_tqdm", [True, False])
def test_progress_shows_the_count(core, capsys, monkeypatch, with_tqdm):
    if with_tqdm:
        pytest.importorskip("tqdm")
    else:
        monkeypatch.setitem(__import__("sys").modules, "tqdm", None)
        monkeypatch.setitem(__import__("sys").modules, "tqdm.auto", None)
    model = tremo.Model.read(WNA)
    df = model.rv(magnitudes=[5.0, 6.0, 7.0], distances=[10.0, 50.0], periods=["PGA", 0.1, 1.0],
                  stress=[50.0, 100.0], progress=True)
    err = capsys.readouterr().err
    assert len(df) == 36
    assert ("36/36" in err) if with_tqdm else ("36 of 36 cases (100 %)" in err), err[-300:]


def test_peak_factor_clh_keeps_the_rms_motion(core):
    """With another method the rms motion stays the model's (same moments, same osc_crrctn 1
    duration): PSA moves by the ratio of the two peak factors, the CLH factor being the one the
    programs' R2PF:CL column shows (to the accuracy of its own integration)."""
    model = tremo.Model.read(WNA).replace(osc_crrctn=1)
    grid = dict(magnitudes=[5.0, 7.0], distances=[10.0, 100.0], periods=[0.05, 0.5, 1.0, 5.0])
    default = model.rv(**grid)
    clh = model.rv(peak_factor="clh", **grid)
    for name in ("y_rms", "m0", "dur_rms_s"):
        np.testing.assert_array_equal(clh[name], default[name])
    np.testing.assert_allclose(clh["peak_factor"], default["peak_factor_clh"], rtol=2e-4)
    np.testing.assert_allclose(clh["psa_cm_s2"], default["psa_cm_s2"] * clh["peak_factor"]
                               / default["peak_factor"], rtol=2e-6)
    assert clh.attrs["peak_factor"] == "clh" and clh.attrs["peak_factor_label"] == "CLH56"
    with pytest.raises(ValueError, match="peak_factor must be None or one of vanmarcke"):
        model.rv(peak_factor="gumbel", **grid)
    with pytest.raises(ValueError, match="integration must be 'specified' or 'accurate'"):
        model.rv(integration="exact", **grid)


def test_type_stubs_match_the_module(core):
    """The stubs editors read: every field of a model, and the very parameters and defaults of
    the evaluations."""
    import ast

    stub = os.path.join(os.path.dirname(tremo.__file__), "_core.pyi")
    tree = ast.parse(open(stub).read())
    model = next(n for n in tree.body if isinstance(n, ast.ClassDef) and n.name == "Model")
    defs = {n.name: n for n in model.body if isinstance(n, ast.FunctionDef)}
    assert set(tremo.Model.read(WNA, td=True).fields) <= set(defs)
    for name in ("rv", "td", "fas"):
        args = defs[name].args
        stubbed = {a.arg: ast.literal_eval(d) if d is not None else inspect.Parameter.empty
                   for a, d in zip(args.kwonlyargs, args.kw_defaults)}
        actual = {n: p.default for n, p in inspect.signature(getattr(tremo.Model, name))
                  .parameters.items() if p.kind is p.KEYWORD_ONLY}
        actual = {n: (inspect.Parameter.empty if n in ("magnitudes", "distances") or
                      (n == "periods" and name == "rv") or (n == "freqs") else d)
                  for n, d in actual.items()}
        assert stubbed == actual, name
    assert os.path.exists(os.path.join(os.path.dirname(tremo.__file__), "py.typed"))


def test_td_frame_is_tracesweep_with_nan_for_markers(runs, core):
    """The TD frame's motions are tracesweep's columns as written, NaN where it writes -999.9."""
    run = tremo.Model.read(WNA, td=True).td(magnitudes=[5.5, 6.5], distances=[10.0, 40.0],
                                            periods=[0.1, 0.3, 1.0, 3.0])
    written = tremo.read_columns(runs["tracesweep"], nan_missing=True)
    frame = run.frame
    assert len(frame) == len(written) and list(frame["motion"][:3]) == ["PGV", "PGA", "PSA"]
    for tidy, label in (("psa_g", "psa(g)"), ("psv_cm_s", "psv(cgs)"), ("sd_cm", "sd(cgs)"),
                        ("arias_cm_s", "Arias(cgs)"), ("psa_gm_g", "psagm(g)")):
        got, want = np.asarray(frame[tidy], np.float64), written[label]
        assert np.array_equal(np.isnan(got), np.isnan(want)), tidy
        ok = ~np.isnan(want)
        np.testing.assert_allclose(got[ok], want[ok], rtol=6e-4, err_msg=tidy)  # print digits
    pga = frame["motion"] == "PGA"
    np.testing.assert_array_equal(frame["pga_g"][pga], frame["psa_g"][pga])
    assert frame["pga_g"][~pga].isna().all()
    assert frame["pgv_cm_s"][frame.motion == "PGV"].gt(0).all()
