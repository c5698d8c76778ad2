"""tremo.rvt: random vibration on any Fourier spectrum, against closed forms of a band-limited
white spectrum, on several spectra at once, and its refusals."""
import csv
import io
import math
import os
import subprocess

import numpy as np
import pytest

import tremo

F1, F2, A0, D = 0.5, 20.0, 30.0, 8.0
WHITE_F = np.geomspace(F1, F2, 7)  # a flat spectrum is exact under log-log interpolation
WHITE_A = np.full(7, A0)


def white_moments(weight_power):
    """m_k = 2 A0^2 (2 pi)^(k + p) int f^(k + p) df over [F1, F2], for |H|^2 = (2 pi f)^p."""
    out = []
    for k in (0, 1, 2, 4):
        e = k + weight_power
        integral = math.log(F2 / F1) if e == -1 else (F2 ** (e + 1) - F1 ** (e + 1)) / (e + 1)
        out.append(2 * A0 ** 2 * (2 * math.pi) ** e * integral)
    return out


def davenport(m0, m2):
    nz = max(1.33, D * math.sqrt(m2 / m0) / math.pi)
    x = math.sqrt(2 * math.log(nz))
    return x + 0.5772 / x


def test_white_spectrum_pga_and_pgv_against_closed_forms(core):
    r = tremo.rvt(WHITE_F, WHITE_A, D, [1.0], peak_factor="davenport")
    for motion, power, value in ((0, 0, r.pga_cm_s2), (1, -2, r.pgv_cm_s)):
        m = white_moments(power)
        for name, want in zip(("m0", "m1", "m2", "m4"), m):
            assert r.details[name][motion] == pytest.approx(want, rel=1e-6), (motion, name)
        assert value == pytest.approx(davenport(m[0], m[2]) * math.sqrt(m[0] / D), rel=1e-6)
    assert r.pga_g == pytest.approx(r.pga_cm_s2 / 980.665, rel=1e-12)
    # CLH at many extrema meets the Gumbel asymptote: sqrt(2 ln Ne) + 0.5772/sqrt(2 ln Ne) for
    # a narrow-band-free (xi -> small) motion is an upper form; here it just has to be close.
    long = tremo.rvt(WHITE_F, WHITE_A, 2000.0, [], peak_factor="clh")
    m = white_moments(0)
    ne = 2000.0 * math.sqrt(m[3] / m[2]) / math.pi
    x = math.sqrt(2 * math.log(ne))
    assert long.details["peak_factor"][0] == pytest.approx(x + 0.5772 / x, rel=0.02)


def test_psa_sv_sd_and_several_spectra(core):
    f = np.geomspace(0.05, 50.0, 300)
    a = 80 * f ** 2 / (1 + (f / 1.5) ** 2) * np.exp(-math.pi * 0.03 * f)
    periods = [0.05, 0.2, 1.0, 4.0]
    one = tremo.rvt(f, a, 12.0, periods, damping=0.02, peak_factor="toro-mcguire",
                    osc_correction="liu-pezeshk")
    w = 2 * math.pi / np.asarray(periods)
    np.testing.assert_allclose(one.psv_cm_s, one.psa_cm_s2 / w, rtol=1e-12)
    np.testing.assert_allclose(one.sd_cm, one.psa_cm_s2 / w ** 2, rtol=1e-12)
    both = tremo.rvt(f, np.vstack([a, 3 * a]), 12.0, periods, damping=0.02,
                     peak_factor="toro-mcguire", osc_correction="liu-pezeshk", threads=3)
    assert both.psa_g.shape == (2, 4) and both.pga_cm_s2.shape == (2,)
    assert both.psa_g[0].tobytes() == one.psa_g.tobytes()
    np.testing.assert_allclose(both.psa_g[1], 3 * one.psa_g, rtol=1e-9)  # peaks scale with A
    frame = both.frame()
    assert len(frame) == 2 * 6 and list(frame["motion"][:3]) == ["PGA", "PGV", "PSA"]
    assert frame["psv_cm_s"][:2].isna().all() and frame.attrs["peak_factor"] == "toro-mcguire"
    zero = tremo.rvt(f, np.zeros_like(f), 12.0, [1.0])
    assert zero.psa_g[0] == 0.0 and zero.pga_cm_s2 == 0.0 and zero.status[0] == "zero spectrum"


