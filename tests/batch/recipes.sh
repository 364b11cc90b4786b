#!/usr/bin/env bash
# The README's recipes for many machines, run for real on this one and compared with a single run:
#   recipes.sh shard     FOLIOSCOPE SAMPLES   --shard over a list that changes between shards
#   recipes.sh parallel  FOLIOSCOPE SAMPLES   the GNU parallel recipe as written
#   recipes.sh slurm     FOLIOSCOPE SAMPLES   the sbatch array on a single-node Slurm started here
# The list holds a document that needs a password nobody gave: every shard must still count as
# done. Exit 77 when what a recipe needs is missing.
set -euo pipefail
recipe=$1
folioscope=$(realpath "$2")
samples=$(realpath "$3")
work=$(mktemp -d)
pids=()
cleanup() {
  local status=$?
  for pid in "${pids[@]}"; do kill "$pid" 2> /dev/null || true; done
  # The daemons write their state as they end: the folder goes once they have.
  for pid in "${pids[@]}"; do
    for _ in $(seq 100); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
  done
  rm -rf "$work" || true
  exit "$status"
}
trap cleanup EXIT
cd "$work"
command -v jq > /dev/null || exit 77

# 40 files in 8 folders, one of them protected; "Date Accessed" is left out, as the README says.
for i in $(seq 0 39); do
  mkdir -p "docs/f$((i % 8))"
  cp "$samples/Field Handbook.pdf" "docs/f$((i % 8))/doc $i.pdf"
done
cp "$samples/Protected Memo.pdf" docs/f3/protected.pdf
find "$work/docs" -name '*.pdf' | sort > files.txt
properties="Title,Number Of Pages,File Size"

# Every listed file has exactly one row: the README's merge check.
merge_check() {
  local list=$1 merged=$2
  diff <(sort "$list") \
    <(jq -r 'if .path_bytes then .path_bytes | @base64d else .path end' "$merged" | sort)
}

"$folioscope" --batch -q --files-from files.txt --format jsonl --properties "$properties" \
  > single.jsonl && status=0 || status=$?
[ "$status" -eq 3 ] || { echo "single run: exit $status, expected 3" >&2; exit 1; }

