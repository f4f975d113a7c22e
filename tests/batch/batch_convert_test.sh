#!/usr/bin/env bash
# Runs the commands of docs/batch.md, as the page gives them, on a folder
# tree with the names real collections have (the same name in two folders,
# upper-case .MOD, the Amiga's mod.NAME, a name with spaces, a broken
# module, a file that is no module): a dry run, converted copies, in place
# with a backup, the restore from the backup and a new start; then a repair
# of the collection, into a folder and in place, a receipt of its report
# undoing a module, and the restore. Each command must stand in the page as
# it is run here.
# Usage: batch_convert_test.sh VANDREL_BINARY EXAMPLES_DIR [EMULATOR...]
# A cross build's binary runs under EMULATOR (qemu-user, say).
set -euo pipefail
vandrel_binary=$(realpath "$1")
examples=$(realpath "$2")
emulator=("${@:3}")
page="$examples/../docs/batch.md"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
# The runs keep their state here, never in the home of the user who tests.
export XDG_STATE_HOME="$scratch/state"
# The commands run `vandrel` from PATH: the binary's folder, or under an
# emulator a command that starts the binary under it.
if [ "${#emulator[@]}" -gt 0 ]; then
  mkdir bin
  printf '#!/usr/bin/env bash\nexec %s "$@"\n' "$(printf '%q ' "${emulator[@]}" "$vandrel_binary")" >bin/vandrel
  chmod +x bin/vandrel
  PATH="$scratch/bin:$PATH"
else
  PATH="$(dirname "$vandrel_binary"):$PATH"
fi
errors=0
check() {  # check DESCRIPTION COMMAND...: counts a failure, goes on
  if ! "${@:2}"; then echo "FAIL: $1"; errors=$((errors + 1)); fi
}
# documented COMMAND: the page holds COMMAND as a line of its own.
documented() { grep -qxF -- "$1" "$page"; }
# run_documented STATUS COMMAND: the page holds it, and it ends with STATUS.
run_documented() {
  local expected=$1 command=$2 status=0
  check "the page gives: $command" documented "$command"
  bash -c "$command" >last.out 2>last.err || status=$?
  check "'$command' ends with status $expected (got $status)" [ "$status" -eq "$expected" ]
}

# The tree. b/song.mod differs from a/song.mod in its title, which the
# conversion copies, so an overwritten copy would show.
mkdir -p songs/a songs/b songs/LOUD "songs/with space" songs/amiga
cp "$examples/demo.mod" songs/a/song.mod
{ printf 'B'; tail -c +2 "$examples/demo.mod"; } >songs/b/song.mod
cp "$examples/demo.mod" songs/LOUD/TUNE.MOD
cp "$examples/demo.mod" songs/amiga/mod.intro
cp "$examples/demo.mod" "songs/with space/my song.mod"
head -c 600 "$examples/demo.mod" >songs/broken.mod   # shorter than its header
echo "not a module" >songs/notes.txt
cp "$examples/double-rate.ini" .
good=(a/song.mod b/song.mod LOUD/TUNE.MOD amiga/mod.intro "with space/my song.mod")
cp -rp songs pristine

# What each good module converts to, from vandrel run on its own.
mkdir expected
for module in "${good[@]}"; do
  mkdir -p "expected/$(dirname "$module")"
  vandrel "songs/$module" "expected/$module" double-rate.ini >/dev/null
done
cmp -s expected/a/song.mod songs/a/song.mod && { echo "FAIL: the list converts nothing"; exit 1; }

echo "-- a dry run writes the report alone"
run_documented 7 "vandrel --batch double-rate.ini --dry-run --output-dir converted --report report.jsonl songs"
check "nothing converted" [ ! -e converted ]
check "one report line per module" [ "$(wc -l <report.jsonl)" -eq 6 ]
check "sources unchanged" diff -r pristine songs

