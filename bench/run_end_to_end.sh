#!/usr/bin/env bash
# Times a whole vandrel run with both transforms on a module with a 2 MiB
# grid and 1 MiB of sample data, against a program that only reads the file
# whole and writes it whole, and against cp, alternating them over many runs.
# Usage: bench/run_end_to_end.sh [ROUNDS]   (after: cmake --preset bench &&
#        cmake --build --preset bench)
set -euo pipefail
rounds=${1:-101}
build=$(realpath "$(dirname "$0")/../build/bench")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/make_bench_module" in.mod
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
"$build/vandrel" in.mod out.mod both.ini
echo "module: $(stat -c %s in.mod) bytes"
"$build/bench/time_runs" "$rounds" \
  vandrel "$build/vandrel" in.mod out-vandrel.mod both.ini :: \
  read+write "$build/bench/copy_whole_file" in.mod out-copy.mod :: \
  cp cp in.mod out-cp.mod