@pytest.mark.parametrize("kwargs, error, match", [
    (dict(freqs=[1.0, 1.0, 2.0]), ValueError, r"freqs must be strictly increasing"),
    (dict(freqs=[0.0, 1.0, 2.0]), ValueError, r"freqs\[0\] must be a finite frequency > 0 Hz"),
    (dict(fas=[1.0, -1.0, 1.0]), ValueError, r"fas\[1\] must be a finite amplitude >= 0"),
    (dict(fas=[1.0, math.nan, 1.0]), ValueError, r"fas\[1\] must be a finite amplitude"),
    (dict(fas=[1.0, 2.0]), ValueError, r"fas must hold one amplitude per frequency"),
    (dict(duration=0.0), ValueError, r"^duration must be a ground-motion duration > 0 s"),
    (dict(damping=1.0), ValueError, r"^damping must be a fraction of critical"),
    (dict(periods=[0.5, -1.5]), ValueError, r"^periods must be oscillator periods > 0 s"),
    (dict(periods=[0.5, "T"]), TypeError, r"^periods: 'T' is not a period"),
    (dict(peak_factor="rayleigh"), ValueError, r"vanmarcke"),
    (dict(osc_correction="quadratic"), ValueError, r"cubic"),
    (dict(threads=2 ** 70), ValueError, r"threads must be None or an integer from 1 to 1024"),
])
def test_bad_inputs(core, kwargs, error, match):
    call = dict(freqs=[1.0, 2.0, 4.0], fas=[1.0, 1.0, 1.0], duration=5.0, periods=[0.5])
    call.update(kwargs)
    with pytest.raises(error, match=match):
        tremo.rvt(**call)


def smooth_fas(f):
    """An omega-square source spectrum over a kappa filter (cm/s), fc 0.8 Hz."""
    return 60.0 * f ** 2 / (1 + (f / 0.8) ** 2) * np.exp(-math.pi * 0.035 * f)


def test_inverse_round_trip_on_a_smooth_target(core):
    f = np.geomspace(0.01, 200.0, 3000)
    periods = np.geomspace(0.02, 8.0, 30)
    target = tremo.rvt(f, smooth_fas(f), 9.0, periods).psa_cm_s2
    inv = tremo.inverse_rvt(periods, target, 9.0)
    assert inv.converged and np.all(np.abs(inv.misfit) < 5e-3)
    # achieved is the forward RV of the spectrum returned, which the forward call confirms
    again = tremo.rvt(inv.freqs, inv.fas, 9.0, periods).psa_cm_s2
    np.testing.assert_allclose(again, target, rtol=5e-3)
    np.testing.assert_allclose(inv.achieved, again, rtol=1e-6)
    middle = (inv.freqs > 0.3) & (inv.freqs < 15.0)
    assert np.median(np.abs(inv.fas[middle] / smooth_fas(inv.freqs[middle]) - 1)) < 0.01
    in_g = tremo.inverse_rvt(periods, target / 980.665, 9.0, units="g")
    np.testing.assert_allclose(in_g.fas, inv.fas, rtol=1e-6)
    with pytest.raises(ValueError, match=r"^psa must be > 0"):
        tremo.inverse_rvt(periods, -target, 9.0)
    # A PSA falling faster than any spectrum allows: a warning naming periods, no NaN.
    steep = target * (periods / periods[0]) ** -6.0
    with pytest.warns(RuntimeWarning, match="no spectrum met the target"):
        bad = tremo.inverse_rvt(periods, steep, 9.0)
    assert not bad.converged and len(bad.unmet_periods) and np.isfinite(bad.fas).all()


