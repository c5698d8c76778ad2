#!/usr/bin/env bash
# Time per time-domain simulation of two builds side by side, on the case of
# bench/tracesweep_200sims.ctl (200 simulations of 32768 samples, 20 periods, the example params
# file), one thread:
#   whole run   the median CPU time (user + system) of a whole tracesweep run;
#   per sim     (whole run - the same run with 1 simulation) / 199: the run less its start-up;
#   engine      gm_td alone per simulation on the benchmark's own case of 32768 samples (a box
#               window of 150 s, 20 periods: bench/td_bench, BM_GmTdPerSimulation/32768/1), when
#               the build has its benchmarks.
# Also checks that the two builds write the same column file, SD_sims.out and summary (clock
# lines aside). The machine's load is printed before and after: the figures are comparable
# only at similar loads.
#
# Usage: bench/td_speed.sh BASE_BUILD NEW_BUILD [REPEATS]   (REPEATS runs per build, default 7)
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: $0 BASE_BUILD NEW_BUILD [REPEATS]" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
base=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
repeats=${3:-7}
for b in "$base" "$new"; do
  [[ -x $b/tracesweep ]] || { echo "$0: no tracesweep in $b" >&2; exit 2; }
done
# One thread: a build with threads otherwise shares each case's simulations among every core
# (a build without them does not read the variable).
export TREMO_THREADS=1

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prepare() {  # prepare DIR NSIMS
  mkdir -p "$1"
  cp "$root"/examples/* "$1"/ 2>/dev/null || true
  cp "$here/tracesweep_200sims.ctl" "$1/"
  if [[ $2 != 200 ]]; then
    # The timing line of the params file: dur_fctr, dt, tshift, seed, nsims, iran_type.
    awk -v nsims="$2" 'prev ~ /^!Time-domain timing/ || prev ~ /^!  iran_type/ {
                         if (!done && NF == 6 && $1 !~ /^!/) { $5 = nsims; done = 1 } }
                       { print; prev = $0 }' "$root/examples/wna.params" > "$1/wna.params"
  fi
}

# cpu_seconds DIR BUILD: CPU time of one run, in seconds.
cpu_seconds() {
  local t
  t=$( { cd "$1" && TIMEFORMAT='%3U %3S' && time (echo tracesweep_200sims.ctl | "$2/tracesweep" > console.txt); } 2>&1 )
  awk '{ printf "%.4f\n", $1 + $2 }' <<< "$t"
}

median() { sort -g | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

measure() {  # measure NAME BUILD -> sets whole_NAME, one_NAME
  local name=$1 build=$2 d200="$work/$1_200" d1="$work/$1_1" w=() o=() i
  prepare "$d200" 200
  prepare "$d1" 1
  cpu_seconds "$d200" "$build" > /dev/null  # warm-up
  for ((i = 0; i < repeats; ++i)); do
    w+=("$(cpu_seconds "$d200" "$build")")
    o+=("$(cpu_seconds "$d1" "$build")")
  done
  grep -q ' of    1 and rs at' "$d1/console.txt" || { echo "$0: the 1-simulation run did not run 1 simulation" >&2; exit 1; }
  grep -q ' of  200 and rs at' "$d200/console.txt" || { echo "$0: the 200-simulation run did not run 200" >&2; exit 1; }
  printf -v "whole_$name" '%s' "$(printf '%s\n' "${w[@]}" | median)"
  printf -v "one_$name" '%s' "$(printf '%s\n' "${o[@]}" | median)"
}

engine_ms() {  # per-simulation time of gm_td from the build's td_bench, in ms, or "-"
  local b=$1/bench/td_bench
  [[ -x $b ]] || { echo "-"; return; }
  "$b" --benchmark_filter='BM_GmTdPerSimulation/32768/1$' --benchmark_repetitions=5 \
       --benchmark_report_aggregates_only=true --benchmark_format=csv 2>/dev/null |
    awk -F, '/_median"/ { printf "%.3f\n", $4 / 10 }'
}

echo "load before: $(uptime)"
measure base "$base"
measure new "$new"
engine_base=$(engine_ms "$base")
engine_new=$(engine_ms "$new")
echo "load after:  $(uptime)"

same="same"
for f in tracesweep_200sims.col SD_sims.out; do
  cmp -s "$work/base_200/$f" "$work/new_200/$f" || same="DIFFER ($f)"
done
if ! diff -q <(grep -v -i 'elapsed time' "$work/base_200/tracesweep_200sims.sum") \
             <(grep -v -i 'elapsed time' "$work/new_200/tracesweep_200sims.sum") > /dev/null; then
  same="DIFFER (summary)"
fi

awk -v wb="$whole_base" -v wn="$whole_new" -v ob="$one_base" -v on="$one_new" \
    -v eb="$engine_base" -v en="$engine_new" -v reps="$repeats" -v base="$base" -v new="$new" \
    -v same="$same" 'BEGIN {
  pb = (wb - ob) / 199 * 1000; pn = (wn - on) / 199 * 1000
  printf "TD, one thread, 200 simulations of 32768 samples at 20 periods (median of %d runs, CPU time)\n", reps
  printf "%-12s %14s %14s %14s\n", "", "whole run (s)", "per sim (ms)", "engine (ms)"
  printf "%-12s %14.3f %14.3f %14s   %s\n", "base", wb, pb, eb, base
  printf "%-12s %14.3f %14.3f %14s   %s\n", "new", wn, pn, en, new
  ratio_e = (eb != "-" && en != "-" && en > 0) ? sprintf("%.2fx", eb / en) : "-"
  printf "%-12s %13.2fx %13.2fx %14s\n", "speed-up", wb / wn, pb / pn, ratio_e
  printf "outputs (column file, SD_sims.out, summary less clock lines): %s\n", same
}'
