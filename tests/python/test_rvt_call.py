"""tremo.rvt: random vibration on any Fourier spectrum, against closed forms of a band-limited
white spectrum, on several spectra at once, and its refusals."""
import math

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
