# Completion of vandrel's command line for bash, with bash-completion.
# vandrel reads options anywhere before -- (before, between or after the
# operands): the modes the options given still allow (a conversion, --info,
# --check, --batch, --batch --restore, --repair, --batch --repair, --undo)
# say which options may follow, and the mode chosen says what each operand
# is.

# Every option, a row each: its names (the first stands for all), the modes
# it goes with (c a conversion, i --info, k --check, b --batch, r --batch
# --restore, p --repair, u --undo, R --batch --repair, which --batch and
# --repair choose together), its value (folder, file, number, kinds;
# - for none), and where it is
# offered: alone (only as the first word, and nothing follows it), chooses
# (it chooses the modes it goes with), top (before a mode is chosen too),
# mode (once a mode is chosen).
declare -ga _vandrel_options=(
  '--help -h'     -    -       alone
  --version       -    -       alone
  --info          i    -       chooses
  --check         k    -       chooses
  --batch         brR  -       chooses
  --repair        pR   -       chooses
  --undo          u    -       chooses
  '--quiet -q'    ckbR -       top
  --json          ikp  -       top
  --health-only   i    -       top
  --all-files     ibR  -       top
  --jobs          ibR  number  top
  --restore       r    folder  top
  --output-dir    bR   folder  mode
  --in-place      bR   -       mode
  --backup        bR   folder  mode
  --no-backup     bR   -       mode
  --dry-run       bR   -       mode
  --again         bR   -       mode
  --list-beside   b    -       mode
  --report        bR   file    mode
  --receipt       p    file    top
  --only          pR   kinds   top
  --also          pR   kinds   top
)

# The operands of each mode, in order; the last one marked ... as many times
# as they are given (--check: SOURCE [OUTPUT] ORDERS, so the second is OUTPUT
# or ORDERS).
declare -gA _vandrel_operands=([c]="module file orders" [i]="module..." [k]="module orders orders"
  [b]="orders module..." [r]="" [p]="module file" [u]="file module file" [R]="module...")

# The kinds of repair that --only and --also name.
declare -g _vandrel_repair_kinds="truncated_sample_data loop_past_end restart_past_song_end mods_grave off_table_notes trailing_data unplayed_patterns duplicate_patterns"

# The batch options that each one rules out once it is given.
declare -gA _vandrel_excludes=([--output-dir]="--in-place --backup --no-backup"
  [--in-place]=--output-dir [--backup]="--no-backup --output-dir"
  [--no-backup]="--backup --output-dir")

