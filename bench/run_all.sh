#!/usr/bin/env bash
# Every performance figure in one run: the transforms beside memcpy, the
# whole run beside the least a safe converter can cost (to a new file, in
# place, and for the static build), peak memory, and a collection converted
# by --batch beside one process per module and beside cp -r.
# Usage: bench/run_all.sh [ROUNDS] [MODULES]   (after: cmake --preset bench &&
#        cmake --build --preset bench && cmake --preset static &&
#        cmake --build --preset static)
set -euo pipefail
rounds=${1:-101}
modules=${2:-10000}
root=$(realpath "$(dirname "$0")/..")
bench=$root/build/bench
static=$root/build/static/vandrel
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== Machine"
grep -m1 'model name' /proc/cpuinfo
echo "cores: $(nproc); load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "vector walks: $(grep -o -w -E 'avx2|avx512f' /proc/cpuinfo | sort -u | tr '\n' ' ')"

echo
echo "== The transforms beside memcpy (medians over iterations)"
"$bench/bench/transforms_benchmark" --benchmark_color=false --benchmark_min_time=1 \
  | sed -n '/^walk/,$p'

cd "$work"
"$bench/bench/make_bench_module" in.mod
cat > both.ini <<'LIST'
[SRCONV]
active=1
min_per=54
max_per=1814
base_freq=8363
1=16726
2=22050
3=4181
4=44100
[CHCONV]
active=1
1=2
2=1
31=32
32=31
LIST
"$bench/vandrel" in.mod out.mod both.ini > /dev/null
cp in.mod vandrel-in-place.mod
cp in.mod safe-in-place.mod
echo
echo "== Whole runs, $rounds alternating rounds; module of $(stat -c %s in.mod) bytes, both transforms"
echo "-- to a new file: vandrel / the others (first / this)"
"$bench/bench/time_runs" "$rounds" \
  vandrel --fresh out-vandrel.mod "$bench/vandrel" in.mod out-vandrel.mod both.ini :: \
  safe-write --fresh out-safe.mod "$bench/bench/safe_write" in.mod out-safe.mod :: \
  read+write --fresh out-copy.mod "$bench/bench/copy_whole_file" in.mod out-copy.mod :: \
  cp --fresh out-cp.mod cp in.mod out-cp.mod
echo "-- in place, replacing the file (both flush it before renaming)"
"$bench/bench/time_runs" "$rounds" \
  vandrel "$bench/vandrel" vandrel-in-place.mod vandrel-in-place.mod both.ini :: \
  safe-write-sync "$bench/bench/safe_write" safe-in-place.mod safe-in-place.mod --sync
if [ -x "$static" ]; then
  echo "-- the static build to a new file"
  "$bench/bench/time_runs" "$rounds" \
    vandrel-static --fresh out-static.mod "$static" in.mod out-static.mod both.ini :: \
    safe-write --fresh out-safe.mod "$bench/bench/safe_write" in.mod out-safe.mod
else
  echo "-- no static build at $static (cmake --preset static && cmake --build --preset static)"
fi

echo
"$root/bench/batch_bench.sh" "$modules"
