"""A whole calibration: TD means per case, the rms-duration roots and the fit at each point of the
grid, the table, and RV with it against the TD means (those fitted on and, when asked, those of
fresh simulations)."""
import math
import os
import sys
import time
from concurrent.futures import as_completed

import numpy as np

from .._tools import refuse_clashes
from .control import ControlError
from .engine import (EngineError, ModuleRvPeak, RV_GMIM, TD_GMIM, at_period,
                     module_engine_available, rv_recipe, rv_rows, rv_table, td_case, td_recipe)
from .equation import FitFailure, fit_duration_ratio
from .root import BracketError, rms_duration_root
from .table import write_trms4osc

__all__ = ["PointResult", "calibrate", "check_files", "DEFAULT_OUTPUT"]

DEFAULT_OUTPUT = "trms4osc_fit.txt"


class PointResult:
    """Everything found at one table point (M, R): the TD means fitted on (psa_td, pga_td,
    pgv_td, cgs), the points of the fit (x = T/Dex, ratio = Drms/Dex), the fit or why it failed,
    c8 and c9, RV by option (rv: osc_crrctn -> (PSA list, PGA, PGV)) and, after a check on fresh
    simulations, their TD means (fresh_td: (PSA list, PGA, PGV), else None)."""

    def __init__(self, m, r):
        self.m, self.r = m, r
        self.dex = math.nan
        self.periods = []
        self.psa_td = []
        self.x, self.ratio = [], []
        self.root_failures = []  # (period, message)
        self.fit = None
        self.fit_failure = None
        self.pga_td = self.pgv_td = self.pga_rv = self.pgv_rv = math.nan
        self.c8 = self.c9 = 0.0
        self.rv = {}  # osc_crrctn -> (psa list, pga, pgv)
        self.fresh_td = None

    @property
    def coefficients(self):
        c = list(self.fit.c) if self.fit is not None else [0.0] * 7
        return c + [self.c8, self.c9]


def _progress(stream, text):
    if stream is not None:
        stream.write(text + "\n")
        stream.flush()


def _process_pool(jobs):
    import multiprocessing
    from concurrent.futures import ProcessPoolExecutor

    methods = multiprocessing.get_all_start_methods()
    context = multiprocessing.get_context("fork" if "fork" in methods else None)
    return ProcessPoolExecutor(max_workers=jobs, mp_context=context)


def _seed_text(seed):
    return "%g" % seed


def _model_inputs(params):
    """The files a read of the params file takes in: the file, and its Trms4osc tables when its
    osc_crrctn (3, 4, 5) makes the reader read them."""
    from .. import _core

    inputs = [("params file", params)]
    model = _core.Model.read(params, td=True)
    if model.osc_crrctn >= 3:
        for region in ("wna", "ena"):
            name = getattr(model, "trms4osc_%s_file" % region).strip()
            inputs.append(("%s Trms4osc file of the params file" % region.upper(), name))
    return model, inputs


def check_files(settings):
    """Refuses (OutputClash) an output of the settings (the table, the report's PREFIX.txt and
    PREFIX.png) that replaces an input (the control file, the params file, the tables the params
    file makes the reader read) or another output. Returns the model read with its time-domain
    lines (its nsims and seed are the defaults of the run)."""
    model, inputs = _model_inputs(settings["params"])
    if settings.get("control"):
        inputs.insert(0, ("control file", settings["control"]))
    outputs = [("table", settings["output"] or os.path.abspath(DEFAULT_OUTPUT))]
    if settings.get("report"):
        outputs += [("report", settings["report"] + ext) for ext in (".txt", ".png")]
    refuse_clashes(outputs, inputs)
    return model


def _td_means(rows, periods):
    """(PSA by period, PGA, PGV) of a TD table, cgs: the arithmetic means over the simulations."""
    return ([at_period(rows, t, TD_GMIM) for t in periods], at_period(rows, 0.0, TD_GMIM),
            at_period(rows, -1.0, TD_GMIM))


def _rv_values(rows, periods):
    return ([at_period(rows, t, RV_GMIM) for t in periods], at_period(rows, 0.0, RV_GMIM),
            at_period(rows, -1.0, RV_GMIM))


def _td_grid(pool, recipe, settings, nsims, seed, progress, what):
    """TD tables of every case of the grid, one process a case: {(j, i): table}."""
    mags, dists = settings["magnitudes"], settings["distances"]
    cases = [(j, i) for j in range(len(mags)) for i in range(len(dists))]
    start = time.time()
    futures = {pool.submit(td_case, recipe, mags[j], dists[i], settings["periods"],
                           settings["damping"], nsims, seed): (j, i) for j, i in cases}
    tables = {}
    for done, future in enumerate(as_completed(futures), 1):
        j, i = futures[future]
        tables[(j, i)] = future.result()
        _progress(progress, "  %s case %d of %d done: M %g, R %g km (%.1f s)"
                  % (what, done, len(cases), mags[j], dists[i], time.time() - start))
    return tables


