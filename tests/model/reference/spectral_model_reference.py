#!/usr/bin/env python3
"""Reference values for the spectral-model tests, computed from the model formulas.

Written from the formulas of the stochastic model, independently of the C++ code: values that the
model stores are rounded to single precision (f32), decimal constants of the formulas are
single-precision values (c(...)), and everything else is evaluated in double precision.

Run:  python3 tests/model/reference/spectral_model_reference.py
The expected numbers in tests/model/*_test.cpp are its output (printed with 9 significant digits).
"""
import cmath
import math
import struct


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


c = f32  # a decimal constant of a formula, as a single-precision value
PI = f32(4.0 * math.atan(1.0))
TWO_PI = f32(2.0 * PI)
C_CORNER = 4906000.0


def show(name, *vals):
    print(f"{name:40s} " + "  ".join(f"{v:.9g}" for v in vals))


# ---------------------------------------------------------------- source
def am0_of(m):
    return f32(10.0 ** (1.5 * m + c(16.05)))


def fc_single(stress, am0, beta):
    return f32(C_CORNER * beta * (stress / am0) ** (1.0 / 3.0))


def corners(ns, m, beta=c(3.7), stress=0.0, amagc=c(6.0), fbdfa=c(4.0), p=None):
    """Returns fa, fb, eps for source model ns at magnitude m."""
    m = f32(m)
    am0 = am0_of(m)
    C = C_CORNER * beta
    if ns == 1:
        fa = fc_single(stress, am0, beta)
        return fa, fa, 0.0
    if ns == 2:
        am0c = f32(10.0 ** (1.5 * amagc + c(16.05)))
        fb = f32(C * fbdfa ** 0.75 * (stress / min(am0, am0c)) ** (1.0 / 3.0))
        if am0 >= am0c:
            fa = f32(C * stress ** (1 / 3) * am0c ** (1 / 6) * fbdfa ** (-0.25) * am0 ** (-0.5))
        else:
            fa = f32(fb / fbdfa)
        return fa, fb, 0.0
    tables = {  # branch magnitude, (a, b) of log fa, log fb, log eps above it, log fb at and below
        3: (4.0, (2.41, 0.533), (1.43, 0.188), (2.52, 0.637), 2.678),
        4: (4.6, (2.181, 0.496), (1.778, 0.302), (3.440, 0.746), 2.689),
        6: (4.8, (2.181, 0.496), (1.308, 0.227), (3.223, 0.670), 2.617),
    }
    if ns in tables:
        mb, la, lb, le, lb1 = tables[ns]
        if m > c(mb):
            return (f32(10 ** (c(la[0]) - c(la[1]) * m)), f32(10 ** (c(lb[0]) - c(lb[1]) * m)),
                    f32(10 ** (c(le[0]) - c(le[1]) * m)))
        fb = f32(10 ** (c(lb1) - c(0.5) * m))
        return fb, fb, 1.0
    if ns == 5:
        return (f32(10 ** (c(0.3) - 0.5 * (m - 4.0))), f32(10 ** (c(1.4) - 0.5 * (m - 4.0))), 0.0)
    if ns == 7:
        if m <= c(5.3):
            fa = f32(c(0.634) * 10 ** (0.5 * (c(5.3) - m)))
            return fa, fa, 0.0
        return f32(10 ** (c(3.409) - c(0.681) * m)), f32(10 ** (c(1.495) - c(0.319) * m)), 0.0
    if ns == 8:
        return f32(10 ** (c(2.312) - 0.5 * m)), f32(10 ** (c(3.609) - 0.5 * m)), 0.0
    if ns == 9:
        if m > c(2.4):
            return (f32(10 ** (c(2.181) - c(0.496) * m)), f32(10 ** (c(2.41) - c(0.408) * m)),
                    f32(10 ** (c(0.605) - c(0.255) * m)))
        fb = f32(10 ** (c(1.431) - 0.5 * (m - c(2.4))))
        return fb, fb, 1.0
    if ns == 10:
        return (f32(10 ** (c(2.41) - c(0.533) * m)), f32(10 ** (c(2.06) - c(0.345) * m)),
                f32(10 ** (c(1.2) - c(0.3) * m)))
    if ns == 11:
        fc = fc_single(stress, am0, beta)
        fa = f32(10 ** (p["c1_fa"] + p["c2_fa"] * (m - p["amagc4fa"])))
        fb = f32((fc * fc / fa ** (p["pf_a"] * p["pd_a"])) ** (1.0 / (p["pf_b"] * p["pd_b"])))
        return fa, fb, 0.0
    if ns == 12:
        fc = fc_single(stress, am0, beta)
        if m < p["mag4eps1"]:
            return fc, fc, 1.0
        fa = f32(10 ** (p["c1_fa"] + p["c2_fa"] * (m - p["amagc4fa"])))
        eps = f32(10 ** (p["c1_eps"] + p["c2_eps"] * (m - p["amagc4eps"])))
        fb = f32(math.sqrt((fc * fc - (1 - eps) * fa * fa) / eps))
        return fa, fb, eps
    if ns == 13:
        fa = f32(10 ** ((c(1.474) - c(0.415) * m) if m <= c(5.3) else (c(2.375) - c(0.585) * m)))
        return fa, f32(10 ** (c(3.25) - 0.5 * m)), 0.0
    raise ValueError(ns)