# Prints the index in _vandrel_options of the row of the option `name`;
# fails for an unknown option.
_vandrel_row() {
  local row name
  for ((row = 0; row < ${#_vandrel_options[@]}; row += 4)); do
    for name in ${_vandrel_options[row]}; do
      if [[ $name == "$1" ]]; then
        echo "$row"
        return
      fi
    done
  done
  return 1
}

# Prints the kind of operand `index` (from 0) of `mode`; fails when the mode
# takes no more operands.
_vandrel_operand_kind() {
  local kinds
  read -ra kinds <<<"${_vandrel_operands[$1]}"
  if (($2 < ${#kinds[@]})); then
    echo "${kinds[$2]%...}"
  elif ((${#kinds[@]} > 0)) && [[ ${kinds[-1]} == *... ]]; then
    echo "${kinds[-1]%...}"
  else
    return 1
  fi
}

# Candidates for an operand of `kind` in COMPREPLY: module (*.mod and mod.*,
# any case), orders (*.ini, any case), file, folder; folders come with
# module and orders, to descend into.
_vandrel_paths() {
  local kind=$1 entry name
  if [[ $kind == folder ]]; then
    _filedir -d
    return
  fi
  _filedir
  [[ $kind == file ]] && return
  local kept=()
  for entry in "${COMPREPLY[@]}"; do
    name=${entry##*/}
    name=${name,,}
    if [[ -d ${entry/#\~/$HOME} ]] ||
      [[ $kind == module && ($name == *.mod || $name == mod.*) ]] ||
      [[ $kind == orders && $name == *.ini ]]; then
      kept+=("$entry")
    fi
  done
  COMPREPLY=("${kept[@]}")
}

# Candidates in COMPREPLY for the value of `kind` that the current word holds
# after `prefix` (the option and its =, or ""), each with that prefix.
_vandrel_value() {
  local kind=$1 prefix=$2 entry
  local cur=${cur#"$prefix"}
  case $kind in
    folder | file) _vandrel_paths "$kind" ;;
    number)
      # From 1 up to the processors usable.
      compopt -o nosort 2>/dev/null
      mapfile -t COMPREPLY < <(compgen -W "$(seq 1 "$(nproc)")" -- "$cur")
      ;;
    kinds)
      # The kinds of repair, the last of a comma-separated list.
      local done=""
      [[ $cur == *,* ]] && done=${cur%,*},
      mapfile -t COMPREPLY < <(compgen -P "$done" -W "$_vandrel_repair_kinds" -- "${cur##*,}")
      ;;
  esac
  local prefixed=()
  for entry in "${COMPREPLY[@]}"; do
    prefixed+=("$prefix$entry")
  done
  COMPREPLY=("${prefixed[@]}")
}

_vandrel() {
  # shellcheck disable=SC2034 # prev is set by _init_completion too.
  local cur prev words cword
  # Names with = or : stay whole words, so operands are counted right.
  _init_completion -n =: || return

  # Reads the words before the current one: the modes still allowed, the
  # rows of the options given, the modes an option chose (the last, and all
  # of them), the operands, whether -- ended the options, and the row whose
  # value comes next.
  local modes=cikbrpuR chosen="" chose="" seen=" " ended=no value="" word row i
  local -i operands=0
  for ((i = 1; i < cword; i++)); do
    word=${words[i]}
    if [[ -n $value ]]; then
      value=""
    elif [[ $ended == yes || ($word != --* && $word != -[hq]) ]]; then
      operands+=1
    elif [[ $word == -- ]]; then
      ended=yes
    elif row=$(_vandrel_row "${word%%=*}") &&
      [[ $word != *=* || ${_vandrel_options[row + 2]} != - ]]; then
      [[ ${_vandrel_options[row + 3]} == alone ]] && return
      seen+="$row "
      modes=${modes//[^${_vandrel_options[row + 1]}]/}
      if [[ ${_vandrel_options[row + 3]} == chooses ]]; then
        chosen=${_vandrel_options[row + 1]}
        chose+=$chosen
      fi
      [[ $word != *=* && ${_vandrel_options[row + 2]} != - ]] && value=$row
    else
      # An unknown option, or a value given to one without: no mode takes the
      # line.
      modes=""
    fi
  done
  # The modes that take as many operands as are given.
  local allowed="" mode
  for ((i = 0; i < ${#modes}; i++)); do
    mode=${modes:i:1}
    if ((operands == 0)) || _vandrel_operand_kind "$mode" $((operands - 1)) >/dev/null; then
      allowed+=$mode
    fi
  done
  modes=$allowed
  # --batch and --repair choose R together: a mode of its own once both are
  # given; before that, and before any operand, either one offers the other.
  local offered=$modes
  if [[ $chose != *b* || $chose != *p* ]]; then
    modes=${modes//R/}
    ((operands > 0)) && offered=$modes
  fi
  # The operands are those of the first mode chosen that is still allowed,
  # else of the first chosen, else of a conversion.
  local operands_of=$chosen
  [[ -n $modes ]] && operands_of=${chosen//[^$modes]/}
  operands_of=${operands_of:0:1}
  [[ -z $operands_of ]] && operands_of=${chosen:0:1}
  operands_of=${operands_of:-c}

  local candidates=() names name place kind against
  if [[ -n $value ]]; then
    _vandrel_value "${_vandrel_options[value + 2]}" ""
  elif [[ $ended == no && $cur == --*=* ]]; then
    row=$(_vandrel_row "${cur%%=*}") &&
      _vandrel_value "${_vandrel_options[row + 2]}" "${cur%%=*}="
  elif [[ $ended == no && $cur == -* ]]; then
    local excluded=$seen
    for row in $seen; do
      for name in ${_vandrel_excludes[${_vandrel_options[row]%% *}]-}; do
        excluded+="$(_vandrel_row "$name") "
      done
    done
    for ((row = 0; row < ${#_vandrel_options[@]}; row += 4)); do
      [[ $excluded == *" $row "* ]] && continue
      place=${_vandrel_options[row + 3]}
      if [[ $place == alone ]]; then
        ((cword == 1)) || continue
      else
        [[ $place == mode && -z $chosen ]] && continue
        against=$modes
        [[ $place == chooses ]] && against=$offered
        [[ -n $against && ${_vandrel_options[row + 1]} == *[$against]* ]] || continue
      fi
      read -ra names <<<"${_vandrel_options[row]}"
      candidates+=("${names[@]}")
    done
    # After --, the operands of the mode, while it takes more.
    if [[ $modes == *$operands_of* ]] && _vandrel_operand_kind "$operands_of" $operands >/dev/null; then
      candidates+=(--)
    fi
  elif kind=$(_vandrel_operand_kind "$operands_of" $operands); then
    _vandrel_paths "$kind"
  fi
  if ((${#candidates[@]} > 0)); then
    mapfile -t COMPREPLY < <(compgen -W "${candidates[*]}" -- "$cur")
  fi
  # Readline replaces only what follows the word's last = or : where those
  # break words.
  local breaks=""
  [[ $COMP_WORDBREAKS == *=* ]] && breaks+="="
  [[ $COMP_WORDBREAKS == *:* ]] && breaks+=":"
  if [[ -n $breaks && $cur == *[$breaks]* ]]; then
    local broken=${cur%"${cur##*["$breaks"]}"}
    COMPREPLY=("${COMPREPLY[@]#"$broken"}")
  fi
}

# Without bash-completion, bash's own completion of file names.
if declare -F _init_completion >/dev/null; then
  complete -F _vandrel vandrel
else
  complete -o default -o bashdefault vandrel
fi
