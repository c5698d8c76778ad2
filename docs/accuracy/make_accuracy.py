#!/usr/bin/python3
"""Writes docs/accuracy.md and docs/accuracy/deviation.png: how far the specified RV integration
(single precision to eps_int) is from the accurate one (--rv-integration accurate: double
precision, converged) over the options of the model.

    /usr/bin/python3 docs/accuracy/make_accuracy.py BUILD_DIR [--jobs 4] [--quick]

BUILD_DIR holds the built peaksweep. Each configuration is a params file of the build comparison's
model variants (tests/compare/gen_cases.py: source models, stress models, spreading forms, Q
forms, filters, amplification tables, finite-fault forms, path durations, osc_crrctn 0 to 5 with
synthetic Trms4osc tables) with an eps_int and a damping, run by peaksweep twice (the default and
--rv-integration accurate) over PGV, PGA and 16 periods from 0.01 to 20 s at M 3, 4.5, 6, 7, 8
and Rjb 1, 10, 50, 150, 300 km. The deviation of a row is |gmim_specified / gmim_accurate - 1|.
"""
import argparse
import concurrent.futures
import math
import os
import subprocess
import sys
import tempfile
from pathlib import Path

HERE = Path(__file__).resolve().parent
SOURCE = HERE.parent.parent
sys.path.insert(0, str(SOURCE / "tests" / "compare"))
import gen_cases  # noqa: E402  (the model variants and file writers of the build comparison)

PERIODS = [-1.0, 0.0] + [round(0.01 * 2000 ** (i / 15), 5) for i in range(16)]
MAGS = [3.0, 4.5, 6.0, 7.0, 8.0]
DISTS = [1.0, 10.0, 50.0, 150.0, 300.0]
EPS_ALL = [1e-6, 1e-5, 2e-5, 5e-5, 1e-4]
DAMPINGS = [0.01, 0.05, 0.3]
GMIM = "gmim_V76(useDK80eq2)(cgs)"
GMIM_ACC = "gmim_V76(useDK80eq2)_accurate(cgs)"


def rv_line(over, eps):
    """The params file's RV line with eps_int replaced."""
    line = over.get("rv", " 10.0  1.0e-5  1.0e-3  2").split()
    line[1] = f"{eps:.1e}"
    return "  " + "  ".join(line)


def configurations(quick):
    """(name, params overrides, eps_int, damping)."""
    out = []
    variants = [(n, o) for n, o, progs in gen_cases.model_variants() if "peaksweep" in progs]
    variants = [(n, o) for n, o in variants if n != "osc3_other_names"]
    if quick:
        variants = [v for v in variants if v[0] in ("src01_stress1", "osc1", "q_3seg")]
    for name, over in variants:
        for eps in ([1e-5] if quick else [1e-5, 1e-4]):
            out.append((name, over, eps, 0.05))
    # The oscillator corrections over every eps_int and damping.
    for oc in range(6):
        over = dict(rv=f" 10.0  1.0e-5  1.0e-3  {oc}")
        for eps in (EPS_ALL if not quick else [1e-6, 1e-4]):
            for damp in DAMPINGS:
                if eps in (1e-5, 1e-4) and damp == 0.05:
                    continue  # among the variants above
                out.append((f"osc{oc}", over, eps, damp))
    return out


def read_col(path):
    lines = path.read_text().splitlines()
    head = lines[2].split()
    return head, [l.split() for l in lines[3:] if l.strip()]


def run_one(build, cfg):
    name, over, eps, damp = cfg
    over = dict(over)
    over["rv"] = rv_line(over, eps)
    with tempfile.TemporaryDirectory(prefix="tremo_accuracy_") as tmp:
        d = Path(tmp)
        (d / "wna.params").write_text(gen_cases.params_text(**over))
        (d / "trms4osc_wna.txt").write_text(
            gen_cases.trms4osc_text("WNA", gen_cases.TABLE_MAGS, gen_cases.TABLE_DISTS))
        (d / "trms4osc_ena.txt").write_text(
            gen_cases.trms4osc_text("ENA", gen_cases.TABLE_MAGS, gen_cases.TABLE_DISTS, scale=1.1))
        periods = f"{len(PERIODS)}  " + "  ".join(str(p) for p in PERIODS)
        ctl = gen_cases.rv_ctl(damp=str(damp), periods=periods,
                               mags=f"{len(MAGS)}  " + "  ".join(str(m) for m in MAGS),
                               dists=f"{len(DISTS)}  " + "  ".join(str(r) for r in DISTS))
        (d / "peaksweep.ctl").write_text(ctl)
        rows = {}
        for mode, args in (("specified", []), ("accurate", ["--rv-integration", "accurate"])):
            r = subprocess.run([str(Path(build) / "peaksweep"), "-q", *args, "peaksweep.ctl"],
                               cwd=d, capture_output=True, text=True,
                               env=dict(os.environ, TREMO_THREADS="1"))
            if mode == "specified" and r.returncode == 1:
                return cfg, None, None  # the model cannot run this case (a stop): skipped
            if r.returncode not in (0, 3):
                return cfg, None, f"exit {r.returncode}: {r.stdout[-300:]} {r.stderr[-300:]}"
            rows[mode] = read_col(d / "peaksweep.col")
    (hs, rs), (ha, ra) = rows["specified"], rows["accurate"]
    ig, ia = hs.index(GMIM), ha.index(GMIM_ACC)
    it, im, ir = hs.index("T:_wna"), hs.index("M"), hs.index("Rjb")
    out = []
    for s, a in zip(rs, ra):
        gs, ga = float(s[ig]), float(a[ia])
        if gs > 0 and ga > 0:
            out.append((abs(gs / ga - 1.0), float(s[it]), float(s[im]), float(s[ir])))
    return cfg, out, None