def _solve_point(p, periods, damp, bracket, max_rms, rv1, rv2, td, rv_engine):
    """Roots, fit and PGA/PGV ratios of one point from its RV (osc_crrctn 1 and 2) and TD rows;
    returns the point. rv_engine(T, M, R, damp, D) is the RV PSA with the rms duration D
    imposed."""
    p.periods = list(periods)
    # The gmim columns hold each row's motion (PSA, PGA, PGV in cgs); T/DurEx gives Dex.
    p.dex = periods[0] / at_period(rv1, periods[0], "T/DurEx")
    p.psa_td, p.pga_td, p.pgv_td = _td_means(td, periods)
    p.pga_rv = at_period(rv1, 0.0, RV_GMIM)
    p.pgv_rv = at_period(rv1, -1.0, RV_GMIM)
    for osc, rows in ((1, rv1), (2, rv2)):
        p.rv[osc] = _rv_values(rows, periods)
    for t, target in zip(periods, p.psa_td):
        def rv_peak(d, t=t):
            return rv_engine(t, p.m, p.r, damp, d)

        try:
            d = rms_duration_root(rv_peak, target, bracket[0] * p.dex, bracket[1] * p.dex)
        except BracketError as error:
            p.root_failures.append((t, str(error)))
            continue
        p.x.append(t / p.dex)
        p.ratio.append(d / p.dex)
    try:
        p.fit = fit_duration_ratio(p.x, p.ratio, damp, max_rms=max_rms)
    except FitFailure as error:
        p.fit_failure = str(error)
    if p.pga_rv > 0 and p.pga_td > 0:
        p.c8 = p.pga_td / p.pga_rv
    if p.pgv_rv > 0 and p.pgv_td > 0:
        p.c9 = p.pgv_td / p.pgv_rv
    return p


def point_summary(p):
    """One line on the fit of a point."""
    if p.fit is None:
        text = "NO COEFFICIENTS (%s)" % p.fit_failure
    else:
        text = "fit of %d points, rms residual %.4f, largest %.4f in log10(Drms/Dex)" % (
            p.fit.npoints, p.fit.rms, p.fit.worst)
    if p.root_failures:
        text += "; %d periods without a root" % len(p.root_failures)
    return text + "; TD/RV PGA %.4f, PGV %.4f" % (p.c8, p.c9)


# The fields of the model a table's notes state, by group, under their params-file names.
_MODEL_FIELDS = (
    ("crust", ("rho", "beta", "prtitn", "rtp", "fs")),
    ("source", ("numsource", "pf_a", "pd_a", "istress_model", "scoeff01", "scoeff02",
                "scoeff03")),
    ("finite fault", ("iflag_f_ff", "nlines_f_ff", "c1_f_ff", "c2_f_ff")),
    ("spreading", ("i_gsprd_option", "r_ref", "rlow", "a_s", "b_s", "m_s")),
    ("Q", ("fr1", "Qr1", "s1", "ft1", "ft2", "fr2", "qr2", "s2", "c_q")),
    ("durations", ("wt_fa", "wt_fb", "rdur", "dur", "slope_last")),
    ("site", ("famp", "amp", "fm", "akappa", "dkappadmag", "amagkref")),
    ("TD", ("dur_fctr", "dt", "indxwind", "f_tb2te")),
)


def _value_text(v):
    values = np.atleast_1d(np.asarray(v))
    return ",".join("%g" % x for x in values)


def model_notes(model):
    """Lines stating the model a table was fitted for: its title, and its fields by group."""
    lines = ["model title: " + str(model.title).strip()]
    for group, names in _MODEL_FIELDS:
        lines.append("model %s: %s" % (group, " ".join(
            "%s=%s" % (n, _value_text(getattr(model, n))) for n in names)))
    return lines


