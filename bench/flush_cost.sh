#!/usr/bin/env bash
# What the flush before the rename costs: times vandrel replacing an existing
# output (its new content is flushed to the disk before the rename) against
# vandrel writing a new output (no flush), alternating them over many runs.
# Both commands remove a file first (one that exists only for the new
# output), so they differ in the flush alone. The figure depends on the
# file system: give a directory on the disk you care about (the default is
# one inside the build directory; a tmpfs shows no cost at all).
# Usage: bench/flush_cost.sh [ROUNDS] [DIRECTORY]   (after: cmake --preset bench &&
#        cmake --build --preset bench)
set -euo pipefail
rounds=${1:-101}
build=$(realpath "$(dirname "$0")/../build/bench")
work=$(mktemp -d "${2:-$build}/flush-cost-XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
"$build/bench/make_bench_module" in.mod
printf '[SRCONV]\nactive=0\n[CHCONV]\nactive=0\n' > copy.ini
"$build/vandrel" in.mod replaced.mod copy.ini > /dev/null
echo "module: $(stat -c %s in.mod) bytes, on $(stat -f -c %T .)"
"$build/bench/time_runs" "$rounds" \
  replace+flush sh -c "rm -f absent.mod && '$build/vandrel' in.mod replaced.mod copy.ini" :: \
  new-file sh -c "rm -f new.mod && '$build/vandrel' in.mod new.mod copy.ini"