def shape(ns, f, fa, fb, eps, pfa, pda, pfb, pdb):
    xa, xb = f32(f / fa), f32(f / fb)
    if ns == 1:
        return f32(1 / (1 + xa ** pfa) ** pda)
    if ns in (2, 8):
        return f32((1 + xa ** 2) ** -0.75 * (1 + xb ** 2) ** -0.25)
    if ns in (3, 4, 6, 9, 10):
        return f32((1 - eps) / (1 + xa ** 2) + eps / (1 + xb ** 2))
    if ns == 5:
        return f32((1 + xa ** 8) ** -0.125 * (1 + xb ** 8) ** -0.125)
    if ns == 7:
        return f32(min(1.0, fa / f) * (1 + xb ** 2) ** -0.5)
    if ns == 11:
        return f32((1 + xa ** pfa) ** -pda * (1 + xb ** pfb) ** -pdb)
    if ns == 12:
        return f32((1 - eps) / (1 + xa ** pfa) ** pda + eps / (1 + xb ** pfb) ** pdb)
    if ns == 13:
        return f32((1 + xa ** 4) ** -0.25 * (1 + xb ** 4) ** -0.25)


def source_section():
    print("# example corner frequency (numsource 1, 100 bars, beta 3.5, M 6)")
    show("example fa", fc_single(100.0, am0_of(6.0), c(3.5)))
    show("am0 M6", am0_of(6.0))
    print("# stress models (beta 3.7)")
    # 1: stressc 80, slope 0.1, amagc 6
    for m in (5.0, 7.0):
        show(f"stress model 1 M{m}", f32(80 * 10 ** (c(0.1) * (m - 6.0))))
    # 2: scoeff 30, 0.5, 0.1
    for m in (5.0, 7.0):
        show(f"stress model 2 M{m}", f32(30 * m ** 0.5 * math.exp(c(0.1) * m)))
    # 3: scoeff 4.6, 0.5
    for m in (4.0, 6.0):
        show(f"stress model 3 M{m}", f32(math.exp(c(4.6) + 0.5 * min(m - 5.0, 0.0))))
    for m in (5.0, 5.3, 6.0):
        mm = f32(m)
        a, b = (c(4.724), c(-0.915)) if mm <= c(5.3) else (c(5.625), c(-1.085))
        ls = 1.5 * (a + b * mm) - 3 * (math.log10(C_CORNER * c(3.7)) - c(5.35) - mm / 2)
        show(f"stress model 4 M{m}", f32(10 ** ls))
    print("# corner frequencies fa fb eps (beta 3.7)")
    p = dict(c1_fa=-1.0, c2_fa=-0.5, amagc4fa=6.0, c1_eps=0.0, c2_eps=c(-0.3), amagc4eps=5.0,
             mag4eps1=5.0, pf_a=2.0, pd_a=c(0.6), pf_b=2.0, pd_b=c(0.4))
    s1 = lambda m: f32(80 * 10 ** (c(0.1) * (m - 6.0)))  # stress model 1 as above
    cases = [(1, 5.0, 100.0), (1, 7.0, 100.0), (2, 5.0, s1(5.0)), (2, 7.0, s1(7.0)),
             (3, 3.5, 0), (3, 4.0, 0), (3, 5.0, 0), (4, 4.0, 0), (4, 5.5, 0),
             (5, 5.0, 0), (5, 7.0, 0), (6, 4.5, 0), (6, 6.0, 0), (7, 5.0, 0), (7, 6.5, 0),
             (8, 5.0, 0), (8, 7.0, 0), (9, 2.0, 0), (9, 5.0, 0), (10, 5.0, 0), (10, 7.0, 0),
             (11, 5.0, s1(5.0)), (11, 7.0, s1(7.0)), (12, 4.5, s1(4.5)), (12, 6.0, s1(6.0)),
             (13, 5.0, 0), (13, 6.5, 0)]
    for ns, m, st in cases:
        fa, fb, eps = corners(ns, m, stress=st, p=p)
        show(f"corners ns{ns} M{m} (stress {st:.6g})", fa, fb, eps)
    # model 12 minimum stress at M6, stressc 0.5
    m = 6.0
    am0 = am0_of(m)
    fa = f32(10 ** (-1.0 - 0.5 * (m - 6.0)))
    eps = f32(10 ** (c(-0.3) * (m - 5.0)))
    show("model 12 min stress, fa, eps",
         f32(am0 * (fa * math.sqrt(1 - eps) / (C_CORNER * c(3.7))) ** 3), fa, eps)
    print("# shapes at f 1.7: fa 0.3 fb 2.5 eps 0.2 pf_a 2 pd_a 1 pf_b 2.5 pd_b 0.4")
    for ns in (1, 2, 3, 5, 7, 11, 12, 13):
        show(f"shape ns{ns}", shape(ns, c(1.7), c(0.3), c(2.5), c(0.2), 2.0, 1.0, 2.5, c(0.4)))
    show("shape ns7 f 0.2", shape(7, c(0.2), c(0.3), c(2.5), c(0.2), 2.0, 1.0, 2.5, c(0.4)))
    print("# amp_const: prtitn .707 rtp .55 fs 2 rho 2.8 beta 3.7 r_ref 1")
    ac = f32(c(0.707) * c(0.55) * 2.0 * c(1e-20) / (4 * PI * c(2.8) * c(3.7) ** 3 * 1.0))
    show("amp_const", ac)
    show("amp_const*am0(M6)", f32(ac * am0_of(6.0)))


