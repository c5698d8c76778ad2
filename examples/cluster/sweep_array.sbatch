#!/bin/bash
# One shard of a sweep as one task of a Slurm job array:
#
#   sbatch --array=1-N sweep_array.sbatch PROGRAM CONTROL
#
# submitted from the folder that holds CONTROL; task K runs PROGRAM --shard K/N there (N is
# the size of the array, which must be 1-N without gaps). submit_sweep.sh submits the array
# and the merge job that waits for it.
#SBATCH --job-name=tremo-shard
#SBATCH --output=tremo-shard.%A_%a.log
#SBATCH --ntasks=1
#SBATCH --cpus-per-task=1
set -euo pipefail
prog=$1 ctl=$2
k=$SLURM_ARRAY_TASK_ID n=$SLURM_ARRAY_TASK_COUNT
if [[ $SLURM_ARRAY_TASK_MIN != 1 || $SLURM_ARRAY_TASK_MAX != "$n" ]]; then
  echo "the array must be --array=1-N (it is ${SLURM_ARRAY_TASK_MIN}-${SLURM_ARRAY_TASK_MAX} with $n tasks)" >&2
  exit 2
fi
bin=${TREMO_BIN:+$TREMO_BIN/}
echo "shard $k of $n: $prog $ctl on $(hostname) in $PWD"
"${bin}$prog" --shard "$k/$n" "$ctl"
