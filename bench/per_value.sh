#!/usr/bin/env bash
# Time per random-vibration value and per time-domain simulation of two builds side by side, on
# one thread (TREMO_THREADS=1; a build that does not know the variable runs on one thread anyway):
#
#   RV whole run   the median CPU time (user + system) of peaksweep on bench/peaksweep_20000.ctl
#                  (20 periods x 10 magnitudes x 10 distances x 10 kappas), run in a copy of
#                  examples/;
#   RV one case    the same run with one period, magnitude, distance and kappa;
#   RV per value   (whole run - one case) / (values of the whole run - values of the one case):
#                  the run less its start-up (reading the params file, the tables, the first
#                  case's set-up), per value; the values are the data lines of the column files;
#   gm_rv ...      one gm_rv evaluation alone (the case set-up and the integration of the
#                  spectrum, as a program does per value) from the build's bench/gm_rv_bench, the
#                  benchmarks BM_GmRv/<period in ms> (0 is PGA, -1000 PGV) at M 6.5, Rjb 10 km on
#                  the example model: the median CPU time of REPEATS runs of the benchmark, the
#                  builds taking turns; left empty, with a note, when the build has no such
#                  benchmark;
#   TD ...         the lines of bench/td_speed.sh (200 simulations of 32768 samples at 20 periods:
#                  whole run, per simulation less start-up, gm_td alone per simulation).
#
# Then the speed-up NEW over BASE of each line, the machine's load before and after (the figures
# are comparable only at similar loads), and whether both builds wrote the same column file,
# summary file and console text for the RV run (the summaries' clock lines masked as
# tests/compare/compare_runs.py masks them) and the same TD files (td_speed.sh's check).
#
# Usage: bench/per_value.sh BASE_BUILD NEW_BUILD [REPEATS]   (REPEATS runs per build, default 7)
# Exit status: 0 when both builds wrote the same outputs, 1 when they differ or a run fails,
# 2 on a usage error or when a build lacks peaksweep or tracesweep.
set -euo pipefail

