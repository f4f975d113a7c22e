#!/usr/bin/env bash
# A collection converted by vandrel --batch, into a folder and in place
# (with backups, and without), beside one vandrel process per module and
# beside cp -r of the same tree, and in place side by side with what it
# must cost at least: cp -r followed by sync, which writes the same bytes
# and flushes them once. Also --batch --output-dir followed by sync (the
# conversions' own work, flushed once), so that what the flushes in place
# add shows apart from what converting costs. MODULES generated modules of
# collection sizes, ROUNDS rounds (3 by default), medians, every flush
# counted; the load average is printed before and after.
# VANDREL_BEFORE=PROGRAM times another build's runs in place beside these
# (the program before a change, say).
# Usage: [ROUNDS=n] [VANDREL_BEFORE=program] bench/batch_bench.sh [MODULES]
#        (after: cmake --preset bench && cmake --build --preset bench);
#        run it under taskset to choose cores.
set -euo pipefail
modules=${1:-10000}
rounds=${ROUNDS:-3}
before=${VANDREL_BEFORE:-}
root=$(realpath "$(dirname "$0")/..")
bench=$root/build/bench
work=$(mktemp -d "${TMPDIR:-/tmp}/vandrel-batch-bench-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
# The record of runs in place, kept apart from the user's.
export XDG_STATE_HOME=$work/state

echo "== Batch: $modules modules, $(nproc) processors, median of $rounds rounds"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg); file system: $(df -T . | awk 'NR == 2 { print $2 }')"
mkdir modules
"$bench/bench/make_batch_modules" modules "$modules"
echo "modules: $(du -sh modules | cut -f1)"
cp "$root/examples/double-rate.ini" .
# timed NAME PREPARE COMMAND: runs PREPARE (untimed), flushes what earlier
# runs left to write, then times COMMAND; prints "NAME SECONDS". A failed
# command ends the benchmark.
timed() {
  local name=$1 prepare=$2 command=$3 start end
  bash -c "$prepare"
  sync
  start=$(date +%s.%N)
  bash -c "$command" >/dev/null 2>"$name.err" || { echo "$name failed: $(head -3 "$name.err")" >&2; exit 1; }
  end=$(date +%s.%N)
  awk -v name="$name" -v start="$start" -v end="$end" 'BEGIN { printf "%s %.4f\n", name, end - start }'
}
# in_place NAME PROGRAM: the runs in place of PROGRAM, with backups and without.
in_place() {
  timed "$1-in-place-backup" "rm -rf work backup state && cp -r modules work" \
    "$2 --batch double-rate.ini --in-place --backup backup work"
  timed "$1-in-place-no-backup" "rm -rf work .vandrel-journal state && cp -r modules work" \
    "$2 --batch double-rate.ini --in-place --no-backup work"
}
vandrel=$bench/vandrel
# One process per module, as a shell loop would run them, $(nproc) at once.
loop="cd modules && find . -name '*.mod' -printf '%P\\0' | xargs -0 -P $(nproc) -I{} $vandrel {} ../loop/{} ../double-rate.ini"
for round in $(seq "$rounds"); do
  timed cp-r "rm -rf copy" "cp -r modules copy"
  # The same bytes written and flushed: what flushing costs here at least.
  timed cp-r-and-sync "rm -rf copy" "cp -r modules copy && sync"
  timed batch-output-dir "rm -rf out" "$vandrel --batch double-rate.ini --output-dir out modules"
  timed batch-output-dir-and-sync "rm -rf out" \
    "$vandrel --batch double-rate.ini --output-dir out modules && sync"
  timed process-per-module "rm -rf loop && mkdir loop" "$loop"
  in_place batch "$vandrel"
  if [ -n "$before" ]; then in_place before "$before"; fi
  rm -rf copy out loop work backup .vandrel-journal state
done | sort | awk -v n="$modules" -v before="$before" '
  { times[$1] = times[$1] " " $2 }
  END {
    for (name in times) {
      count = split(substr(times[name], 2), t, " ")
      for (i = 1; i <= count; ++i) for (j = i + 1; j <= count; ++j) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
      median[name] = t[int((count + 1) / 2)]
      printf "%-32s median %.3f s  %6.0f modules per second  (%s)\n", name, median[name], n / median[name], substr(times[name], 2)
    }
    printf "output-dir / cp -r: %.2fx; in place / cp -r: %.2fx with backups, %.2fx without\n",
           median["batch-output-dir"] / median["cp-r"], median["batch-in-place-backup"] / median["cp-r"],
           median["batch-in-place-no-backup"] / median["cp-r"]
    printf "in place / (cp -r and sync): %.2fx with backups, %.2fx without\n",
           median["batch-in-place-backup"] / median["cp-r-and-sync"],
           median["batch-in-place-no-backup"] / median["cp-r-and-sync"]
    printf "in place / (output-dir and sync): %.2fx with backups, %.2fx without\n",
           median["batch-in-place-backup"] / median["batch-output-dir-and-sync"],
           median["batch-in-place-no-backup"] / median["batch-output-dir-and-sync"]
    if (before != "") {
      printf "before / this, in place: %.2fx with backups, %.2fx without\n",
             median["before-in-place-backup"] / median["batch-in-place-backup"],
             median["before-in-place-no-backup"] / median["batch-in-place-no-backup"]
    }
    printf "batch modules per second / one process per module: %.2fx\n",
           median["process-per-module"] / median["batch-output-dir"]
  }'
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