def _provenance(settings, points, nsims, seed, model):
    fits = [p.fit for row in points for p in row if p.fit is not None]
    failed = sum(1 for row in points for p in row if p.fit is None)
    worst = max((f.rms for f in fits), default=float("nan"))
    periods = settings["periods"]
    header = (
        "Trms4osc table fitted by tremo-trmsfit to time-domain means: model %s, damping %g, "
        "%d simulations per case, seed %s" % (os.path.basename(settings["params"]),
                                                settings["damping"], nsims, _seed_text(seed)),
        "grid %d M (%g-%g) x %d Rps (%g-%g km), %d periods %g-%g s; largest rms fit residual "
        "%.4f in log10(Drms/Dex); %d points without coefficients; c8, c9 = TD/RV for PGA, PGV"
        % (len(settings["magnitudes"]), settings["magnitudes"][0], settings["magnitudes"][-1],
           len(settings["distances"]), settings["distances"][0], settings["distances"][-1],
           len(periods), periods[0], periods[-1], worst, failed))
    notes = ["made by tremo-trmsfit; the lines above are the table, these are not read",
             "params file: %s (relative to this file)" % os.path.relpath(
                 settings["params"], os.path.dirname(os.path.abspath(
                     settings["output"] or DEFAULT_OUTPUT))),
             "periods (s): %s" % " ".join("%.4g" % t for t in periods)]
    notes += model_notes(model)
    notes += [
             "engine: the package (Model.rv with duration_rms, Model.td); TD: arithmetic means "
             "over the simulations",
             "distance: Rps, the effective distance of the model (finite-fault factor included)",
             "per point: M R npoints rms_log10 largest_log10 periods_without_root"]
    for row in points:
        for p in row:
            if p.fit is None:
                notes.append("%g %g no coefficients: %s" % (p.m, p.r, p.fit_failure))
            else:
                notes.append("%g %g %d %.5f %.5f %d" % (p.m, p.r, p.fit.npoints, p.fit.rms,
                                                        p.fit.worst, len(p.root_failures)))
    return header, notes


def calibrate(settings, jobs=None, progress=sys.stdout):
    """The whole calibration for the settings of a control file (read_control): TD means per
    case on `jobs` processes (None: every core), the roots, the fits, the table, RV with
    osc_crrctn 1, 2 and (with the new table) 3; with settings["check_seed"], TD means of fresh
    simulations from that seed, against which the same RV is checked. Outputs that would replace
    an input are refused before anything is written (check_files). Returns (points, the table
    file written) where points is the nM x nR list of lists of PointResult; settings gains
    nsims_used and seed_used, the simulations and seed fitted on (the report names them)."""
    if not module_engine_available():
        raise EngineError("tremo-trmsfit needs the extension tremo._core (Model.rv, Model.td), "
                          "which cannot be imported")
    mags, dists, periods = settings["magnitudes"], settings["distances"], settings["periods"]
    damp, params = settings["damping"], settings["params"]
    jobs = jobs or os.cpu_count() or 1
    model = check_files(settings)
    nsims = int(settings["nsims"] if settings.get("nsims") is not None else model.nsims)
    seed = float(settings["seed"] if settings.get("seed") is not None else model.seed)
    check_seed = settings.get("check_seed")
    if check_seed is not None and float(check_seed) == seed:
        raise ControlError("check_seed %s is the seed of the simulations fitted on; a check on "
                           "fresh simulations needs another seed" % _seed_text(seed))
    points = [[PointResult(m, r) for r in dists] for m in mags]
    cases = [(j, i) for j in range(len(mags)) for i in range(len(dists))]
    _progress(progress, "tremo-trmsfit: %d magnitudes x %d distances, %d periods, "
              "%d simulations per case (seed %s), %d parallel runs"
              % (len(mags), len(dists), len(periods), nsims, _seed_text(seed), jobs))
    rv1 = rv_table(rv_recipe(params, 1), periods, mags, dists, damp)
    rv2 = rv_table(rv_recipe(params, 2), periods, mags, dists, damp)
    rv_engine = ModuleRvPeak(rv_recipe(params, 1))
    with _process_pool(jobs) as pool:
        td = _td_grid(pool, td_recipe(params), settings, nsims, seed, progress, "TD")
        futures = {}
        for (j, i) in cases:
            p = points[j][i]
            futures[pool.submit(_solve_point, p, periods, damp, settings["bracket"],
                                settings["max_rms"], rv_rows(rv1, p.m, p.r),
                                rv_rows(rv2, p.m, p.r), td[(j, i)], rv_engine)] = (j, i)
        for future in as_completed(futures):
            j, i = futures[future]
            p = points[j][i] = future.result()
            _progress(progress, "  M %g, R %g km: %s" % (p.m, p.r, point_summary(p)))
        fresh = None
        if check_seed is not None:
            fresh = _td_grid(pool, td_recipe(params), settings, nsims, float(check_seed),
                             progress, "fresh TD (seed %s)" % _seed_text(float(check_seed)))

    output = settings["output"] or os.path.abspath(DEFAULT_OUTPUT)
    header, notes = _provenance(settings, points, nsims, seed, model)
    coefficients = np.array([[points[j][i].coefficients for i in range(len(dists))]
                             for j in range(len(mags))])
    write_trms4osc(output, mags, dists, coefficients, header, notes)
    _progress(progress, "tremo-trmsfit: wrote " + output)

    rv3 = rv_table(rv_recipe(params, 3, trms4osc_file=os.path.abspath(output)), periods, mags,
                   dists, damp)
    for (j, i) in cases:
        p = points[j][i]
        p.rv[3] = _rv_values(rv_rows(rv3, p.m, p.r), periods)
        if fresh is not None:
            p.fresh_td = _td_means(fresh[(j, i)], periods)
    settings["nsims_used"], settings["seed_used"] = nsims, seed
    return points, output