case "$recipe" in
shard)
  # Shards 1 and 2 of 4 run on the list as it was; then 10 files are removed and 5 added, and
  # shards 3 and 4 run on the new list. No file is read twice; every file of the list a shard
  # saw is in it; a removed file is missing only when its shard ran after the removal.
  mkdir parts
  for k in 1 2; do
    "$folioscope" --batch -q --shard "$k/4" --files-from files.txt --format jsonl \
      --properties "$properties" > "parts/$k.jsonl" || [ $? -eq 3 ]
  done
  head -n 10 files.txt > removed.txt
  tail -n +11 files.txt > changed.txt
  for i in $(seq 40 44); do
    cp "$samples/Field Handbook.pdf" "docs/f0/new $i.pdf"
    echo "$work/docs/f0/new $i.pdf" >> changed.txt
  done
  for k in 3 4; do
    "$folioscope" --batch -q --shard "$k/4" --files-from changed.txt --format jsonl \
      --properties "$properties" > "parts/$k.jsonl" || [ $? -eq 3 ]
  done
  cat parts/*.jsonl > all.jsonl
  duplicates=$(jq -r .path all.jsonl | sort | uniq -d)
  [ -z "$duplicates" ] || { echo "read twice: $duplicates" >&2; exit 1; }
  # What a shard saw: shards 1 and 2 the first list, 3 and 4 the changed one.
  expected=$(
    for k in 1 2; do
      "$folioscope" --batch -q --shard "$k/4" --files-from files.txt --format jsonl \
        --properties Title || true
    done
    for k in 3 4; do
      "$folioscope" --batch -q --shard "$k/4" --files-from changed.txt --format jsonl \
        --properties Title || true
    done
  )
  diff <(jq -r .path <<< "$expected" | sort) <(jq -r .path all.jsonl | sort)
  # Every file of the changed list that was there from the start is in the merge: none dropped.
  comm -12 <(sort files.txt) <(sort changed.txt) > kept.txt
  missing=$(comm -23 kept.txt <(jq -r .path all.jsonl | sort))
  [ -z "$missing" ] || { echo "dropped: $missing" >&2; exit 1; }
  ;;
parallel)
  command -v parallel > /dev/null || exit 77
  mkdir -p parts
  # The README's recipe, with this machine for the hosts and the built program.
  run="$folioscope --batch --files-from {} --format jsonl --properties $(printf %q "$properties")"
  parallel --will-cite --pipe -N 8 --keep-order --sshlogin 2/: \
    --joblog parts/joblog --cat \
    'f=$(printf "parts/%06d.jsonl" {#}); '"$run"' > "$f.tmp"; s=$?; case $s in 0|1|3) mv "$f.tmp" "$f";; *) exit $s;; esac' \
    < files.txt
  failed=$(awk 'NR > 1 && $7 != 0' parts/joblog)
  [ -z "$failed" ] || { echo "failed shards: $failed" >&2; exit 1; }
  ! ls parts/*.tmp 2> /dev/null
  cat parts/*.jsonl > all.jsonl
  merge_check files.txt all.jsonl
  cmp all.jsonl single.jsonl
  ;;
slurm)
  for program in munged slurmctld slurmd sbatch; do command -v "$program" > /dev/null || exit 77; done
  [ "$(id -u)" -eq 0 ] || exit 77 # slurmd starts jobs as their users
  host=$(hostname -s)
  port=$((20000 + RANDOM % 20000))
  mkdir -p slurm/state slurm/spool logs parts
  head -c 1024 /dev/urandom > slurm/munge.key
  chmod 600 slurm/munge.key
  munged -f --socket="$work/slurm/munge.sock" --key-file="$work/slurm/munge.key" \
    --log-file="$work/slurm/munged.log" --pid-file="$work/slurm/munged.pid" \
    --seed-file="$work/slurm/munged.seed"
  pids+=("$(cat slurm/munged.pid)")
  cat > slurm/slurm.conf << EOF
ClusterName=folioscope
SlurmctldHost=$host
SlurmUser=root
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$work/slurm/munge.sock
SlurmctldPort=$port
SlurmdPort=$((port + 1))
StateSaveLocation=$work/slurm/state
SlurmdSpoolDir=$work/slurm/spool
SlurmctldPidFile=$work/slurm/slurmctld.pid
SlurmdPidFile=$work/slurm/slurmd.pid
SlurmctldLogFile=$work/slurm/slurmctld.log
SlurmdLogFile=$work/slurm/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
MpiDefault=none
ReturnToService=2
NodeName=$host CPUs=$(nproc) State=UNKNOWN
PartitionName=main Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
  export SLURM_CONF=$work/slurm/slurm.conf
  # Each daemon writes its pid file once it has forked.
  started() {
    for _ in $(seq 100); do [ -s "slurm/$1.pid" ] && break; sleep 0.1; done
    pids+=("$(cat "slurm/$1.pid")")
  }
  slurmctld -f "$SLURM_CONF"
  started slurmctld
  slurmd -f "$SLURM_CONF"
  started slurmd
  # The README's script, with the built program and four tasks of one CPU.
  cat > folioscope.sbatch << EOF
#!/bin/bash
#SBATCH --array=0-3
#SBATCH --cpus-per-task=1
#SBATCH --output=logs/%a.err
set -uo pipefail
part=\$(printf 'parts/%04d.jsonl' "\$SLURM_ARRAY_TASK_ID")
"$folioscope" --batch --files-from files.txt --format jsonl --properties "$properties" \\
    --shard "\$((SLURM_ARRAY_TASK_ID - SLURM_ARRAY_TASK_MIN + 1))/\$SLURM_ARRAY_TASK_COUNT" > "\$part.tmp"
status=\$?
case \$status in 0|1|3) mv "\$part.tmp" "\$part"; exit 0;; esac
exit "\$status"
EOF
  job=$(timeout 120 sbatch --parsable --wait folioscope.sbatch)
  echo "Slurm job $job"
  [ "$(ls parts/*.jsonl | wc -l)" -eq 4 ] || { ls parts; cat logs/*; exit 1; }
  cat parts/*.jsonl > all.jsonl
  merge_check files.txt all.jsonl
  diff <(sort single.jsonl) <(sort all.jsonl)
  ;;
*)
  echo "usage: $0 shard|parallel|slurm FOLIOSCOPE SAMPLES" >&2
  exit 2
  ;;
esac
echo "$recipe: $(wc -l < all.jsonl) rows, one per listed file"
