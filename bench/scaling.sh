#!/bin/bash
# scaling.sh [-r REPEATS] [BUILD_DIR]
# Speed-up of the programs with the number of threads: the RV sweep bench/peaksweep_20000.ctl
# (peaksweep, 20 000 cases) and the time-domain case of bench/tracesweep_200sims.ctl (tracesweep,
# 200 simulations of 32768 samples, 20 periods; and the same with 100 periods), each run with 1, 2, 4, 8 and all threads (TREMO_THREADS). Prints the wall
# times (the best of REPEATS runs, 2 by default), the speed-up over one thread, the speed-up per
# thread, and the machine's load before and after: on a shared machine the figures mean little
# without it. Every run's outputs are checked against those of the one-thread run (clock lines
# aside).
set -euo pipefail
repeats=2
while getopts "r:" opt; do
  case $opt in
    r) repeats=$OPTARG ;;
    *) echo "usage: $0 [-r REPEATS] [BUILD_DIR]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
for p in peaksweep tracesweep; do
  [ -x "$build/$p" ] || { echo "scaling: no $build/$p" >&2; exit 2; }
done
cores=$(nproc)
work=$(mktemp -d /tmp/scaling.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$src/examples" "$work/run"
cp "$src/bench/peaksweep_20000.ctl" "$work/run/rv.ctl"
cp "$src/bench/tracesweep_200sims.ctl" "$work/run/td.ctl"
# The same 200 simulations with 100 periods: more oscillator work per simulation, the same
# random draws, start-up and shaping tables.
sed 's/^20  0.01  10.0/100  0.01  10.0/' "$src/bench/tracesweep_200sims.ctl" >"$work/run/td100.ctl"
grep -q '^100  0.01  10.0' "$work/run/td100.ctl" || { echo "scaling: no period line in the TD case" >&2; exit 2; }

# Wall time of one run (s); keeps the outputs in $work/out.CTL.THREADS.
run_once() {
  local prog=$1 ctl=$2 threads=$3
  local d="$work/t.$ctl.$threads"
  rm -rf "$d"; cp -r "$work/run" "$d"
  local t0 t1
  t0=$(date +%s.%N)
  (cd "$d" && echo "$ctl" | TREMO_THREADS=$threads "$build/$prog" >console.txt 2>&1)
  t1=$(date +%s.%N)
  rm -rf "$work/out.$ctl.$threads"; mv "$d" "$work/out.$ctl.$threads"
  awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", b - a }'
}
best_of() {
  local best="" t
  for _ in $(seq "$repeats"); do
    t=$(run_once "$@")
    if [ -z "$best" ] || awk -v x="$t" -v y="$best" 'BEGIN { exit !(x < y) }'; then best=$t; fi
  done
  echo "$best"
}
# The outputs of a run equal those of the one-thread run, clock lines aside.
same_as_one_thread() {
  local ctl=$1 threads=$2 f
  for f in "$work/out.$ctl.1"/*; do
    [ -f "$f" ] || continue
    local g="$work/out.$ctl.$threads/$(basename "$f")"
    diff -q <(grep -v -E '^ (Date:|Time Start:|Total elapsed time|Elapsed time)' "$f") \
            <(grep -v -E '^ (Date:|Time Start:|Total elapsed time|Elapsed time)' "$g") >/dev/null ||
      { echo "scaling: $(basename "$f") of $ctl differs with $threads threads" >&2; return 1; }
  done
}

counts="1 2 4 8 $cores"
echo "scaling: $(uname -n), $cores cores the process may use; build $build; best of $repeats runs"
echo "load before: $(uptime)"
declare -A rv td tdl
for n in $counts; do
  rv[$n]=$(best_of peaksweep rv.ctl "$n")
  same_as_one_thread rv.ctl "$n"
  td[$n]=$(best_of tracesweep td.ctl "$n")
  same_as_one_thread td.ctl "$n"
  tdl[$n]=$(best_of tracesweep td100.ctl "$n")
  same_as_one_thread td100.ctl "$n"
done
echo "load after:  $(uptime)"
printf '%8s | %10s %8s %8s | %10s %8s %8s | %10s %8s %8s\n' threads "RV wall s" speed-up "per thr" \
  "TD wall s" speed-up "per thr" "TD100 s" speed-up "per thr"
for n in $counts; do
  awk -v n="$n" -v r="${rv[$n]}" -v r1="${rv[1]}" -v t="${td[$n]}" -v t1="${td[1]}" \
      -v u="${tdl[$n]}" -v u1="${tdl[1]}" 'BEGIN {
    printf "%8d | %10.3f %8.2f %8.2f | %10.3f %8.2f %8.2f | %10.3f %8.2f %8.2f\n", n,
      r, r1 / r, r1 / r / n, t, t1 / t, t1 / t / n, u, u1 / u, u1 / u / n }'
done
echo "RV: bench/peaksweep_20000.ctl (peaksweep); TD: bench/tracesweep_200sims.ctl (tracesweep,"
echo "200 simulations, 20 periods); TD100: the same with 100 periods"
echo "every run's outputs equal those of the one-thread run (clock lines aside)"
