"""Evaluations of a model: Model.rv, Model.td and Model.fas (methods of tremo.Model), their tidy
tables, the view by dimension (to_xarray) and the simulated records of tracesweep (read_record).

The numbers come from the extension tremo._core, which evaluates the cases with the programs'
library calls; this module checks the arguments, names the columns in words with their units
and gives pandas DataFrames (or, with layout="programs", the Tables of the programs' column
names that read_columns gives for their files).
"""
import hashlib
import math
import numbers
import os
import sys
import tempfile
import threading

import numpy as np

from .columns import KINDS, Table

__all__ = ["TdRun", "Record", "read_record", "attach", "to_xarray", "MOTIONS", "rvt",
           "RvtResult", "peak_factor_methods", "osc_correction_names", "inverse_rvt",
           "InverseRvtResult"]

RV_EXTRA = ("dur_ex", "dur_rms")

# Named motions among the periods, and the period markers of the programs they stand for.
MOTIONS = {"PGA": 0.0, "PGV": -1.0, "two-pole": -2.0, "five-pole": -3.0}
_MOTION_OF_MARKER = {0.0: "PGA", -1.0: "PGV", -2.0: "two-pole", -3.0: "five-pole"}

MAX_MAGNITUDE = 10.0


# ----------------------------------------------------------------------------------------------
# Arguments


def _sequence(value, name):
    """value as a list of items: a scalar is one item; strings and bytes are scalars."""
    if isinstance(value, (str, bytes)) or np.ndim(value) == 0:
        return [value]
    if np.ndim(value) > 1:
        raise ValueError("%s must be a number or a one-dimensional sequence; got an array of "
                         "shape %s" % (name, np.shape(value)))
    items = list(value)
    if not items:
        raise ValueError("%s must hold at least one value" % name)
    return items


def _number(item, name):
    if isinstance(item, (bool, np.bool_)) or isinstance(item, (str, bytes)) or not isinstance(
            item, (numbers.Real, np.floating, np.integer)):
        raise TypeError("%s takes numbers; got %r (%s)" % (name, item, type(item).__name__))
    value = float(item)
    if not math.isfinite(value):
        raise ValueError("%s must be finite numbers; got %r" % (name, value))
    return value


def _numbers(value, name, low=None, low_allowed=True, high=None, unit=""):
    """value (a number or a 1-d sequence) as float32 values within the bounds."""
    out = []
    for item in _sequence(value, name):
        v = _number(item, name)
        if low is not None and (v < low or (v == low and not low_allowed)):
            raise ValueError("%s must be %s %g%s; got %r" % (
                name, ">=" if low_allowed else ">", low, unit, v))
        if high is not None and v > high:
            raise ValueError("%s must be <= %g%s; got %r" % (name, high, unit, v))
        out.append(v)
    return np.asarray(out, dtype=np.float32)


def _periods(value, name="periods", dtype=np.float32):
    """The periods as the programs' float32 values (PGA 0, PGV -1, the instruments -2, -3); in
    double precision for the any-spectrum engine (dtype)."""
    out = []
    for item in _sequence(value, name):
        if isinstance(item, str):
            key = {k.lower(): k for k in MOTIONS}.get(item.strip().lower())
            if key is None:
                raise TypeError("%s: %r is not a period; give oscillator periods in seconds or "
                                "the motions 'PGA' and 'PGV'" % (name, item))
            out.append(MOTIONS[key])
            continue
        v = _number(item, name)
        if not (v > 0.0 or v in _MOTION_OF_MARKER):
            raise ValueError("%s must be oscillator periods > 0 s, 'PGA' (or 0), 'PGV' (or -1), "
                             "or -2 and -3 for the two instruments; got %r" % (name, v))
        out.append(v)
    return np.asarray(out, dtype=dtype)


def _damping(value):
    d = _number(value, "damping")
    if not 0.0 < d < 1.0:
        raise ValueError("damping must be a fraction of critical between 0 and 1 (exclusive); "
                         "got %r" % d)
    return d


def _levels(value, name, low_allowed, unit):
    """None (the params file's), or the float32 levels of kappa or stress."""
    if value is None:
        return [None]
    return [np.float32(v) for v in _numbers(value, name, 0.0, low_allowed, unit=unit)]


def _grid_args(magnitudes, distances):
    if magnitudes is None:
        raise TypeError("magnitudes= is required (moment magnitudes, a number or a sequence)")
    if distances is None:
        raise TypeError("distances= is required (Rjb in km, a number or a sequence)")
    m = _numbers(magnitudes, "magnitudes", 0.0, False, MAX_MAGNITUDE)
    r = _numbers(distances, "distances", 0.0, True, unit=" km")
    return m, r


def _progress_bar(progress, total, what):
    """A callable progress(done, total) and a closer, for progress=True (tqdm when installed,
    a plain counter on stderr otherwise); (None, no-op) otherwise."""
    if not progress:
        return None, lambda: None
    try:
        from tqdm.auto import tqdm
    except ImportError:
        tqdm = None
    if tqdm is not None:
        bar = tqdm(total=total, unit=what)

        def update(done, _total):
            bar.update(done - bar.n)

        return update, bar.close
    state = {"last": -1}

    def count(done, _total):
        percent = int(100 * done / total) if total else 100
        if percent != state["last"]:
            state["last"] = percent
            sys.stderr.write("\r%d of %d %s (%d %%)" % (done, total, what, percent))
            sys.stderr.flush()

    def close():
        sys.stderr.write("\n")
        sys.stderr.flush()

    return count, close


class _Offset:
    """The progress of one block of a call made of several (kappa and stress levels)."""

    def __init__(self, report, start, total):
        self.report, self.start, self.total = report, start, total

    def __call__(self, done, _total):
        self.report(self.start + done, self.total)


# ----------------------------------------------------------------------------------------------
# Tidy tables


def _missing(values, markers):
    """A result column: the float32 values, NaN for the missing markers."""
    out = np.array(values, dtype=np.float32)
    out[np.isin(out, np.float32(markers))] = np.nan
    return out


def _where(mask, values):
    out = np.full(len(mask), np.nan, dtype=np.float32)
    out[mask] = np.asarray(values, dtype=np.float32)[mask]
    return out


def _decimal(values):
    """A column that describes the case: each float32 value as the shortest decimal that reads
    back as it (6.3, not 6.300000190734863), so that df.magnitude == 6.3 selects its rows."""
    a = np.asarray(values, dtype=np.float32)
    levels, inverse = np.unique(a, return_inverse=True)
    shortest = np.array([float(np.format_float_positional(v, unique=True, trim="-"))
                         if np.isfinite(v) else float(v) for v in levels], dtype=np.float64)
    return shortest[inverse].reshape(a.shape)


def _frame(columns, attrs):
    import pandas

    frame = pandas.DataFrame(columns)
    frame.attrs.update(attrs)
    return frame


def _version():
    from . import _core

    return _core.__version__


_RV_UNITS = {
    "period_s": "s", "damping": "fraction of critical", "distance_km": "km",
    "depth_term_km": "km", "rrup_km": "km", "f_ff_km": "km", "rps_km": "km", "kappa_s": "s",
    "stress_bars": "bars", "psa_cm_s2": "cm/s^2", "psa_g": "g", "psv_cm_s": "cm/s",
    "sd_cm": "cm", "pga_cm_s2": "cm/s^2", "pga_g": "g", "pgv_cm_s": "cm/s", "fa_hz": "Hz",
    "fb_hz": "Hz", "dur_source_s": "s", "dur_path_s": "s", "dur_ex_s": "s", "dur_rms_s": "s",
    "dur_osc_s": "s", "y_rms": "cm/s^2 (PGA), cm/s (PGV, oscillators)",
    "m0": "moment of order 0 (cgs)", "m1": "cgs", "m2": "cgs", "m4": "cgs",
}


