"""`cmake --install` of the build into a scratch prefix: the package imports from there and the
installed tremo-plot draws a picture."""
import importlib.util
import os
import shutil
import subprocess
import sysconfig

import pytest

from conftest import BUILD, EXAMPLES, PYTHON


def test_installed_package_and_tremo_plot(tmp_path, runs):
    cmake = os.environ.get("TREMO_CMAKE") or shutil.which("cmake")
    if not cmake or not os.path.exists(os.path.join(BUILD, "cmake_install.cmake")):
        pytest.skip("no cmake or no install script in " + BUILD)
    prefix = tmp_path / "prefix"
    done = subprocess.run([cmake, "--install", BUILD, "--prefix", str(prefix)],
                          capture_output=True, text=True, timeout=120)
    assert done.returncode == 0, done.stdout + done.stderr
    bin_dir = prefix / "bin"
    for name in ("peaksweep", "tracesweep", "specsweep", "sitecurve", "tremo-plot",
                 "tremo-trmsfit", "tremo-export"):
        assert os.access(bin_dir / name, os.X_OK), name
    packages = list(prefix.glob("lib/python*/dist-packages/tremo/__init__.py"))
    assert len(packages) == 1, packages
    site = str(packages[0].parent.parent)

    # Away from the build tree: only the installed package is on the path.
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env["PYTHONPATH"] = site
    code = ("import tremo, sys; print(tremo.__file__); "
            "print(len(tremo.read_columns(sys.argv[1])))")
    has_core = bool(list(packages[0].parent.glob("_core*" + sysconfig.get_config_var(
        "EXT_SUFFIX"))))
    if has_core:
        code += "; print(tremo.Model.read(sys.argv[2]).beta)"
    done = subprocess.run([PYTHON, "-c", code, runs["sitecurve"],
                           os.path.join(EXAMPLES, "wna.params")],
                          capture_output=True, text=True, cwd=tmp_path, env=env, timeout=60)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.split()
    assert lines[0].startswith(site) and lines[1] == "25"
    assert not has_core or lines[2] == "3.5"

    # The installed tremo-plot, tremo-trmsfit and tremo-export find the installed package by themselves (no
    # PYTHONPATH), its subpackages included.
    env.pop("PYTHONPATH")
    done = subprocess.run([str(bin_dir / "tremo-trmsfit"), "--help"], capture_output=True,
                          text=True, env=env, cwd=tmp_path, timeout=60)
    assert done.returncode == 0 and "usage: tremo-trmsfit" in done.stdout, done.stderr
    if importlib.util.find_spec("pandas"):
        table = tmp_path / "site.csv"
        done = subprocess.run([str(bin_dir / "tremo-export"), runs["sitecurve"], "-o",
                               str(table)], capture_output=True, text=True, env=env, timeout=60)
        assert done.returncode == 0, done.stderr
        head = table.read_text().splitlines()[0]
        assert head == "frequency_hz,log10_frequency_hz,amp,amp_modified"
    pytest.importorskip("matplotlib")
    picture = tmp_path / "site.png"
    done = subprocess.run([str(bin_dir / "tremo-plot"), runs["sitecurve"],
                           "-o", str(picture), "--dpi", "40"],
                          capture_output=True, text=True, env=env, timeout=60)
    assert done.returncode == 0, done.stderr
    assert picture.read_bytes()[:8] == b"\x89PNG\r\n\x1a\n"
