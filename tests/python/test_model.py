"""tremo.Model: the params file through the programs' reader, its fields by name, changed models."""
import math
import re
import os
import shutil

import numpy as np
import pytest

from conftest import EXAMPLES, edit, run_program

WNA = os.path.join(EXAMPLES, "wna.params")

# The params file in order: the fields of each data line (a table row repeats per count).
_LINES = [
    ["date"], ["title"], ["rho", "beta", "prtitn", "rtp", "fs"],
    ["numsource", "pf_a", "pd_a", "pf_b", "pd_b"],
    ["istress_model", "scoeff01", "scoeff02", "scoeff03", "scoeff04", "scoeff05"],
    ["c1_fa", "c2_fa", "amagc4fa", "c1_eps", "c2_eps", "amagc4eps"],
    ["iflag_f_ff", "nlines_f_ff", "c1_f_ff", "c2_f_ff", "c3_f_ff", "c4_f_ff", "dm_f_ff"],
    ["i_gsprd_option"],
    ["r1_kzt_gsprd", "pgsprd_r_le_r1_lf", "pgsprd_r_le_r1_hf", "pgsprd_r_gt_r1",
     "ft1_kzt_gsprd", "ft2_kzt_gsprd"],
    ["r_ref"], ["nsegs"], ("nsegs", ["rlow", "a_s", "b_s", "m_s"]),
    ["fr1", "Qr1", "s1", "ft1", "ft2", "fr2", "qr2", "s2", "c_q"], ["wt_fa", "wt_fb"],
    ["nknots"], ("nknots", ["rdur", "dur"]), ["slope_last"],
    ["namps"], ("namps", ["famp", "amp"]),
    ["fm", "akappa", "dkappadmag", "amagkref"], ["fcut", "nslope"],
    ["itype_hcfilt", "fhc1", "fhc2", "eta_hcfilt"], ["zup", "eps_int", "amp_cutoff", "osc_crrctn"],
    ["trms4osc_wna_file"], ["trms4osc_ena_file"],
    ["indxwind", "taper", "eps_w", "eta_w", "f_tb2te", "f_te_xtnd"],
    ["dur_fctr", "dt", "tshift", "seed", "nsims", "iran_type"],
]
_INTEGERS = {"numsource", "istress_model", "iflag_f_ff", "nlines_f_ff", "i_gsprd_option",
             "nsegs", "nknots", "namps", "nslope", "itype_hcfilt", "osc_crrctn", "indxwind",
             "nsims", "iran_type"}
_TEXTS = {"date", "title", "trms4osc_wna_file", "trms4osc_ena_file"}


def params_text_values(path):
    """The values of a params file whose label lines all begin with "!" and whose segmented
    spreading has nsegs rows, read from its text: name -> text, or list of texts for tables."""
    data = [line for line in open(path).read().splitlines() if not line.startswith("!")]
    values, at = {}, 0
    for entry in _LINES:
        if isinstance(entry, tuple):
            count, names = entry
            rows = [data[at + i].split() for i in range(int(values[count]))]
            at += len(rows)
            for k, name in enumerate(names):
                values[name] = [row[k] for row in rows]
            continue
        if entry[0] in _TEXTS:
            values[entry[0]] = data[at].strip()
        else:
            for name, token in zip(entry, data[at].split()):
                values[name] = token
        at += 1
    return values


def test_read_gives_the_values_of_the_file_text(core):
    text = params_text_values(WNA)
    model = core.Model.read(WNA, td=True)
    for name, value in text.items():
        if name in ("date", "nslope"):
            continue
        got = getattr(model, name)
        if name in _TEXTS:
            assert got == value, name
        elif isinstance(value, list):
            assert got.dtype == np.float32 and got.tolist() == [np.float32(v) for v in value], name
        elif name in _INTEGERS:
            assert got == int(value), name
        else:
            assert got == np.float32(value) and isinstance(got, np.float32), name
    # Derived by the reader: stress model 1 copies its coefficients, one finite-fault line puts
    # the hinge at 99.9, nslope 8 is order 4.
    assert (model.stressc, model.stress_slope, model.amagc, model.fbdfa) == tuple(
        np.float32(text[k]) for k in ("scoeff01", "scoeff02", "scoeff03", "scoeff04"))
    assert model.stress == np.float32(text["scoeff01"])
    assert model.mh_f_ff == np.float32(99.9)
    assert model.norder == int(text["nslope"]) // 2
    assert model.notices == []
    assert model.path == WNA and model.time_domain
    assert set(model.to_dict()) == set(model.fields)


