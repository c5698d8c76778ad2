#!/bin/bash
# Runs a sweep as N shards with GNU parallel, then merges them into the files of one run.
#
#   parallel_sweep.sh PROGRAM CONTROL N [PARALLEL_OPTIONS...]
#
# in the folder that holds CONTROL (and the params file it names). PARALLEL_OPTIONS go to
# parallel as they are: --jobs 8 on this machine, or --sshlogin host1,host2 (--sshloginfile
# FILE) to spread the shards over machines that see this folder under the same path. The
# programs are taken from TREMO_BIN (default: those on PATH). Each shard's console goes to
# STEM.shard-K-of-N.log, parallel's own record of the jobs to STEM.shards-N.joblog.
#
# The line it runs is the whole recipe:
#   parallel --halt now,fail=1 --joblog STEM.shards-N.joblog [OPTIONS] \
#     "cd $PWD && PROGRAM --shard {}/N CONTROL > STEM.shard-{}-of-N.log 2>&1" ::: 1 ... N
#   tremo-merge STEM.shard-{1..N}-of-N.manifest
set -euo pipefail
if [[ $# -lt 3 ]]; then
  sed -n '2,18p' "$0" >&2
  exit 2
fi
prog=$1 ctl=$2 n=$3
shift 3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=shard_names.sh
. "$here/shard_names.sh"
bin=${TREMO_BIN:+$TREMO_BIN/}
stem=$(summary_stem "$ctl")

parallel --will-cite --halt now,fail=1 --joblog "$stem.shards-$n.joblog" "$@" \
  "cd $(printf %q "$PWD") && ${bin}$prog --shard {}/$n $(printf %q "$ctl") > $(printf %q "$stem").shard-{}-of-$n.log 2>&1" \
  ::: $(seq 1 "$n")

manifests=()
for k in $(seq 1 "$n"); do manifests+=("$stem.shard-$k-of-$n.manifest"); done
"${bin}tremo-merge" "${manifests[@]}"
