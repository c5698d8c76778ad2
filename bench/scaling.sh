#!/bin/bash
# scaling.sh [-r REPEATS] [-t "THREAD COUNTS"] [-w "WORKLOADS"] [-k K] [BUILD_DIR]
# Speed-up of the programs with the number of threads, measured against what the machine gives.
#
# Workloads (-w picks some, all by default):
#   rv20k   peaksweep on bench/peaksweep_20000.ctl (20 000 values)
#   rv100k  peaksweep on bench/peaksweep_100000.ctl (100 000 values)
#   rv200k  peaksweep on bench/peaksweep_200000.ctl (200 000 values)
#   td1     tracesweep on bench/tracesweep_200sims.ctl (one case of 200 simulations, 20 periods)
#   td100   the same case with 100 periods
#   td20    tracesweep on bench/tracesweep_20cases.ctl (20 cases of 200 simulations)
# each run with 1, 2, 4, 8 and all threads (TREMO_THREADS; -t sets the list).
#
# The yardstick: K one-thread copies run at once (K = all cores the process may use; -k sets
# it), of rv20k for the RV workloads and of td20 for the TD ones, timed in the same run as one
# copy alone. K copies doing K times the work of one in the time t_K give the machine's own
# throughput, Y = K t_1 / t_K times one core's: on an idle machine a little under K, on a shared
# one much less. Each threaded speed-up is then printed as a fraction of what the copies give, a
# figure that means the same on a busy machine as on an idle one. The load of a shared machine
# moves within seconds, so the copies run by turns with the threaded runs on K threads, and the
# one copy alone by turns with the one-thread runs: at K threads the fraction is the median over
# those pairs (see the notes under the table).
#
# Wall times are the best of REPEATS runs (3 by default); the machine's load is shown before and
# after. Every threaded run's outputs are checked against those of the one-thread run (clock
# lines aside).
set -euo pipefail
repeats=3
counts=""
workloads="rv20k rv100k rv200k td1 td100 td20"
k=""
while getopts "r:t:w:k:" opt; do
  case $opt in
    r) repeats=$OPTARG ;;
    t) counts=$OPTARG ;;
    w) workloads=$OPTARG ;;
    k) k=$OPTARG ;;
    *) echo "usage: $0 [-r REPEATS] [-t \"THREAD COUNTS\"] [-w \"WORKLOADS\"] [-k K] [BUILD_DIR]" >&2
       exit 2 ;;
  esac
done
shift $((OPTIND - 1))
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$src/build}" && pwd)
for p in peaksweep tracesweep; do
  [ -x "$build/$p" ] || { echo "scaling: no $build/$p" >&2; exit 2; }
done
cores=$(nproc)
[ -n "$counts" ] || counts="1 2 4 8 $cores"
[ -n "$k" ] || k=$cores
work=$(mktemp -d /tmp/scaling.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$src/examples" "$work/run"
cp "$src/bench/peaksweep_20000.ctl" "$work/run/rv20k.ctl"
cp "$src/bench/peaksweep_100000.ctl" "$work/run/rv100k.ctl"
cp "$src/bench/peaksweep_200000.ctl" "$work/run/rv200k.ctl"
cp "$src/bench/tracesweep_200sims.ctl" "$work/run/td1.ctl"
cp "$src/bench/tracesweep_20cases.ctl" "$work/run/td20.ctl"
# The same 200 simulations with 100 periods: more oscillator work per simulation, the same
# random draws, start-up and shaping tables.
sed 's/^20  0.01  10.0/100  0.01  10.0/' "$src/bench/tracesweep_200sims.ctl" >"$work/run/td100.ctl"
grep -q '^100  0.01  10.0' "$work/run/td100.ctl" || { echo "scaling: no period line in the TD case" >&2; exit 2; }

program() { case $1 in rv*) echo peaksweep ;; *) echo tracesweep ;; esac; }
describe() {
  case $1 in
    rv20k) echo "bench/peaksweep_20000.ctl, 20 000 values" ;;
    rv100k) echo "bench/peaksweep_100000.ctl, 100 000 values" ;;
    rv200k) echo "bench/peaksweep_200000.ctl, 200 000 values" ;;
    td1) echo "bench/tracesweep_200sims.ctl, one case of 200 simulations, 20 periods" ;;
    td100) echo "the same case with 100 periods" ;;
    td20) echo "bench/tracesweep_20cases.ctl, 20 cases of 200 simulations" ;;
    *) echo "scaling: no workload $1" >&2; exit 2 ;;
  esac
}
for w in $workloads; do describe "$w" >/dev/null; done

# A fresh folder for a run: the examples with the control files.
fresh() { rm -rf "$1"; cp -r "$work/run" "$1"; }
now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", b - a }'; }

