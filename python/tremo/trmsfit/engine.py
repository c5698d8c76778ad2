"""The model of a calibration evaluated by the package: RV peaks (Model.rv, with the rms duration
imposed for the root) and TD means (Model.td), each case at its effective distance.

The tables are looked up with the effective distance Rps, so every case is evaluated with the
finite-fault factor off (iflag_f_ff 0) at a distance equal to Rps. The changed models are made
with Model.replace; nothing is written. A ModelRecipe (the params file and the fields changed)
stands for a model where it has to reach another process."""
import numpy as np

__all__ = ["EngineError", "ModelRecipe", "ModuleRvPeak", "module_engine_available",
           "rv_recipe", "td_recipe", "rv_table", "td_case", "rv_rows", "at_period", "RV_GMIM", "TD_GMIM"]

# Column names of the tables the package gives: each row's motion (PSA, PGA, PGV) in cgs.
RV_GMIM = "gmim_V76(useDK80eq2)(cgs)"
TD_GMIM = "gmim(cgs)"


class EngineError(RuntimeError):
    """The package cannot evaluate the model as the calibration needs."""


def module_engine_available():
    """Whether the package can evaluate a model (the extension with Model.rv and Model.td)."""
    try:
        from .. import _core
    except ImportError:
        return False
    return hasattr(_core.Model, "rv") and hasattr(_core.Model, "td")


class ModelRecipe:
    """The model of a params file with some fields changed: picklable, built where it is used.
    td: read with the time-domain lines (Model.read(path, td=True))."""

    def __init__(self, params, td=False, **changes):
        self.params, self.td, self.changes = params, bool(td), dict(changes)

    def but(self, **changes):
        """The same recipe with more fields changed."""
        return ModelRecipe(self.params, self.td, **dict(self.changes, **changes))

    def build(self):
        from .. import _core

        model = _core.Model.read(self.params, td=self.td)
        return model.replace(**self.changes) if self.changes else model


def rv_recipe(params, osc_crrctn, trms4osc_file=None):
    """The RV model of a calibration: the params file's model with osc_crrctn set (and, for 3, 4
    and 5, both Trms4osc files named `trms4osc_file`), at the effective distance."""
    changes = {"osc_crrctn": int(osc_crrctn), "iflag_f_ff": 0}
    if trms4osc_file is not None:
        changes["trms4osc_wna_file"] = changes["trms4osc_ena_file"] = trms4osc_file
    return ModelRecipe(params, **changes)


def td_recipe(params):
    """The TD model of a calibration: the params file's, at the effective distance."""
    return ModelRecipe(params, td=True, iflag_f_ff=0)


def rv_table(recipe, periods, mags, dists, damp):
    """RV of the grid PGV, PGA and the periods x magnitudes x distances: the package's table."""
    model = recipe.build()
    return model.rv(magnitudes=list(mags), distances=list(dists),
                    periods=[-1.0, 0.0] + list(periods), damping=damp, layout="programs")


def td_case(recipe, m, r, periods, damp, nsims, seed):
    """TD means of one case over nsims simulations from `seed`: the package's table (a PGV row,
    a PGA row, a row per period)."""
    model = recipe.build()
    return model.td(magnitudes=[m], distances=[r], periods=list(periods), nsims=nsims,
                    seed=seed, damping=damp).table


class ModuleRvPeak:
    """The RV PSA (cgs) of one oscillator case with an imposed rms duration, by Model.rv with
    duration_rms; picklable (the model is built again in a process that gets it)."""

    def __init__(self, recipe):
        self.recipe = recipe
        self._model = None

    def __getstate__(self):
        return {"recipe": self.recipe, "_model": None}

    def __call__(self, period, m, r, damp, duration):
        if self._model is None:
            self._model = self.recipe.build()
        table = self._model.rv(magnitudes=[m], distances=[r], periods=[period], damping=damp,
                               duration_rms=np.full((1, 1, 1), duration), threads=1,
                               layout="programs")
        return float(table[RV_GMIM][0])


def rv_rows(table, m, r):
    """The rows of case (m, r) of an RV table."""
    sel = (np.isclose(table["M"], m, rtol=0, atol=5e-4)
           & np.isclose(table["Rjb"], r, rtol=1e-3, atol=5e-3))
    return table[sel]


def at_period(rows, period, column):
    """The value of `column` in the one row of `rows` at `period` (0 PGA, -1 PGV)."""
    hit = rows[np.isclose(rows["T"], period, rtol=1e-3, atol=1e-6)]
    if len(hit) != 1:
        raise EngineError("no single row for period %g in a table of the package" % period)
    return float(hit[column][0])
