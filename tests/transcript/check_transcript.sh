#!/usr/bin/env bash
# Runs write_transcript and compares the behaviour transcript it writes
# with expected.txt beside this script; when they differ, prints a unified
# diff and fails. With --update it records this build's transcript as
# expected.txt instead, for a change of behaviour that is meant:
#   cmake --build --preset dev && \
#     tests/transcript/check_transcript.sh --update build/dev/tests/write_transcript
# Usage: check_transcript.sh [--update] WRITE_TRANSCRIPT [EMULATOR...]
# A cross build's program runs under EMULATOR (qemu-user, say).
set -euo pipefail
update=0
if [ "${1:-}" = --update ]; then
  update=1
  shift
fi
writer=$1
emulator=("${@:2}")
expected="$(dirname "$0")/expected.txt"
actual=$(mktemp)
trap 'rm -f "$actual"' EXIT
# The C library's messages (strerror's among them) in English on every machine.
export LC_ALL=C
"${emulator[@]}" "$writer" >"$actual"
if [ "$update" -eq 1 ]; then
  cat "$actual" >"$expected"
  echo "recorded $expected"
  exit 0
fi
if ! diff -u --label expected.txt --label "this build" "$expected" "$actual"; then
  echo "The behaviour transcript differs from $expected (diff above). If the change is meant,"
  echo "re-record it: $0 --update $writer"
  exit 1
fi
