#!/bin/bash
# Submits a sweep to Slurm as an array of N shards and a merge job that runs when all of them
# have ended well:
#
#   submit_sweep.sh PROGRAM CONTROL N [SBATCH_OPTIONS...]
#
# from the folder that holds CONTROL. SBATCH_OPTIONS (a partition, an account, a time limit) go
# to both sbatch calls. Prints the two job ids ("ARRAY_ID MERGE_ID"). The programs are taken
# from TREMO_BIN (default: those on PATH); set it to a path every node sees.
set -euo pipefail
if [[ $# -lt 3 ]]; then
  sed -n '2,10p' "$0" >&2
  exit 2
fi
prog=$1 ctl=$2 n=$3
shift 3
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=shard_names.sh
. "$here/shard_names.sh"
stem=$(summary_stem "$ctl")
array=$(sbatch --parsable --export=ALL "$@" --array=1-"$n" "$here/sweep_array.sbatch" "$prog" "$ctl")
array=${array%%;*}
merge=$(sbatch --parsable --export=ALL "$@" --dependency=afterok:"$array" --kill-on-invalid-dep=yes \
  "$here/merge.sbatch" "$stem" "$n")
echo "$array ${merge%%;*}"
