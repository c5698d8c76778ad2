#!/bin/bash
# slurm_test.sh BUILD_DIR WORK_DIR [N]
# The Slurm recipe of examples/cluster on a real single-node Slurm started for the test alone:
# a munge key, munged, slurm.conf, slurmctld and slurmd all under a scratch folder in WORK_DIR,
# on loopback only (127.0.0.1, ports TREMO_SLURM_PORT and the next, default 16817 and 16818, node
# "tremo-node1"), nothing in /etc touched.
# It submits peaksweep (RV) and tracesweep (TD) on their example control files as arrays of N
# shards (default 4) with their dependent merge jobs (examples/cluster/submit_sweep.sh), waits,
# compares the merged files with single runs, then stops the daemons it started and removes
# the scratch folder. The logs (daemons', jobs', the comparison) stay in WORK_DIR/logs.
#
# Needs root (slurmd runs jobs as the submitting user and must be root to do so) and Debian's
# slurm-wlm and munge; exit 77 (skipped) without them. Bounded: every wait ends after at most
# TREMO_SLURM_TIMEOUT seconds (default 300). Not part of ctest (it needs root and starts
# daemons); .ci/run runs it after make test. By hand:
#   sudo tests/cluster/slurm_test.sh build /tmp/tremo-slurm-test
set -uo pipefail
src=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "$1" && pwd)
work=$2
n=${3:-4}
limit=${TREMO_SLURM_TIMEOUT:-300}

for tool in slurmctld slurmd munged sbatch squeue scontrol sinfo; do
  if ! command -v "$tool" >/dev/null && [[ ! -x /usr/sbin/$tool ]]; then
    echo "$tool not found (apt-get install slurm-wlm munge)"
    exit 77
  fi
done
if [[ $(id -u) != 0 ]]; then
  echo "the Slurm test starts slurmd, which must run as root"
  exit 77
fi
PATH=$PATH:/usr/sbin

rm -rf "$work"
mkdir -p "$work/logs"
work=$(cd "$work" && pwd)
logs=$work/logs
exec > >(tee "$logs/slurm_test.log") 2>&1
scratch=$(mktemp -d "$work/scratch.XXXXXX")
chmod 755 "$scratch"

# --- munge: its own key, socket and files -----------------------------------------------------
mkdir -p "$scratch/munge"
chmod 700 "$scratch/munge"
dd if=/dev/urandom of="$scratch/munge/munge.key" bs=1024 count=1 status=none
chmod 400 "$scratch/munge/munge.key"
socket=$scratch/munge/munge.socket
munged_pid=$scratch/munge/munged.pid

# --- slurm.conf ---------------------------------------------------------------------------------
conf=$scratch/slurm.conf
mkdir -p "$scratch/state" "$scratch/spool"
cat > "$conf" <<CONF
ClusterName=tremotest
SlurmctldHost=localhost(127.0.0.1)
SlurmctldPort=${TREMO_SLURM_PORT:-16817}
SlurmdPort=$(( ${TREMO_SLURM_PORT:-16817} + 1 ))
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$socket
StateSaveLocation=$scratch/state
SlurmdSpoolDir=$scratch/spool
SlurmctldPidFile=$scratch/slurmctld.pid
SlurmdPidFile=$scratch/slurmd.pid
SlurmctldLogFile=$logs/slurmctld.log
SlurmdLogFile=$logs/slurmd.log
SlurmctldDebug=info
SlurmdDebug=info
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
SchedulerType=sched/backfill
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
MpiDefault=none
ReturnToService=2
MinJobAge=600
MailProg=/bin/true
CommunicationParameters=NoInAddrAny,NoCtldInAddrAny
PlugStackConfig=$scratch/plugstack.conf
NodeName=tremo-node1 NodeAddr=127.0.0.1 NodeHostname=localhost CPUs=4 State=UNKNOWN
PartitionName=tremo Nodes=tremo-node1 Default=YES MaxTime=INFINITE State=UP
CONF
: > "$scratch/plugstack.conf"
export SLURM_CONF=$conf

