#!/bin/bash
# The merge of the N shards of a sweep, run after the array (submit_sweep.sh gives it
# --dependency=afterok:ARRAY_JOB):
#
#   sbatch --dependency=afterok:JOBID merge.sbatch STEM N
#
# STEM names the manifests (the summary-file name without its extension).
#SBATCH --job-name=tremo-merge
#SBATCH --output=tremo-merge.%j.log
#SBATCH --ntasks=1
set -euo pipefail
stem=$1 n=$2
bin=${TREMO_BIN:+$TREMO_BIN/}
manifests=()
for k in $(seq 1 "$n"); do manifests+=("$stem.shard-$k-of-$n.manifest"); done
"${bin}tremo-merge" "${manifests[@]}"
