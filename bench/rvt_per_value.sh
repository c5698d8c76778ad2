#!/usr/bin/env bash
# Time per RV value, one thread: the any-spectrum engine (bench/rvt_bench: one spectrum of 2,048
# points, PSA at 1,000 periods, each peak-factor method; the spectrum's plan, made once a
# spectrum, shown apart and per value of the 1,000) beside the programs' engine (bench/gm_rv_bench:
# one gm_rv evaluation at M 6.5, Rjb 10 km on the example model, eps_int 1e-5, at 0.1, 1 and 10 s,
# PGA and PGV). CPU times, median of REPEATS repetitions; the machine's load before and after.
#
# Usage: bench/rvt_per_value.sh [BUILD] [REPEATS]   (default: build, 5)
set -euo pipefail
build=${1:-build}
repeats=${2:-5}
for b in rvt_bench gm_rv_bench; do
  [[ -x $build/bench/$b ]] || { echo "bench/rvt_per_value.sh: no $build/bench/$b" >&2; exit 2; }
done
py=/usr/bin/python3
echo "load before: $(uptime)"
export TREMO_THREADS=1
run() {
  taskset -c "${CPU:-0}" "$@" --benchmark_repetitions="$repeats" --benchmark_report_aggregates_only=true \
    --benchmark_format=json 2>/dev/null
}
rvt=$(run "$build/bench/rvt_bench")
gm=$(run "$build/bench/gm_rv_bench" --benchmark_filter=BM_GmRv)
echo "load after:  $(uptime)"
RVT="$rvt" GM="$gm" "$py" - <<'PY'
import json, os
rvt = json.loads(os.environ["RVT"])["benchmarks"]
gm = json.loads(os.environ["GM"])["benchmarks"]
def med(bs, name):
    for b in bs:
        if b["run_name"] == name and b.get("aggregate_name") == "median":
            return b
    raise KeyError(name)
plan_us = med(rvt, "BM_RvtSpectrumPlan")["cpu_time"]
print("\nany-spectrum engine (lib/rvt), one thread, 2,048-point spectrum, PSA at 1,000 periods:")
print("  %-34s %10s %14s" % ("", "us a value", "with the plan"))
mom = med(rvt, "BM_RvtMomentsPerValue")["per_value"] * 1e6
print("  %-34s %10.2f %14.2f" % ("moments only", mom, mom + plan_us / 1000))
names = ["vanmarcke", "clh", "davenport", "dk85", "toro-mcguire"]
for i, n in enumerate(names):
    v = med(rvt, "BM_RvtPsaPerValue/%d" % i)["per_value"] * 1e6
    print("  %-34s %10.2f %14.2f" % ("RV value, " + n, v, v + plan_us / 1000))
print("  %-34s %10.0f us once a spectrum" % ("the spectrum's plan", plan_us))
inv = med(rvt, "BM_RvtInverse30")
unit = {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[inv["time_unit"]]
print("  %-34s %10.1f ms (largest misfit %.2g %%)" % ("inverse RV, 30 periods", inv["cpu_time"] * unit,
      100 * inv["max_misfit"]))
rat = med(rvt, "BM_RatioIteration30")
print("  %-34s %10.1f ms (largest misfit %.2g %%)" % ("plain ratio iteration, 30 passes",
      rat["cpu_time"] * {"ns": 1e-6, "us": 1e-3, "ms": 1.0}[rat["time_unit"]], 100 * rat["max_misfit"]))
print("\nprograms' engine (lib/rv gm_rv, eps_int 1e-5), one evaluation:")
for arg, label in ((100, "PSA 0.1 s"), (1000, "PSA 1 s"), (10000, "PSA 10 s"), (0, "PGA"),
                   (-1000, "PGV")):
    b = med(gm, "BM_GmRv/%d" % arg)
    unit = {"ns": 1e-3, "us": 1.0, "ms": 1e3}[b["time_unit"]]
    print("  %-34s %10.2f" % (label, b["cpu_time"] * unit))
PY
