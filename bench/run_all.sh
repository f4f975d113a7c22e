#!/usr/bin/env bash
# Every performance figure in one run, each comparison made side by side in
# alternating runs: the transforms beside memcpy; start-up beside programs
# that do nothing; one process per module over a folder of real-sized
# modules beside the least a safe converter can cost and beside cp; the
# large module to a new file and in place, with peak memory; and a
# collection converted by --batch beside one process per module and beside
# cp -r, in place beside cp -r followed by sync (bench/batch_bench.sh,
# MODULES modules).
# Usage: bench/run_all.sh [ROUNDS] [MODULES]
#   after  cmake --preset bench && cmake --build --preset bench
#   and, for the start-up choices beside the chosen one (optional):
#          cmake --preset static && cmake --build --preset static
#          cmake --preset bench -B build/bench-shared -DVANDREL_STATIC_RUNTIME=OFF
#          cmake --build build/bench-shared
#   VANDREL_REAL_MODULES=DIR times the folder runs on the modules below DIR
#   (those vandrel takes) instead of generated ones.
set -euo pipefail
rounds=${1:-101}
modules=${2:-10000}
folder_rounds=$(( rounds / 10 > 5 ? rounds / 10 : 5 ))
root=$(realpath "$(dirname "$0")/..")
bench=$root/build/bench
static=$root/build/static/vandrel
shared=$root/build/bench-shared
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "== Machine"
grep -m1 'model name' /proc/cpuinfo
echo "cores: $(nproc); load average: $(cut -d' ' -f1-3 /proc/loadavg); kernel $(uname -r)"
echo "vector walks: $(grep -o -w -E 'avx2|avx512f' /proc/cpuinfo | sort -u | tr '\n' ' ')"
echo "file system of the runs: $(df -T "$work" | awk 'NR == 2 { print $2 }')"

echo
echo "== The transforms beside memcpy (medians over iterations)"
"$bench/bench/transforms_benchmark" --benchmark_color=false --benchmark_min_time=1 \
  | sed -n '/^walk/,$p' | tee "$work/transforms.txt"

cd "$work"
cp "$root/examples/double-rate.ini" "$root/examples/copy.ini" .
# The optional builds, as extra commands of a time_runs call: NAME, then the
# command with @VANDREL@ for the build's vandrel.
optional_builds() {
  local name=$1
  shift
  local args=()
  if [ -x "$static" ]; then args+=(:: "static-$name" "${@//@VANDREL@/$static}"); fi
  if [ -x "$shared/vandrel" ]; then args+=(:: "shared-runtime-$name" "${@//@VANDREL@/$shared/vandrel}"); fi
  [ "${#args[@]}" -eq 0 ] || printf '%s\0' "${args[@]}"
}
with_optional() {  # COMMAND... -- NAME OPTIONAL-COMMAND...
  local before=() after=()
  while [ "$1" != -- ]; do before+=("$1"); shift; done
  shift
  mapfile -d '' after < <(optional_builds "$@")
  "${before[@]}" "${after[@]}"
}

echo
echo "== Start-up: $rounds alternating rounds of programs that do next to nothing"
[ -x "$static" ] || echo "-- no static build at $static"
[ -x "$shared/vandrel" ] || echo "-- no shared-runtime build at $shared"
shared_cxx=()
if [ -x "$shared/bench/empty_cxx" ]; then shared_cxx=(:: shared-runtime-empty-c++ "$shared/bench/empty_cxx"); fi
with_optional "$bench/bench/time_runs" "$rounds" \
  empty-c "$bench/bench/empty_c" :: \
  vandrel-version "$bench/vandrel" --version :: \
  cp-version cp --version :: \
  empty-c++ "$bench/bench/empty_cxx" "${shared_cxx[@]}" \
  -- version @VANDREL@ --version