# Wall time of one run (s); keeps the outputs in $work/out.W.THREADS.
run_once() {
  local w=$1 threads=$2
  local d="$work/t.$w.$threads" t0 t1
  fresh "$d"
  t0=$(now)
  (cd "$d" && echo "$w.ctl" | TREMO_THREADS=$threads "$build/$(program "$w")" >console.txt 2>&1)
  t1=$(now)
  rm -rf "$work/out.$w.$threads"; mv "$d" "$work/out.$w.$threads"
  seconds "$t0" "$t1"
}
min_of() {
  local best="" t
  for t in "$@"; do
    if [ -z "$best" ] || awk -v x="$t" -v y="$best" 'BEGIN { exit !(x < y) }'; then best=$t; fi
  done
  echo "$best"
}
best_of() {
  local ts=() _
  for _ in $(seq "$repeats"); do ts+=("$(run_once "$@")"); done
  min_of "${ts[@]}"
}
# Wall time of K one-thread copies of workload w started at once (s).
copies_once() {
  local w=$1 i pids=() t0 t1
  for i in $(seq "$k"); do fresh "$work/c.$i"; done
  t0=$(now)
  for i in $(seq "$k"); do
    (cd "$work/c.$i" && echo "$w.ctl" | TREMO_THREADS=1 "$build/$(program "$w")" >console.txt 2>&1) &
    pids+=($!)
  done
  for i in "${pids[@]}"; do wait "$i"; done
  t1=$(now)
  for i in $(seq "$k"); do rm -rf "$work/c.$i"; done
  seconds "$t0" "$t1"
}
# The outputs of a run equal those of the one-thread run, clock lines aside.
same_as_one_thread() {
  local w=$1 threads=$2 f
  for f in "$work/out.$w.1"/*; do
    [ -f "$f" ] || continue
    local g="$work/out.$w.$threads/$(basename "$f")"
    diff -q <(grep -v -E '^ (Date:|Time Start:|Total elapsed time|Elapsed time)' "$f") \
            <(grep -v -E '^ (Date:|Time Start:|Total elapsed time|Elapsed time)' "$g") >/dev/null ||
      { echo "scaling: $(basename "$f") of $w differs with $threads threads" >&2; return 1; }
  done
}

echo "scaling: $(uname -n), $cores cores the process may use; build $build; best of $repeats runs"
echo "load before: $(uptime)"
declare -A wall alone yard
yardstick_of() { case $1 in rv*) echo rv20k ;; *) echo td20 ;; esac; }
load1() { awk '{ print $1 }' /proc/loadavg; }
median_of() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
declare -A ones manys ratios load_at
# Each workload with its yardstick: one copy of the yardstick alone by turns with the one-thread
# runs, and the K copies at once by turns with the runs on K threads, so that each pair of the
# two saw the same load (on a shared machine it moves within seconds). At K threads the
# fraction is the median over the pairs of (K copies' time / threaded time), times t_1 / (K x
# one copy alone): the threaded run's throughput over the copies'. The other rows divide their
# speed-up by the Y of the median pair.
for w in $workloads; do
  y=$(yardstick_of "$w")
  load_at[$w]=$(load1)
  for n in $counts; do
    ts=()
    for _ in $(seq "$repeats"); do
      ts+=("$(run_once "$w" "$n")")
      if [ "$n" = 1 ]; then
        ones[$w]="${ones[$w]:-} $(run_once "$y" 1)"
      elif [ "$n" = "$k" ]; then
        m=$(copies_once "$y")
        manys[$w]="${manys[$w]:-} $m"
        ratios[$w]="${ratios[$w]:-} $(awk -v m="$m" -v t="${ts[-1]}" 'BEGIN { print m / t }')"
      fi
    done
    wall[$w.$n]=$(min_of "${ts[@]}")
    [ "$n" = 1 ] || same_as_one_thread "$w" "$n"
  done
  # Without a one-thread or a K-thread row, the yardstick is timed on its own.
  [ -n "${ones[$w]:-}" ] || for _ in $(seq "$repeats"); do ones[$w]="${ones[$w]:-} $(run_once "$y" 1)"; done
  [ -n "${manys[$w]:-}" ] || for _ in $(seq "$repeats"); do manys[$w]="${manys[$w]:-} $(copies_once "$y")"; done
  # shellcheck disable=SC2086
  alone[$w]=$(min_of ${ones[$w]})
  # shellcheck disable=SC2086
  yard[$w]=$(median_of ${manys[$w]})
done
echo "load after:  $(uptime)"
echo
printf '%-7s %7s | %9s %9s %9s | %6s %7s %7s %6s | %12s\n' workload threads "wall s" speed-up \
  "per thr" load "Y alone" "Y at K" Y "of yardstick"
for w in $workloads; do
  # shellcheck disable=SC2086
  r=$( [ -n "${ratios[$w]:-}" ] && median_of ${ratios[$w]} || echo 0)
  for n in $counts; do
    awk -v w="$w" -v n="$n" -v t="${wall[$w.$n]}" -v t1="${wall[$w.1]:-0}" -v k="$k" \
        -v a="${alone[$w]}" -v m="${yard[$w]}" -v l="${load_at[$w]}" -v r="$r" 'BEGIN {
      y = k * a / m
      if (t1 > 0) {
        s = t1 / t
        f = (n == k && r > 0) ? r * t1 / (k * a) : s / y
        printf "%-7s %7d | %9.3f %9.2f %9.2f | %6.1f %7.3f %7.3f %6.2f | %12.2f\n", w, n, t, s, s / n, l, a, m, y, f
      } else {
        printf "%-7s %7d | %9.3f %9s %9s | %6.1f %7.3f %7.3f %6.2f | %12s\n", w, n, t, "-", "-", l, a, m, y, "-"
      }
    }'
  done
done
echo
for w in $workloads; do echo "$w: $(describe "$w")"; done
echo "Y alone, Y at K: the yardstick (rv20k for the RV workloads, td20 for the TD ones), one copy"
echo "alone (best of the runs by turns with the one-thread ones) and $k one-thread copies at once"
echo "(median of the runs by turns with the $k-thread ones); Y = $k x alone / at K"
echo "load: the 1-minute load average as the workload began"
echo "of yardstick: at $k threads the median over the pairs of runs of the threaded run's throughput"
echo "over the copies' (1.00: the threads do as much as $k independent one-thread copies at once);"
echo "at other counts the speed-up over one thread divided by Y"
echo "every run's outputs equal those of the one-thread run (clock lines aside)"
