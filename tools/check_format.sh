#!/usr/bin/env bash
# Checks that every C and C++ source the repository tracks is in the
# project's clang-format style (.clang-format); with --fix, formats them.
# Prints the files that differ and fails when there are any.
set -euo pipefail
cd "$(dirname "$0")/.."

mapfile -t sources < <(git ls-files '*.c' '*.cc' '*.h')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${sources[@]}"
  exit 0
fi
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! clang-format --dry-run --Werror "${sources[@]}" 2> "$log"; then
  grep -E '^[^ ].*: (warning|error):' "$log" | cut -d: -f1 | sort -u |
    sed 's/^/not in the project style: /'
  echo "Run tools/check_format.sh --fix to format them."
  exit 1
fi
