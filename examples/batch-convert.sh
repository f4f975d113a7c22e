#!/usr/bin/env bash
# Converts every module of a folder tree with one orders list, in parallel,
# with one log per module and a list of the failures by name and status.
#
# Usage:
#   batch-convert.sh ORDERS SOURCE_DIR OUTPUT_DIR
#       writes the converted copies to OUTPUT_DIR, mirroring SOURCE_DIR's
#       folders, so modules of the same name in different folders never
#       meet; each log is the copy's name with ".log" added.
#   batch-convert.sh --in-place ORDERS SOURCE_DIR BACKUP_DIR
#       converts the modules where they are, after copying each one to
#       BACKUP_DIR (mirrored the same way, with its log beside it). A module
#       whose backup already exists is skipped, so running twice neither
#       converts a module twice nor overwrites the original in its backup.
#       A module that fails is left as it was, and its backup is removed,
#       so a second run tries it again.
#
# Modules are the files named *.mod or mod.* (the Amiga's way), in any
# letter case. vandrel must be on the PATH; JOBS (default: the number of
# processors) sets how many run at once. ORDERS may be any path to the
# orders list: it is handed to vandrel relative to the current directory,
# where vandrel looks lists up.
#
# Standard output ends with one line per module that was not converted,
# sorted by name, and a count. The exit status is 0 when every module was
# converted, 1 when any was not, 2 for a usage error.
set -uo pipefail

usage() {
  echo "usage: $0 [--in-place] ORDERS SOURCE_DIR OUTPUT_OR_BACKUP_DIR" >&2
  exit 2
}

in_place=0
if [ "${1-}" = --in-place ]; then
  in_place=1
  shift
fi
[ "$#" -eq 3 ] || usage
orders=$1 source_dir=${2%/} result_dir=${3%/}
[ -f "$orders" ] || { echo "$0: no orders list '$orders'" >&2; exit 2; }
[ -d "$source_dir" ] || { echo "$0: no folder '$source_dir'" >&2; exit 2; }
orders=$(realpath --relative-to=. -- "$orders")
# A folder name that starts with "-" would read as an option.
case $source_dir in -*) source_dir=./$source_dir ;; esac
# Results inside the source tree would be found as modules themselves.
case $(realpath -m -- "$result_dir")/ in
  "$(realpath -- "$source_dir")"/*) echo "$0: '$result_dir' is inside '$source_dir'" >&2; exit 2 ;;
esac
mkdir -p -- "$result_dir" || exit 2

modules=$(mktemp) failures=$(mktemp)
trap 'rm -f "$modules" "$failures"' EXIT

# Converts one module; a failure is appended to $failures as one line.
convert_one() {
  local source=$1 relative=${1#"$source_dir"/}
  local result="$result_dir/$relative"
  local log="$result.log"
  mkdir -p -- "$(dirname -- "$result")" || { echo "$source: cannot create $(dirname -- "$result")" >>"$failures"; return 1; }
  if [ "$in_place" -eq 1 ]; then
    if [ -e "$result" ]; then
      echo "$source: skipped, backup $result already exists" >>"$failures"
      return 1
    fi
    cp -p -- "$source" "$result" || { echo "$source: backup to $result failed" >>"$failures"; return 1; }
    vandrel "$source" "$source" "$orders" >"$log" 2>&1
  else
    vandrel "$source" "$result" "$orders" >"$log" 2>&1
  fi
  local status=$?
  [ "$status" -eq 0 ] && return 0
  echo "$source: status $status (log: $log)" >>"$failures"
  # A failed run leaves the module as it was: the backup is not needed.
  if [ "$in_place" -eq 1 ] && cmp -s -- "$source" "$result"; then rm -f -- "$result"; fi
  return "$status"
}
export -f convert_one
export source_dir result_dir orders in_place failures

find "$source_dir" -type f \( -iname '*.mod' -o -iname 'mod.*' \) -print0 >"$modules"
# shellcheck disable=SC2016  # $1 is the child shell's, not this one's
xargs -0 -r -n 1 -P "${JOBS:-$(nproc)}" bash -c 'convert_one "$1"' convert_one <"$modules"

total=$(tr -cd '\0' <"$modules" | wc -c)
failed=$(wc -l <"$failures")
LC_ALL=C sort "$failures"
echo "$((total - failed)) of $total modules converted, $failed not"
[ "$failed" -eq 0 ]
