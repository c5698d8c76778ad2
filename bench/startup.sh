#!/bin/bash
# startup.sh [-n RUNS] [BUILD_DIR [BASE_BUILD_DIR]]
# The cost of starting a program: `peaksweep --version` and a one-case peaksweep run (one
# period, magnitude, distance and kappa) on one thread and on all threads, each timed over RUNS
# starts in a row (200 by default) and shown per start, in ms (wall and CPU). With a second build
# folder, the same for that build, by turns with the first. The machine's load is shown before
# and after: on a shared machine the wall figures mean little without it, and the CPU figures
# (user + system of the runs, from the shell's `times`) are the steadier.
set -euo pipefail
runs=200
while getopts "n:" opt; do
  case $opt in
    n) runs=$OPTARG ;;
    *) echo "usage: $0 [-n RUNS] [BUILD_DIR [BASE_BUILD_DIR]]" >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
src=$(cd "$(dirname "$0")/.." && pwd)
builds=("$(cd "${1:-$src/build}" && pwd)")
[ $# -ge 2 ] && builds+=("$(cd "$2" && pwd)")
for b in "${builds[@]}"; do
  [ -x "$b/peaksweep" ] || { echo "startup: no $b/peaksweep" >&2; exit 2; }
done
work=$(mktemp -d /tmp/startup.XXXXXX)
trap 'rm -rf "$work"' EXIT
cp -r "$src/examples" "$work/run"
# One case of the timing sweep: one period, magnitude, kappa and distance.
sed -e 's/^20  0.01  10.0$/1  1.0  1.0/' -e 's/^4.0  0.5  8.5$/6.0  0.5  6.0/' \
    -e 's/^10  0.01  0.08$/1  0.04  0.04/' -e 's/^10  1.0  200.0$/1  20.0  20.0/' \
    -e 's/peaksweep_20000/one_case/g' "$src/bench/peaksweep_20000.ctl" >"$work/run/one_case.ctl"
for line in '^1  1.0  1.0$' '^6.0  0.5  6.0$' '^1  0.04  0.04$' '^1  20.0  20.0$'; do
  grep -q "$line" "$work/run/one_case.ctl" || { echo "startup: the one-case control file lacks $line" >&2; exit 2; }
done
cd "$work/run"

# CPU seconds (user + system) the shell's children have used so far (`times` into a file: in a
# command substitution it would speak of the substitution's own subshell).
children_cpu() {
  times >"$work/times"
  awk 'NR == 2 { for (i = 1; i <= 2; i++) { split($i, t, "m"); s += t[1] * 60 + t[2] } print s }' "$work/times" >"$work/cpu"
}
# Wall and CPU ms per start of "$@", over $runs starts.
per_start() {
  local t0 t1 c0 c1
  children_cpu; c0=$(cat "$work/cpu")
  t0=$(date +%s.%N)
  for _ in $(seq "$runs"); do "$@" >/dev/null 2>&1; done
  t1=$(date +%s.%N)
  children_cpu; c1=$(cat "$work/cpu")
  awk -v a="$t0" -v b="$t1" -v c="$c0" -v d="$c1" -v n="$runs" \
    'BEGIN { printf "%8.3f %8.3f", (b - a) * 1000 / n, (d - c) * 1000 / n }'
}

echo "startup: $runs starts a figure; builds: ${builds[*]}"
echo "load before: $(uptime)"
printf '%-34s' "ms per start (wall, cpu)"
for b in "${builds[@]}"; do printf ' | %-17s' "$(basename "$(dirname "$b")")/$(basename "$b")"; done
echo
printf '%-34s | %s\n' "/bin/true (a start's floor)" "$(per_start /bin/true)"
for what in "--version" "one case, 1 thread" "one case, all threads"; do
  printf '%-34s' "$what"
  for b in "${builds[@]}"; do
    case $what in
      --version) f=$(per_start "$b/peaksweep" --version) ;;
      "one case, 1 thread") f=$(per_start "$b/peaksweep" --threads 1 one_case.ctl) ;;
      *) f=$(per_start "$b/peaksweep" one_case.ctl) ;;
    esac
    printf ' | %s' "$f"
  done
  echo
done
echo "load after:  $(uptime)"
