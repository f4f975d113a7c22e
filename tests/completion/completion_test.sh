#!/usr/bin/env bash
# Checks one shell's completion of vandrel's command line: the script loads
# in the shell, each command line of the table below completes to the
# candidates it gives, in a folder of modules, orders lists and other
# files, and the options offered in each mode are the ones vandrel --help
# shows for it, so an option cannot be left out of the completion.
# Usage: completion_test.sh bash|zsh|fish SHELL_PROGRAM COMPLETIONS_DIR VANDREL_BINARY
#        [BASH_COMPLETION]   (bash: the bash_completion script that bash-completion installs)
set -euo pipefail
shell_name=$1
shell=$2
completions=$(realpath "$3")
vandrel_binary=$(realpath "$4")
bash_completion=${5:-}
here=$(realpath "$(dirname "$0")")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# The shells keep their history and settings in a home of their own.
export HOME=$scratch/home
mkdir "$HOME" "$scratch/files"
errors=0
fail() {
  echo "FAIL: $*"
  errors=$((errors + 1))
}

echo "-- the script loads in $shell_name"
case $shell_name in
  bash)
    "$shell" -n "$completions/vandrel.bash" || fail "bash -n vandrel.bash"
    registered=$("$shell" --norc -c 'source "$1"; source "$2"; complete -p vandrel' _ \
      "$bash_completion" "$completions/vandrel.bash" 2>&1) || true
    [ "$registered" = "complete -F _vandrel vandrel" ] ||
      fail "with bash-completion, vandrel is completed by: $registered"
    # Without bash-completion, bash's own completion of names is left.
    registered=$("$shell" --norc -c 'source "$1"; complete -p vandrel' _ "$completions/vandrel.bash" 2>&1) ||
      true
    [ "$registered" = "complete -o bashdefault -o default vandrel" ] ||
      fail "without bash-completion, vandrel is completed by: $registered"
    ;;
  zsh)
    "$shell" -n "$completions/_vandrel" || fail "zsh -n _vandrel"
    loaded=$("$shell" -f -c 'fpath=("$1" $fpath); autoload -U compinit; compinit -u -D
      autoload +X _vandrel && print -r -- $_comps[vandrel]' _ "$completions" 2>&1) ||
      fail "compinit, then loading _vandrel: $loaded"
    [ "$loaded" = _vandrel ] || fail "compinit does not give vandrel to _vandrel: $loaded"
    ;;
  fish)
    "$shell" --no-execute "$completions/vandrel.fish" || fail "fish --no-execute vandrel.fish"
    ;;
esac

# The candidates for each LINE, one a line, a line "@@" after each line's.
candidates() {
  case $shell_name in
    bash) "$shell" --norc "$here/bash_candidates.bash" "$bash_completion" "$completions/vandrel.bash" "$@" ;;
    zsh) "$shell" -f "$here/zsh_candidates.zsh" "$completions" "$@" ;;
    fish) "$shell" --no-config "$here/fish_candidates.fish" "$completions/vandrel.fish" "$@" ;;
  esac
}
# The words of a list, one a line, sorted and joined by spaces.
joined() { sed '/^$/d' | sort -u | tr '\n' ' '; }
# check_lines LINE EXPECTED...: each LINE completes to its EXPECTED
# candidates (words in any order, a space in one written "\ "; "" for none).
check_lines() {
  local lines=() expected=() got=() output block candidate i
  while [ "$#" -gt 0 ]; do
    lines+=("$1")
    expected+=("$(sed 's/\\ /@/g' <<<"$2" | tr ' ' '\n' | sed 's/@/\\ /g' | joined)")
    shift 2
  done
  output=$(cd "$scratch/files" && candidates "${lines[@]}") || fail "$shell_name could not complete"
  block=""
  while IFS= read -r candidate; do
    if [ "$candidate" = @@ ]; then
      got+=("$(joined <<<"$block")")
      block=""
    else
      block+="${candidate// /\\ }"$'\n'
    fi
  done <<<"$output"
  [ "${#got[@]}" -eq "${#lines[@]}" ] || fail "$shell_name completed ${#got[@]} of ${#lines[@]} lines"
  for i in "${!got[@]}"; do
    [ "${got[$i]}" = "${expected[$i]}" ] ||
      fail "'${lines[$i]}' completes to '${got[$i]}', not '${expected[$i]}'"
  done
}

