"""The notebooks of examples/notebooks: stored without outputs, each run from start to end by a
Python kernel (nbclient, ipykernel) in a scratch copy of examples/, each ending in a figure."""
import glob
import os
import shutil

import pytest

from conftest import EXAMPLES

NOTEBOOKS = sorted(glob.glob(os.path.join(EXAMPLES, "notebooks", "*.ipynb")))


def test_there_are_four_tutorials():
    assert len(NOTEBOOKS) == 4, NOTEBOOKS


@pytest.mark.parametrize("path", NOTEBOOKS, ids=os.path.basename)
def test_stored_without_outputs(path):
    nbformat = pytest.importorskip("nbformat", reason="python3-nbformat is not installed")
    book = nbformat.read(path, as_version=4)
    nbformat.validate(book)
    for cell in book.cells:
        if cell.cell_type == "code":
            assert cell.outputs == [] and cell.execution_count is None, cell.source[:60]


def _kernel_or_skip():
    for module, package in (("nbclient", "python3-nbclient"), ("ipykernel", "python3-ipykernel"),
                            ("matplotlib", "python3-matplotlib"), ("pandas", "python3-pandas")):
        pytest.importorskip(module, reason="%s is not installed (Debian: %s): the notebooks are "
                            "not run" % (module, package))
    from jupyter_client.kernelspec import KernelSpecManager

    if "python3" not in KernelSpecManager().find_kernel_specs():
        pytest.skip("no Jupyter kernel named python3 (Debian: python3-ipykernel)")


@pytest.mark.parametrize("path", NOTEBOOKS, ids=os.path.basename)
def test_runs_to_a_figure(path, tmp_path, core, monkeypatch):
    _kernel_or_skip()
    monkeypatch.setenv("PYDEVD_DISABLE_FILE_VALIDATION", "1")  # the kernel's debugger notice
    # The kernel runs in the notebooks' folder: it imports the package this test imports.
    import tremo

    package_dir = os.path.dirname(os.path.dirname(os.path.abspath(tremo.__file__)))
    monkeypatch.setenv("PYTHONPATH", os.pathsep.join(
        [package_dir] + [os.path.abspath(p) for p in os.environ.get("PYTHONPATH", "").split(
            os.pathsep) if p]))
    import nbformat
    from nbclient import NotebookClient

    examples = tmp_path / "examples"
    shutil.copytree(EXAMPLES, examples, ignore=shutil.ignore_patterns("*.sum", "*.col"))
    book = nbformat.read(path, as_version=4)
    folder = examples / "notebooks"
    NotebookClient(book, timeout=600, kernel_name="python3",
                   resources={"metadata": {"path": str(folder)}}).execute()
    code = [cell for cell in book.cells if cell.cell_type == "code"]
    for cell in code:
        assert not [o for o in cell.outputs if o.output_type == "error"], cell.source[:60]
    last = code[-1].outputs
    assert any("image/png" in o.get("data", {}) for o in last), (
        "the last cell draws no figure: %r" % [o.get("data", {}).keys() for o in last])