# ---------------------------------------------------------------- path
def gsprd_sub(r, r_ref, rlow, a_s, b_s, m_s, m):
    n = len(rlow)
    if r <= rlow[0]:
        j = 0
    elif r >= rlow[-1]:
        j = n - 1
    else:
        j = max(i for i in range(n) if rlow[i] <= r)
    g = f32(r_ref / rlow[0])
    for i in range(1, j + 1):
        g = f32(g * (rlow[i] / rlow[i - 1]) ** (a_s[i - 1] + b_s[i - 1] * (m - m_s[i - 1])))
    s = f32(a_s[j] + b_s[j] * (m - m_s[j]))
    return s, f32(g * (r / rlow[j]) ** s)


def delta_gma(f, r):
    cc = c(-0.6) if f <= 1 else (math.log10(f) - c(0.6) if f < c(3.162) else c(-0.1))
    return f32(c(0.7) - min(c(0.7), c(0.7) * math.exp(cc * (r - 1))))


def pwr_kzt(f, r, r1, plf, phf, pgt, ft1, ft2):
    if r > r1:
        return pgt
    if f <= ft1:
        return plf
    if f > ft2:
        return phf
    return f32(plf - (plf - phf) * math.log(f / ft1) / math.log(ft2 / ft1))


def bump(f, r, r1):
    m = max(0.0, 1 - c(1.429) * math.log10(max(f, 1.0)))
    hp = c(1.570796)
    cc = math.cos(hp * (r - r1) / (1 - r1)) if r <= r1 else math.cos(hp * (r - r1) / (50 - r1))
    return 10 ** (c(0.2) * m * cc)


