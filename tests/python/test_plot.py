"""tremo-plot: every example's output drawn through the command line (concurrently, to keep the
run short), each picture checked to be a valid image that is not blank; the curves of a figure
counted through the Python API."""
import os
import shutil
import subprocess
import xml.etree.ElementTree as ElementTree
from concurrent.futures import ThreadPoolExecutor

import numpy as np
import pytest

from conftest import BUILD, PYTHON

matplotlib = pytest.importorskip("matplotlib")
matplotlib.use("Agg")
from tremo import plot  # noqa: E402

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"

# name -> (runs, tremo-plot options, output: None for the default name next to the file)
DRAWINGS = {
    "peaksweep": (["peaksweep"], [], None),
    "peaksweep_distance": (["peaksweep"], ["--kind", "distance", "--period", "1"],
                           "peaksweep_distance.svg"),
    "peakpairs": (["peakpairs"], [], None),
    "qdraw": (["qdraw"], [], None),
    "tracesweep": (["tracesweep"], [], None),
    "td_rv": (["tracesweep", "rv_for_td"], [], None),
    "specsweep": (["specsweep"], [], None),
    "sweepcompare": (["sweepcompare"], [], None),
    "sitecurve": (["sitecurve"], [], None),
    "sd_sims": (["sd_sims"], [], None),
    "record": (["record"], [], None),
}
# Drawings that need the extension (a record's response spectrum is computed by it).
NEEDS_EXTENSION = {"record"}


def extension_available():
    try:
        from tremo import _core  # noqa: F401
    except ImportError:
        return False
    return True


def tremo_plot(*args, env=None):
    script = os.path.join(BUILD, "tremo-plot")
    if not os.path.exists(script):
        pytest.skip("tremo-plot is not in the build folder " + BUILD)
    return subprocess.run([PYTHON, script, *args], capture_output=True, text=True, timeout=120,
                          env=env)


@pytest.fixture(scope="session")
def drawings(runs, tmp_path_factory):
    """name -> path of the picture tremo-plot wrote (its default name, or -o in a scratch
    folder)."""
    out = tmp_path_factory.mktemp("pictures")

    def one(item):
        name, (inputs, options, output) = item
        args = [runs[i] for i in inputs] + options + ["--dpi", "60"]
        if output:
            args += ["-o", str(out / output)]
        done = tremo_plot(*args)
        assert done.returncode == 0, "%s: %s" % (name, done.stderr)
        written = done.stdout.strip()
        return name, written

    # Without the extension (a sanitized build does not make it) the others are still drawn.
    wanted = {name: item for name, item in DRAWINGS.items()
              if extension_available() or name not in NEEDS_EXTENSION}
    with ThreadPoolExecutor(max_workers=min(len(wanted), os.cpu_count() or 2)) as pool:
        return dict(pool.map(one, wanted.items()))


def png_pixels(path):
    from matplotlib import image

    with open(path, "rb") as f:
        assert f.read(8) == PNG_SIGNATURE, path
    return image.imread(path)[..., :3]


def test_every_picture_is_an_image_with_curves(drawings, runs):
    # The default name: the file's name without extension, the figure kind, next to the file.
    assert drawings["peaksweep"] == os.path.splitext(runs["peaksweep"])[0] + "_spectrum.png"
    assert drawings["td_rv"] == os.path.splitext(runs["tracesweep"])[0] + "_td-rv.png"
    for name, path in drawings.items():
        assert os.path.getsize(path) > 0, name
        if path.endswith(".svg"):
            root = ElementTree.parse(path).getroot()
            assert root.tag == "{http://www.w3.org/2000/svg}svg", name
            assert len(root.findall(".//{http://www.w3.org/2000/svg}path")) > 20, name
            continue
        pixels = png_pixels(path)
        assert pixels.shape[0] > 100 and pixels.shape[1] > 100, name
        assert pixels.std() > 0.05, name  # not one colour
        # Curves are drawn in colour; axes, text and grid are grey.
        coloured = (pixels.max(axis=2) - pixels.min(axis=2)) > 0.25
        assert coloured.sum() > 300, name


def lines_with_data(fig):
    return [line for ax in fig.axes for line in ax.get_lines() if len(line.get_xdata()) >= 3]


