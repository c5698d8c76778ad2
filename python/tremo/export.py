"""A column file of the suite as CSV or NetCDF, its columns under plain names with their units.

    tremo-export peaksweep.col -o peaksweep.csv      one header line of plain names
    tremo-export peaksweep.col -o peaksweep.nc       NetCDF (xarray, netCDF4), a variable a column

Every column of the file becomes a column (CSV) or a variable along the dimension "row" (NetCDF)
named in lower-case words with its unit ("psa_g", "distance_km", "period_s"); for the files of
motions (RV and TD) a column "motion" says what each row holds (PSA, PGA, PGV, two-pole,
five-pole). Values are the numbers as the file writes them; a missing marker (-999.9, -999.0, and
-9.99 in the columns in g) becomes an empty CSV cell and NaN in NetCDF, unless keep_missing.

From Python: plain_columns(table) gives the names, units and values; export(path, output) writes
the file; main(argv) is the command tremo-export.
"""
import os
import re
import sys
import tempfile

import numpy as np

from ._tools import OutputClash, add_version_option, refuse_clashes
from .columns import read_columns

__all__ = ["PLAIN_NAMES", "plain_name", "plain_columns", "export", "main", "ExportError"]

_CGS_MOTION = "cm/s^2 (PSA, PGA), cm/s (PGV)"
_G_MOTION = "g (PSA, PGA), cm/s (PGV)"

# File column name -> (plain name, units). Names of the same quantity are those of the package's
# DataFrames (Model.rv, Model.td, Model.fas).
PLAIN_NAMES = {
    # The case.
    "damp": ("damping", "fraction of critical"),
    "T": ("period_s", "s (0: PGA, -1: PGV, -2, -3: the two instruments)"),
    "F": ("frequency_hz", "Hz"),
    "f": ("frequency_hz", "Hz"),
    "M": ("magnitude", "moment magnitude"),
    "Rjb": ("distance_km", "km"),
    "h": ("depth_term_km", "km"),
    "Rrup": ("rrup_km", "km"),
    "F_FF": ("f_ff_km", "km"),
    "Rps": ("rps_km", "km"),
    "k0": ("kappa_s", "s"),
    "numsource": ("numsource", "source model number"),
    "S": ("stress_bars", "bars"),
    "sample": ("sample", "Q sample number"),
    "isim": ("simulation", "simulation number"),
    # RV motions.
    "psa(cgs)_V76(useDK80eq2)": ("psa_cm_s2", "cm/s^2"),
    "psa(g)_V76(useDK80eq2)": ("psa_g", "g"),
    "psv(cgs)_V76(useDK80eq2)": ("psv_cm_s", "cm/s"),
    "sd(cgs)_V76(useDK80eq2)": ("sd_cm", "cm"),
    "gmim_V76(useDK80eq2)(g)": ("motion_g", _G_MOTION),
    "gmim_V76(useDK80eq2)(cgs)": ("motion_cgs", _CGS_MOTION),
    "fa": ("fa_hz", "Hz"),
    "fb": ("fb_hz", "Hz"),
    "DurSource": ("dur_source_s", "s"),
    "DurPath": ("dur_path_s", "s"),
    "DurEx": ("dur_ex_s", "s"),
    "DurRMS": ("dur_rms_s", "s"),
    "DurRMS/DurEx": ("dur_rms_over_dur_ex", "ratio"),
    "T/DurEx": ("period_over_dur_ex", "ratio"),
    "DurOsc": ("dur_osc_s", "s"),
    "DurOsc/DurEx": ("dur_osc_over_dur_ex", "ratio"),
    "avib_used": ("avib", "ratio"),
    "avib_qv84": ("avib_qv84", "ratio"),
    "avib_lp99": ("avib_lp99", "ratio"),
    "y_rms": ("y_rms", _CGS_MOTION),
    "log(psa_V76(useDK80eq2)(cgs))": ("log10_psa_cm_s2", "log10 of cm/s^2"),
    "log(psa_V76(useDK80eq2)(g))": ("log10_psa_g", "log10 of g"),
    "na_V76(useDK80eq2)": ("extrema_count", "number of extrema in the duration"),
    "anz": ("zero_crossings", "number of zero crossings in the duration"),
    "amom0": ("m0", "spectral moment of order 0 (cgs)"),
    "amom1": ("m1", "spectral moment of order 1 (cgs)"),
    "amom2": ("m2", "spectral moment of order 2 (cgs)"),
    "amom4": ("m4", "spectral moment of order 4 (cgs)"),
    "dk-delta": ("bandwidth", "bandwidth factor"),
    "R2PF:V76(useDK80eq2)": ("peak_factor", "peak over rms"),
    "slope(power_of_rps_in_gsprd)": ("gsprd_slope", "power of Rps"),
    "gsprd": ("gsprd", "geometric spreading factor"),
    "R2PF:CL_eq68_(special_purpose,_to_compare_with_R2PF:DKeq02)": (
        "peak_factor_clh", "peak over rms"),
    "Q": ("q", "quality factor"),
    # Q samples.
    "Q0": ("q0", "quality factor at 1 Hz"),
    "eta_a": ("eta_a", "exponent"),
    "eta_b": ("eta_b", "exponent"),
    "eta_g": ("eta_g", "exponent"),
    "c_q": ("c_q_km_s", "km/s"),
    # TD motions.
    "psa(cgs)": ("psa_cm_s2", "cm/s^2"),
    "psa(g)": ("psa_g", "g"),
    "psv(cgs)": ("psv_cm_s", "cm/s"),
    "sd(cgs)": ("sd_cm", "cm"),
    "Arias(cgs)": ("arias_cm_s", "cm/s"),
    "dur_75_05": ("dur_75_05_s", "s"),
    "dur_95_05": ("dur_95_05_s", "s"),
    "psagm(cgs)": ("psa_gm_cm_s2", "cm/s^2"),
    "psagm(g)": ("psa_gm_g", "g"),
    "psvgm(cgs)": ("psv_gm_cm_s", "cm/s"),
    "sdgm(cgs)": ("sd_gm_cm", "cm"),
    "Ariasgm(cgs)": ("arias_gm_cm_s", "cm/s"),
    "dur_75_05gm": ("dur_75_05_gm_s", "s"),
    "dur_95_05gm": ("dur_95_05_gm_s", "s"),
    "sd_am_sdev": ("sd_am_sdev_cm", "cm"),
    "sd_gm_fctr": ("sd_gm_factor", "factor"),
    "log(psa(cgs))": ("log10_psa_cm_s2", "log10 of cm/s^2"),
    "log(psa(g))": ("log10_psa_g", "log10 of g"),
    "gmim(g)": ("motion_g", _G_MOTION),
    "gmim(cgs)": ("motion_cgs", _CGS_MOTION),
    "gmim_dk80(g)": ("motion_g", _G_MOTION),
    "gmim_dk80(cgs)": ("motion_cgs", _CGS_MOTION),
    # Fourier spectra.
    "fds(cm-s)": ("fds_cm_s", "cm-s"),
    "fas(cm/s)": ("fas_cm_s", "cm/s"),
    "fas(g-s)": ("fas_g_s", "g-s"),
    "gsprd*Qop": ("gsprd_qop", "spreading times the anelastic factor"),
    # sweepcompare.
    "per": ("period_s", "s"),
    "freq": ("frequency_hz", "Hz"),
    "m": ("magnitude", "moment magnitude"),
    "f1/f2": ("ratio_f1_f2", "ratio"),
    "f2/f1": ("ratio_f2_f1", "ratio"),
    "(f1/f2)^2": ("ratio_f1_f2_squared", "ratio"),
    "(f2/f1)^2": ("ratio_f2_f1_squared", "ratio"),
    # sitecurve.
    "logf": ("log10_frequency_hz", "log10 of Hz"),
    "amp": ("amp", "amplification"),
    "amp-modified": ("amp_modified", "amplification"),
}

