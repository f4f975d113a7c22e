# Completion of vandrel's command line for bash, with bash-completion.
# vandrel reads options only before its first operand (or up to --): the
# mode those options choose (a conversion, --info, --check or --batch) says
# which options may follow and what each operand is.

# The modes each top-level option goes with: c a conversion, i --info,
# k --check, b --batch (--help, -h and --version stand alone).
declare -gA _vandrel_option_modes=([-q]=ck [--quiet]=ck [--json]=ik [--health-only]=i
  [--info]=i [--check]=k [--batch]=b)

# Whether `option` goes with one of `modes`.
_vandrel_goes_with() {
  local with=${_vandrel_option_modes[$1]-}
  [[ -n $with && $2 == *[$with]* ]]
}

# The batch options that `option` rules out once it is given (itself too).
_vandrel_batch_excludes() {
  case $1 in
    --output-dir) echo --output-dir --in-place --backup --no-backup ;;
    --in-place) echo --in-place --output-dir ;;
    --backup | --no-backup) echo --backup --no-backup --output-dir ;;
    *) echo "$1" ;;
  esac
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

_vandrel() {
  local cur prev words cword
  # Names with = or : stay whole words, so operands are counted right.
  _init_completion -n =: || return

  # Reads the words before the current one. phase: top (the options of the
  # whole command), operands, batch_orders (the word after --batch),
  # batch_options, batch_paths (its operands), ended (after --help or
  # --version).
  local phase=top modes=cikb switch="" seen=" " word operands=0 i=1
  while ((i < cword)); do
    word=${words[i]}
    case $phase in
      top)
        case $word in
          --) phase=operands ;;
          --batch) phase=batch_orders ;;
          --help | -h | --version) phase=ended ;;
          --* | -q)
            seen+="$word "
            local mode modes_kept=""
            for mode in c i k b; do
              [[ $modes == *$mode* ]] && _vandrel_goes_with "$word" $mode && modes_kept+=$mode
            done
            modes=$modes_kept
            [[ $word == --info || $word == --check ]] && switch=$word
            ;;
          *)
            phase=operands
            operands=1
            ;;
        esac
        ;;
      operands) ((operands++)) ;;
      batch_orders) phase=batch_options ;;
      batch_options)
        case $word in
          --) phase=batch_paths ;;
          --output-dir | --backup | --jobs | --report)
            seen+="$word "
            ((i++))
            ;;
          --*) seen+="$word " ;;
          *) phase=batch_paths ;;
        esac
        ;;
    esac
    ((i++))
  done

  local candidates=() option
  if ((i > cword)); then
    # The current word is the value of the batch option before it.
    case $prev in
      --output-dir | --backup) _vandrel_paths folder ;;
      --report) _vandrel_paths file ;;
      --jobs)
        # From 1 up to the processors usable.
        compopt -o nosort
        mapfile -t COMPREPLY < <(compgen -W "$(seq 1 "$(nproc)")" -- "$cur")
        ;;
    esac
  elif [[ $phase == top && $cur == -* ]]; then
    if [[ $seen == " " ]]; then
      candidates+=(--help -h --version)
    fi
    for option in -q --quiet --json --health-only --info --check --batch; do
      [[ $seen == *" $option "* ]] && continue
      [[ $option == -q && $seen == *" --quiet "* ]] && continue
      [[ $option == --quiet && $seen == *" -q "* ]] && continue
      _vandrel_goes_with "$option" "$modes" && candidates+=("$option")
    done
    # After --, the operands of a conversion, or of the mode chosen.
    if [[ -n $switch || $modes == *c* ]]; then
      candidates+=(--)
    fi
  elif [[ $phase == batch_options && $cur == -* ]]; then
    local excluded=" "
    for option in $seen; do
      excluded+="$(_vandrel_batch_excludes "$option") "
    done
    for option in --output-dir --in-place --backup --no-backup --jobs --dry-run --report \
      --all-files --quiet; do
      [[ $excluded == *" $option "* ]] || candidates+=("$option")
    done
    candidates+=(--)
  elif [[ $phase == ended ]]; then
    return
  elif [[ $phase == batch_orders ]]; then
    _vandrel_paths orders
  elif [[ $phase == batch_options || $phase == batch_paths || $switch == --info ]]; then
    _vandrel_paths module
  elif [[ $switch == --check ]]; then
    # SOURCE [OUTPUT] ORDERS: the second operand is OUTPUT or ORDERS.
    case $operands in
      0) _vandrel_paths module ;;
      1 | 2) _vandrel_paths orders ;;
    esac
  else
    case $operands in
      0) _vandrel_paths module ;;
      1) _vandrel_paths file ;;
      2) _vandrel_paths orders ;;
    esac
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