# ----------------------------------------------------------------------------------------------
# osc_correction="trms4osc": the Trms4osc tables, as tremo-rvt --osc-correction trms4osc


TABLE_PERIODS = [0.01, 0.1, 1.0, 10.0]
CSV_FIELDS = {"value": "value", "psa_g": "psa_g", "psv_cm_s": "psv_cm_s", "sd_cm": "sd_cm",
              "peak_factor": "peak_factor", "rms": "rms", "rms_duration_s": "rms_duration_s",
              "n_zero": "zero_crossings", "n_extrema": "extrema", "bandwidth": "bandwidth",
              "m0": "m0", "m1": "m1", "m2": "m2", "m4": "m4"}


def example(name):
    from conftest import EXAMPLES

    return os.path.join(EXAMPLES, name)


def holed_table(folder):
    """The shipped WNA table with no coefficients at M 6.5: oscillators there have no value,
    while PGA and PGV (columns c8, c9 kept) do."""
    lines = open(example("trms4osc_wna.txt")).read().splitlines()
    for i, line in enumerate(lines[4:], 4):
        v = line.split()
        if v[0] == "6.5":
            lines[i] = " ".join(v[:2] + ["0", "0"] + v[4:])
    path = os.path.join(folder, "holed.txt")
    open(path, "w").write("\n".join(lines) + "\n")
    return path


def tremo_rvt_rows(args):
    from conftest import BUILD

    out = subprocess.run([os.path.join(BUILD, "tremo-rvt")] + args, check=True,
                         capture_output=True, text=True).stdout
    return list(csv.DictReader(io.StringIO(out)))


@pytest.mark.parametrize("tables", [["trms4osc_wna.txt"], ["trms4osc_wna.txt", "trms4osc_ena.txt"],
                                    ["holed"]])
def test_trms4osc_tables_give_the_program_s_csv(core, tmp_path, tables):
    files = [holed_table(str(tmp_path)) if t == "holed" else example(t) for t in tables]
    fas_file = example("fas_m6.5_r20.txt")
    args = [fas_file, "--duration", "8", "--periods", ",".join(map(str, TABLE_PERIODS)),
            "--osc-correction", "trms4osc", "--magnitude", "6.5", "--distance", "20"]
    for f in files:
        args += ["--trms4osc", f]
    rows = tremo_rvt_rows(args)
    spectrum = np.loadtxt(fas_file)
    r = tremo.rvt(spectrum[:, 0], spectrum[:, 1], 8.0, TABLE_PERIODS,
                  osc_correction="trms4osc", trms4osc=files if len(files) > 1 else files[0],
                  magnitude=6.5, distance=20.0)
    frame = r.frame()
    assert len(frame) == len(rows) == 2 + len(TABLE_PERIODS)
    for row, (_, ours) in zip(rows, frame.iterrows()):
        assert (row["motion"], row["status"]) == (ours["motion"], ours["status"])
        for name, column in CSV_FIELDS.items():
            mine = "" if np.isnan(ours[column]) else "%.10g" % ours[column]
            assert row[name] == mine, (row["motion"], row["period_s"], name)
    holed = tables == ["holed"]
    assert list(r.status) == ["ok"] * 2 + ["no table value" if holed else "ok"] * 4
    assert np.isnan(r.psa_g).all() == holed and np.isfinite(r.details["m0"]).all()


def table_value(name, column, magnitude, distance):
    for line in open(example(name)).read().splitlines()[4:]:
        v = [float(x) for x in line.split()]
        if v[0] == magnitude and v[1] == distance:
            return v[column]
    raise AssertionError("no line M %g R %g in %s" % (magnitude, distance, name))