# sweepcompare's pairs (NAME_f1, NAME_f2): a quantity of the first and of the second run.
_PAIRED = {"Rjb": PLAIN_NAMES["Rjb"], "h": PLAIN_NAMES["h"], "Rrup": PLAIN_NAMES["Rrup"],
           "FFF": PLAIN_NAMES["F_FF"], "Rps": PLAIN_NAMES["Rps"], "k0": PLAIN_NAMES["k0"],
           "numsrc": PLAIN_NAMES["numsource"], "stress": PLAIN_NAMES["S"],
           "y": ("y", "the compared column's units")}
_PAIR = re.compile(r"(.+)_(f[12])$")
_SD = re.compile(r"SD_+([0-9.]+)$")
_MOTION_OF_MARKER = {0.0: "PGA", -1.0: "PGV", -2.0: "two-pole", -3.0: "five-pole"}
_MOTION_FILES = {"rv_long", "rv_short", "qdraw_long", "qdraw_short", "td_long", "td_short"}


class ExportError(ValueError):
    """A file that cannot be exported as asked."""


def plain_name(name):
    """(plain name, units) of a column name of a file (read_columns' name, without the tag)."""
    if name in PLAIN_NAMES:
        return PLAIN_NAMES[name]
    pair = _PAIR.match(name)
    if pair and pair.group(1) in _PAIRED:
        plain, units = _PAIRED[pair.group(1)]
        return "%s_%s" % (plain, pair.group(2)), units
    sd = _SD.match(name)
    if sd:
        return "sd_cm_%ss" % sd.group(1), "cm"
    # A column of a layout not listed: its name in lower case, other characters as "_".
    return re.sub(r"[^0-9a-z]+", "_", name.lower()).strip("_") or "column", ""