cleanup() {
  echo "-- stopping the daemons this test started"
  for pidfile in "$scratch/slurmd.pid" "$scratch/slurmctld.pid" "$munged_pid"; do
    if [[ -s $pidfile ]]; then
      pid=$(cat "$pidfile")
      kill "$pid" 2>/dev/null
      for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
      kill -0 "$pid" 2>/dev/null && kill -9 "$pid" 2>/dev/null
    fi
  done
  cp "$conf" "$logs/slurm.conf" 2>/dev/null
  rm -rf "$scratch"
}
trap cleanup EXIT

wait_for() {  # wait_for WHAT COMMAND...: until COMMAND succeeds, at most $limit seconds
  local what=$1
  shift
  local t=0
  until "$@" >/dev/null 2>&1; do
    sleep 1
    t=$((t + 1))
    if ((t >= limit)); then
      echo "timed out after ${limit}s waiting for $what"
      return 1
    fi
  done
}

echo "== Slurm $(slurmctld -V | awk '{print $2}'), munge $(munged --version | awk '{print $1}'), $n shards, $(date -u '+%F %T') UTC"
echo "   load: $(uptime | sed 's/.*load/load/')"
munged --socket="$socket" --key-file="$scratch/munge/munge.key" --pid-file="$munged_pid" \
  --log-file="$logs/munged.log" --seed-file="$scratch/munge/munged.seed" --force ||
  { echo "munged did not start"; exit 1; }
wait_for "munged" test -S "$socket" || exit 1
slurmctld -i -f "$conf" || { echo "slurmctld did not start"; exit 1; }
slurmd -f "$conf" -N tremo-node1 || { echo "slurmd did not start"; exit 1; }
node_idle() { sinfo -h -N -n tremo-node1 -o %t | grep -q '^idle'; }
wait_for "the node to be idle" node_idle || { cat "$logs/slurmctld.log" "$logs/slurmd.log"; exit 1; }
sinfo -N -l | sed 's/^/   /'
# Every TCP socket of the daemons is on loopback.
listeners=$(ss -Htlnp 2>/dev/null | grep -E 'slurmctld|slurmd' || true)
echo "   listening: $(echo "$listeners" | awk '{print $4}' | paste -sd' ')"
if echo "$listeners" | awk '{print $4}' | grep -qvE '^127\.0\.0\.1:'; then
  echo "a daemon listens beyond loopback; stopping"
  exit 1
fi

status=0
for prog in peaksweep tracesweep; do
  single=$work/$prog-single shards=$work/$prog-shards
  cp -r "$src/examples" "$single"
  cp -r "$src/examples" "$shards"
  (cd "$single" && echo "$prog.ctl" | "$build/$prog" > console.txt)
  echo "-- $prog: examples/cluster/submit_sweep.sh $prog $prog.ctl $n"
  ids=$(cd "$shards" && TREMO_BIN=$build "$src/examples/cluster/submit_sweep.sh" "$prog" "$prog.ctl" "$n")
  read -r array merge <<<"$ids"
  echo "   array job $array, merge job $merge (afterok:$array)"
  done_jobs() { [[ -z $(squeue -h -j "$array,$merge" 2>/dev/null) ]]; }
  wait_for "jobs $array and $merge" done_jobs || status=1
  for j in $(seq 1 "$n"); do
    scontrol -o show job "${array}_$j" | tr ' ' '\n' | grep -E '^(JobId|ArrayTaskId|JobState|ExitCode|NodeList|RunTime)=' | paste -sd' ' | sed 's/^/   /'
  done
  scontrol -o show job "$merge" | tr ' ' '\n' | grep -E '^(JobId|JobName|JobState|ExitCode|Dependency)=' | paste -sd' ' | sed 's/^/   /'
  for f in "$shards"/tremo-shard.*.log "$shards"/tremo-merge.*.log; do
    cp "$f" "$logs/$prog.$(basename "$f")"
  done
  echo "   merge job log: $(cat "$shards"/tremo-merge.*.log)"
  names=("$prog.sum" "$prog.col")
  [[ -f $single/SD_sims.out ]] && names+=(SD_sims.out)
  /usr/bin/python3 "$src/tests/cluster/same_outputs.py" "$shards" "$single" "${names[@]}" | sed 's/^/   /' || status=1
done
echo "== $( ((status == 0)) && echo "merged Slurm shards identical to the single runs" || echo "FAILED")"
exit $status
