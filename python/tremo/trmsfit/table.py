"""The Trms4osc coefficient file: written in the layout the params reader reads, read back as
float32 tables."""
import numpy as np

__all__ = ["write_trms4osc", "read_trms4osc_text"]


def _f32(v):
    """The shortest decimal that reads back as the float32 of v."""
    return np.format_float_scientific(np.float32(v), unique=True, trim="-", exp_digits=2)


def _f32_positional(v):
    return np.format_float_positional(np.float32(v), unique=True, trim="-")


def write_trms4osc(path, magnitudes, distances, coefficients, header=("", ""), notes=()):
    """Writes a Trms4osc coefficient file: two header lines, the counts, the column headings
    and one line "M R c1 .. c9" per point, the magnitude running fastest (for each distance, every
    magnitude), then `notes` as lines beginning with "#" (below the table, where the reader does
    not look). `coefficients` has the shape (nM, nR, 9); a point without coefficients holds
    c1 = c2 = 0. Every number is written as the shortest decimal that reads back as its float32,
    so the reader's tables equal np.float32 of the values given."""
    magnitudes = np.asarray(magnitudes, dtype=float)
    distances = np.asarray(distances, dtype=float)
    coefficients = np.asarray(coefficients, dtype=float)
    nm, nr = magnitudes.size, distances.size
    if not (1 <= nm <= 13 and 1 <= nr <= 15):
        raise ValueError("a Trms4osc table holds 1..13 magnitudes and 1..15 distances, not %d x %d"
                         % (nm, nr))
    if coefficients.shape != (nm, nr, 9):
        raise ValueError("coefficients of shape %s, expected (%d, %d, 9)"
                         % (coefficients.shape, nm, nr))
    if np.any(np.diff(magnitudes) <= 0) or np.any(np.diff(distances) <= 0) or distances[0] <= 0:
        raise ValueError("magnitudes and distances must be ascending (distances > 0)")
    lines = [" ".join(str(header[0]).split()), " ".join(str(header[1]).split()),
             "%d %d" % (nm, nr),
             "M R c1 c2 c3 c4 c5 c6 c7 c8(TD/RV_PGA) c9(TD/RV_PGV)"]
    for i in range(nr):
        for j in range(nm):
            place = [_f32_positional(magnitudes[j]), _f32_positional(distances[i])]
            lines.append(" ".join(place + [_f32(v) for v in coefficients[j, i]]))
    lines.extend("# " + note for note in notes)
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def read_trms4osc_text(path):
    """Reads a Trms4osc file as the programs' reader does (two header lines, the counts, the
    headings, nR x nM lines): (magnitudes, distances, coefficients (nM, nR, 9)) as float32."""
    with open(path) as f:
        lines = f.read().splitlines()
    nm, nr = (int(v) for v in lines[2].replace(",", " ").split()[:2])
    mags = np.zeros(nm, np.float32)
    dists = np.zeros(nr, np.float32)
    coef = np.zeros((nm, nr, 9), np.float32)
    at = 4
    for i in range(nr):
        for j in range(nm):
            values = np.array(lines[at].replace(",", " ").split()[:11], dtype=np.float32)
            at += 1
            mags[j], dists[i] = values[0], values[1]
            coef[j, i] = values[2:]
    return mags, dists, coef