echo
mkdir folder
if [ -n "${VANDREL_REAL_MODULES:-}" ]; then
  while IFS= read -r -d '' file; do
    cp "$file" candidate.mod
    if "$bench/vandrel" --check --quiet candidate.mod double-rate.ini > /dev/null 2>&1; then
      cp "$file" "folder/$(printf '%04d' "$(ls folder | wc -l)").mod"
    fi
  done < <(find "$VANDREL_REAL_MODULES" -type f -iname '*.mod' -print0 | sort -z)
  rm candidate.mod
  echo "== $(ls folder | wc -l) modules from $VANDREL_REAL_MODULES ($(du -b folder | cut -f1) bytes), one process per module, $folder_rounds rounds, double-rate.ini"
else
  "$bench/bench/make_batch_modules" folder 60
  echo "== 60 generated modules ($(du -b folder | cut -f1) bytes), one process per module, $folder_rounds rounds, double-rate.ini"
fi
with_optional "$bench/bench/time_runs" "$folder_rounds" --each folder \
  vandrel --fresh out-vandrel.mod "$bench/vandrel" {} out-vandrel.mod double-rate.ini :: \
  safe-write --fresh out-safe.mod "$bench/bench/safe_write" {} out-safe.mod :: \
  cp --fresh out-cp.mod cp {} out-cp.mod \
  -- module --fresh out-other.mod @VANDREL@ {} out-other.mod double-rate.ini | tee "$work/real.txt"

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
"$bench/vandrel" in.mod out.mod both.ini > /dev/null 2>&1
cp in.mod vandrel-in-place.mod
cp in.mod safe-in-place.mod
cp in.mod cp-over.mod
echo
echo "== The large module, $rounds alternating rounds; $(stat -c %s in.mod) bytes, both transforms"
echo "-- to a new file: vandrel / the others (first / this)"
with_optional "$bench/bench/time_runs" "$rounds" \
  vandrel --fresh out-vandrel.mod "$bench/vandrel" in.mod out-vandrel.mod both.ini :: \
  safe-write --fresh out-safe.mod "$bench/bench/safe_write" in.mod out-safe.mod :: \
  read+write --fresh out-copy.mod "$bench/bench/copy_whole_file" in.mod out-copy.mod :: \
  cp --fresh out-cp.mod cp in.mod out-cp.mod :: \
  vandrel-nothing --fresh out-nothing.mod "$bench/vandrel" in.mod out-nothing.mod copy.ini \
  -- new --fresh out-other.mod @VANDREL@ in.mod out-other.mod both.ini | tee "$work/large.txt"
echo "-- in place, replacing the file (vandrel and safe-write flush it before renaming; cp rewrites it, unflushed)"
"$bench/bench/time_runs" "$rounds" \
  vandrel "$bench/vandrel" vandrel-in-place.mod vandrel-in-place.mod both.ini :: \
  safe-write-sync "$bench/bench/safe_write" safe-in-place.mod safe-in-place.mod --sync :: \
  cp-over cp in.mod cp-over.mod

# The targets' rows again, each beside cp and the minimal safe program:
# "vandrel / this" is the median of the rounds' ratios.
row() {  # FILE COMMAND: the command's median and vandrel / it
  awk -v name="$2" '$1 == name { printf "%s ms (vandrel / it %s)", $2, $3 }' "$1"
}
echo
echo "== The targets, from the runs above"
echo "real-sized modules, one process each: vandrel $(row "$work/real.txt" vandrel);" \
  "minimal safe program $(row "$work/real.txt" safe-write); cp $(row "$work/real.txt" cp)"
echo "large module, new output: vandrel $(row "$work/large.txt" vandrel);" \
  "minimal safe program $(row "$work/large.txt" safe-write); cp $(row "$work/large.txt" cp)"
echo "retuning walk with the table fit, 2 MiB grid (x memcpy alone, beside):"
awk '$1 ~ /^retune_fit_.*32ch_256pat/ { print "  " $1 ": " $3 ", " $4 }' "$work/transforms.txt"

echo
"$root/bench/batch_bench.sh" "$modules"
