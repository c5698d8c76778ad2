#!/bin/bash
# compare_builds.sh [options] BASE_BUILD NEW_BUILD
#
# Byte-identity check of two builds of the suite. BASE_BUILD and NEW_BUILD are CMake build
# folders holding the seven programs. The script writes a fixed set of configurations (every
# example, and a few hundred variants of the params and control files made by gen_cases.py:
# source, stress, spreading, Q, filter, finite-fault and oscillator-correction options, loop
# orders, column layouts, predictor kinds, small time-domain runs, and inputs that stop a
# program), runs each with both builds in its own fresh copy of the examples folder, answering
# the control-file prompt on standard input (the only interface used, so programs that gain
# command-line options later are driven the same way), and compares every file written, the
# console text and the exit status byte for byte, clock lines of the summaries aside
# (compare_runs.py). Prints the figures and the differing files; exits 0 when nothing differs,
# 1 when something does (the work folder is then kept for inspection), 2 on a usage or setup
# error.
#
# Options:
#   -k, --keep           keep the work folder also when nothing differs
#   -w, --work DIR       use DIR as the work folder (kept; a folder of an earlier
#                        comparison is emptied first, any other non-empty folder refused)
#   -j, --jobs N         runs in parallel (default 4)
#   -f, --filter REGEX   only the configurations whose name matches REGEX (grep -E)
#   -t, --timeout SEC    time limit of one run (default 120)
#   -e, --base-examples DIR
#                        make the base build's configurations from the examples folder DIR
#                        instead of this tree's (to show that a change of the example files,
#                        their labels say, changes no output; input files are not compared)
#   -T, --threads LIST   run the new build once per thread count of LIST (e.g. "1 2 7", given
#                        as TREMO_THREADS) and compare each of these runs with the base
#                        build's; the base build then runs with TREMO_THREADS=1 (unless
#                        --base-threads says otherwise). BASE_BUILD and NEW_BUILD may be the
#                        same folder: one build at several thread counts
#       --base-threads N TREMO_THREADS of the base build's runs (with -T: 1 by default;
#                        without -T both builds inherit the environment's)
#   -a, --args ARGS      give ARGS (split at blanks) to every run's program, before the prompt's
#                        reply, with both builds (e.g. "--rv-integration accurate" with
#                        -f ' (peaksweep|peakpairs|peaksweep_qdraw)$'); by default none
#   -l, --list           list the configurations and stop
#   -h, --help           this text
set -u
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
examples=$(cd "$here/../../examples" && pwd)
py=/usr/bin/python3
programs="peaksweep peakpairs peaksweep_qdraw tracesweep specsweep sweepcompare sitecurve"

usage() { sed -n '2,/^set -u/p' "${BASH_SOURCE[0]}" | sed '$d; s/^# \{0,1\}//'; }

keep=0 work="" jobs=4 filter="" limit=120 list=0 base_examples="" thread_list="" base_threads=""
args=()
export COMPARE_PROGRAM_ARGS=""
while [ $# -gt 0 ]; do
  case $1 in
    -k|--keep) keep=1 ;;
    -w|--work) work=$2; keep=1; shift ;;
    -j|--jobs) jobs=$2; shift ;;
    -f|--filter) filter=$2; shift ;;
    -t|--timeout) limit=$2; shift ;;
    -e|--base-examples) base_examples=$(cd "$2" && pwd) || exit 2; shift ;;
    -T|--threads) thread_list=$2; shift ;;
    --base-threads) base_threads=$2; shift ;;
    -a|--args) export COMPARE_PROGRAM_ARGS=$2; shift ;;
    -l|--list) list=1 ;;
    -h|--help) usage; exit 0 ;;
    -*) echo "compare_builds.sh: unknown option $1" >&2; usage >&2; exit 2 ;;
    *) args+=("$1") ;;
  esac
  shift
done

if [ -n "$work" ]; then
  if [ -d "$work" ] && [ -n "$(ls -A "$work")" ]; then
    [ -f "$work/cases.list" ] || { echo "compare_builds.sh: $work is not empty and not a work folder of this script" >&2; exit 2; }
    rm -rf "$work"
  fi
  mkdir -p "$work" || exit 2
  work=$(cd "$work" && pwd)
else
  work=$(mktemp -d "${TMPDIR:-/tmp}/compare_builds.XXXXXX") || exit 2
fi
cleanup() { [ $keep -eq 1 ] || rm -rf "$work"; }  # kept too when something differs
trap cleanup EXIT

"$py" "$here/gen_cases.py" "$examples" "$work" >/dev/null || { echo "compare_builds.sh: gen_cases.py failed" >&2; exit 2; }
base_cases=cases
if [ -n "$base_examples" ]; then
  mkdir -p "$work/base_inputs" &&
    "$py" "$here/gen_cases.py" "$base_examples" "$work/base_inputs" >/dev/null &&
    mv "$work/base_inputs/cases" "$work/cases_base" && rm -rf "$work/base_inputs" ||
    { echo "compare_builds.sh: gen_cases.py failed for $base_examples" >&2; exit 2; }
  base_cases=cases_base