def _case_columns(t, motion):
    """The columns that describe the case of an RV or TD row."""
    period = np.where(motion == "PSA", _decimal(t["T"]), np.nan)
    return dict({"motion": motion, "period_s": period}, **_magnitude_distance_columns(t))


def _magnitude_distance_columns(t):
    """The magnitude, distances, kappa, stress and source model of the rows of a Table."""
    stress = _decimal(t["S"])
    return {
        "magnitude": _decimal(t["M"]),
        "distance_km": _decimal(t["Rjb"]),
        "depth_term_km": _f32(t["h"]),
        "rrup_km": _f32(t["Rrup"]),
        "f_ff_km": _f32(t["F_FF"]),
        "rps_km": _f32(t["Rps"]),
        "kappa_s": _decimal(t["k0"]),
        "stress_bars": np.where(stress > 0, stress, np.nan),
        "numsource": np.asarray(t["numsource"], np.int64),
    }


def _f32(values):
    return np.array(values, dtype=np.float32)


def _motions(t):
    period = np.asarray(t["T"])
    out = np.full(len(period), "PSA", dtype=object)
    for marker, name in _MOTION_OF_MARKER.items():
        out[period == marker] = name
    return out


def _rv_tidy(t):
    """The tidy columns of an RV Table (the programs' long layout with dur_ex, dur_rms)."""
    motion = _motions(t)
    psa_row, pga_row, pgv_row = motion == "PSA", motion == "PGA", motion == "PGV"
    inst_row = ~(psa_row | pga_row | pgv_row)
    g = "psa(g)_V76(useDK80eq2)"
    failed = np.asarray(t["gmim_V76(useDK80eq2)(g)"]) == np.float32(-9.99)
    ok = ~failed
    gmim_cgs = _missing(t["gmim_V76(useDK80eq2)(cgs)"], [-999.9])
    gmim_g = _missing(t["gmim_V76(useDK80eq2)(g)"], [-999.9, -9.99])
    c = _case_columns(t, motion)
    c["damping"] = np.where(psa_row, _decimal(t["damp"]), np.nan)
    c.update({
        "psa_cm_s2": _missing(t["psa(cgs)_V76(useDK80eq2)"], [-999.9]),
        "psa_g": _missing(t[g], [-999.9, -9.99]),
        "psv_cm_s": _missing(t["psv(cgs)_V76(useDK80eq2)"], [-999.9]),
        "sd_cm": _missing(t["sd(cgs)_V76(useDK80eq2)"], [-999.9]),
        "pga_cm_s2": _where(pga_row, gmim_cgs),
        "pga_g": _where(pga_row, gmim_g),
        "pgv_cm_s": _where(pgv_row, gmim_cgs),
        "instrument_peak": _where(inst_row, gmim_cgs),
        "fa_hz": _f32(t["fa"]),
        "fb_hz": _f32(t["fb"]),
        "dur_source_s": _f32(t["DurSource"]),
        "dur_path_s": _f32(t["DurPath"]),
        "dur_ex_s": _f32(t["dur_ex"]),
        "dur_rms_s": _where(ok, t["dur_rms"]),
        "dur_osc_s": _where(psa_row, t["DurOsc"]),
        "avib": _where(ok & ~(pga_row | pgv_row), t["avib_used"]),
        "y_rms": _where(ok, t["y_rms"]),
        "m0": _f32(t["amom0"]),
        "m1": _f32(t["amom1"]),
        "m2": _f32(t["amom2"]),
        "m4": _f32(t["amom4"]),
        "zero_crossings": _where(ok, t["anz"]),
        "bandwidth": _f32(t["dk-delta"]),
        "peak_factor": _where(ok, t["R2PF:V76(useDK80eq2)"]),
        "peak_factor_clh": _where(
            ok, t["R2PF:CL_eq68_(special_purpose,_to_compare_with_R2PF:DKeq02)"]),
        "gsprd": _f32(t["gsprd"]),
        "gsprd_slope": _f32(t["slope(power_of_rps_in_gsprd)"]),
        "q": _missing(t["Q"], [-999.0]),
    })
    return c


def _td_tidy(t):
    motion = _motions(t)
    psa_row, pga_row, pgv_row = motion == "PSA", motion == "PGA", motion == "PGV"
    c = _case_columns(t, motion)
    gmim_cgs = _missing(t["gmim(cgs)"], [-999.9])
    gmim_g = _missing(t["gmim(g)"], [-999.9, -9.99])
    # As the programs' columns (psa on a PGA row is PGA, psv on a PGV row PGV), NaN for markers.
    osc = lambda name: _missing(t[name], [-999.9, -9.99])  # noqa: E731
    c.update({
        "psa_cm_s2": osc("psa(cgs)"),
        "psa_g": osc("psa(g)"),
        "psv_cm_s": osc("psv(cgs)"),
        "sd_cm": osc("sd(cgs)"),
        "pga_cm_s2": _where(pga_row, gmim_cgs),
        "pga_g": _where(pga_row, gmim_g),
        "pgv_cm_s": _where(pgv_row, gmim_cgs),
        "psa_gm_cm_s2": osc("psagm(cgs)"),
        "psa_gm_g": osc("psagm(g)"),
        "psv_gm_cm_s": osc("psvgm(cgs)"),
        "sd_gm_cm": osc("sdgm(cgs)"),
        "pga_gm_cm_s2": _where(pga_row, _missing(t["psagm(cgs)"], [-999.9])),
        "pgv_gm_cm_s": _where(pgv_row, _missing(t["psvgm(cgs)"], [-999.9])),
        "arias_cm_s": _missing(t["Arias(cgs)"], [-999.9]),
        "arias_gm_cm_s": _missing(t["Ariasgm(cgs)"], [-999.9]),
        "dur_75_05_s": _missing(t["dur_75_05"], [-999.9]),
        "dur_95_05_s": _missing(t["dur_95_05"], [-999.9]),
        "dur_75_05_gm_s": _missing(t["dur_75_05gm"], [-999.9]),
        "dur_95_05_gm_s": _missing(t["dur_95_05gm"], [-999.9]),
        "sd_am_sdev_cm": _missing(t["sd_am_sdev"], [-999.9]),
        "sd_gm_factor": _missing(t["sd_gm_fctr"], [-999.9]),
        "fa_hz": _f32(t["fa"]),
        "fb_hz": _f32(t["fb"]),
        "dur_source_s": _f32(t["DurSource"]),
        "dur_path_s": _f32(t["DurPath"]),
        "dur_ex_s": _f32(t["DurEx"]),
        "q": _missing(t["Q"], [-999.0]),
    })
    c["damping"] = np.where(psa_row, _decimal(t["damp"]), np.nan)
    return c


def _fas_tidy(t):
    return dict({"frequency_hz": _decimal(t["f"])}, **_magnitude_distance_columns(t), **{
        "fds_cm_s": _f32(t["fds(cm-s)"]),
        "fas_cm_s": _f32(t["fas(cm/s)"]),
        "fas_g_s": _f32(t["fas(g-s)"]),
        "gsprd": _missing(t["gsprd"], [-999.0]),
        "q": _missing(t["Q"], [-999.0]),
        "gsprd_qop": _missing(t["gsprd*Qop"], [-999.0]),
    })


