# Prints, for each LINE, the candidates fish's completion offers at its end
# (without their descriptions), one a line, then a line "@@".
# Usage: fish --no-config fish_candidates.fish SCRIPT LINE...
source $argv[1]
for line in $argv[2..-1]
    complete -C $line | string replace -r '\t.*' '' | sort -u
    echo @@
end
