"""TREMO from Python: the seismological model of a params file, its random-vibration, Fourier and
time-domain motions as tidy pandas tables, and the suite's column files.

    import tremo
    model = tremo.Model.read("examples/wna.params")        # the programs' own reader
    model.beta, model.akappa, model.famp                    # fields by their params-file names
    soft = model.replace(akappa=0.06, stress=50.0)          # a changed model, no file written
    df = model.rv(magnitudes=[5.0, 6.0], distances=[10.0, 50.0],
                  periods=["PGA", "PGV", 0.1, 1.0])         # a DataFrame, one row a case
    ds = tremo.to_xarray(df)                                # period x magnitude x distance
    fas = model.fas(magnitudes=6.0, distances=20.0, freqs=[0.5, 1.0, 5.0])
    run = tremo.Model.read(path, td=True).td(magnitudes=6.5, distances=20.0,
                                             periods=[0.2, 1.0], nsims=4, records=True)
    t = tremo.read_columns("examples/peaksweep.col", nan_missing=True, plain_names=True)

Model and TremoError come from the extension tremo._core; read_columns and the plots are plain
Python and work without it.
"""
from .columns import KINDS, Table, read_columns  # noqa: F401

from .engine import MOTIONS, Record, TdRun, read_record, to_xarray  # noqa: F401
from .engine import RvtResult, osc_correction_names, peak_factor_methods, rvt  # noqa: F401
from .engine import InverseRvtResult, inverse_rvt  # noqa: F401

# The version of the Python interface (2: keyword grids, tidy tables); suite_version is the
# version of the programs the extension is built with.
__version__ = "2.0.0"

_CORE_NAMES = ("Model", "TremoError", "suite_version", "response_sd")

try:
    from ._core import Model, TremoError, response_sd  # noqa: F401
    from ._core import __version__ as suite_version  # noqa: F401
    from .engine import attach as _attach

    _attach(Model)
except ImportError as _error:  # the extension was not built or cannot be loaded
    _core_error = _error

    def __getattr__(name):
        if name in _CORE_NAMES:
            raise ImportError(
                "tremo." + name + " needs the extension tremo._core, which cannot be imported: "
                + str(_core_error) + " (it is built when pybind11-dev and python3-dev are "
                "installed; see docs/python.md)")
        raise AttributeError("module 'tremo' has no attribute " + repr(name))

__all__ = ["Model", "TremoError", "read_columns", "Table", "KINDS", "__version__",
           "suite_version", "TdRun", "Record", "read_record", "response_sd", "to_xarray",
           "MOTIONS", "rvt", "RvtResult", "peak_factor_methods", "osc_correction_names",
           "inverse_rvt", "InverseRvtResult"]