def test_time_domain_fields_only_from_a_td_read(core):
    model = core.Model.read(WNA)
    assert not model.time_domain
    assert "dt" not in model.fields and "akappa" in model.fields
    with pytest.raises(AttributeError, match="td=True"):
        model.dt
    assert core.Model.read(WNA, td=True).nsims == 200


def write_params(tmp_path, *edits, name="edited.params"):
    path = tmp_path / name
    path.write_text(edit(open(WNA).read(), *edits))
    return str(path)


FF_LINE = " 1  1  -0.405  0.235  0.0  0.0  0.0"
SEGMENTS = " 1.0\n 2\n   1.0  -1.0  0.0  6.5\n  40.0  -0.5  0.0  6.5\n"
STRESS_LINE = " 1  100.0  0.0  7.0  4.0  0.0"
AMPS = (" 12\n   0.01  1.00\n   0.09  1.10\n   0.16  1.18\n   0.51  1.42\n   0.84  1.58\n"
        "   1.25  1.74\n   2.26  2.06\n   3.17  2.25\n   6.05  2.58\n  16.6   3.13\n"
        "  61.2   4.00\n 100.0   4.40\n")


def test_values_the_reader_derives(tmp_path, core):
    # Two lines joined by a cubic: log10 h = -1 + 0.3 M and 0.2 + 0.1 M meet at M 6; with
    # DeltaM 1 the cubic has the first line's value and slope at M 5.5 (y1 = 0.65).
    path = write_params(tmp_path, (FF_LINE, " 1  3  -1.0  0.3  0.2  0.1  1.0"),
                        ("!Geometric spreading option: 0 = segmented power law; 1..5 frequency "
                         "dependent; 6, 7 Stafford forms\n 0",
                         "!Geometric spreading option: 0 = segmented power law; 1..5 frequency "
                         "dependent; 6, 7 Stafford forms\n 6"),
                        (SEGMENTS, " 1.0\n 0\n -1.0  50.0  -0.5  4.0\n"),
                        (" 0.0  8\n", " 0.0  6\n"))
    m = core.Model.read(path)
    assert m.mh_f_ff == pytest.approx(6.0, abs=1e-5)
    assert (m.m1t_f_ff, m.m2t_f_ff) == pytest.approx((5.5, 6.5), abs=1e-5)
    assert m.c0t_f_ff == pytest.approx(0.65, abs=1e-6) and m.c1t_f_ff == np.float32(0.3)
    assert m.c3t_f_ff == pytest.approx(0.0, abs=1e-5)
    # Option 6: xi = (g2 - g1) ln 2 / ln(grat) = 0.5 ln 2 / ln 4 = 0.25.
    assert m.xi_gsprd == pytest.approx(0.25, rel=1e-6) and m.nsegs == 0
    # nslope 6 is taken down to 4, with the reader's notice.
    assert m.norder == 2
    assert m.notices == [" !!! nslope not 4, 8, 12, etc; resetting to   4"]


# (edit of the params file, the reader's message): each message is also the program's.
ERRORS = [
    (("\n02/25/21\n", "\n02/25/2021\n"),
     " The program is stopping because you are using an outdated *.params file.\n"
     " The parameters file you specified ({path}) has the date 02/25/2021\n"
     "  The proper date is 02/25/21"),
    ((FF_LINE, " 1  7  -0.405  0.235  0.0  0.0  0.0"),
     " nlines_f_ff =     7 is not a valid entry; QUITTING!!!"),
    ((" 0  20.0  30.0  1.0", " 5  20.0  30.0  1.0"),
     " ERROR: itype_hcfilt /= 0, 1, or 2; QUITTING!!"),
    ((" 10.0  1.0e-5  1.0e-3  2", " 10.0  1.0e-5  1.0e-3  3"),
     " ******* WNA Trms4Osc Coefficient file trms4osc_wna.txt DOES NOT EXIST, QUIT!!!!!!!"),
    ((" 2.8  3.5  0.707  0.55  2.0", " 2.8  abc  0.707  0.55  2.0"),
     ' Error reading file "{path}", line 8: expected 5 numbers: rho, beta, prtitn, rtp, fs '
     '("abc" is not a number); QUITTING'),
]


