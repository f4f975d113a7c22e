#!/usr/bin/env bash
# Runs examples/batch-convert.sh on a folder tree with the names real
# collections have (the same name in two folders, upper-case .MOD, the
# Amiga's mod.NAME, a name with spaces, a broken module, a file that is no
# module) and checks every output, log and the failure list, in both modes,
# and that the lines docs/batch.md quotes from the script are still in it.
# Usage: batch_convert_test.sh VANDREL_BINARY EXAMPLES_DIR [EMULATOR...]
# A cross build's binary runs under EMULATOR (qemu-user, say).
set -euo pipefail
vandrel_binary=$(realpath "$1")
examples=$(realpath "$2")
emulator=("${@:3}")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
# The script runs `vandrel` from PATH: the binary's folder, or under an
# emulator a command that starts the binary under it.
if [ "${#emulator[@]}" -gt 0 ]; then
  mkdir bin
  printf '#!/usr/bin/env bash\nexec %s "$@"\n' "$(printf '%q ' "${emulator[@]}" "$vandrel_binary")" >bin/vandrel
  chmod +x bin/vandrel
  PATH="$scratch/bin:$PATH"
else
  PATH="$(dirname "$vandrel_binary"):$PATH"
fi
export PATH JOBS=3
errors=0
check() {  # check DESCRIPTION COMMAND...: counts a failure, goes on
  if ! "${@:2}"; then echo "FAIL: $1"; errors=$((errors + 1)); fi
}
differ() { ! cmp -s "$1" "$2"; }
lines_equal() { [ "$1" = "$2" ] || { printf 'got:\n%s\nexpected:\n%s\n' "$1" "$2"; return 1; }; }

# The tree. b/song.mod differs from a/song.mod in its title, which the
# conversion copies, so an overwritten copy would show.
mkdir -p modules/a modules/b modules/LOUD "modules/with space" modules/amiga
cp "$examples/demo.mod" modules/a/song.mod
{ printf 'B'; tail -c +2 "$examples/demo.mod"; } >modules/b/song.mod
cp "$examples/demo.mod" modules/LOUD/TUNE.MOD
cp "$examples/demo.mod" modules/amiga/mod.intro
cp "$examples/demo.mod" "modules/with space/my song.mod"
head -c 600 "$examples/demo.mod" >modules/broken.mod   # shorter than its header
echo "not a module" >modules/notes.txt
cp "$examples/double-rate.ini" .
good=(a/song.mod b/song.mod LOUD/TUNE.MOD amiga/mod.intro "with space/my song.mod")
cp -r modules originals

# What each good module converts to, from vandrel run on its own.
mkdir expected
for module in "${good[@]}"; do
  mkdir -p "expected/$(dirname "$module")"
  vandrel "modules/$module" "expected/$module" double-rate.ini >/dev/null
done
differ expected/a/song.mod modules/a/song.mod || { echo "FAIL: the list converts nothing"; exit 1; }

# run_batch STATUS ARGS...: runs the script, checks its exit status and
# keeps its standard output in $console.
run_batch() {
  local expected=$1 status=0
  shift
  console=$("$examples/batch-convert.sh" "$@") || status=$?
  check "exit status $expected (got $status)" [ "$status" -eq "$expected" ]
}
# check_logs_and_failure RESULT_DIR: the broken module is the only failure,
# and every module's log in RESULT_DIR tells how its run ended.
check_logs_and_failure() {
  check "failure list" lines_equal "$console" "modules/broken.mod: status 7 (log: $1/broken.mod.log)
5 of 6 modules converted, 1 not"
  check "the broken module's log says why" grep -qx 'Invalid ProTracker source file!' "$1/broken.mod.log"
  for module in "${good[@]}"; do
    check "log of $module" grep -qx 'Writting output file ... done' "$1/$module.log"
  done
}

echo "-- converted copies in a mirrored tree"
run_batch 1 double-rate.ini modules converted
check_logs_and_failure converted
for module in "${good[@]}"; do
  check "converted/$module is the conversion of modules/$module" cmp -s "converted/$module" "expected/$module"
done
check "a/song.mod and b/song.mod stay apart" differ converted/a/song.mod converted/b/song.mod
check "no output for the broken module" [ ! -e converted/broken.mod ]
check "only modules are converted" [ ! -e converted/notes.txt ]
check "sources unchanged" diff -r originals modules

echo "-- the orders list given by an absolute path"
rm -rf converted
"$examples/batch-convert.sh" "$scratch/double-rate.ini" modules converted >/dev/null || true
check "absolute orders path" cmp -s converted/a/song.mod expected/a/song.mod

echo "-- results inside the source tree are refused"
run_batch 2 double-rate.ini modules modules/out 2>/dev/null
check "nothing created inside the sources" [ ! -e modules/out ]

echo "-- in place, with backups"
run_batch 1 --in-place double-rate.ini modules backup
check_logs_and_failure backup
for module in "${good[@]}"; do
  check "modules/$module converted in place" cmp -s "modules/$module" "expected/$module"
  check "backup of $module is the original" cmp -s "backup/$module" "originals/$module"
done
check "the broken module is left as it was" cmp -s modules/broken.mod originals/broken.mod
check "no backup kept for the broken module" [ ! -e backup/broken.mod ]

echo "-- in place again: nothing is converted twice, no backup overwritten"
run_batch 1 --in-place double-rate.ini modules backup
check "skipped modules listed" lines_equal "$console" \
"modules/LOUD/TUNE.MOD: skipped, backup backup/LOUD/TUNE.MOD already exists
modules/a/song.mod: skipped, backup backup/a/song.mod already exists
modules/amiga/mod.intro: skipped, backup backup/amiga/mod.intro already exists
modules/b/song.mod: skipped, backup backup/b/song.mod already exists
modules/broken.mod: status 7 (log: backup/broken.mod.log)
modules/with space/my song.mod: skipped, backup backup/with space/my song.mod already exists
0 of 6 modules converted, 6 not"
for module in "${good[@]}"; do
  check "modules/$module converted once" cmp -s "modules/$module" "expected/$module"
  check "backup of $module still the original" cmp -s "backup/$module" "originals/$module"
done

echo "-- docs/batch.md quotes the script as it stands"
quoted=$(awk '/^## How it works/ { found = 1 } found && /^```sh/ { inside = 1; next }
              inside && /^```/ { exit } inside' "$examples/../docs/batch.md")
check "docs/batch.md quotes the script" [ -n "$quoted" ]
while IFS= read -r line; do
  check "docs/batch.md line is in the script: $line" grep -qxF -- "$line" "$examples/batch-convert.sh"
done <<<"$quoted"

[ "$errors" -eq 0 ] || { echo "$errors checks failed"; exit 1; }
echo "batch recipe checks passed"