_UNITS = dict(_RV_UNITS, **{
    "frequency_hz": "Hz", "fds_cm_s": "cm-s", "fas_cm_s": "cm/s", "fas_g_s": "g-s",
    "instrument_peak": "the instrument's response", "arias_cm_s": "cm/s",
    "arias_gm_cm_s": "cm/s", "dur_75_05_s": "s", "dur_95_05_s": "s", "dur_75_05_gm_s": "s",
    "dur_95_05_gm_s": "s", "psa_gm_cm_s2": "cm/s^2", "psa_gm_g": "g", "psv_gm_cm_s": "cm/s",
    "sd_gm_cm": "cm", "pga_gm_cm_s2": "cm/s^2", "pgv_gm_cm_s": "cm/s", "sd_am_sdev_cm": "cm",
})


def _attrs(model, kind, dims, **extra):
    from . import __version__

    a = {"kind": kind, "title": model.title, "params": model.path, "version": __version__,
         "suite_version": _version(), "dims": tuple(dims)}
    a.update(extra)
    return a


def _concat(blocks):
    import pandas

    if len(blocks) == 1:
        return blocks[0]
    frame = pandas.concat(blocks, ignore_index=True)
    frame.attrs.update(blocks[0].attrs)
    return frame


def _dims_of(base, kappas, stresses):
    dims = list(base)
    if len(stresses) > 1:
        dims.append(("stress", "stress_bars"))
    if len(kappas) > 1:
        dims.append(("kappa", "kappa_s"))
    return dims


def to_xarray(frame):
    """The tidy DataFrame of Model.rv, Model.td (or a TdRun) or Model.fas as an xarray Dataset
    with one dimension per varied input: period (or frequency) x magnitude x distance, then
    stress and kappa when several were given, each in the order the values were asked. The
    period coordinate holds the motion names ("PGA", "PGV") and the oscillator periods (s):
    ds.sel(period="PGA"), ds.sel(period=1.0); the coordinates motion and period_s go along it.
    Units are in each variable's attrs. Needs xarray (Debian: python3-xarray)."""
    import xarray

    if isinstance(frame, TdRun):
        frame = frame.frame
    dims = frame.attrs.get("dims")
    if not dims:
        raise ValueError("to_xarray takes the DataFrame of Model.rv, Model.td or Model.fas "
                         "(its attrs name the dimensions)")
    codes, coords, shape = [], {}, []
    for dim, column in dims:
        if dim == "period":
            motion = np.asarray(frame["motion"], dtype=object)
            period = np.asarray(frame["period_s"], dtype=np.float64)
            keys = [m if m != "PSA" else float(p) for m, p in zip(motion, period)]
        else:
            keys = list(np.asarray(frame[column]))
        levels = list(dict.fromkeys(keys))
        where = {k: i for i, k in enumerate(levels)}
        codes.append(np.fromiter((where[k] for k in keys), dtype=np.int64, count=len(keys)))
        shape.append(len(levels))
        coords[dim] = np.array(levels, dtype=object if dim == "period" else np.float64)
        if dim == "period":
            first = {}
            for k, m, p in zip(keys, motion, period):
                first.setdefault(k, (m, p))
            coords["motion"] = (dim, np.array([first[k][0] for k in levels], dtype=object))
            coords["period_s"] = (dim, np.array([first[k][1] for k in levels]))
        elif column != dim:
            coords[column] = (dim, np.array(levels, dtype=np.float64))
    flat = np.ravel_multi_index(codes, shape)
    if len(np.unique(flat)) != len(flat):
        raise ValueError("to_xarray: two rows of the frame have the same coordinates")
    names = [d for d, _ in dims]
    skip = {c for _, c in dims} | {"motion", "period_s"}
    data = {}
    units = frame.attrs.get("units", {})
    for name in frame.columns:
        if name in skip:
            continue
        values = np.asarray(frame[name])
        if values.dtype.kind in "fc":
            full = np.full(int(np.prod(shape)), np.nan, dtype=values.dtype)
        elif values.dtype.kind in "iu":
            full = np.zeros(int(np.prod(shape)), dtype=values.dtype)
        else:
            full = np.full(int(np.prod(shape)), None, dtype=object)
        full[flat] = values
        attrs = {"units": units[name]} if name in units else {}
        data[name] = (names, full.reshape(shape), attrs)
    ds = xarray.Dataset(data, coords=coords)
    ds.attrs.update({k: v for k, v in frame.attrs.items() if k not in ("dims", "units")})
    return ds


# ----------------------------------------------------------------------------------------------
# Pickling a model (for a cluster): the params file read again where the model is unpickled,
# and the changes replayed.