fi
if [ -n "$filter" ]; then
  grep -E -- "$filter" "$work/cases.list" >"$work/cases.sel" || { echo "compare_builds.sh: no configuration matches $filter" >&2; exit 2; }
  mv "$work/cases.sel" "$work/cases.list"
fi
if [ $list -eq 1 ]; then cat "$work/cases.list"; exit 0; fi

if [ ${#args[@]} -ne 2 ]; then usage >&2; exit 2; fi
base=$(cd "${args[0]}" 2>/dev/null && pwd) || { echo "compare_builds.sh: no folder ${args[0]}" >&2; exit 2; }
new=$(cd "${args[1]}" 2>/dev/null && pwd) || { echo "compare_builds.sh: no folder ${args[1]}" >&2; exit 2; }
for b in "$base" "$new"; do
  for p in $programs; do
    [ -x "$b/$p" ] || { echo "compare_builds.sh: $b/$p is missing or not executable" >&2; exit 2; }
  done
done

for t in $thread_list $base_threads; do
  [[ $t =~ ^[1-9][0-9]*$ ]] || { echo "compare_builds.sh: thread count $t is not a whole number of 1 or more" >&2; exit 2; }
done
[ -n "$thread_list" ] && [ -z "$base_threads" ] && base_threads=1

start=$(date +%s.%N)
mkdir -p "$work/base" "$work/new"
n=$(wc -l <"$work/cases.list")
echo "compare: $n configurations; base $base; new $new; $jobs in parallel; work folder $work"
[ -n "${COMPARE_PROGRAM_ARGS:-}" ] && echo "compare: every program runs with the arguments $COMPARE_PROGRAM_ARGS"
[ -n "$base_examples" ] && echo "compare: the base build runs on the examples of $base_examples"
# TREMO_THREADS of one side's runs: unchanged from the environment when empty.
run_side() {  # SIDE BUILD CASES THREADS
  local side=$1 build=$2 cases=$3 threads=$4
  while read -r id _; do
    printf '%s\0' "$side" "$build" "$cases" "$id"
  done <"$work/cases.list" |
    if [ -n "$threads" ]; then
      TREMO_THREADS=$threads xargs -0 -n 4 -P "$jobs" "$here/run_case.sh" "$work" "$limit"
    else
      xargs -0 -n 4 -P "$jobs" "$here/run_case.sh" "$work" "$limit"
    fi
}
status=0
if [ -z "$thread_list" ]; then
  # Both builds' runs of one configuration are queued together, so a long run of one program
  # overlaps with the other build's. NUL-separated arguments keep folder names with blanks whole.
  while read -r id _; do
    printf '%s\0' base "$base" "$base_cases" "$id" new "$new" cases "$id"
  done <"$work/cases.list" |
    if [ -n "$base_threads" ]; then
      TREMO_THREADS=$base_threads xargs -0 -n 4 -P "$jobs" "$here/run_case.sh" "$work" "$limit"
    else
      xargs -0 -n 4 -P "$jobs" "$here/run_case.sh" "$work" "$limit"
    fi
  end_runs=$(date +%s.%N)
  "$py" "$here/compare_runs.py" "$work"
  status=$?
else
  echo "compare: base runs with TREMO_THREADS=$base_threads; new runs with TREMO_THREADS = $thread_list"
  run_side base "$base" "$base_cases" "$base_threads"
  for t in $thread_list; do
    rm -rf "$work/new"; mkdir -p "$work/new"
    run_side new "$new" cases "$t"
    echo "compare: new build with TREMO_THREADS=$t:"
    "$py" "$here/compare_runs.py" "$work"
    s=$?
    [ -f "$work/differences.txt" ] && mv "$work/differences.txt" "$work/differences.threads$t.txt"
    if [ $s -ne 0 ]; then
      [ $s -gt $status ] && status=$s
      mv "$work/new" "$work/new.threads$t"
    fi
  done
  end_runs=$(date +%s.%N)
fi
[ $status -ne 0 ] && keep=1
end=$(date +%s.%N)
if [ -z "$thread_list" ]; then
  awk -v a="$start" -v b="$end_runs" -v c="$end" \
    'BEGIN { printf "compare: %.1f s in all (%.1f s running the programs, %.1f s comparing)\n", c - a, b - a, c - b }'
else
  awk -v a="$start" -v c="$end" 'BEGIN { printf "compare: %.1f s in all\n", c - a }'
fi
[ $keep -eq 1 ] && echo "compare: work folder kept: $work"
exit $status