def gfreq(opt, f, r, r_ref=1.0, r1=15.0, plf=-1.0, phf=-1.3, pgt=-0.5, ft1=1.0, ft2=5.0):
    f, r = f32(f), f32(r)
    if opt == 1:
        rr = min(r, 60.0)
        return f32(10 ** (c(-1.6) * math.log10(rr) - 0.5 * math.log10(max(1.0, r / 60))
                          + delta_gma(f, r)))
    if opt == 2:
        if r <= 1:
            return f32(1 / r)
        if r <= r1:
            return f32(r ** pwr_kzt(f, r, r1, plf, phf, pgt, ft1, ft2))
        return f32(r1 ** pwr_kzt(f, r1, r1, plf, phf, pgt, ft1, ft2)
                   * (r / r1) ** pwr_kzt(f, r, r1, plf, phf, pgt, ft1, ft2))
    if opt == 3:
        rc = min(70.0, 70 - min(c(57.2) * math.log10(f / 2), 40.0)) if f > 0 else 70.0
        return f32((r_ref / r) ** c(1.3) if r < rc else (r_ref / rc) ** c(1.3) * (rc / r) ** 0.5)
    if opt == 4:
        if r <= 50:
            return f32(bump(f, r, r1) * (r_ref / r) ** c(1.3))
        return f32((r_ref / 50) ** c(1.3) * (50 / r) ** 0.5)
    if opt == 5:
        t = 10 ** c(0.3)
        if r < 10:
            return f32(bump(f, r, r1) * (r_ref / r))
        if r <= 50:
            return f32(t * bump(f, r, r1) * (r_ref / r) ** c(1.3))
        return f32(t * (r_ref / 50) ** c(1.3) * (50 / r) ** 0.5)


def q3(f, fr1, Qr1, s1, ft1, ft2, fr2, qr2, s2, first=None):
    qt1 = f32(Qr1 * (ft1 / fr1) ** s1)
    qt2 = f32(qr2 * (ft2 / fr2) ** s2)
    st = f32(math.log10(qt2 / qt1) / math.log10(ft2 / ft1)) if ft2 != ft1 else 0.0
    if first:
        qt1, qt2, st = first
    if f <= ft1:
        return f32(Qr1 * (f / fr1) ** s1), (qt1, qt2, st)
    if f < ft2:
        return f32(qt1 * (f / ft1) ** st), (qt1, qt2, st)
    return f32(qr2 * (f / fr2) ** s2), (qt1, qt2, st)


def path_section():
    print("# gsprd_sub: rlow 1 40 80, a_s -1 0 -0.5, b_s 0 0.1 0, m_s 6.5, r_ref 1, M 6")
    args = ([1.0, 40.0, 80.0], [-1.0, 0.0, -0.5], [0.0, c(0.1), 0.0], [6.5] * 3, 6.0)
    for r in (0.5, 20.0, 40.0, 60.0, 80.0, 120.0):
        show(f"gsprd_sub r{r} (exponent, gsprd)", *gsprd_sub(r, 1.0, *args))
    show("gsprd_sub r_ref 2 r0.5", *gsprd_sub(0.5, 2.0, *args))
    print("# Stafford: g1 -1, rt 50, g2 -0.5, grat 1.5 (xi = (g2-g1) ln2/ln grat)")
    xi = f32(0.5 * math.log(2) / math.log(c(1.5)))
    show("xi", xi)
    for r in (10.0, 100.0):
        x, y = r, 50.0
        show(f"option6 r{r}",
             f32(x ** -1 * ((x ** xi + y ** xi) / (y ** xi + 1)) ** (0.5 / xi)))
    show("option7 rmod 20 rrup 18",
         f32(20.0 ** -1 * ((18.0 ** 2 + 50 ** 2) / (50 ** 2 + 1)) ** (0.25)))
    show("option7 rmod 20 rrup 18 r_ref 2",
         f32(20.0 ** -1 * ((18.0 ** 2 + 50 ** 2) / (50 ** 2 + 4)) ** (0.25)))
    print("# gsprd_freq")
    for f, r in ((0.5, 30.0), (2.0, 30.0), (5.0, 100.0), (2.0, 0.5)):
        show(f"opt1 f{f} r{r}", gfreq(1, f, r))
    show("delta_gma f2 r30", delta_gma(2.0, 30.0))
    for f, r in ((2.0, 1.0), (2.0, 0.5), (2.0, 40.0), (0.5, 40.0), (8.0, 20.0), (2.0, 100.0)):
        show(f"opt2 f{f} r{r} (r1 40)", gfreq(2, f, r, r1=40.0))
    show("pwr_kzt f2 r40 r1 40", pwr_kzt(2.0, 40.0, 40.0, -1.0, c(-1.3), -0.5, 1.0, 5.0))
    for f, r in ((2.0, 60.0), (2.0, 80.0), (20.0, 25.0), (20.0, 40.0), (5.0, 50.0), (1.0, 80.0)):
        show(f"opt3 f{f} r{r}", gfreq(3, f, r))
    show("opt3 rc f5", min(70.0, 70 - min(c(57.2) * math.log10(2.5), 40.0)))
    for f, r in ((5.02, 20.0), (10.0, 20.0), (1.0, 15.0), (1.0, 30.0), (1.0, 5.0), (1.0, 70.0),
                 (2.0, 1.0)):
        show(f"opt4 f{f} r{r} (r1 15)", gfreq(4, f, r))
    for f, r in ((10.0, 10.0), (10.0, 9.999), (1.0, 5.0), (1.0, 30.0), (10.0, 60.0)):
        show(f"opt5 f{f} r{r} (r1 15)", gfreq(5, f, r))
    print("# Q three segments: fr1 1 Qr1 180 s1 .45 ft1 2 ft2 5 fr2 10 qr2 700 s2 .5")
    qa = (1.0, 180.0, c(0.45), 2.0, 5.0, 10.0, 700.0, 0.5)
    first = None
    for f in (1.5, 2.0, 3.0, 5.0, 8.0):
        q, first = q3(c(f), *qa)
        show(f"Q f{f}", q)
    show("Qt1 Qt2 st", *first)
    qb = (1.0, 1000.0, c(0.45), 2.0, 5.0, 10.0, 700.0, 0.5)
    show("Q f3 after Qr1 -> 1000 (kept)", q3(3.0, *qb, first=first)[0])
    show("Q f1.5 after Qr1 -> 1000", q3(c(1.5), *qb, first=first)[0])
    qc = (1.0, 180.0, c(0.45), 3.0, 3.0, 10.0, 700.0, 0.5)
    q, fc = q3(3.0, *qc)
    show("ft1=ft2=3: Q f3, Qt1 Qt2 st", q, *fc)
    show("ft1=ft2=3: Q f2", q3(2.0, *qc)[0])
    print("# Q magnitude form: Q0 170, eta_a .4, eta_b .1, eta_g 6")
    for m in (5.0, 7.0):
        show(f"Qm f2 M{m}", f32(170 * 2.0 ** (c(0.4) + c(0.1) * math.tanh(m - 6.0))))