def _digest(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


# A model is read again with the working folder it was first read in (the Trms4osc names of the
# params file are relative to it); the change of folder is one read at a time in a process.
_FOLDER_LOCK = threading.Lock()


def _recipe_of(model, td):
    return {"path": os.path.abspath(model.path), "td": bool(td), "folder": os.getcwd(),
            "digest": _digest(model.path), "changes": ()}


def _rebuild(recipe):
    """The model of a recipe: the params file read again, its digest checked, the changes of
    replace() made again in order."""
    from . import _core

    path = recipe["path"]
    if _digest(path) != recipe["digest"]:
        raise ValueError("%s: the params file differs from the one the model was read from "
                         "(the model is read again where it is unpickled; every machine must "
                         "see the same file)" % path)
    with _FOLDER_LOCK:
        here = os.getcwd()
        moved = os.path.isdir(recipe["folder"]) and recipe["folder"] != here
        if moved:
            os.chdir(recipe["folder"])
        try:
            model = _core.Model.read(path, td=recipe["td"])
        finally:
            if moved:
                os.chdir(here)
    model._recipe = dict(recipe, changes=())
    for change in recipe["changes"]:
        model = model.replace(**change)
    return model


def _reduce(self):
    recipe = getattr(self, "_recipe", None) or _recipe_of(self, self.time_domain)
    return _rebuild, (recipe,)


# ----------------------------------------------------------------------------------------------
# RV


def _rv_chunk(model, args, method, span, before):
    """One chunk of an RV grid (positions span of its loop order): what a cluster worker runs."""
    return model._rv(*args, span=span, before=before, peak_factor=method[0],
                     integration=method[1])


def _chunk_spans(periods, seq_periods, n, count):
    """About `count` contiguous spans of the n positions of the loop order, each starting at a
    position whose motion takes nothing from the case before it (not PGA or PGV)."""
    starts = [0]
    for i in range(1, count):
        k = max(starts[-1] + 1, n * i // count)
        while k < n and seq_periods[k] in (0.0, -1.0):
            k += 1
        if k < n:
            starts.append(k)
    starts = sorted(set(starts))
    return [(b, e) for b, e in zip(starts, starts[1:] + [n]) if e > b]


def _seq_periods(periods, nm, nr, order):
    nt = len(periods)
    grid = np.arange(nt * nm * nr).reshape(nt, nm, nr)
    if order == "SKTRM":
        seq = grid.transpose(0, 2, 1).ravel()
    elif order == "SKMRT":
        seq = grid.transpose(1, 2, 0).ravel()
    else:
        seq = grid.ravel()
    return np.asarray(periods, np.float64)[seq // (nm * nr)]


def _chunk_results(client, spans, n, report, task, *args, **kwargs):
    """task(*args, span, **kwargs) of every span on the cluster, the results in span order;
    report(done, n) counts the positions done."""
    from distributed import as_completed

    futures = [client.submit(task, *args, span=span, pure=False, **kwargs) for span in spans]
    index = {f.key: i for i, f in enumerate(futures)}
    results = [None] * len(spans)
    done = 0
    for future in as_completed(futures):
        i = index[future.key]
        results[i] = future.result()
        done += spans[i][1] - spans[i][0]
        if report:
            report(done, n)
    return results


def _rv_on_cluster(model, args, method, n, client, chunks, report):
    periods, order = args[0], args[8]
    seq_periods = _seq_periods(periods, len(args[1]), len(args[2]), order)
    count = chunks or max(1, 4 * sum(client.nthreads().values()))
    spans = _chunk_spans(periods, seq_periods, n, min(count, n))
    results = _chunk_results(client, spans, n, report, _rv_chunk, model, args, method,
                             before=None)
    # The cases at the start of a chunk that take values from the case before it (a case
    # without a Trms4osc value) are evaluated again from the last case of the chunk before.
    before = results[0]["last"]
    for i in range(1, len(spans)):
        lead = results[i]["lead"]
        if lead:
            b = spans[i][0]
            fix = client.submit(_rv_chunk, model, args, method, (b, b + lead), before,
                                pure=False).result()
            for col, new in zip(results[i]["columns"], fix["columns"]):
                col[:lead] = new
            if lead == spans[i][1] - b:
                results[i]["last"] = fix["last"]
        before = results[i]["last"]
    columns = [np.concatenate(cs) for cs in zip(*(r["columns"] for r in results))]
    rows = np.concatenate([r["rows"] for r in results])
    return columns, rows


def _rv_block(model, periods, mags, dists, damping, kappa, stress, depth, duration_rms,
              order, threads, client, chunks, report, method):
    """The RV table of one kappa and stress level, rows in grid order."""
    args = (periods, mags, dists, damping, kappa, stress, depth, duration_rms, order, threads)
    n = len(periods) * len(mags) * len(dists)
    if client is None:
        d = model._rv(*args, progress=report, peak_factor=method[0], integration=method[1])
        columns, rows = list(d["columns"]), d["rows"]
    else:
        # On a cluster the chunks make the parallelism: one thread a chunk unless asked.
        args = args[:9] + (1 if threads is None else threads,)
        columns, rows = _rv_on_cluster(model, args, method, n, client, chunks, report)
    inverse = np.empty(n, np.int64)
    inverse[rows] = np.arange(n)
    columns = [np.asarray(c)[inverse] for c in columns]
    names = KINDS["rv_long"].names + RV_EXTRA
    return _table("rv_long", names, columns, "peaksweep", loop_order=order)


def _rv_method_names(peak_factor, integration):
    if peak_factor is not None and not isinstance(peak_factor, str):
        raise TypeError("peak_factor must be None or a method name, one of %s" % (
            ", ".join(peak_factor_methods())))
    if peak_factor is not None and peak_factor not in peak_factor_methods():
        raise ValueError("peak_factor must be None or one of %s; got %r" % (
            ", ".join(peak_factor_methods()), peak_factor))
    if integration not in ("specified", "accurate"):
        raise ValueError("integration must be 'specified' or 'accurate'; got %r" % (
            integration,))
    return (peak_factor or "", "" if integration == "specified" else integration)


def _core_tag(method):
    from . import _core

    return _core._rv_method_tag(*method)


def rv(self, *, magnitudes=None, distances=None, periods=None, damping=0.05, kappa=None,
       stress=None, depth=None, duration_rms=None, loop_order="SKTMR", peak_factor=None,
       integration="specified", threads=None, progress=False, client=None, chunks=None,
       layout="tidy"):
    """Random-vibration peak motions of every case of the grid periods x magnitudes x distances
    (x stress x kappa), as peaksweep computes them.

    magnitudes: moment magnitudes (above 0, at most 10); distances: Rjb (km, >= 0); periods:
    oscillator periods (s, > 0) and the motions "PGA" and "PGV" (also 0 and -1; -2 and -3 are the
    two instruments). Each a number or a sequence. damping: fraction of critical, 0 < damping < 1
    (default 0.05). kappa (s, >= 0) and stress (bars, > 0): None for the params file's, or one
    or more levels (each level a block of rows, stress outer). depth: the depth term of the Rjb
    to Rrup conversion, a dict of case_h4rjb2rrup, fault_code, m1, h1, c1, c2, c3, m2, h2 (None:
    Rrup = Rjb). duration_rms: None, or rms durations (s) broadcastable to (periods, magnitudes,
    distances) that the oscillator peaks use in place of the rule of osc_crrctn (NaN or <= 0:
    the model's rule). loop_order: the peaksweep loop order whose values the grid reproduces.
    peak_factor: None (the programs' own: Vanmarcke with the Der Kiureghian (1980) bandwidth
    exponent) or a name of tremo.peak_factor_methods(), which then drives psa, psv, sd and the
    peak factor (the oscillator correction stays the params file's osc_crrctn); integration:
    "specified" (the programs' single-precision moments to eps_int) or "accurate" (the model's
    spectrum through the any-spectrum engine in double precision, converged).
    threads: None (every core; with a client, one a chunk) or 1 to 1024; the values do not depend
    on it. progress=True shows a progress bar. client: a dask.distributed Client to run the grid
    in chunks on its workers (the same values as without it); chunks: the number of chunks
    (None: four a worker thread).

    Returns a pandas DataFrame, one row a case (period outer, distance inner), with the columns
    in words and units (motion, period_s, magnitude, distance_km, psa_g, psa_cm_s2, psv_cm_s,
    sd_cm, pga_g, pga_cm_s2, pgv_cm_s, durations, moments, peak factor, ...), NaN where the
    programs write a missing marker; df.attrs holds the title, peak-factor method, units and
    version; tremo.to_xarray(df) gives it by dimension. layout="programs" gives instead a Table
    with the column names of a long peaksweep file (one kappa and stress level only). See
    docs/python.md."""
    if layout not in ("tidy", "programs"):
        raise ValueError("layout must be 'tidy' or 'programs'; got %r" % (layout,))
    mags, dists = _grid_args(magnitudes, distances)
    if periods is None:
        raise TypeError("periods= is required (oscillator periods in s, 'PGA', 'PGV')")
    method = _rv_method_names(peak_factor, integration)
    per = _periods(periods)
    damping = _damping(damping)
    kappas = _levels(kappa, "kappa", True, " s")
    stresses = _levels(stress, "stress", False, " bars")
    order = str(loop_order).strip().upper()
    if layout == "programs" and (len(kappas) > 1 or len(stresses) > 1):
        raise ValueError("layout='programs' takes one kappa and one stress level")
    n = len(per) * len(mags) * len(dists)
    total = n * len(kappas) * len(stresses)
    report, close = _progress_bar(progress, total, "cases")
    blocks = []
    try:
        for s in stresses:
            for k in kappas:
                offset = _Offset(report, len(blocks) * n, total) if report else None
                t = _rv_block(self, per, mags, dists, damping, k, s, depth, duration_rms, order,
                              threads, client, chunks, offset, method)
                blocks.append(t)
    finally:
        close()
    tag = _core_tag(method)
    if layout == "programs":
        t = blocks[0]
        if tag != "V76(useDK80eq2)":
            t = _table("rv_long", [n.replace("V76(useDK80eq2)", tag) for n in t.dtype.names],
                       [t[n] for n in t.dtype.names], "peaksweep", loop_order=order)
        return t
    dims = _dims_of([("period", "period_s"), ("magnitude", "magnitude"),
                     ("distance", "distance_km")], kappas, stresses)
    frames = [_frame(_rv_tidy(t), _attrs(
        self, "rv", dims, peak_factor=method[0] or "vanmarcke", peak_factor_label=tag,
        integration=method[1] or "specified",
        osc_correction=int(self.osc_crrctn), damping=damping, loop_order=order,
        units=_UNITS)) for t in blocks]
    return _concat(frames)


# ----------------------------------------------------------------------------------------------
# FAS and TD


def _table(kind, names, columns, program, **meta):
    data = np.empty(len(columns[0]) if columns else 0,
                    dtype=[(name, np.asarray(c).dtype) for name, c in zip(names, columns)])
    for name, column in zip(names, columns):
        data[name] = column
    info = {"kind": kind, "programs": (program,), "tag": None, "labels": tuple(names),
            "preamble": (), "path": None}
    info.update(meta)
    return Table(data, info)


def _fas_chunk(model, args, span):
    """One chunk of a Fourier-spectrum grid (positions span of its loop order): what a cluster
    worker runs."""
    return [np.asarray(c) for c in model._fas(*args, span=span)]


def _fas_on_cluster(model, args, n, client, chunks, report):
    """The columns of the n lines of one level, in loop order, in chunks on the cluster's
    workers; each chunk replays the run state the lines before it leave."""
    count = max(1, min(n, chunks or 4 * sum(client.nthreads().values())))
    starts = [n * i // count for i in range(count)] + [n]
    spans = [(b, e) for b, e in zip(starts, starts[1:]) if e > b]
    results = _chunk_results(client, spans, n, report, _fas_chunk, model, args)
    if not results:
        return [np.asarray(c) for c in model._fas(*args)]
    return [np.concatenate(cs) for cs in zip(*results)]


def fas(self, *, magnitudes=None, distances=None, freqs=None, kappa=None, stress=None,
        depth=None, progress=False, client=None, chunks=None, layout="tidy"):
    """The Fourier spectrum of every case of the grid frequencies x magnitudes x distances
    (x stress x kappa), as specsweep computes it.

    magnitudes (above 0, at most 10), distances (Rjb, km, >= 0), freqs (Hz, >= 0): numbers or
    sequences. kappa (s, >= 0), stress (bars, > 0): None for the params file's, or one or more
    levels; depth: the depth term (see Model.rv); progress=True shows a progress bar. client: a
    dask.distributed Client to run the lines in chunks on its workers (the same values as
    without it); chunks: the number of chunks (None: four a worker thread). Returns a
    pandas DataFrame, one row a case
    (frequency outer), with frequency_hz, magnitude, distance_km, ..., fds_cm_s (displacement
    spectrum, cm-s), fas_cm_s (acceleration spectrum, cm/s), fas_g_s, gsprd, q, gsprd_qop;
    layout="programs" gives a Table with specsweep's column names (one level only)."""
    if layout not in ("tidy", "programs"):
        raise ValueError("layout must be 'tidy' or 'programs'; got %r" % (layout,))
    mags, dists = _grid_args(magnitudes, distances)
    if freqs is None:
        raise TypeError("freqs= is required (frequencies in Hz)")
    fs = _numbers(freqs, "freqs", 0.0, True, unit=" Hz")
    chunks = _integer(chunks, "chunks")
    if chunks is not None and chunks < 1:
        raise ValueError("chunks must be None or an integer >= 1; got %d" % chunks)
    kappas = _levels(kappa, "kappa", True, " s")
    stresses = _levels(stress, "stress", False, " bars")
    if layout == "programs" and (len(kappas) > 1 or len(stresses) > 1):
        raise ValueError("layout='programs' takes one kappa and one stress level")
    blocks = []
    nf, nm, nr = len(fs), len(mags), len(dists)
    # The module evaluates magnitude outer and frequency inner, as specsweep writes; the table
    # is frequency outer, as the other grids are period outer.
    order = np.arange(nf * nm * nr).reshape(nm, nr, nf).transpose(2, 0, 1).ravel()
    total = nf * nm * nr * len(kappas) * len(stresses)
    report, close = _progress_bar(progress, total, "lines")
    try:
        for s in stresses:
            for k in kappas:
                offset = _Offset(report, len(blocks) * nf * nm * nr, total) if report else None
                if client is None:
                    columns = [np.asarray(c) for c in self._fas(fs, mags, dists, k, s, depth,
                                                                progress=offset)]
                else:
                    columns = _fas_on_cluster(self, (fs, mags, dists, k, s, depth),
                                              nf * nm * nr, client, chunks, offset)
                if layout == "programs":
                    return _table("fas", KINDS["fas"].names, columns, "specsweep")
                blocks.append(_table("fas", KINDS["fas"].names, [c[order] for c in columns],
                                     "specsweep"))
    finally:
        close()
    dims = _dims_of([("frequency", "frequency_hz"), ("magnitude", "magnitude"),
                     ("distance", "distance_km")], kappas, stresses)
    return _concat([_frame(_fas_tidy(t), _attrs(self, "fas", dims, units=_UNITS))
                    for t in blocks])


class TdRun:
    """The result of Model.td.

    frame: the tidy pandas DataFrame, one row a case and motion (PGV, PGA, then the periods;
    averages over the simulations, *_gm_* their geometric means); table: the same as a Table
    with tracesweep's column names; sd (float32, cases x nsims x periods): the oscillator
    displacement (cm) of every simulation; cases (a Table of M, Rjb, Rrup, stress, kappa per
    case); records (with records=True: a list, per case, of float32 arrays nsims x npts of the
    ground acceleration in cm/s^2; else None); npts (per case), dt (s), nsims, seed, periods."""

    def __init__(self, d, periods, attrs=None):
        self.table = _table("td_long", KINDS["td_long"].names, list(d["columns"]), "tracesweep")
        self.sd = d["sd"]
        names = ("M", "Rjb", "Rrup", "stress", "kappa")
        self.cases = _table("cases", names, [d["cases"][n] for n in names], "tracesweep")
        self.records = d["records"]
        self.npts = tuple(d["npts"])
        self.dt = np.float32(d["dt"])
        self.nsims = int(d["nsims"])
        self.seed = np.float32(d["seed"])
        self.periods = periods
        self._attrs = attrs
        self._frame = None

    @property
    def frame(self):
        if self._frame is None:
            self._frame = _frame(_td_tidy(self.table), self._attrs or {})
        return self._frame

    def time(self, case=0):
        """The times (s) of the samples of the records of a case."""
        return np.arange(self.npts[case]) * np.float64(self.dt)

    def write_records(self, folder):
        """Writes the records (records=True) as tracesweep --records does for a run of these
        cases: folder/case0001_sim0001.txt, ... (the folder is made when missing; each file is
        written under a temporary name and renamed, so that none is left half-written).
        Returns the paths written."""
        from . import _core

        if self.records is None:
            raise ValueError("write_records needs a run made with records=True")
        folder = os.fspath(folder)
        os.makedirs(folder, exist_ok=True)
        paths = []
        for k, case in enumerate(self.cases):
            for i, acc in enumerate(self.records[k]):
                path = os.path.join(folder, _core.record_file_name(k + 1, i + 1))
                text = _core.record_text(k + 1, case["M"], case["Rjb"], case["Rrup"],
                                         case["stress"], case["kappa"], self.nsims, self.seed,
                                         i + 1, acc, self.dt)
                fd, tmp = tempfile.mkstemp(prefix=".tmp-", dir=folder)
                try:
                    with os.fdopen(fd, "w", encoding="ascii", newline="\n") as f:
                        f.write(text)
                    os.chmod(tmp, 0o644)
                    os.replace(tmp, path)
                except BaseException:
                    if os.path.exists(tmp):
                        os.unlink(tmp)
                    raise
                paths.append(path)
        return paths

    def __repr__(self):
        return "<tremo.TdRun %d cases x %d simulations, %d periods, dt %s%s>" % (
            len(self.cases), self.nsims, len(self.periods), self.dt,
            ", with records" if self.records is not None else "")


def _integer(value, name):
    if value is None:
        return None
    if isinstance(value, (bool, np.bool_)) or not isinstance(value, (numbers.Integral,
                                                                      np.integer)):
        raise TypeError("%s must be None or an integer; got %r" % (name, value))
    return int(value)


def _td_block(model, mags, dists, per, nsims, seed, damping, kappa, stress, depth, records,
              report, threads=None):
    return model._td(mags, dists, per, nsims, seed, damping, kappa, stress, depth, records,
                     progress=report, threads=threads)


def td(self, *, magnitudes=None, distances=None, periods=None, nsims=None, seed=None,
       damping=0.05, kappa=None, stress=None, depth=None, records=False, threads=None,
       progress=False, client=None):
    """Time-domain simulations of every case of the grid magnitudes x distances (magnitude
    outer), as tracesweep runs them; the model must be read with td=True.

    magnitudes (above 0, at most 10), distances (Rjb, km, >= 0): numbers or sequences; periods:
    oscillator periods (s, > 0; "PGA" and "PGV" are always given and may be named too) or None.
    nsims (1 to 10,000,000), seed: None for the params file's. damping: 0 < damping < 1.
    kappa (s, >= 0), stress (bars, > 0): one value each (None: the params file's); depth: the
    depth term (see Model.rv). records=True keeps every simulated acceleration series.
    threads: None (every core) or 1 to 1024; the values do not depend on it.
    progress=True shows a progress bar over the simulations. client: a dask.distributed Client
    to run the cases (each from the params file's seed) on its workers, one magnitude a task:
    the same values as without it. Returns a TdRun (its frame is the tidy DataFrame)."""
    mags, dists = _grid_args(magnitudes, distances)
    items = [] if periods is None else _sequence(periods, "periods")
    oscillators = []
    for p in _periods(items) if items else []:
        if p > 0:
            oscillators.append(p)
        elif p not in (0.0, -1.0):
            raise ValueError("periods of Model.td are oscillator periods > 0 s (and 'PGA', "
                             "'PGV'); got %r" % float(p))
    per = np.asarray(oscillators, dtype=np.float32)
    nsims = _integer(nsims, "nsims")
    if seed is not None:
        seed = _number(seed, "seed")
    damping = _damping(damping)
    kappa = _levels(kappa, "kappa", True, " s")
    stress = _levels(stress, "stress", False, " bars")
    if len(kappa) > 1 or len(stress) > 1:
        raise ValueError("Model.td takes one kappa and one stress (run one call a level)")
    kappa, stress = kappa[0], stress[0]
    if not self.time_domain:
        raise ValueError("Model.td needs a model read with Model.read(path, td=True)")
    total = len(mags) * len(dists) * (nsims or int(self.nsims))
    report, close = _progress_bar(progress, total, "simulations")
    try:
        if client is None:
            d = _td_block(self, mags, dists, per, nsims, seed, damping, kappa, stress, depth,
                          bool(records), report, threads)
        else:
            d = _td_on_cluster(self, mags, dists, per, nsims, seed, damping, kappa, stress,
                               depth, bool(records), client, report, threads)
    finally:
        close()
    attrs = _attrs(self, "td", [("period", "period_s"), ("magnitude", "magnitude"),
                                ("distance", "distance_km")],
                   nsims=int(d["nsims"]), seed=float(d["seed"]), damping=damping,
                   units=_UNITS)
    return TdRun(d, per, attrs)


def _td_on_cluster(model, mags, dists, per, nsims, seed, damping, kappa, stress, depth,
                   records, client, report, threads):
    from distributed import as_completed

    futures = [client.submit(_td_block, model, mags[i:i + 1], dists, per, nsims, seed, damping,
                             kappa, stress, depth, records, None,
                             1 if threads is None else threads, pure=False)
               for i in range(len(mags))]
    index = {f.key: i for i, f in enumerate(futures)}
    parts = [None] * len(futures)
    done = 0
    per_part = len(dists) * (nsims or int(model.nsims))
    for future in as_completed(futures):
        parts[index[future.key]] = future.result()
        done += per_part
        if report:
            report(done, per_part * len(futures))
    d = dict(parts[0])
    d["columns"] = [np.concatenate(cs) for cs in zip(*(p["columns"] for p in parts))]
    d["sd"] = np.concatenate([p["sd"] for p in parts])
    d["cases"] = {k: np.concatenate([p["cases"][k] for p in parts]) for k in parts[0]["cases"]}
    d["npts"] = [n for p in parts for n in p["npts"]]
    d["records"] = (None if parts[0]["records"] is None
                    else [r for p in parts for r in p["records"]])
    return d


# ----------------------------------------------------------------------------------------------
# RV on any Fourier spectrum


def peak_factor_methods():
    """The names of the peak-factor methods of tremo.rvt, the default first."""
    from . import _core

    return _core._rvt_names()[0]


def osc_correction_names():
    """The names of the oscillator-duration corrections of tremo.rvt ("trms4osc": the Trms4osc
    tables, with trms4osc=, magnitude= and distance=)."""
    from . import _core

    return _core._rvt_names()[1]


_STATUS_NAMES = np.array(["ok", "zero spectrum", "no table value"], dtype=object)


def _table_args(osc_correction, trms4osc, magnitude, distance):
    """The checked Trms4osc arguments of tremo.rvt and tremo.inverse_rvt: (files, magnitude,
    distance), or Nones without osc_correction="trms4osc"."""
    if not isinstance(osc_correction, str):
        raise TypeError("osc_correction must be a name, one of %s" % (
            ", ".join(osc_correction_names())))
    given = [name for name, v in (("trms4osc", trms4osc), ("magnitude", magnitude),
                                  ("distance", distance)) if v is not None]
    if osc_correction != "trms4osc":
        if given:
            raise ValueError("%s= go%s with osc_correction='trms4osc'" % (
                "=, ".join(given), "" if len(given) > 1 else "es"))
        return None, None, None
    if len(given) < 3:
        raise ValueError("osc_correction='trms4osc' needs trms4osc= (a Trms4osc coefficient "
                         "file, or two for their mean), magnitude= and distance= (km)")
    files = [trms4osc] if isinstance(trms4osc, (str, os.PathLike)) else list(trms4osc)
    if not 1 <= len(files) <= 2:
        raise ValueError("trms4osc must be one Trms4osc coefficient file or two (their mean); "
                         "got %d" % len(files))
    paths = []
    for f in files:
        if not isinstance(f, (str, os.PathLike)):
            raise TypeError("trms4osc must be file names; got %r" % (f,))
        path = os.fspath(f)
        if not os.path.isfile(path):
            raise ValueError("trms4osc: the Trms4osc coefficient file %r does not exist" % path)
        paths.append(path)
    magnitude = _number(magnitude, "magnitude")
    if not np.isfinite(magnitude):
        raise ValueError("magnitude must be a finite moment magnitude; got %r" % magnitude)
    distance = _number(distance, "distance")
    if not (distance > 0 and np.isfinite(distance)):
        raise ValueError("distance must be a distance > 0 km; got %r" % distance)
    return paths, magnitude, distance


class RvtResult:
    """What tremo.rvt gives: for PGA, PGV and each oscillator, the peak and what produced it.

    pga_cm_s2, pga_g, pgv_cm_s: one value a spectrum (a number for one spectrum); psa_cm_s2,
    psa_g, psv_cm_s, sd_cm: one value a period (spectra x periods for several spectra).
    periods (s), damping, duration (s), peak_factor, osc_correction: the inputs. details: per
    motion (PGA, PGV, then the periods, the last axis) the moments m0, m1, m2, m4 (cgs), the rms
    duration (s), the rms motion, the numbers of zero crossings and extrema, the bandwidth and
    the peak factor, as the method used them; status: "ok", "zero spectrum" (every moment 0,
    values 0) or "no table value" (the Trms4osc tables have no value there: NaN but the
    moments). magnitude, distance (km), trms4osc (the files): those of the Trms4osc tables, or
    None. frame(): the same as a tidy pandas DataFrame, one row a motion (and spectrum)."""

    def __init__(self, d, periods, damping, duration, peak_factor, osc_correction, single,
                 table=(None, None, None)):
        self.periods = periods
        self.damping = damping
        self.duration = duration
        self.peak_factor = peak_factor
        self.osc_correction = osc_correction
        self.trms4osc, self.magnitude, self.distance = table
        pick = (lambda a: a[0]) if single else (lambda a: a)
        value, psa_g = d["value"], d["psa_g"]
        self.pga_cm_s2 = pick(value[:, 0])
        self.pga_g = pick(psa_g[:, 0])
        self.pgv_cm_s = pick(value[:, 1])
        self.psa_cm_s2 = pick(value[:, 2:])
        self.psa_g = pick(psa_g[:, 2:])
        self.psv_cm_s = pick(d["psv_cm_s"][:, 2:])
        self.sd_cm = pick(d["sd_cm"][:, 2:])
        self.details = {name: pick(d[name]) for name in (
            "m0", "m1", "m2", "m4", "rms_duration_s", "rms", "zero_crossings", "extrema",
            "bandwidth", "peak_factor")}
        self.status = pick(_STATUS_NAMES[d["status"].astype(np.int64)])
        self._d = d

    def frame(self):
        """A tidy pandas DataFrame: spectrum (when several), motion, period_s, damping, value
        (cm/s^2 for PGA and PSA, cm/s for PGV), psa_g, psv_cm_s, sd_cm and the details."""
        import pandas

        k, nr = self._d["value"].shape
        motion = np.array(["PGA", "PGV"] + ["PSA"] * len(self.periods), dtype=object)
        period = np.r_[np.nan, np.nan, np.asarray(self.periods, np.float64)]
        damping = np.r_[np.nan, np.nan, np.full(len(self.periods), self.damping)]
        cols = {}
        if k > 1:
            cols["spectrum"] = np.repeat(np.arange(k), nr)
        cols.update({"motion": np.tile(motion, k), "period_s": np.tile(period, k),
                     "damping": np.tile(damping, k)})
        osc = np.tile(motion == "PSA", k)
        for name in ("value", "psa_g", "psv_cm_s", "sd_cm"):
            v = self._d[name].ravel().copy()
            if name in ("psv_cm_s", "sd_cm"):
                v[~osc] = np.nan
            if name == "psa_g":
                v[np.tile(motion == "PGV", k)] = np.nan
            cols[name] = v
        for name in self.details:
            cols[name] = self._d[name].ravel()
        cols["status"] = _STATUS_NAMES[self._d["status"].ravel().astype(np.int64)]
        frame = pandas.DataFrame(cols)
        from . import __version__

        frame.attrs.update({"kind": "rvt", "duration_s": self.duration,
                            "peak_factor": self.peak_factor,
                            "osc_correction": self.osc_correction, "version": __version__,
                            "trms4osc": self.trms4osc, "magnitude": self.magnitude,
                            "distance_km": self.distance,
                            "units": {"value": "cm/s^2 (PGA, PSA), cm/s (PGV)", "psa_g": "g",
                                      "psv_cm_s": "cm/s", "sd_cm": "cm", "period_s": "s",
                                      "rms_duration_s": "s"}})
        return frame

    def __repr__(self):
        return "<tremo.RvtResult %d periods, %s, %s>" % (
            len(self.periods), self.peak_factor, self.osc_correction)


def rvt(freqs, fas, duration, periods, damping=0.05, peak_factor="vanmarcke",
        osc_correction="none", *, trms4osc=None, magnitude=None, distance=None, rel_tol=1e-6,
        threads=None, progress=False):
    """Random-vibration PGA, PGV and response spectrum of an acceleration Fourier amplitude
    spectrum, by the peak-factor method and oscillator-duration correction of your choice.

    freqs: strictly increasing frequencies > 0 (Hz); fas: the acceleration Fourier amplitudes
    (cm/s, >= 0, finite) at them, or a 2-d array of several spectra on that grid (one a row);
    between the points the spectrum is interpolated log-log, outside them it is zero. duration:
    the ground-motion duration (s, > 0). periods: oscillator periods (s, > 0; "PGA" and "PGV"
    are always given and may be named too). damping: fraction of critical, 0 < damping < 1.
    peak_factor: one of tremo.peak_factor_methods() ("vanmarcke", "clh", "davenport", "dk85",
    "toro-mcguire"); osc_correction: "none", "cubic", "liu-pezeshk" or "trms4osc" (the rms
    duration of the Trms4osc tables, as tremo-rvt --osc-correction trms4osc): then trms4osc is
    a Trms4osc coefficient file (or two: the mean of their ratios), magnitude the moment
    magnitude and distance the distance (km) at which the tables are read; PGA and PGV take the
    tables' time-domain/RV ratio. A magnitude or distance outside a table is a ValueError; a
    period outside it has the status "no table value" (NaN values). rel_tol: the relative
    accuracy of the spectral moments. threads: None (every core) or 1 to 1024. Returns an
    RvtResult (numpy arrays; .frame() for a DataFrame). See docs/rvt.md."""
    from . import _core

    empty = np.ndim(periods) == 1 and len(periods) == 0
    per = [] if empty else [float(p) for p in _periods(periods, dtype=np.float64)]
    for p in per:
        if p <= 0 and p not in (0.0, -1.0):
            raise ValueError("periods must be oscillator periods > 0 s; got %r" % p)
    per = np.asarray([p for p in per if p > 0], dtype=np.float64)
    duration = _number(duration, "duration")
    if not duration > 0:
        raise ValueError("duration must be a ground-motion duration > 0 s; got %r" % duration)
    damping = _damping(damping)
    if not isinstance(peak_factor, str):
        raise TypeError("peak_factor must be a method name, one of %s" % (
            ", ".join(peak_factor_methods())))
    table = _table_args(osc_correction, trms4osc, magnitude, distance)
    rel_tol = _number(rel_tol, "rel_tol")
    if not 0 < rel_tol < 1:
        raise ValueError("rel_tol must be a relative accuracy between 0 and 1; got %r" % rel_tol)
    try:
        f = np.asarray(freqs, dtype=np.float64)
        a = np.asarray(fas, dtype=np.float64)
    except (TypeError, ValueError):
        raise TypeError("freqs and fas must be numbers (Hz, cm/s)") from None
    single = a.ndim == 1
    work = (1 if single else a.shape[0]) * (2 + len(per))
    report, close = _progress_bar(progress, work, "values")
    try:
        d = _core._rvt(f, a, duration, per, damping, peak_factor, osc_correction, rel_tol,
                       threads, report, *table)
    finally:
        close()
    return RvtResult(d, per, damping, duration, peak_factor, osc_correction, single, table)


class InverseRvtResult:
    """What tremo.inverse_rvt gives: the Fourier spectrum (freqs in Hz, fas in cm/s) and, per
    target period in the order given, the target and achieved PSA (cm/s^2; achieved is the
    forward RV of the returned spectrum) and misfit = achieved/target - 1; converged (every
    |misfit| within the tolerance), unmet_periods (s) where it is not, max_misfit, iterations,
    and the control points (control_freqs, control_fas) the spectrum is interpolated from."""

    def __init__(self, d, units_g):
        for name in ("freqs", "fas", "periods", "target", "achieved", "misfit",
                     "control_freqs", "control_fas"):
            setattr(self, name, np.asarray(d[name]))
        self.iterations = int(d["iterations"])
        self.converged = bool(d["converged"])
        self.unmet_periods = self.periods[np.asarray(d["unmet"], dtype=np.int64)]
        self.max_misfit = float(d["max_misfit"])
        self.units_g = units_g

    def frame(self):
        """The targets as a pandas DataFrame: period_s, target_cm_s2, achieved_cm_s2, misfit."""
        import pandas

        return pandas.DataFrame({"period_s": self.periods, "target_cm_s2": self.target,
                                 "achieved_cm_s2": self.achieved, "misfit": self.misfit})

    def __repr__(self):
        return "<tremo.InverseRvtResult %d periods, %d frequencies, %s, largest misfit %.2g>" % (
            len(self.periods), len(self.freqs),
            "converged" if self.converged else "NOT converged", self.max_misfit)


def inverse_rvt(periods, psa, duration, damping=0.05, peak_factor="vanmarcke",
                osc_correction="none", freqs=None, *, trms4osc=None, magnitude=None,
                distance=None, units="cm/s^2", tolerance=1e-3, max_iterations=40):
    """A Fourier amplitude spectrum whose random-vibration response spectrum matches a target.

    periods: the target periods (s, > 0, distinct, at least two); psa: the target PSA at them,
    in cm/s^2 (units="g" for g); duration: the ground-motion duration (s, > 0); damping,
    peak_factor, osc_correction (with trms4osc, magnitude, distance): as tremo.rvt. freqs: None for the engine's grid (50 points a
    decade from a tenth of the lowest to ten times the highest target frequency, with power-law
    extrapolation beyond the targets: docs/rvt.md), or frequencies (Hz) to sample the spectrum
    on. tolerance: the largest relative misfit sought. Returns an InverseRvtResult; a target no
    spectrum meets within the tolerance gives a RuntimeWarning naming the periods and the best
    fit (the result still holds it), never NaN."""
    import warnings

    from . import _core

    _numbers(periods, "periods", 0.0, False, unit=" s")  # the checks; the values in double
    _numbers(psa, "psa", 0.0, False)
    if units not in ("cm/s^2", "g"):
        raise ValueError("units must be 'cm/s^2' or 'g'; got %r" % (units,))
    per = np.asarray([float(v) for v in _sequence(periods, "periods")], dtype=np.float64)
    target = np.asarray([float(v) for v in _sequence(psa, "psa")], dtype=np.float64)
    if units == "g":
        target = target * 980.665
    duration = _number(duration, "duration")
    if not duration > 0:
        raise ValueError("duration must be a ground-motion duration > 0 s; got %r" % duration)
    damping = _damping(damping)
    table = _table_args(osc_correction, trms4osc, magnitude, distance)
    tolerance = _number(tolerance, "tolerance")
    if not 0 < tolerance < 1:
        raise ValueError("tolerance must be a relative misfit between 0 and 1; got %r" %
                         tolerance)
    max_iterations = _integer(max_iterations, "max_iterations")
    if max_iterations is None or max_iterations < 1:
        raise ValueError("max_iterations must be an integer >= 1")
    f = None if freqs is None else np.asarray(freqs, dtype=np.float64)
    d = _core._inverse_rvt(per, target, duration, damping, peak_factor, osc_correction, f,
                           tolerance, max_iterations, *table)
    result = InverseRvtResult(d, units == "g")
    if not result.converged:
        worst = int(np.argmax(np.abs(result.misfit)))
        warnings.warn("inverse_rvt: no spectrum met the target within %g at the periods %s s; "
                      "the best fit is returned (largest misfit %.3g at %g s)" % (
                          tolerance, ", ".join("%g" % p for p in result.unmet_periods),
                          result.misfit[worst], result.periods[worst]), RuntimeWarning,
                      stacklevel=2)
    return result


# ----------------------------------------------------------------------------------------------
# Records


class Record:
    """A simulated record: acc (float32, cm/s^2), dt (s), npts, time (s) and header (the values
    of its '# key: value' lines, numbers as numbers)."""

    def __init__(self, acc, dt, header, path=None):
        self.acc = np.asarray(acc, dtype=np.float32)
        self.dt = np.float32(dt)
        self.header = dict(header)
        self.path = path

    npts = property(lambda self: len(self.acc))

    @property
    def time(self):
        """The times (s) of the samples."""
        return np.arange(len(self.acc)) * np.float64(self.dt)

    def __repr__(self):
        return "<tremo.Record %s: %d samples at dt %s>" % (self.path, self.npts, self.dt)


def _header_value(text):
    for kind in (int, float):
        try:
            return kind(text)
        except ValueError:
            pass
    return text


def read_record(path):
    """Reads a record file of tracesweep --records (or any file of '#' header lines and lines of
    time (s) and acceleration (cm/s^2), or of acceleration alone with a '# dt:' line) into a
    Record."""
    path = os.fspath(path)
    header = {}
    with open(path, "r", encoding="latin-1") as f:
        for line in f:
            if not line.startswith("#"):
                break
            key, sep, value = line[1:].partition(":")
            if sep:
                header[key.strip()] = _header_value(value.strip())
    data = np.loadtxt(path, dtype=np.float64, comments="#", ndmin=2)
    if data.shape[1] == 2:
        acc = data[:, 1]
        dt = header.get("dt", data[1, 0] - data[0, 0] if len(data) > 1 else 0.0)
    elif data.shape[1] == 1:
        acc = data[:, 0]
        if "dt" not in header:
            raise ValueError("%s: one value a line and no '# dt:' line" % path)
        dt = header["dt"]
    else:
        raise ValueError("%s: %d values a line; expected time and acceleration" % (
            path, data.shape[1]))
    if "npts" in header and header["npts"] != len(acc):
        raise ValueError("%s: the header says npts %s, the file holds %d values" % (
            path, header["npts"], len(acc)))
    return Record(acc.astype(np.float32), dt, header, path)


# ----------------------------------------------------------------------------------------------


def attach(model_class):
    """Makes fas, rv and td methods of the extension's Model, with pickling for a cluster."""
    model_class.fas = fas
    model_class.rv = rv
    model_class.td = td
    model_class.__reduce__ = _reduce
    read = model_class.read
    replace = model_class.replace

    def read_and_remember(path, td=False):
        model = read(path, td=td)
        model._recipe = _recipe_of(model, td)
        return model

    def replace_and_remember(self, **changes):
        model = replace(self, **changes)
        recipe = getattr(self, "_recipe", None) or _recipe_of(self, self.time_domain)
        model._recipe = dict(recipe, changes=recipe["changes"] + (dict(changes),))
        return model

    read_and_remember.__doc__ = read.__doc__
    replace_and_remember.__doc__ = replace.__doc__
    model_class.read = staticmethod(read_and_remember)
    model_class.replace = replace_and_remember
    model_class.with_ = replace_and_remember