cd "$scratch/files"
touch song.mod LOUD.MOD mod.amiga MOD.Upper notes.txt orders.ini Other.INI 'a=b.mod' 'c:d.mod' \
  'my song.mod'
mkdir -p tunes/deep
touch tunes/inner.mod tunes/notes.txt
modules='LOUD.MOD MOD.Upper a=b.mod c:d.mod mod.amiga my\ song.mod song.mod tunes/'
orders='Other.INI orders.ini tunes/'
files="$modules notes.txt $orders"
jobs=$(seq 1 "$(nproc)" | tr '\n' ' ')
jobs_given=$(seq 1 "$(nproc)" | sed 's/^/--jobs=/' | tr '\n' ' ')
# The options a batch into a folder offers once its target is given.
batch_rest='--again --all-files --dry-run --jobs --list-beside --quiet --report -q'

echo "-- the table of command lines"
check_lines \
  'vandrel ' "$modules" \
  'vandrel so' 'song.mod' \
  'vandrel tunes/' 'tunes/deep/ tunes/inner.mod' \
  'vandrel song.mod ' "$files" \
  'vandrel song.mod out.mod ' "$orders" \
  'vandrel song.mod out.mod ord' 'orders.ini' \
  'vandrel song.mod out.mod orders.ini ' '' \
  'vandrel -- ' "$modules" \
  'vandrel -- -' '' \
  'vandrel -q ' "$modules" \
  'vandrel -q -' '-- --all-files --batch --check --jobs --json --repair' \
  'vandrel --json -' '--all-files --also --check --health-only --info --jobs --only --quiet --receipt --repair -q' \
  'vandrel --health-only -' '--all-files --info --jobs --json' \
  'vandrel --jobs 2 -' '--all-files --batch --health-only --info --json --quiet --repair -q' \
  'vandrel --info --check -' '' \
  'vandrel --foo -' '' \
  'vandrel --help ' '' \
  'vandrel --version -' '' \
  'vandrel a=' 'a=b.mod' \
  'vandrel a=b.mod ' "$files" \
  'vandrel c:d.mod out.mod ' "$orders" \
  'vandrel --info ' "$modules" \
  'vandrel --info --json -' '-- --all-files --health-only --jobs' \
  'vandrel --info --all-files --jobs 2 -' '-- --health-only --json' \
  'vandrel --info --jobs ' "$jobs" \
  'vandrel --info song.mod ' "$modules" \
  'vandrel --check -q -' '-- --json' \
  'vandrel --check song.mod ' "$orders" \
  'vandrel --check song.mod out.mod ' "$orders" \
  'vandrel --check song.mod out.mod orders.ini ' '' \
  'vandrel --batch ' "$orders" \
  'vandrel --batch orders.ini ' "$modules" \
  'vandrel --batch orders.ini --output-dir ' 'tunes/' \
  'vandrel --batch orders.ini --in-place --backup ' 'tunes/' \
  'vandrel --batch orders.ini --report ' "$files" \
  'vandrel --batch orders.ini --jobs ' "$jobs" \
  'vandrel --batch orders.ini --output-dir tunes --' \
  '-- --again --all-files --dry-run --jobs --list-beside --quiet --report' \
  'vandrel --batch orders.ini --output-dir tunes -q -' \
  '-- --again --all-files --dry-run --jobs --list-beside --report' \
  'vandrel --batch orders.ini --in-place --' \
  '-- --again --all-files --backup --dry-run --jobs --list-beside --no-backup --quiet --report' \
  'vandrel --batch orders.ini --in-place --no-backup --jobs 2 --' \
  '-- --again --all-files --dry-run --list-beside --quiet --report' \
  'vandrel --batch orders.ini --output-dir tunes song.mod ' "$modules" \
  'vandrel --batch orders.ini -- ' "$modules" \
  'vandrel --batch orders.ini -- -' ''