# ---------------------------------------------------------------- distance
def distance_section():
    print("# h4rjb2rrup case 1: m1 5 h1 4 c1 1 c2 -0.2 c3 0.05 m2 7 h2 6")
    for m in (4.0, 5.0, 6.2, 7.0, 7.5):
        if m <= 5:
            h = 4.0
        elif m < 7:
            x = m - 5
            h = f32(4 + 1 * x + c(-0.2) * x * x + c(0.05) * x ** 3)
        else:
            h = 6.0
        show(f"h case1 M{m}", f32(h))
    for m in (5.0, 8.0):
        for code in (1.0, 3.0):
            z = (max(c(2.673) - c(1.136) * max(m - c(4.97), 0), 0) if code != 3.0 else
                 max(c(2.704) - c(1.226) * max(m - c(5.849), 0), 0))
            show(f"h case2 M{m} code{code}", f32(z * z))
    print("# rmod_calc: c1 -1.72 c2 .43 c3 -0.405 c4 0.127 (two straight lines in M), r 10")
    c1, c2, c3, c4 = c(-1.72), c(0.43), c(-0.405), c(0.127)
    for m in (5.0, 7.0):
        show(f"nlines1 M{m} f_ff", f32(10 ** (c1 + c2 * m)))
    mh = c(5.744)
    show("nlines2 M=mh f_ff (line 1)", f32(10 ** (c1 + c2 * mh)))
    show("nlines2 M=mh f_ff (line 2)", f32(10 ** (c3 + c4 * mh)))
    show("nlines2 M7 f_ff", f32(10 ** (c3 + c4 * 7.0)))
    # nlines 3: cubic in log10 f_ff between m1t 5.5 and m2t 6.5 matching value and slope
    m1t, m2t = 5.5, 6.5
    y1, s1 = c1 + c2 * m1t, c2
    y2, s2 = c3 + c4 * m2t, c4
    dm = m2t - m1t
    c0t = y1
    c1t = s1
    c2t = (3 * (y2 - y1) / dm - 2 * s1 - s2) / dm
    c3t = (s1 + s2 - 2 * (y2 - y1) / dm) / dm ** 2
    show("nlines3 c0t c1t c2t c3t", c0t, c1t, c2t, c3t)
    for m in (5.5, 6.0, 6.5):
        x = m - m1t
        show(f"nlines3 M{m} f_ff", f32(10 ** (c0t + c1t * x + c2t * x * x + c3t * x ** 3)))
    # 999: D 1.5
    mh9 = f32((c1 - c3) / (c4 - c2))
    h1 = f32(10 ** (c1 + c2 * mh9))
    D = 1.5
    K = f32((c4 - c2) * math.log10(2) / math.log10(D))
    show("999 mh h1 K", mh9, h1, K)
    for m in (mh9, 5.0, 7.0):
        lf = math.log10(h1 * D) + c2 * (m - mh9) + ((c4 - c2) / K) * math.log10(
            (1 + 10 ** (K * (m - mh9))) / 2)
        show(f"999 M{m:.7g} f_ff", f32(10 ** lf))
    # 1000: h_a -0.3 h_b 0.25 h_g 0.6 h_d 5 h_e 6.5
    ha, hb, hg, hd, he = c(-0.3), c(0.25), c(0.6), 5.0, 6.5
    for m in (5.0, 7.0):
        show(f"1000 M{m} f_ff",
             f32(math.exp(ha + hb * m + ((hb - hg) / hd) * math.log(1 + math.exp(-hd * (m - he))))))
    ff = f32(10 ** (c1 + c2 * 7.0))
    show("iflag1 r10 M7 rmod", f32(math.sqrt(100 + ff * ff)))
    show("iflag2 r10 M7 rmod", f32(10 + ff))