def plain_columns(table):
    """[(plain name, units, file column name, values)] of a Table (read_columns), in file order,
    with "motion" after the period for the files of motions."""
    out = []
    for name in table.names:
        plain, units = plain_name(name)
        out.append((plain, units, name, np.asarray(table[name])))
        if name == "T" and table.kind in _MOTION_FILES:
            motion = np.array([_MOTION_OF_MARKER.get(float(v), "PSA") for v in table["T"]],
                              dtype=object)
            out.append(("motion", "PSA, PGA, PGV or an instrument", "", motion))
    seen = {}
    for k, (plain, units, name, values) in enumerate(out):
        if plain in seen:  # two columns of one plain name: the second gets a number
            seen[plain] += 1
            out[k] = ("%s_%d" % (plain, seen[plain]), units, name, values)
        else:
            seen[plain] = 1
    return out


def _frame(columns):
    import pandas

    return pandas.DataFrame({plain: values for plain, _, _, values in columns},
                            columns=[c[0] for c in columns])


def _write_csv(frame, columns, out, units_row):
    out.write(",".join(c[0] for c in columns) + "\n")
    if units_row:  # the units under the names, for a spreadsheet (pandas: skiprows=[1])
        out.write(",".join('"%s"' % c[1].replace('"', "'") for c in columns) + "\n")
    frame.to_csv(out, header=False, index=False, lineterminator="\n")


def _write_netcdf(frame, columns, table, path):
    import xarray

    data = {}
    for plain, units, name, values in columns:
        attrs = {"units": units} if units else {}
        if name:
            attrs["long_name"] = name
        values = np.asarray(values)
        if values.dtype == object:
            values = values.astype(str)
        data[plain] = (("row",), values, attrs)
    ds = xarray.Dataset(data)
    ds.attrs.update({
        "source_file": os.path.basename(table.path),
        "layout": table.kind,
        "programs": ", ".join(table.programs),
        "column_tag": table.tag or "",
        "preamble": "\n".join(table.preamble),
        "missing_values": "NaN where the file writes -999.9, -999.0 or (in g) -9.99",
    })
    ds.to_netcdf(path, engine="netcdf4")


def _format_of(output):
    ext = os.path.splitext(os.fspath(output))[1].lower()
    if ext not in (".csv", ".nc"):
        raise ExportError("the output %s must end in .csv or .nc (the format is chosen by its "
                          "extension)" % output)
    return ext[1:]


def export(path, output, keep_missing=False, units_row=False):
    """Writes the column file `path` to `output` (.csv or .nc, by its extension) under plain names.

    keep_missing: keep the missing markers as written (else NaN, an empty CSV cell); units_row: a
    CSV line of units under the names. An output naming the input is refused before anything is
    written; the output is written to a temporary name beside it and renamed when complete.
    Returns the output path."""
    output = os.fspath(output)
    fmt = _format_of(output)
    refuse_clashes([("output", output)], [("column file", path)])
    table = read_columns(path, nan_missing=not keep_missing)
    if table.kind == "unknown":
        raise ExportError("%s: not a column file of the suite (its header matches no known "
                          "layout)" % path)
    columns = plain_columns(table)
    frame = _frame(columns)
    folder = os.path.dirname(os.path.abspath(output))
    fd, temporary = tempfile.mkstemp(prefix=".tremo-export-", suffix="." + fmt, dir=folder)
    try:
        if fmt == "csv":
            with os.fdopen(fd, "w", encoding="utf-8", newline="") as out:
                _write_csv(frame, columns, out, units_row)
        else:
            os.close(fd)
            _write_netcdf(frame, columns, table, temporary)
        os.replace(temporary, output)
    except BaseException:
        if os.path.exists(temporary):
            os.unlink(temporary)
        raise
    return output


def main(argv=None, version=None):
    import argparse

    parser = argparse.ArgumentParser(
        prog="tremo-export",
        description="Writes a column file of the TREMO suite as CSV or NetCDF, its columns "
                    "under plain names with their units (psa_g, distance_km, period_s, ...).")
    parser.add_argument("file", metavar="COLUMN_FILE", help="a column file of a program")
    parser.add_argument("-o", "--output", required=True, metavar="OUT.csv|OUT.nc",
                        help="the file to write; its extension chooses the format; never the "
                             "column file itself")
    parser.add_argument("--keep-missing", action="store_true",
                        help="keep the missing markers (-999.9, -999.0, -9.99) as written "
                             "instead of empty cells / NaN")
    parser.add_argument("--units-row", action="store_true",
                        help="CSV: a line of units under the names")
    add_version_option(parser, version)
    args = parser.parse_args(argv)
    try:
        written = export(args.file, args.output, keep_missing=args.keep_missing,
                         units_row=args.units_row)
    except (ExportError, OutputClash, OSError, ValueError) as error:
        print("tremo-export: %s" % error, file=sys.stderr)
        return 2
    except ImportError as error:
        print("tremo-export: %s (NetCDF needs Debian's python3-xarray and python3-netcdf4; CSV "
              "needs python3-pandas)" % error, file=sys.stderr)
        return 2
    print(written)
    return 0


if __name__ == "__main__":
    sys.exit(main())