me=bench/per_value.sh
usage() { echo "usage: $me BASE_BUILD NEW_BUILD [REPEATS]   (REPEATS: runs per build, default 7)" >&2; }
if [[ $# -lt 2 || $# -gt 3 || $1 == -h || $1 == --help ]]; then
  usage
  exit 2
fi
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(dirname "$here")
py=/usr/bin/python3
base=$(cd "$1" 2>/dev/null && pwd) || { echo "$me: no build folder $1" >&2; exit 2; }
new=$(cd "$2" 2>/dev/null && pwd) || { echo "$me: no build folder $2" >&2; exit 2; }
repeats=${3:-7}
[[ $repeats =~ ^[1-9][0-9]*$ ]] || { echo "$me: REPEATS must be a whole number of 1 or more (found $repeats)" >&2; usage; exit 2; }
for b in "$base" "$new"; do
  for p in peaksweep tracesweep; do
    [[ -x $b/$p ]] || { echo "$me: no program $p in $b" >&2; exit 2; }
  done
done
[[ -x $py ]] || { echo "$me: $py is needed to read the benchmarks' output" >&2; exit 2; }
export TREMO_THREADS=1

work=$(mktemp -d "${TMPDIR:-/tmp}/per_value.XXXXXX")
trap 'rm -rf "$work"' EXIT
: > "$work/notes.txt"  # notes printed under the table

# The one-case control file: one period, one magnitude (amag_stop = amag_start), one kappa, one
# distance; every other line as in bench/peaksweep_20000.ctl.
one_case_ctl() {
  awk 'prev ~ /^!nper,/ || prev ~ /^!nk0,/ || prev ~ /^!nr,/ { $1 = 1; edits++ }
       prev ~ /^!amag_start, damag, amag_stop/ { $3 = $1; edits++ }
       { print; prev = $0 }
       END { if (edits != 4) exit 1 }' "$1"
}

prepare() {  # prepare DIR CTL_NAME: a copy of examples/ with the control file
  mkdir -p "$1"
  cp -r "$root"/examples/. "$1"/
  if [[ $2 == one.ctl ]]; then
    one_case_ctl "$here/peaksweep_20000.ctl" > "$1/one.ctl" ||
      { echo "$me: bench/peaksweep_20000.ctl lacks a line of the one-case edit" >&2; exit 1; }
  else
    cp "$here/peaksweep_20000.ctl" "$1/"
  fi
  echo "$2" > "$1/reply.txt"  # the answer to the control-file prompt
}

# cpu_seconds DIR BUILD: CPU time (user + system, in seconds) of one peaksweep run in DIR.
cpu_seconds() {
  local t rc=0
  t=$( { cd "$1" && TIMEFORMAT='%3U %3S' && time "$2/peaksweep" < reply.txt > console.txt 2> stderr.txt; } 2>&1 ) || rc=$?
  if [[ $rc -ne 0 ]]; then
    echo "$me: $2/peaksweep failed in $1 (exit $rc):" >&2
    tail -n 3 "$1/stderr.txt" "$1/console.txt" >&2 || true
    return 1
  fi
  awk '{ printf "%.4f\n", $1 + $2 }' <<< "$t"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# data_lines COL: the values of a column file (the lines whose first field is a number).
data_lines() { awk '$1 ~ /^[-+]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][-+]?[0-9]+)?$/ { n++ } END { print n + 0 }' "$1"; }

# engine_run BUILD SIDE: one run of the BM_GmRv benchmarks of the build's gm_rv_bench, appended
# to $work/engine_SIDE.raw as "name cpu_ns gmim" lines; fails, with a note under the table, when
# the build has no such benchmark or the benchmark fails.
engine_run() {
  local b=$1/bench/gm_rv_bench json="$work/$2.json"
  if [[ ! -x $b ]]; then
    echo "note: no bench/gm_rv_bench in $1: its gm_rv lines are left empty" >> "$work/notes.txt"
    return 1
  fi
  if ! "$b" --benchmark_filter='^BM_GmRv/' --benchmark_format=json > "$json" 2> "$work/$2.err"; then
    echo "note: $b failed: its gm_rv lines are left empty" >> "$work/notes.txt"
    return 1
  fi
  if ! grep -q '"BM_GmRv/' "$json"; then
    echo "note: $b has no BM_GmRv benchmark: its gm_rv lines are left empty" >> "$work/notes.txt"
    return 1
  fi
  "$py" - "$json" >> "$work/engine_$2.raw" <<'EOF'
import json, sys
scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}
for b in json.load(open(sys.argv[1]))["benchmarks"]:
    if b.get("run_type", "iteration") == "iteration":
        print(b["name"], "%.1f" % (b["cpu_time"] * scale[b["time_unit"]]), "%.9g" % b.get("gmim", float("nan")))
EOF
}

# engine_medians SIDE: "name median_cpu_ns gmim" per benchmark of engine_SIDE.raw, in its order.
engine_medians() {
  local raw="$work/engine_$1.raw" name
  [[ -s $raw ]] || return 0
  awk '!seen[$1]++ { print $1 }' "$raw" | while read -r name; do
    echo "$name $(awk -v n="$name" '$1 == n { print $2 }' "$raw" | median) $(awk -v n="$name" '$1 == n { print $3; exit }' "$raw")"
  done
}

# same_rv: the two builds' column file, summary (clock lines masked) and console text of the RV run.
same_rv() {
  "$py" - "$root/tests/compare" "$work/base_full" "$work/new_full" <<'EOF'
import sys
sys.path.insert(0, sys.argv[1])
from compare_runs import masked_lines  # the masking of the build comparison
base, new = sys.argv[2], sys.argv[3]
differ = []
for name in ("peaksweep_20000.col", "peaksweep_20000.sum", "console.txt"):
    a = open(f"{base}/{name}", "rb").read()
    b = open(f"{new}/{name}", "rb").read()
    if name.endswith(".sum"):
        (a, ma), (b, mb) = masked_lines(a), masked_lines(b)
        if ma != mb:
            differ.append(f"{name} (clock lines: {ma} and {mb})")
            continue
    if a != b:
        differ.append(name)
print("same" if not differ else "DIFFER (" + ", ".join(differ) + ")")
EOF
}

echo "per_value: $(uname -n), $(nproc) cores; one thread; median of $repeats runs, CPU time (user + system)"
echo "base: $base"
echo "new:  $new"
echo "load before: $(uptime)"

# RV whole runs, the builds taking turns so that a change of the load falls on both.
for side in base new; do
  prepare "$work/${side}_full" peaksweep_20000.ctl
  prepare "$work/${side}_one" one.ctl
done
cpu_seconds "$work/base_full" "$base" > /dev/null  # warm-up
cpu_seconds "$work/new_full" "$new" > /dev/null
declare -A times
for ((i = 0; i < repeats; ++i)); do
  for side in base new; do
    build=$base; [[ $side == new ]] && build=$new
    times[${side}_full]+="$(cpu_seconds "$work/${side}_full" "$build") "
    times[${side}_one]+="$(cpu_seconds "$work/${side}_one" "$build") "
  done
done
declare -A med values
for k in base_full base_one new_full new_one; do
  med[$k]=$(tr ' ' '\n' <<< "${times[$k]}" | grep . | median)
  values[$k]=$(data_lines "$work/$k/peaksweep_20000.col")  # the one-case run keeps the file names
done
for side in base new; do
  (( values[${side}_full] > values[${side}_one] )) ||
    { echo "$me: the $side build's runs have ${values[${side}_full]} and ${values[${side}_one]} values" >&2; exit 1; }
done
[[ ${values[base_full]} == "${values[new_full]}" ]] ||
  echo "note: the builds' runs have ${values[base_full]} and ${values[new_full]} values" >> "$work/notes.txt"
rv_same=$(same_rv)

# gm_rv alone: one run of the benchmarks per repeat, the builds taking turns.
declare -A bench_ok=([base]=1 [new]=1)
for ((i = 0; i < repeats; ++i)); do
  for side in base new; do
    build=$base; [[ $side == new ]] && build=$new
    if [[ ${bench_ok[$side]} == 1 ]]; then engine_run "$build" "$side" || bench_ok[$side]=0; fi
  done
done
engine_medians base > "$work/engine_base.txt"
engine_medians new > "$work/engine_new.txt"

# TD: bench/td_speed.sh, its lines printed below and its figures taken into the table.
td_rc=0
"$here/td_speed.sh" "$base" "$new" "$repeats" > "$work/td.txt" || td_rc=$?
[[ $td_rc -eq 0 ]] || { cat "$work/td.txt"; echo "$me: bench/td_speed.sh failed (exit $td_rc)" >&2; exit 1; }

echo "load after:  $(uptime)"
echo

awk -v reps="$repeats" \
    -v bf="${med[base_full]}" -v bo="${med[base_one]}" -v nf="${med[new_full]}" -v no="${med[new_one]}" \
    -v vbf="${values[base_full]}" -v vbo="${values[base_one]}" \
    -v vnf="${values[new_full]}" -v vno="${values[new_one]}" \
    -v rv_same="$rv_same" \
    -v eb="$work/engine_base.txt" -v en="$work/engine_new.txt" -v td="$work/td.txt" -v notes="$work/notes.txt" '
function row(label, b, n, fmt, s) {  # s: the speed-up as printed elsewhere, else b / n
  if (s == "") s = (b != "-" && n != "-" && n + 0 > 0) ? sprintf("%.2fx", b / n) : "-"
  printf "%-48s %14s %14s %9s\n", label, b == "-" ? "-" : sprintf(fmt, b), n == "-" ? "-" : sprintf(fmt, n), s
}
function motion(name,   a) {  # BM_GmRv/100 -> T = 0.1 s; 0 PGA; -1000 PGV
  a = name; sub(/^BM_GmRv\//, "", a)
  if (a == "0") return "PGA"
  if (a == "-1000") return "PGV"
  return sprintf("T = %g s", a / 1000)
}
BEGIN {
  while ((getline l < eb) > 0) { split(l, f, " "); if (!(f[1] in seen)) order[++ne] = f[1]; seen[f[1]] = 1; ebt[f[1]] = f[2]; ebg[f[1]] = f[3] }
  while ((getline l < en) > 0) { split(l, f, " "); if (!(f[1] in seen)) order[++ne] = f[1]; seen[f[1]] = 1; ent[f[1]] = f[2]; eng[f[1]] = f[3] }
  while ((getline l < td) > 0) {
    split(l, f, " ")
    if (f[1] == "base" || f[1] == "new") { tdw[f[1]] = f[2]; tdp[f[1]] = f[3]; tde[f[1]] = f[4] }
    else if (f[1] == "speed-up") { tdsw = f[2]; tdsp = f[3]; tdse = f[4] }
    else if (l ~ /^outputs/) td_same = l
    tdlines[++nt] = l
  }
  printf "%-48s %14s %14s %9s\n", "", "base", "new", "speed-up"
  row(sprintf("RV whole run, %d values (s)", vnf), bf, nf, "%.3f")
  row(sprintf("RV one-case run, %d value%s (s)", vno, vno == 1 ? "" : "s"), bo, no, "%.3f")
  row("RV per value, less start-up (ns)", (bf - bo) / (vbf - vbo) * 1e9, (nf - no) / (vnf - vno) * 1e9, "%.0f")
  same_case = "same"
  for (i = 1; i <= ne; ++i) {
    k = order[i]
    row("RV gm_rv alone, " motion(k) " (ns per evaluation)", (k in ebt) ? ebt[k] : "-", (k in ent) ? ent[k] : "-", "%.0f")
    if ((k in ebg) && (k in eng) && ebg[k] != eng[k]) same_case = "DIFFER (" k ": " ebg[k] " and " eng[k] ")"
  }
  row("TD whole run, 200 simulations (s)", ("base" in tdw) ? tdw["base"] : "-", ("new" in tdw) ? tdw["new"] : "-", "%.3f", tdsw)
  row("TD per simulation, less start-up (ms)", ("base" in tdp) ? tdp["base"] : "-", ("new" in tdp) ? tdp["new"] : "-", "%.3f", tdsp)
  row("TD gm_td alone per simulation (ms)", ("base" in tde) ? tde["base"] : "-", ("new" in tde) ? tde["new"] : "-", "%.3f", tdse)
  print ""
  printf "RV outputs (column file, summary less clock lines, console): %s\n", rv_same
  if (ne > 0) printf "gm_rv results of the benchmark cases (gmim): %s\n", same_case
  while ((getline l < notes) > 0) print l
  printf "TD %s\n", td_same == "" ? "outputs: not reported by bench/td_speed.sh" : td_same
  print ""
  print "bench/td_speed.sh printed:"
  for (i = 1; i <= nt; ++i) print "  " tdlines[i]
}'

[[ $rv_same == same ]] && grep -q '^outputs.*: same$' "$work/td.txt" || exit 1
