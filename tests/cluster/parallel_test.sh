#!/bin/bash
# parallel_test.sh BUILD_DIR WORK_DIR [N]
# The GNU parallel recipe of examples/cluster on this machine: peaksweep (RV) and tracesweep
# (TD) on their example control files, run whole and as N shards (default 4) through
# examples/cluster/parallel_sweep.sh with --jobs 4; the merged files must equal the single
# run's (clock lines aside). Exit 77 (skipped) without GNU parallel. The log of the run, the
# joblogs and the shards' consoles stay in WORK_DIR.
set -euo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "$1" && pwd)
work=$2
n=${3:-4}
if ! command -v parallel >/dev/null; then
  echo "GNU parallel is not installed (apt-get install parallel)"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
work=$(cd "$work" && pwd)
log=$work/parallel_test.log
exec > >(tee "$log") 2>&1
echo "== GNU parallel $(parallel --version | head -1 | awk '{print $3}'), $n shards, $(date -u '+%F %T') UTC, load: $(uptime | sed 's/.*load/load/')"
status=0
for prog in peaksweep tracesweep; do
  cp -r "$src/examples" "$work/$prog-single"
  cp -r "$src/examples" "$work/$prog-shards"
  (cd "$work/$prog-single" && echo "$prog.ctl" | "$build/$prog" > console.txt)
  echo "-- $prog: examples/cluster/parallel_sweep.sh $prog $prog.ctl $n --jobs 4"
  (cd "$work/$prog-shards" &&
   TREMO_BIN=$build "$src/examples/cluster/parallel_sweep.sh" "$prog" "$prog.ctl" "$n" --jobs 4)
  echo "   joblog:"
  sed 's/^/     /' "$work/$prog-shards/$prog.shards-$n.joblog"
  names=("$prog.sum" "$prog.col")
  [[ -f $work/$prog-single/SD_sims.out ]] && names+=(SD_sims.out)
  /usr/bin/python3 "$src/tests/cluster/same_outputs.py" "$work/$prog-shards" "$work/$prog-single" \
    "${names[@]}" | sed 's/^/   /' || status=1
done
echo "== $( ((status == 0)) && echo "merged shards identical to the single runs" || echo "DIFFERENCES")"
exit $status