echo "-- the repair and its undoing, and the repair of a collection"
kinds='duplicate_patterns loop_past_end mods_grave off_table_notes restart_past_song_end trailing_data truncated_sample_data unplayed_patterns'
batch_repair_rest='--again --all-files --also --dry-run --jobs --only --quiet --report -q'
check_lines \
  'vandrel --repair -' '-- --also --batch --json --only --receipt' \
  'vandrel --repair --only ' "$kinds" \
  'vandrel --undo -' '--' \
  'vandrel --repair song.mod ' "$files" \
  'vandrel --repair song.mod -' '-- --also --json --only --receipt' \
  'vandrel --batch --repair ' "$modules" \
  'vandrel --repair --batch song.mod ' "$modules" \
  'vandrel --batch --repair --also ' "$kinds" \
  'vandrel --batch --repair --output-dir tunes -' "-- $batch_repair_rest" \
  'vandrel --batch --repair song.mod --in-place -' \
  "-- --backup --no-backup $batch_repair_rest" \
  'vandrel --batch orders.ini --repair ' "$modules"

echo "-- options after operands, and operands after options"
check_lines \
  'vandrel song.mod -' '-- --all-files --also --batch --check --health-only --info --jobs --json --only --quiet --receipt --repair --undo -q' \
  'vandrel song.mod out.mod orders.ini -' \
  '--all-files --batch --check --health-only --info --jobs --json --quiet --undo -q' \
  'vandrel song.mod -q ' "$files" \
  'vandrel song.mod -q out.mod ' "$orders" \
  'vandrel song.mod --help ' '' \
  'vandrel song.mod -- ' "$files" \
  'vandrel song.mod -- out.mod -' '' \
  'vandrel song.mod --info ' "$modules" \
  'vandrel song.mod --check ' "$orders" \
  'vandrel song.mod --check -' '-- --json --quiet -q' \
  'vandrel orders.ini --batch ' "$modules" \
  'vandrel --info song.mod -' '-- --all-files --health-only --jobs --json' \
  'vandrel --info song.mod --jobs 2 tunes ' "$modules" \
  'vandrel --check song.mod --json ' "$orders" \
  'vandrel --check song.mod out.mod orders.ini -' '--json --quiet -q' \
  'vandrel --batch --output-dir tunes ' "$orders" \
  'vandrel --batch --output-dir tunes orders.ini ' "$modules" \
  'vandrel --batch orders.ini --output-dir tunes song.mod -' "-- $batch_rest" \
  'vandrel --batch orders.ini song.mod --in-place -' \
  '-- --again --all-files --backup --dry-run --jobs --list-beside --no-backup --quiet --report -q' \
  'vandrel --batch orders.ini --output-dir -- -' "-- $batch_rest" \
  'vandrel --batch orders.ini --report --in-place ' "$modules"

echo "-- values after =, and the restore of a batch"
check_lines \
  'vandrel --batch orders.ini --output-dir=' '--output-dir=tunes/' \
  'vandrel --batch orders.ini --output-dir=tunes/' '--output-dir=tunes/deep/' \
  'vandrel --batch orders.ini --output-dir=tunes -' "-- $batch_rest" \
  'vandrel --batch orders.ini --output-dir=tunes ' "$modules" \
  'vandrel --batch orders.ini --report=no' '--report=notes.txt' \
  'vandrel --info --jobs=' "$jobs_given" \
  'vandrel --json=' '' \
  'vandrel --quiet=yes -' '' \
  'vandrel --batch -' \
  '-- --again --all-files --backup --dry-run --in-place --jobs --list-beside --no-backup --output-dir --quiet --repair --report --restore -q' \
  'vandrel --batch --jobs 2 -' \
  '-- --again --all-files --backup --dry-run --in-place --list-beside --no-backup --output-dir --quiet --repair --report -q' \
  'vandrel --batch --restore ' 'tunes/' \
  'vandrel --batch --restore=' '--restore=tunes/' \
  'vandrel --batch --restore tunes ' '' \
  'vandrel --batch --restore tunes -' '' \
  'vandrel --restore tunes -' '--batch'

