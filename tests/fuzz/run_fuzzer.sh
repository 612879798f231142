#!/bin/sh
# run_fuzzer.sh <target> <seconds> <seed folder> <work folder>
# Runs every seed once as it is (whatever its size), then fuzzes for the given time from the
# seeds and what earlier runs found. New inputs and faults go to the work folder, never to
# the seeds: a fault's input is to be added to the seeds once mended.
set -eu
target=$1 seconds=$2 seeds=$3 work=$4
mkdir -p "$work/corpus" "$work/faults"
name=$(basename "$target")
# A dictionary beside the seed folder (<seeds>.dict) guides the mutations.
dict=""
[ -f "$seeds.dict" ] && dict="-dict=$seeds.dict"
# Files larger than the fuzzing length would be cut: each seed is run whole first.
find "$seeds" -type f -print0 | xargs -0 -r "$target" -timeout=10 -rss_limit_mb=2560 \
  -artifact_prefix="$work/faults/" >"$work/seeds.log" 2>&1 || {
  cat "$work/seeds.log"; echo "$name: a seed input fails"; exit 1; }
echo "$name: $(find "$seeds" -type f | wc -l) seeds pass"
"$target" $dict -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 -max_len=4096 \
  -artifact_prefix="$work/faults/" -print_final_stats=1 "$work/corpus" "$seeds" >"$work/fuzz.log" 2>&1 || {
  tail -n 80 "$work/fuzz.log"; echo "$name: fault found, input in $work/faults/"; exit 1; }
grep -E '^stat::(number_of_executed_units|peak_rss_mb)|^Done' "$work/fuzz.log" | sed "s/^/$name: /"
