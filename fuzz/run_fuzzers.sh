#!/usr/bin/env bash
# Runs every fuzz target of fuzz/ for SECONDS seconds each, JOBS at a time (default 4), with a
# seed corpus from examples/, in a scratch folder outside the repository (kept with
# TREMO_FUZZ_KEEP=1). Builds the targets first (clang++, in ${TREMO_FUZZ_BUILD:-build-fuzz}).
# Prints one line per target (executions, coverage, features, crashes, hangs) and exits non-zero
# when any target found a crash, a hang or a leak. TREMO_FUZZ_TARGETS="fuzz_params ..." runs only
# the targets named.
#   fuzz/run_fuzzers.sh 10          # the short run of the CI
#   fuzz/run_fuzzers.sh 600 4       # a long run
set -euo pipefail
seconds=${1:?usage: run_fuzzers.sh SECONDS [JOBS]}
jobs=${2:-4}
repo=$(cd "$(dirname "$0")/.." && pwd)
build=${TREMO_FUZZ_BUILD:-$repo/build-fuzz}
case $build in /*) ;; *) build=$repo/$build ;; esac

cmake -S "$repo" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTREMO_BUILD_FUZZ=ON -DTREMO_BUILD_TESTS=OFF -DTREMO_BUILD_BENCH=OFF -DTREMO_BUILD_PYTHON=OFF \
  > "$build.configure.log"
cmake --build "$build" -j "$jobs" --target fuzz_all > "$build.build.log" || {
  tail -40 "$build.build.log"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tremo-fuzz.XXXXXX")
[ "${TREMO_FUZZ_KEEP:-0}" = 1 ] || trap 'rm -rf "$work"' EXIT
ex=$repo/examples
mkdir -p "$work/inputs" "$work/logs" "$work/artifacts"
cp -r "$ex"/. "$work/inputs/"   # the files the control files name, for the readers to open

seed() {  # seed TARGET FILE...
  mkdir -p "$work/seeds/$1" "$work/corpus/$1"
  shift_target=$1; shift
  for f in "$@"; do cp "$f" "$work/seeds/$shift_target/"; done
}
seed fuzz_list_directed "$ex"/*.ctl "$ex"/*.params "$ex"/*.txt "$ex"/sweepcompare_inputs/*
seed fuzz_params "$ex"/*.params
for p in peaksweep peakpairs peaksweep_qdraw tracesweep specsweep sweepcompare sitecurve; do
  seed fuzz_ctl_$p "$ex/$p.ctl"
done
seed fuzz_mr_file "$ex/peakpairs_mr.txt"
seed fuzz_q_samples "$ex/peaksweep_qdraw_samples.txt"
seed fuzz_amp_curve "$ex/crustal_amps_wna_generic_rock.txt"
seed fuzz_column_file "$ex"/sweepcompare_inputs/*
seed fuzz_trms4osc "$ex"/trms4osc_*.txt
# The manifest target edits the manifests of a two-shard run it makes itself: a seed is the
# line to edit, the manifest, and the new value.
mkdir -p "$work/seeds/fuzz_manifest" "$work/corpus/fuzz_manifest"
printf '\x10\x00nan' > "$work/seeds/fuzz_manifest/elapsed"
printf '\x0e\x01../escape.sum' > "$work/seeds/fuzz_manifest/summary"
printf '\x13\x00752' > "$work/seeds/fuzz_manifest/offset"
# The spectrum target reads its bytes as settings and frequencies: one seed of a plausible case
# (an oscillator of 5 Hz on a single-corner source with a three-point amplification table).
mkdir -p "$work/seeds/fuzz_spectrum_batch" "$work/corpus/fuzz_spectrum_batch"
/usr/bin/python3 - "$work/seeds/fuzz_spectrum_batch/oscillator.bin" <<'PY'
import struct, sys
b = bytearray()
f = lambda *v: b.extend(struct.pack('<%df' % len(v), *v))
i = lambda v: b.append(v)
i(0); i(1); f(0.05); i(5); i(0); f(10.0, 30.0, 1.0); i(3); f(0.1, 1.0, 1.0, 2.0, 10.0, 4.0)
i(0); i(0); f(15.0, -1.0, -1.3, -0.5, 1.0, 3.0)
f(0.4, 0.4, 0.0, 2.0, 1.0, 0.0, 0.0, 50.0, 1.0, 30.0)
f(1.0, 180.0, 0.45, 2.0, 5.0, 10.0, 700.0, 0.5, 3.5, 0.0, 247.0, 0.5, 0.03, 30.0)
i(1); i(0); f(5.0, 0.05)
f(*[0.01 * 1.3 ** k for k in range(40)])
open(sys.argv[1], 'wb').write(b)
PY

targets=${TREMO_FUZZ_TARGETS:-$(ls "$work/seeds")}
run_one() {
  local t=$1
  ( cd "$work/inputs" && "$build/fuzz/$t" "$work/corpus/$t" "$work/seeds/$t" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
      -artifact_prefix="$work/artifacts/$t-" ) > "$work/logs/$t.log" 2>&1 || true
}
export -f run_one
export work build seconds
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one {}'

status=0
failed=0
printf '%-26s %12s %8s %8s %8s %6s %6s\n' target executions exec/s cov ft crashes hangs
for t in $targets; do
  log=$work/logs/$t.log
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  rate=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -1)
  last=$(grep -E '^#[0-9]+' "$log" | tail -1 || true)
  cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$last")
  ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$last")
  crashes=$(find "$work/artifacts" -name "$t-crash-*" -o -name "$t-leak-*" -o -name "$t-oom-*" \
            | grep -c "$t-" || true)
  hangs=$(find "$work/artifacts" -name "$t-timeout-*" | grep -c . || true)
  if [ -z "$execs" ] || [ "$crashes" != 0 ] || [ "$hangs" != 0 ]; then
    status=1
    failed=$((failed + 1))
    echo "---- $t" >&2; tail -30 "$log" >&2
  fi
  printf '%-26s %12s %8s %8s %8s %6s %6s\n' "$t" "${execs:-?}" "${rate:-?}" "${cov:-?}" \
    "${ft:-?}" "$crashes" "$hangs"
done
[ "$status" = 0 ] && echo "fuzz: every target ran ${seconds} s without a crash or a hang" \
  || { echo "fuzz: findings kept in $work/artifacts" >&2; trap - EXIT; }
total=$(wc -w <<<"$targets")
echo "fuzz: $((total - failed)) passed, $failed failed"
exit "$status"