echo "-- converted copies in a mirrored tree"
run_documented 7 "vandrel --batch double-rate.ini --output-dir converted songs"
for module in "${good[@]}"; do
  check "converted/$module is the conversion of songs/$module" cmp -s "converted/$module" "expected/$module"
done
check "the broken module refused" grep -qx ' - 7 (Invalid ProTracker source file!): 1' last.out
check "no output for the broken module" [ ! -e converted/broken.mod ]
check "only modules are converted" [ ! -e converted/notes.txt ]
check "sources unchanged" diff -r pristine songs

echo "-- in place, with backups"
run_documented 7 "vandrel --batch double-rate.ini --in-place --backup originals songs"
for module in "${good[@]}"; do
  check "songs/$module converted in place" cmp -s "songs/$module" "expected/$module"
  check "backup of $module is the original" cmp -s "originals/$module" "pristine/$module"
done
check "the broken module is left as it was" cmp -s songs/broken.mod pristine/broken.mod
check "the backup folder holds originals and the journal alone" \
  [ "$(find originals -type f | wc -l)" -eq $((${#good[@]} + 1)) ]

echo "-- again: nothing is converted twice"
run_documented 7 "vandrel --batch double-rate.ini --in-place --backup originals songs"
check "every module done before" grep -qx " - done before: ${#good[@]}" last.out
for module in "${good[@]}"; do
  check "songs/$module converted once" cmp -s "songs/$module" "expected/$module"
done

echo "-- the restore puts every original back, and nothing else"
run_documented 0 "vandrel --batch --restore originals"
check "the tree is as it was" diff -r pristine songs
run_documented 7 "vandrel --batch double-rate.ini --in-place --backup originals songs"
for module in "${good[@]}"; do
  check "songs/$module converted again after the new start" cmp -s "songs/$module" "expected/$module"
done

echo "-- a repair of the collection, each receipt undoing its module"
run_documented 0 "vandrel --batch --restore originals"
head -c 5000 pristine/a/song.mod >songs/a/song.mod
head -c 4900 pristine/amiga/mod.intro >songs/amiga/mod.intro
cp -rp songs damaged
mkdir single
for module in "${good[@]}"; do
  mkdir -p "single/$(dirname "$module")"
  vandrel --repair "songs/$module" "single/$module" >/dev/null 2>&1
done
cmp -s single/a/song.mod songs/a/song.mod && { echo "FAIL: the repair repairs nothing"; exit 1; }
run_documented 7 "vandrel --batch --repair --output-dir repaired --report repairs.jsonl songs"
for module in "${good[@]}"; do
  check "repaired/$module is the repair of songs/$module" cmp -s "repaired/$module" "single/$module"
done
check "two modules repaired" grep -qx ' - repaired: 2' last.out
check "sources unchanged" diff -r damaged songs
if command -v jq >/dev/null; then
  run_documented 0 "jq -c 'select(.path == \"songs/a/song.mod\") | .receipt' repairs.jsonl > receipt.json"
else
  grep -F '"path":"songs/a/song.mod"' repairs.jsonl | sed 's/.*,"receipt":\(.*\)}$/\1/' >receipt.json
fi
run_documented 0 "vandrel --undo receipt.json repaired/a/song.mod original.mod"
check "the receipt undoes the repair" cmp -s original.mod damaged/a/song.mod
run_documented 7 "vandrel --batch --repair --in-place --backup unrepaired songs"
for module in "${good[@]}"; do
  check "songs/$module repaired in place" cmp -s "songs/$module" "single/$module"
done
check "the backups are the two modules repaired, and the journal" \
  [ "$(find unrepaired -type f | wc -l)" -eq 3 ]
run_documented 0 "vandrel --batch --restore unrepaired"
check "the tree is as it was before the repair" diff -r damaged songs

[ "$errors" -eq 0 ] || { echo "$errors checks failed"; exit 1; }
echo "batch documentation checks passed"