# ---------------------------------------------------------------- site
def site_section():
    print("# crustal amp: famp .1 1 10, amp 1 2 4, f 3")
    f0, f1, a0, a1, f = 1.0, 10.0, 2.0, 4.0, 3.0
    show("itype1", f32(a0 + (f - f0) * (a1 - a0) / (f1 - f0)))
    show("itype2", f32(a0 * 10 ** ((f - f0) * math.log10(a1 / a0) / (f1 - f0))))
    show("itype3", f32(a0 + math.log10(f / f0) * (a1 - a0) / math.log10(f1 / f0)))
    show("itype4", f32(a0 * (f / f0) ** (math.log10(a1 / a0) / math.log10(f1 / f0))))
    show("itype2 f 0.5", f32(1.0 * 10 ** ((0.5 - 0.1) * math.log10(2.0) / 0.9)))
    print("# dimin: f 5, rmod 30, rrup 20, Q three segments (qa), c_q 3.5, kappa .03+.01(7-6)")
    q = q3(5.0, 1.0, 180.0, c(0.45), 2.0, 5.0, 10.0, 700.0, 0.5)[0]
    kappa = f32(c(0.03) + c(0.01) * (7.0 - 6.0))
    ts = f32(30 / (q * c(3.5)))
    show("Q(5) tstar kappa", q, ts, kappa)
    d = f32(math.exp(-PI * 5.0 * (ts + kappa)))
    show("dimin fm 0", d)
    show("dimin fm 10", f32(d / math.sqrt(1 + 0.5 ** 8)))
    print("# dimin, magnitude-dependent Q (fr1 -1): Q0 170 .4 .1 6, M 7, distance rrup 20")
    qm = f32(170 * 5.0 ** (c(0.4) + c(0.1) * math.tanh(1.0)))
    show("dimin fr1=-1", f32(math.exp(-PI * 5.0 * (f32(20 / (qm * c(3.5))) + kappa))))
    print("# high cut: fhc1 10 fhc2 30")
    show("type1 f15 eta 1.5", f32((0.5 * (1 + math.cos(PI * 0.25))) ** 1.5))
    show("type2 f15 eta 1.5", f32(math.cos(f32(0.5 * PI) * 0.25) ** 1.5))
    show("buttrlcf f .2 fcut .1 norder 2", f32(1 / (1 + 0.5 ** 4)))


# ---------------------------------------------------------------- spectrum
def pz_amp(f, gain, nz, poles, idva):
    s = 1j * TWO_PI * f
    h = s ** (nz - idva)
    for p in poles:
        h /= (s - p)
    return f32(gain * abs(h)), h