echo "-- the options of each mode are those vandrel --help shows"
help=$("$vandrel_binary" --help)
# An option is a word of - and a letter, or of -- and letters and dashes, or --.
options_in() { tr '][()|, ' '\n' | grep -xE -- '-[a-z]|--[a-z][a-z-]*|--' | sort -u; }
usages=$(sed -nE 's/^(Usage|  or): +vandrel //p' <<<"$help")
[ "$(wc -l <<<"$usages")" -ge 5 ] || fail "vandrel --help shows fewer usage lines than expected: $usages"
# Each usage line: the options before its first operand (a word in
# capitals) or its choice of target (in parentheses) are the command's own.
# A line that starts with a mode's option gives that mode options, which
# follow the option with --; where an operand comes next, the line's options
# follow that operand. A line that starts with two modes' options (--batch
# --repair) makes a mode of the two: each offers the other, and the line's
# options follow both, in either order.
top_options='--'
declare -A mode_options=()
after_operand=()
both_modes=()
both_options=''
modes_shown=" $(awk '{ print $1 }' <<<"$usages" | tr '\n' ' ')"
while IFS= read -r usage; do
  # An option's value in brackets ("[--receipt FILE]") is no operand.
  lead=$(sed -E 's/(--[a-z-]+) [A-Z][A-Z,.]*\]/\1]/g; s/ [A-Z(].*//' <<<"$usage")
  top_options+=" $(options_in <<<"$lead" | tr '\n' ' ')"
  read -r mode operand _ <<<"$usage"
  [[ $mode == --[a-z]* && $mode != --help && $mode != --version ]] || continue
  if [[ $operand == --[a-z]* && $modes_shown == *" $operand "* ]]; then
    line_options=$(options_in <<<"$usage" | { grep -vxF -e "$mode" -e "$operand" || true; } |
      tr '\n' ' ')
    mode_options[$mode]+=" $operand"
    mode_options[$operand]+=" $mode"
    both_modes+=("vandrel $mode $operand -" "-- $line_options" "vandrel $operand $mode -"
      "-- $line_options")
    both_options+=" $line_options"
    continue
  fi
  line_options=$(options_in <<<"$usage" | { grep -vxF -- "$mode" || true; } | tr '\n' ' ')
  mode_options[$mode]+=" $line_options"
  case $operand in
    ORDERS) after_operand+=("vandrel $mode orders.ini -" "-- $line_options") ;;
    [A-Z]*) after_operand+=("vandrel $mode song.mod -" "-- $line_options") ;;
  esac
done <<<"$usages"
for mode in --info --check --batch; do
  [ -n "${mode_options[$mode]+shown}" ] || fail "vandrel --help shows no usage line of $mode"
done
mode_cases=()
for mode in "${!mode_options[@]}"; do
  mode_cases+=("vandrel $mode -" "-- ${mode_options[$mode]}")
done
check_lines 'vandrel -' "$top_options" "${mode_cases[@]}" "${after_operand[@]}" "${both_modes[@]}"
# Every option that --help names is offered in one of these.
offered=$(tr ' ' '\n' <<<"$top_options ${mode_options[*]} $both_options" | joined)
named=$(options_in <<<"$help" | joined)
[ "$named" = "$offered" ] || fail "--help names the options '$named', its usage lines show '$offered'"

if [ "$errors" -gt 0 ]; then
  echo "$errors failure(s) in the $shell_name completion"
  exit 1
fi
echo "$shell_name completion: every check passed"