def test_a_stop_of_the_reader_raises_its_message(tmp_path, core):
    folder = tmp_path / "run"
    shutil.copytree(EXAMPLES, folder)
    os.remove(folder / "trms4osc_wna.txt")  # for the stop of a missing Trms4osc table
    ctl = open(folder / "peaksweep.ctl").read()
    for i, (change, message) in enumerate(ERRORS):
        name = "bad%d.params" % i
        (folder / name).write_text(edit(open(WNA).read(), change))
        expected = message.format(path=name)
        cwd = os.getcwd()
        os.chdir(folder)  # the Trms4osc names are relative to the working folder, as in a run
        try:
            with pytest.raises(core.TremoError) as raised:
                core.Model.read(name)
        finally:
            os.chdir(cwd)
        # The console text as the program writes it; the message one clean sentence of it.
        assert raised.value.console == expected
        sentence = str(raised.value)
        assert isinstance(raised.value, ValueError)
        assert sentence[0].isalnum() and sentence.endswith(".") and "\n" not in sentence
        assert "QUIT" not in sentence and "*" not in sentence[:1] + sentence[-2:]
        assert "  " not in sentence
        (folder / "bad.ctl").write_text(edit(ctl, ("\nwna.params\n", "\n%s\n" % name)))
        assert expected in run_program("peaksweep", folder, "bad.ctl")
    with pytest.raises(core.TremoError, match='Error opening file "no-such.params"'):
        core.Model.read("no-such.params")
    bad = folder / "bad0.params"
    with pytest.raises(core.TremoError) as raised:
        core.Model.read(bad)
    assert str(raised.value) == (
        "The program is stopping because you are using an outdated *.params file. The "
        "parameters file you specified (%s) has the date 02/25/2021; The proper date is "
        "02/25/21." % bad)


def same_models(a, b):
    da, db = a.to_dict(), b.to_dict()
    assert set(da) == set(db)
    for name in da:
        va, vb = da[name], db[name]
        if isinstance(va, dict):
            continue
        assert np.array_equal(np.asarray(va), np.asarray(vb)), name


def test_replace_equals_reading_the_changed_file(tmp_path, core):
    base = core.Model.read(WNA)
    cases = [
        (dict(nlines_f_ff=3, c1_f_ff=-1.0, c2_f_ff=0.3, c3_f_ff=0.2, c4_f_ff=0.1, dm_f_ff=1.0),
         [(FF_LINE, " 1  3  -1.0  0.3  0.2  0.1  1.0")]),
        (dict(i_gsprd_option=6, g1_gsprd=-1.0, rt_gsprd=50.0, g2_gsprd=-0.5, grat_gsprd=4.0,
              rlow=[], a_s=[], b_s=[], m_s=[]),
         [("forms\n 0\n", "forms\n 6\n"), (SEGMENTS, " 1.0\n 0\n -1.0  50.0  -0.5  4.0\n")]),
        (dict(scoeff01=50.0, scoeff03=6.0), [(STRESS_LINE, " 1  50.0  0.0  6.0  4.0  0.0")]),
        (dict(numsource=12, c1_eps=-1.2, c2_eps=0.4),
         [(" 1  2.0  1.0  0.0  0.0", " 12  2.0  1.0  0.0  0.0"),
          (" 0.0  0.0  0.0  0.0  0.0  0.0", " 0.0  0.0  0.0  -1.2  0.4  0.0")]),
        (dict(numsource=4), [(" 1  2.0  1.0  0.0  0.0", " 4  2.0  1.0  0.0  0.0")]),
        (dict(akappa=0.02, Qr1=150.0, qr2=150.0, famp=[0.1, 10.0], amp=[1.0, 2.0],
              title="changed"),
         [(" 0.0  0.04  0.0  6.0", " 0.0  0.02  0.0  6.0"),
          (" 1.0  180.0  0.45  1.0  1.0  1.0  180.0", " 1.0  150.0  0.45  1.0  1.0  1.0  150.0"),
          ("WNA generic rock: 100 bars, 1/R to 40 km, R^-0.5 beyond, Q=180f^0.45", "changed"),
          (AMPS, " 2\n 0.1 1.0\n 10.0 2.0\n")]),
    ]
    for i, (changes, edits) in enumerate(cases):
        path = write_params(tmp_path, *edits, name="case%d.params" % i)
        same_models(base.replace(**changes), core.Model.read(path))
    assert base.akappa == np.float32(0.04) and base.namps == 12  # the model itself is unchanged