P2 = [complex(c(-5.41925), c(-5.68479)), complex(c(-5.41925), c(5.68479))]
P5 = [complex(c(-3.725), c(-6.22)), complex(c(-3.725), c(6.22)), complex(c(-5.612), 0),
      complex(c(-13.24), 0), complex(c(-21.08), 0)]


def harmoscf(f, fo, damp, idva):
    h = f * f if idva == 0 else (1 / (TWO_PI * TWO_PI) if idva == 2 else 0.0)
    return f32(h / math.sqrt((fo * fo - f * f) ** 2 + (2 * damp * f * fo) ** 2))


def spectrum_section():
    print("# instruments")
    g2 = f32(2080 / pz_amp(100.0, 1.0, 2, P2, 0)[0])
    g5 = f32(1 / pz_amp(1.0, 1.0, 3, P5, 0)[0])
    show("two-pole gain", g2)
    show("five-pole gain", g5)
    show("two-pole R f100 f1", pz_amp(100.0, g2, 2, P2, 0)[0], pz_amp(1.0, g2, 2, P2, 0)[0])
    show("five-pole R f1 f5", pz_amp(1.0, g5, 3, P5, 0)[0], pz_amp(5.0, g5, 3, P5, 0)[0])
    a, h = pz_amp(2.0, 3.0, 2, P2, 1)
    show("pz f2 gain3 idva1 amp phase", a, f32(cmath.phase(h)))
    print("# harmoscf fo 12 damp .05")
    for f, idva in ((3.0, 0), (3.0, 2), (12.0, 2), (3.0, 1)):
        show(f"harmoscf f{f} idva{idva}", harmoscf(f, 12.0, c(0.05), idva))
    print("# full spect_amp: ns1 M6 stress 100 beta 3.7; prtitn .707 rtp .55 fs 2 rho 2.8 r_ref 1")
    print("#   fcut .1 norder 2; highcut type1 10..30 eta 1; crustal famp .1 1 10 amp 1 2 4")
    print("#   Q three segments (qa) c_q 3.5, rmod 30 rrup 20, kappa .03+.01(M-6) at M6, fm 20")
    print("#   spreading option 4 (r1 15), oscillator fo 12 damp .05 idva 2")
    m = 6.0
    am0 = am0_of(m)
    fa = fc_single(100.0, am0, c(3.7))
    ac = f32(c(0.707) * c(0.55) * 2.0 * c(1e-20) / (4 * PI * c(2.8) * c(3.7) ** 3 * 1.0))
    acg = f32(ac * am0 * 1.0)
    show("fa, amp_const_gsprd", fa, acg)
    for f in (3.0, 15.0):
        low = f32(1 / (1 + (0.1 / f) ** 4))
        hc = f32(0.5 * (1 + math.cos(PI * (f - 10) / 20))) if 10 < f < 30 else 1.0
        sh = shape(1, f, fa, fa, 0.0, 2.0, 1.0, 2.0, 1.0)
        ca = 4.0 if f >= 10 else f32(2.0 * 10 ** ((f - 1) * math.log10(2.0) / 9.0))
        q = q3(f, 1.0, 180.0, c(0.45), 2.0, 5.0, 10.0, 700.0, 0.5)[0]
        ts = f32(30 / (q * c(3.5)))
        kap = f32(c(0.03))
        d = f32(math.exp(-PI * f * (ts + kap)))
        d = f32(d / math.sqrt(1 + (f / 20.0) ** 8))
        g = gfreq(4, f, 30.0)
        r = TWO_PI * 12.0 * harmoscf(f, 12.0, c(0.05), 2)
        w = (TWO_PI * f) ** 2
        show(f"factors f{f} L hc S amp D G R", low, hc, sh, ca, d, g, r)
        show(f"spect_amp f{f}", f32(low * acg * hc * sh * ca * d * g * r * w))
    print("# durations")
    show("dursource wt .5/fa + .3/fb fa .2 fb 2", f32(0.5 / c(0.2) + c(0.3) / 2.0))
    show("dursource ns13 M6", f32(10 ** (c(0.488) * 6.0 - c(2.244))))
    show("durpath knots 0 10 70 130, dur 0 0 9.6 7.8, slope .04; r 40", f32(0 + 30 * 9.6 / 60))
    show("durpath r 200", f32(c(7.8) + 70 * c(0.04)))


if __name__ == "__main__":
    source_section()
    path_section()
    distance_section()
    site_section()
    spectrum_section()