def percentile(values, q):
    v = sorted(values)
    if not v:
        return float("nan")
    k = min(len(v) - 1, max(0, int(math.ceil(q / 100.0 * len(v))) - 1))
    return v[k]


def fmt(x):
    return f"{x:.1e}"


def where(row, cfg):
    dev, t, m, r = row
    motion = "PGV" if t == -1 else "PGA" if t == 0 else f"T {t:g} s"
    return f"{cfg[0]}, eps_int {cfg[2]:g}, damping {cfg[3]:g}: {motion}, M {m:g}, Rjb {r:g} km"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("build")
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--quick", action="store_true", help="a few configurations (a check)")
    ap.add_argument("--out", default=str(SOURCE / "docs" / "accuracy.md"))
    args = ap.parse_args()
    args.build = str(Path(args.build).resolve())
    cfgs = configurations(args.quick)
    results, skipped = [], []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for cfg, rows, err in pool.map(lambda c: run_one(args.build, c), cfgs):
            if err:
                sys.exit(f"{cfg[0]} eps {cfg[2]} damping {cfg[3]}: {err}")
            if rows is None:
                skipped.append(cfg[0])
                continue
            results.append((cfg, rows))

    every = [(row, cfg) for cfg, rows in results for row in rows]
    devs = [row[0] for row, _ in every]
    worst = max(every, key=lambda x: x[0][0])

    def table(key, keys, label):
        lines = [f"| {label} | rows | largest | 99th percentile | median |", "|---|---|---|---|---|"]
        for k in keys:
            d = [row[0] for row, cfg in every if key(row, cfg) == k]
            if d:
                lines.append(f"| {k:g} | {len(d)} | {fmt(max(d))} | {fmt(percentile(d, 99))} | "
                             f"{fmt(percentile(d, 50))} |")
        return "\n".join(lines)

    by_eps = table(lambda row, cfg: cfg[2], EPS_ALL, "eps_int")
    by_damp = table(lambda row, cfg: cfg[3], DAMPINGS, "damping")
    per_variant = {}
    for row, cfg in every:
        if cfg[2] == 1e-5 and cfg[3] == 0.05:
            per_variant.setdefault(cfg[0], []).append(row[0])
    top = sorted(per_variant.items(), key=lambda kv: -max(kv[1]))[:8]
    top_lines = ["| model variant | largest | 99th percentile |", "|---|---|---|"]
    top_lines += [f"| {n} | {fmt(max(d))} | {fmt(percentile(d, 99))} |" for n, d in top]
    over_res = lambda eps: [row[0] for row, cfg in every if cfg[2] == eps]

    # The figure: deviation against period, by eps_int.
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt
    fig, ax = plt.subplots(figsize=(8, 4.8))
    colours = ["#1b9e77", "#7570b3", "#d95f02", "#e7298a", "#66a61e"]
    periods = [t for t in PERIODS if t > 0]
    for eps, colour in zip(EPS_ALL, colours):
        by_t = {t: [row[0] for row, cfg in every if cfg[2] == eps and row[1] == t]
                for t in periods}
        ts = [t for t in periods if by_t[t]]
        if not ts:
            continue
        ax.plot(ts, [max(max(by_t[t]), 1e-9) for t in ts], color=colour, ls="--", lw=1)
        ax.plot(ts, [max(percentile(by_t[t], 99), 1e-9) for t in ts], color=colour, lw=2,
                label=f"eps_int {eps:g}")
    ax.plot([], [], color="grey", lw=2, label="99th percentile")
    ax.plot([], [], color="grey", ls="--", lw=1, label="largest")
    ax.axhline(3e-4, color="k", lw=0.8, ls="--")
    ax.text(0.011, 3.6e-4, "print resolution of the columns (3e-4)", fontsize=8)
    ax.set_xscale("log"); ax.set_yscale("log")
    ax.set_ylim(1e-6, 1.0)
    ax.set_xlabel("oscillator period (s)")
    ax.set_ylabel("|PSA specified / PSA accurate - 1|")
    ax.set_title("Specified against accurate RV integration, by period (every configuration)")
    ax.legend(fontsize=8, loc="upper left", ncol=2)
    fig.tight_layout()
    png = Path(args.out).parent / "accuracy" / "deviation.png"
    png.parent.mkdir(parents=True, exist_ok=True)
    fig.savefig(png, dpi=110)

    n_cfg = len(results)
    text = f"""# Accuracy of the specified RV integration

<!-- Written by docs/accuracy/make_accuracy.py; rerun it after a change of the engines:
     /usr/bin/python3 docs/accuracy/make_accuracy.py build -->

The programs integrate the spectral moments of the random-vibration estimate in single
precision, to the relative accuracy `eps_int` of the params file, and integrate the peak factor
to the same accuracy. `--rv-integration accurate` (docs/peaksweep.md) integrates the same
spectrum over the same band in double precision until converged (it agrees with an independent
reference, Simpson's rule on 60,000 points and the peak-factor distributions integrated on a fine
grid, to 3e-7: tests/sweep/accurate_reference_test.cpp). This page shows how far the specified
integration is from the accurate one over the options of the model.

**What was run.** {n_cfg} configurations, {len(devs)} rows with an estimate: every params-file
variant of the build comparison that peaksweep runs (source models 1 to 13 with their stress
models, the spreading forms, the Q forms, fmax and magnitude-dependent kappa, low-cut and
high-cut filters, a one-point amplification table, the finite-fault forms, path durations and
`osc_crrctn` 0 to 5, the last three with synthetic Trms4osc tables) at eps_int 1e-5 and 1e-4 with
5 % damping, and `osc_crrctn` 0 to 5 at every eps_int of 1e-6, 1e-5, 2e-5, 5e-5 and 1e-4 with
1 %, 5 % and 30 % damping. Each covers PGV, PGA and 16 periods from 0.01 to 20 s at M 3, 4.5,
6, 7 and 8 and Rjb 1, 10, 50, 150 and 300 km. The deviation of a row is
|gmim specified / gmim accurate - 1| (the same for PSA, PSV and SD); rows without an estimate
(a missing Trms4osc value, or values that are not finite) are left out, and so are the variants
that stop the program in both modes ({", ".join(sorted(set(skipped))) or "none"}).

## Summary

- Largest deviation: **{fmt(worst[0][0])}**, at {where(worst[0], worst[1])}.
- 99th percentile over every row: **{fmt(percentile(devs, 99))}**; median {fmt(percentile(devs, 50))}.
- Rows beyond the columns' print resolution (3e-4): {sum(d > 3e-4 for d in devs)} of {len(devs)}.

## By eps_int

{by_eps}

## By damping

{by_damp}

## The model variants furthest off (eps_int 1e-5, 5 % damping)

{chr(10).join(top_lines)}

![deviation against period](accuracy/deviation.png)

## Choosing eps_int

"""
    advice = []
    for eps in EPS_ALL:
        d = over_res(eps)
        if d:
            advice.append((eps, max(d), percentile(d, 99)))
    good = [a for a in advice if a[1] <= 3e-4]
    lines = [f"- eps_int {e:g}: largest {fmt(mx)}, 99th percentile {fmt(p)}." for e, mx, p in advice]
    text += "\n".join(lines) + "\n\n"
    if good:
        e = max(a[0] for a in good)
        text += (f"Every row stays within the print resolution of the columns (3e-4) up to eps_int "
                 f"{e:g}. ")
    text += ("The deviation grows with eps_int and is largest on narrow-band rows (light damping, "
             "long periods, where the oscillator's resonance dominates the moments) and where the "
             "specified peak-factor integration meets its tolerance. For tables that are read to "
             "the last printed digit, take the largest eps_int in the list above whose largest "
             "deviation stays below 3e-4, or run with `--rv-integration accurate`, which costs "
             "less per value than the specified integration (bench/rv_accurate_bench; "
             "`bench/rv_numba_compare.py` sets both beside a plain numba RVT of the same job) "
             "and does not depend on eps_int.\n")
    Path(args.out).write_text(text)
    print(f"wrote {args.out} and {png}: {n_cfg} configurations, {len(devs)} rows, "
          f"largest {fmt(worst[0][0])}")


if __name__ == "__main__":
    main()
