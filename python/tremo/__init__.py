"""TREMO from Python: the seismological model of a params file and the suite's column files.

    import tremo
    model = tremo.Model.read("examples/wna.params")        # the programs' own reader
    model.beta, model.akappa, model.famp                    # fields by their params-file names
    soft = model.replace(akappa=0.06, stress=50.0)          # a changed model, no file written
    t = tremo.read_columns("examples/peaksweep.col")        # any column file, by column names
    t["psa(g)_V76(useDK80eq2)"][t["M"] == 6.0]
    psa = model.rv([0.1, 1.0], [5.0, 6.0], [10.0, 50.0])   # RV peaks of a grid, a Table
    fas = model.fas([0.5, 1.0, 5.0], 6.0, 20.0)             # the Fourier spectrum, a Table
    run = tremo.Model.read(path, td=True).td(6.5, 20.0, [0.2, 1.0], nsims=4, records=True)

Model and TremoError come from the extension tremo._core; read_columns and the plots are plain
Python and work without it.
"""
from .columns import KINDS, Table, read_columns  # noqa: F401

from .engine import Record, TdRun, read_record  # noqa: F401

try:
    from ._core import Model, TremoError, __version__  # noqa: F401
    from ._core import response_sd  # noqa: F401
    from .engine import attach as _attach

    _attach(Model)
except ImportError as _error:  # the extension was not built or cannot be loaded
    _core_error = _error

    def __getattr__(name):
        if name in ("Model", "TremoError", "__version__", "response_sd"):
            raise ImportError(
                "tremo." + name + " needs the extension tremo._core, which cannot be imported: "
                + str(_core_error) + " (it is built when pybind11-dev and python3-dev are "
                "installed; see docs/python.md)")
        raise AttributeError("module 'tremo' has no attribute " + repr(name))

__all__ = ["Model", "TremoError", "read_columns", "Table", "KINDS", "__version__", "TdRun",
           "Record", "read_record", "response_sd"]
