# Completion of vandrel's command line for fish. vandrel reads options only
# before its first operand (or up to --): the mode those options choose (a
# conversion, --info, --check or --batch) says which options may follow and
# what each operand is.

# The modes an option goes with: c a conversion, i --info, k --check,
# b --batch (--help, -h and --version stand alone).
function __vandrel_option_modes -a option
    switch $option
        case -q --quiet
            echo ck
        case --json
            echo ik
        case --health-only --info
            echo i
        case --check
            echo k
        case --batch
            echo b
    end
end

# Candidates for an operand of a kind: module (*.mod and mod.*, any case),
# orders (*.ini, any case), file, folder; folders come with module and
# orders, to descend into.
function __vandrel_paths -a kind
    # fish's completion of names, but for the names it makes of what follows
    # an = in the word, which are no files here.
    set -l paths
    for path in (complete -C "__fish_command_without_completions "(commandline -ct))
        test -e (string replace -r -- '^~(?=/)' ~ $path); and set -a paths $path
    end
    switch $kind
        case folder
            string match -re -- '/$' $paths
        case file
            string join \n -- $paths
        case module
            string match -rie -- '(^|/)mod\.[^/]*$|\.mod$|/$' $paths
        case orders
            string match -rie -- '\.ini$|/$' $paths
    end
end

function __vandrel_candidates
    set -l words (commandline -opc)
    # Reads the words before the current one. phase: top (the options of the
    # whole command), operands, batch_orders (the word after --batch),
    # batch_options, batch_paths (its operands), ended (after --help or
    # --version).
    set -l phase top
    set -l modes cikb
    set -l switch
    set -l seen
    set -l operands 0
    set -l value
    for word in $words[2..-1]
        if set -q value[1]
            set value
            continue
        end
        switch $phase
            case top
                switch $word
                    case --
                        set phase operands
                    case --batch
                        set phase batch_orders
                    case --help -h --version
                        set phase ended
                    case '--*' -q
                        set -a seen $word
                        set -l goes_with (__vandrel_option_modes $word)
                        set -l kept
                        for mode in c i k b
                            if string match -q "*$mode*" $modes; and string match -q "*$mode*" "$goes_with"
                                set kept "$kept$mode"
                            end
                        end
                        set modes "$kept"
                        if contains -- $word --info --check
                            set switch $word
                        end
                    case '*'
                        set phase operands
                        set operands 1
                end
            case operands
                set operands (math $operands + 1)
            case batch_orders
                set phase batch_options
            case batch_options
                switch $word
                    case --
                        set phase batch_paths
                    case --output-dir --backup --jobs --report
                        set -a seen $word
                        set value $word
                    case '--*'
                        set -a seen $word
                    case '*'
                        set phase batch_paths
                end
        end
    end

    set -l current (commandline -ct)
    if set -q value[1]
        # The current word is the value of the batch option before it.
        switch $value
            case --output-dir --backup
                __vandrel_paths folder
            case --report
                __vandrel_paths file
            case --jobs
                # From 1 up to the processors usable.
                printf '%s\tmodules at once\n' (seq 1 (nproc))
        end
    else if test $phase = top; and string match -q -- '-*' $current
        if not set -q seen[1]
            printf '%s\t%s\n' --help 'show the help' -h 'show the help' --version 'show the version'
        end
        set -l options -q 'no warnings on the error stream' --quiet 'no warnings on the error stream' \
            --json 'JSON instead of text' --health-only 'only the modules that have problems' \
            --info 'describe each module' --check 'what a conversion would change, writing nothing' \
            --batch 'convert every module of each path'
        for i in (seq 1 2 (count $options))
            set -l option $options[$i]
            contains -- $option $seen; and continue
            test $option = -q; and contains -- --quiet $seen; and continue
            test $option = --quiet; and contains -- -q $seen; and continue
            set -l goes_with (__vandrel_option_modes $option)
            string match -qr -- "[$goes_with]" $modes; and printf '%s\t%s\n' $option $options[(math $i + 1)]
        end
        # After --, the operands of a conversion, or of the mode chosen.
        if set -q switch[1]; or string match -q '*c*' $modes
            printf '%s\t%s\n' -- 'end of options'
        end
    else if test $phase = batch_options; and string match -q -- '-*' $current
        set -l excluded $seen
        contains -- --output-dir $seen; and set -a excluded --in-place --backup --no-backup
        contains -- --in-place $seen; and set -a excluded --output-dir
        if contains -- --backup $seen; or contains -- --no-backup $seen
            set -a excluded --backup --no-backup --output-dir
        end
        set -l options --output-dir 'converted copies under a folder' --in-place 'convert in place' \
            --backup 'with --in-place, each original first copied under a folder' \
            --no-backup 'with --in-place, without a copy' --jobs 'modules at once' \
            --dry-run 'check every module, write nothing but the report' \
            --report 'one JSON object per module' --all-files 'every regular file of the folders' \
            --quiet 'no warnings on the error stream'
        for i in (seq 1 2 (count $options))
            contains -- $options[$i] $excluded; or printf '%s\t%s\n' $options[$i] $options[(math $i + 1)]
        end
        printf '%s\t%s\n' -- 'end of options'
    else if test $phase = ended
        return
    else if test $phase = batch_orders
        __vandrel_paths orders
    else if contains -- $phase batch_options batch_paths; or test "$switch" = --info
        __vandrel_paths module
    else if test "$switch" = --check
        # SOURCE [OUTPUT] ORDERS: the second operand is OUTPUT or ORDERS.
        switch $operands
            case 0
                __vandrel_paths module
            case 1 2
                __vandrel_paths orders
        end
    else
        switch $operands
            case 0
                __vandrel_paths module
            case 1
                __vandrel_paths file
            case 2
                __vandrel_paths orders
        end
    end
end

complete -c vandrel -f -a '(__vandrel_candidates)'