def test_one_curve_per_case(runs):
    fig = plot.figure(runs["peaksweep"])
    assert len(lines_with_data(fig)) == 6 * 5  # 6 magnitudes, a panel per distance
    assert [ax.get_title() for ax in fig.axes[:5]] == [
        "Rjb = %s km" % r for r in ("1", "10", "30", "100", "200")]
    assert fig.axes[0].get_xscale() == fig.axes[0].get_yscale() == "log"
    assert fig.axes[0].get_ylabel() == "PSA (g)" and fig.axes[3].get_xlabel() == "Period (s)"
    chosen = plot.figure(runs["peaksweep"], mag=[6.0], dist=[10.0, 100.0], imt="psv")
    assert len(lines_with_data(chosen)) == 2 and chosen.axes[0].get_ylabel() == "PSV (cm/s)"
    # 36 Q samples and their geometric mean for 3 magnitudes in each of 3 panels.
    assert len(lines_with_data(plot.figure(runs["qdraw"]))) == 3 * 3 * (36 + 1)
    # TD against RV: the four cases of the tracesweep example, a spectrum each from RV, the TD
    # markers, and their ratio.
    fig = plot.figure([runs["tracesweep"], runs["rv_for_td"]])
    assert len(lines_with_data(fig)) == 4 * 3
    ratios = [line.get_ydata() for ax in fig.axes if ax.get_ylabel() == "TD / RV"
              for line in ax.get_lines() if len(line.get_xdata()) == 4]
    assert len(ratios) == 2 and all(0.5 < r < 2.0 for y in ratios for r in y)
    distance = plot.figure(runs["peaksweep"], kind="distance")
    assert [ax.get_ylabel() for ax in distance.axes if ax.get_lines()] == [
        "PGA (g)", "PGV (cm/s)"]
    assert distance.axes[0].get_xlabel() == "Rjb (km)"


def test_refusals_name_what_is_there(runs):
    message = r"no case with M 9; the file has M 4, 5, 6, 6.5, 7, 8"
    with pytest.raises(plot.PlotError, match=message):
        plot.figure(runs["peaksweep"], mag=[9.0])
    with pytest.raises(plot.PlotError, match="cannot draw"):
        plot.figure(runs["specsweep"], kind="spectrum")
    with pytest.raises(plot.PlotError, match="no case"):
        plot.figure([runs["tracesweep"], runs["peaksweep"]], kind="td-rv", mag=[6.5],
                    dist=[40.0])
    done = tremo_plot(runs["peaksweep"], "--dist", "7")
    assert done.returncode == 2 and "no case with Rjb 7" in done.stderr


def test_figure_values_are_the_file_values(runs):
    import tremo

    t = tremo.read_columns(runs["peaksweep"])
    fig = plot.figure(runs["peaksweep"], mag=[6.0], dist=[10.0])
    (line,) = lines_with_data(fig)
    rows = t[(t["M"] == 6.0) & (t["Rjb"] == 10.0) & (t["T"] > 0)]
    assert np.array_equal(line.get_xdata(), rows["T"])
    assert np.array_equal(line.get_ydata(), rows["gmim_V76(useDK80eq2)(g)"])
    assert np.allclose(line.get_ydata(), rows["psa(g)_V76(useDK80eq2)"], rtol=6e-4)


def test_record_and_its_response_spectrum(runs, core):
    import tremo

    fig = plot.figure(runs["record"])
    assert fig.tremo_kind == "record"
    record, spectrum = fig.axes[:2]
    (acc,) = [line for line in record.get_lines() if len(line.get_xdata()) > 3]
    rec = tremo.read_record(runs["record"])
    assert np.array_equal(acc.get_ydata(), rec.acc)
    assert record.get_xlabel() == "Time (s)" and spectrum.get_xscale() == "log"
    (psa,) = lines_with_data(fig)[1:]
    # A very short period follows the ground: PSA -> PGA.
    assert psa.get_ydata()[0] == pytest.approx(np.abs(rec.acc).max() / 981.0, rel=0.02)


# name -> (the files given, the -o given (None: the default name)); "a" is an RV column file
# and "b" a TD one, copied under the names shown.
CLASHES = {
    "-o is the file drawn": (["f.svg"], "f.svg"),
    "-o reaches it by another path": (["f.svg"], "sub/../f.svg"),
    "-o is a hard link to it": (["f.svg"], "linked.png"),
    "-o is the second file": (["t.col", "r.col"], "r.col"),
    "the default name is the second file": (["t.col", "t_td-rv.png"], None),
}


@pytest.mark.parametrize("name", CLASHES)
def test_a_picture_never_replaces_a_file_drawn(tmp_path, runs, name):
    files, output = CLASHES[name]
    for f in files:
        shutil.copy(runs["tracesweep"] if f.startswith("t.") else runs["rv_for_td"],
                    tmp_path / f)
    if "linked.png" == output:
        os.link(tmp_path / files[0], tmp_path / output)
    (tmp_path / "sub").mkdir()
    before = {f: f.read_bytes() for f in tmp_path.iterdir() if f.is_file()}
    args = [str(tmp_path / f) for f in files]
    if output:
        args += ["-o", str(tmp_path / output)]
    done = tremo_plot(*args)
    assert done.returncode == 2, done.stdout + done.stderr
    assert "an output may not replace an input" in done.stderr
    assert done.stderr.startswith("tremo-plot: the picture ")
    after = {f: f.read_bytes() for f in tmp_path.iterdir() if f.is_file()}
    assert after == before
