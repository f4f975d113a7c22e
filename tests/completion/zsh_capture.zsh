# Sourced by zsh_candidates.zsh in the zsh that completes: compadd writes
# each match it adds to the file $capture, and Tab completes, says
# @@completed@@ on the terminal and empties the line for the next one.
zmodload zsh/zutil
compadd() {
  # Calls that only collect matches into arrays are passed on as they are.
  if [[ ${(j: :)@[1,(i)--]} == *-[OAD]* ]]; then
    builtin compadd "$@"
    return
  fi
  local -a hits shown_prefix path_prefix
  builtin compadd -A hits "$@"
  zparseopts -E P:=shown_prefix p:=path_prefix
  # A folder is named by what follows the ignored prefix (the option and its
  # = in --output-dir=DIR).
  local hit file
  for hit in $hits; do
    file=${(Q):-${shown_prefix[2]}${path_prefix[2]}$hit}
    [[ -d $file && $file != */ ]] && file+=/
    print -r -- ${(Q)IPREFIX}$file >>$capture
  done
  builtin compadd "$@"
}
complete-and-clear() {
  zle complete-word
  print -r -- @@completed@@
  BUFFER=
}
zle -N complete-and-clear
bindkey '^I' complete-and-clear
