#!/usr/bin/env bash
# Every performance figure in one run: the transforms beside memcpy, the
# whole run beside the least a safe converter can cost (to a new file, in
# place, and for the static build), peak memory, and a batch of modules
# through the README's recipe beside cp in the same recipe.
# Usage: bench/run_all.sh [ROUNDS] [MODULES]   (after: cmake --preset bench &&
#        cmake --build --preset bench && cmake --preset static &&
#        cmake --build --preset static)
set -euo pipefail
rounds=${1:-101}
modules=${2:-300}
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
echo "== Batch: $modules modules through the README's recipe, $(nproc) jobs"
mkdir modules
"$bench/bench/make_batch_modules" modules "$modules"
cp "$root/examples/double-rate.ini" .
# The README's recipe with COMMAND in vandrel's place; prints seconds. A
# failed module ends the benchmark.
batch() {
  rm -rf converted && mkdir converted
  local start end
  start=$(date +%s.%N)
  find modules -name '*.mod' -print0 |
    xargs -0 -n 1 -P "$(nproc)" sh -c '
      out="converted/$(basename "$1")"
      '"$1"' "$1" "$out" '"$2"' > "$out.log"
      status=$?
      [ "$status" -eq 0 ] || echo "FAILED with status $status: $1 (see $out.log)"
      exit "$status"' sh >&2
  end=$(date +%s.%N)
  awk -v start="$start" -v end="$end" 'BEGIN { printf "%.4f", end - start }'
}
for round in 1 2 3 4 5; do
  echo "vandrel $(batch "$bench/vandrel" double-rate.ini)"
  echo "cp $(batch cp "")"
done | sort | awk -v n="$modules" '
  { times[$1] = times[$1] " " $2 }
  END {
    for (name in times) {
      count = split(substr(times[name], 2), t, " ")
      for (i = 1; i <= count; ++i) for (j = i + 1; j <= count; ++j) if (t[j] < t[i]) { x = t[i]; t[i] = t[j]; t[j] = x }
      median = t[int((count + 1) / 2)]
      printf "%-8s median %.3f s  %.0f modules per second\n", name, median, n / median
    }
  }'