def test_replace_stress_and_its_refusals(core):
    base = core.Model.read(WNA)
    soft = base.with_(stress=50.0, akappa=0.06)
    assert (soft.istress_model, soft.stressc, soft.stress_slope) == (1, 50.0, 0.0)
    assert soft.stress == 50.0
    assert soft.akappa == np.float32(0.06) and soft.scoeff01 == base.scoeff01
    refusals = [
        (dict(foo=1.0), TypeError, "unknown field 'foo'"),
        (dict(mh_f_ff=1.0), TypeError, "derived"),
        (dict(rho="x"), TypeError, "takes a number"),
        (dict(numsource=2.5), TypeError, "takes an integer"),
        (dict(famp=[1.0, 2.0]), ValueError, "'amp' must be given too"),
        (dict(famp=[1.0, 2.0], amp=[1.0]), ValueError, "same length"),
        (dict(rlow=[1.0] * 51, a_s=[0.0] * 51, b_s=[0.0] * 51, m_s=[0.0] * 51), ValueError,
         "at most 50"),
        (dict(dt=0.01), TypeError, "time-domain"),
        (dict(stress=50.0, scoeff01=20.0), TypeError, "not both"),
        (dict(stress=50.0, numsource=4), core.TremoError,
         r"^Cannot specify stress for source number 4\.$"),
        (dict(nlines_f_ff=999, dm_f_ff=1.0), core.TremoError, "DeltaM"),
        (dict(itype_hcfilt=3), core.TremoError, "itype_hcfilt /= 0, 1, or 2"),
        (dict(osc_crrctn=6), core.TremoError, "osc_crrctn"),
        # Values the model cannot hold: each refused naming the field and the bound.
        (dict(akappa=math.nan), ValueError, "field 'akappa' must be a finite number; got nan"),
        (dict(akappa=-0.01), ValueError, "field 'akappa' must be >= 0.0 s; got -0.01"),
        (dict(beta=0.0), ValueError, "field 'beta' must be > 0.0 km/s; got 0.0"),
        (dict(stress=math.nan), ValueError, "field 'stress' must be a finite number"),
        (dict(stress=-50.0), ValueError, "field 'stress' must be > 0.0 bars"),
        (dict(Qr1=math.inf), ValueError, "field 'Qr1' must be a finite number; got inf"),
        (dict(famp=[1.0, math.nan], amp=[1.0, 2.0]), ValueError,
         "field 'famp' must hold finite numbers; value 1 is NaN"),
    ]
    for changes, error, message in refusals:
        with pytest.raises(error, match=message):
            base.replace(**changes)


def test_version_and_repr(core):
    import tremo

    assert tremo.suite_version == core.__version__
    assert re.fullmatch(r"\d+\.\d+\.\d+", tremo.__version__)
    assert int(tremo.__version__.split(".")[0]) >= 2  # the keyword calls and tidy tables
    assert core.banner_version == "08Jul22"
    assert repr(core.Model.read(WNA)).startswith("<tremo.Model ")
    assert math.isclose(core.Model.read(WNA).beta, 3.5)
