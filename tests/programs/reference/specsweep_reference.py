#!/usr/bin/env python3
"""Expected specsweep column lines for the western North America example model (wna.params),
computed from the model formulas independently of the C++ code.

Stored values are rounded to single precision (f32), decimal constants of the formulas and of the
params file are single-precision values (c(...)), everything else is evaluated in double precision;
powers with a real exponent are exp(y ln x), and f/fa in the source shape is a stored value.
Each line is printed in the column layout (ES fields with Python's E format, which rounds the exact
binary value as the formatted output does).

Run:  python3 tests/programs/reference/specsweep_reference.py
The expected lines in tests/programs/specsweep_test.cpp are its output.
"""
import math
import struct


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


c = f32


def rpow(x, y):
    """A power with a real exponent, as exp(y ln x)."""
    return math.exp(y * math.log(x))


PI = f32(4.0 * math.atan(1.0))

# wna.params
RHO, BETA, PRTITN, RTP, FS = c(2.8), c(3.5), c(0.707), c(0.55), c(2.0)
R_REF = c(1.0)
SEGS = [(c(1.0), c(-1.0)), (c(40.0), c(-0.5))]  # rlow, a_s (b_s = 0)
QR1, S1, C_Q = c(180.0), c(0.45), c(3.5)
FAMP = [c(x) for x in (0.01, 0.09, 0.16, 0.51, 0.84, 1.25, 2.26, 3.17, 6.05, 16.6, 61.2, 100.0)]
AMP = [c(x) for x in (1.00, 1.10, 1.18, 1.42, 1.58, 1.74, 2.06, 2.25, 2.58, 3.13, 4.00, 4.40)]
FF_C1, FF_C2 = c(-0.405), c(0.235)  # iflag_f_ff 1, nlines_f_ff 1


def gsprd_at(r):
    g1 = R_REF / SEGS[0][0]
    g2 = f32(g1 * rpow(SEGS[1][0] / SEGS[0][0], SEGS[0][1]))
    if r < SEGS[1][0]:
        return f32(g1 * rpow(r / SEGS[0][0], SEGS[0][1]))
    return f32(g2 * rpow(r / SEGS[1][0], SEGS[1][1]))


def site_amp(f):
    if f <= FAMP[0]:
        return AMP[0]
    if f >= FAMP[-1]:
        return AMP[-1]
    j = max(i for i in range(len(FAMP)) if FAMP[i] <= f)
    return f32(AMP[j] * rpow(10.0, (f - FAMP[j]) * math.log10(AMP[j + 1] / AMP[j]) /
                              (FAMP[j + 1] - FAMP[j])))


def q_of(f):
    return f32(QR1 * rpow(f, S1))  # fr1 = ft1 = ft2 = fr2 = 1, qr2 = Qr1, s2 = s1


def es(v, w, d):
    return f"{v:.{d}E}".rjust(w)


def fx(v, w, d):
    return f"{v:.{d}f}".rjust(w)


def line(f, m, rjb, h, kappa, stress):
    am0 = f32(rpow(10.0, 1.5 * m + c(16.05)))
    fa = f32(4906000.0 * BETA * rpow(stress / am0, 1.0 / 3.0))
    rrup = f32(math.sqrt(rjb * rjb + h * h))
    f_ff = f32(rpow(10.0, FF_C1 + FF_C2 * m))
    rmod = f32(math.sqrt(rrup * rrup + f_ff * f_ff))
    amp_const = f32(PRTITN * RTP * FS * c(1e-20) / (4.0 * PI * RHO * BETA ** 3 * R_REF))
    g = gsprd_at(rmod)
    acg = f32(amp_const * am0 * g)
    shape = f32(1.0 / rpow(1.0 + rpow(f32(f / fa), c(2.0)), c(1.0))) if f > 0 else 1.0
    if f > 0:
        q = q_of(f)
        tstar = rmod / (q * C_Q)
        dim = f32(math.exp(-PI * f * (tstar + kappa)))
    else:
        dim = 1.0
    fds = f32(acg * shape * site_amp(f) * dim)
    fas = f32((2.0 * PI * f) ** 2 * fds)
    fas_g = f32(fas * c(0.001019368))
    t = f32(1.0 / f) if f > 0 else 9999.0
    if f > 0:
        e = f32(math.exp(-PI * f * rmod / (q * C_Q)))
        qcol, gq = q, f32(g * e)
    else:
        qcol, gq = -999.0, -999.0
    fields = [" " + es(f, 11, 4), " " + es(t, 11, 4), " " + fx(m, 6, 3), " " + fx(rjb, 8, 3),
              " " + fx(h, 5, 2), " " + fx(rrup, 8, 3), " " + fx(f_ff, 7, 2), " " + fx(rmod, 8, 3),
              " " + fx(kappa, 6, 4), " " * 8 + "%2d" % 1, " " + es(stress, 12, 5),
              " " + es(fds, 14, 7), " " + es(fas, 14, 7), " " + es(fas_g, 13, 6),
              " " + es(g, 11, 4), " " + es(qcol, 11, 4), " " + es(gq, 11, 4)]
    return "".join(fields)


if __name__ == "__main__":
    print("# f 2 Hz, M 6, Rjb 20 km, h 6 km (case 1: 5 + (M - 5)), kappa 0.03, stress 150 bars")
    print(line(c(2.0), c(6.0), c(20.0), c(6.0), c(0.03), c(150.0)))
    print("# f 12 Hz, M 7, Rjb 80 km, h 7 km (rmod beyond 40 km), kappa 0.03, stress 150 bars")
    print(line(c(12.0), c(7.0), c(80.0), c(7.0), c(0.03), c(150.0)))
    print("# f 0, M 6, Rjb 20 km, h 6 km")
    print(line(0.0, c(6.0), c(20.0), c(6.0), c(0.03), c(150.0)))
