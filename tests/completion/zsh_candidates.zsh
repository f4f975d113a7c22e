# Prints, for each LINE, the candidates zsh's completion system offers at
# its end, one a line, then a line "@@": an interactive zsh in a
# pseudo-terminal has each line typed and completed, and compadd records
# what it adds (zsh_capture.zsh). Folders get a trailing /.
# Usage: zsh -f zsh_candidates.zsh COMPLETIONS_DIR LINE...
zmodload zsh/zpty || exit 2
completions=$1
shift
capture=$(mktemp)
zpty completing zsh -f -i
zpty -w completing "PS1= RPROMPT=; fpath=(${(q)completions} \$fpath)"
zpty -w completing "autoload -U compinit; compinit -u -D"
zpty -w completing "capture=${(q)capture}; source ${(q)${0:A:h}}/zsh_capture.zsh"
zpty -w completing "print @@ready@@"
zpty -r -m completing output '*@@ready@@*' || exit 2
for line in "$@"; do
  : >$capture
  zpty -w -n completing "$line"$'\t'
  zpty -r -m completing output '*@@completed@@*' || exit 2
  sort -u $capture
  print -r -- @@
done
zpty -d completing
rm -f $capture
