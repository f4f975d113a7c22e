# Prints, for each LINE, the candidates vandrel's bash completion offers at
# its end, one a line, then a line "@@", as readline puts them on the line:
# the words split where bash splits them (at spaces, and around each run of
# = and :, the word-break characters these lines use), the completion
# function called as bash calls it, folders given a trailing / (as readline
# gives it: when what it puts on the line names a folder).
# Usage: bash --norc bash_candidates.bash BASH_COMPLETION SCRIPT LINE...
source "$1"
source "$2"
shift 2
for line in "$@"; do
  COMP_LINE=$line
  COMP_POINT=${#line}
  COMP_WORDS=()
  word=""
  for ((k = 0; k < ${#line}; k++)); do
    c=${line:k:1}
    breaks=no
    [[ $c == [=:] ]] && breaks=yes
    ends_broken=no
    [[ $word == *[=:] ]] && ends_broken=yes
    if [[ -n $word && ($c == " " || $breaks != "$ends_broken") ]]; then
      COMP_WORDS+=("$word")
      word=""
    fi
    [[ $c == " " ]] || word+=$c
  done
  COMP_WORDS+=("$word")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _vandrel vandrel "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  # Readline keeps what the last word holds up to its last = or :.
  token=${line##* }
  kept=${token%"${token##*[=:]}"}
  for reply in "${COMPREPLY[@]}"; do
    [[ -d $reply ]] && reply+=/
    printf '%s\n' "$kept$reply"
  done | sort -u
  echo @@
done