def test_trms4osc_pga_and_pgv_take_the_tables_ratio(core):
    """At a point of the grid the PGA and PGV are those without a correction times the tables'
    c8 and c9 (TD/RV) there; two tables, the mean of the two."""
    f = np.geomspace(0.1, 50.0, 60)
    a = smooth_fas(f)
    plain = tremo.rvt(f, a, 10.0, [1.0])
    names = ["trms4osc_wna.txt", "trms4osc_ena.txt"]
    for files in (names[:1], names):
        r = tremo.rvt(f, a, 10.0, [1.0], osc_correction="trms4osc",
                      trms4osc=[example(n) for n in files], magnitude=6.5, distance=20.0)
        c8 = np.mean([table_value(n, 9, 6.5, 20.0) for n in files])
        c9 = np.mean([table_value(n, 10, 6.5, 20.0) for n in files])
        assert r.pga_cm_s2 == pytest.approx(c8 * plain.pga_cm_s2, rel=1e-6)
        assert r.pgv_cm_s == pytest.approx(c9 * plain.pgv_cm_s, rel=1e-6)


def test_inverse_with_the_trms4osc_tables(core):
    """A target made with the tables is met with them: the spectrum found is the source one, and
    its forward RV with the tables is the target."""
    f = np.geomspace(0.01, 200.0, 3000)
    periods = np.geomspace(0.05, 5.0, 20)
    table = dict(osc_correction="trms4osc", trms4osc=example("trms4osc_wna.txt"),
                 magnitude=6.0, distance=30.0)
    target = tremo.rvt(f, smooth_fas(f), 9.0, periods, **table).psa_cm_s2
    inv = tremo.inverse_rvt(periods, target, 9.0, **table)
    assert inv.converged and np.all(np.abs(inv.misfit) < 5e-3)
    again = tremo.rvt(inv.freqs, inv.fas, 9.0, periods, **table).psa_cm_s2
    np.testing.assert_allclose(again, target, rtol=5e-3)
    middle = (inv.freqs > 0.3) & (inv.freqs < 15.0)
    assert np.median(np.abs(inv.fas[middle] / smooth_fas(inv.freqs[middle]) - 1)) < 0.01
    with pytest.raises(ValueError, match="no Trms4osc table value at magnitude 3"):
        tremo.inverse_rvt(periods, target, 9.0, **dict(table, magnitude=3.0))


@pytest.mark.parametrize("kwargs, error, match", [
    (dict(trms4osc="no_such_table.txt"), ValueError, r"file 'no_such_table.txt' does not exist"),
    (dict(magnitude=9.0), ValueError,
     r"^no Trms4osc table value at magnitude 9 and distance 20 km: the table \".*"
     r"trms4osc_wna.txt\" covers magnitudes 4 to 8 and distances 2 to 300 km"),
    (dict(distance=1000.0), ValueError, r"^no Trms4osc table value at magnitude 6.5 and "
                                         r"distance 1000 km"),
    (dict(distance=0.0), ValueError, r"^distance must be a distance > 0 km"),
    (dict(magnitude=None), ValueError, r"needs trms4osc= .*magnitude= and distance="),
    (dict(trms4osc=["a", "b", "c"]), ValueError, r"one Trms4osc coefficient file or two"),
    (dict(osc_correction="cubic"), ValueError,
     r"^trms4osc=, magnitude=, distance= go with osc_correction='trms4osc'"),
    (dict(trms4osc="wna.params"), ValueError, r"the numbers of magnitudes"),
])
def test_trms4osc_refusals(core, monkeypatch, kwargs, error, match):
    from conftest import EXAMPLES

    monkeypatch.chdir(EXAMPLES)
    call = dict(osc_correction="trms4osc", trms4osc=os.path.join(EXAMPLES, "trms4osc_wna.txt"),
                magnitude=6.5, distance=20.0)
    call.update(kwargs)
    with pytest.raises(error, match=match):
        tremo.rvt([1.0, 2.0, 4.0], [1.0, 1.0, 1.0], 5.0, [0.5], **call)
