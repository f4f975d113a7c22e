# Completion of vandrel's command line for fish. vandrel reads options
# anywhere before -- (before, between or after the operands): the modes the
# options given still allow (a conversion, --info, --check, --batch,
# --batch --restore, --repair, --batch --repair, --undo) say which options
# may follow, and the mode chosen says what each operand is.

# Every option, a row each: its names (the first stands for all), the modes
# it goes with (c a conversion, i --info, k --check, b --batch, r --batch
# --restore, p --repair, u --undo, R --batch --repair, which --batch and
# --repair choose together), its value (folder, file, number, kinds; - for
# none), where it is
# offered (alone: only as the first word, and nothing follows it; chooses:
# it chooses the modes it goes with; top: before a mode is chosen too;
# mode: once a mode is chosen), and what it does; the fields of a row are
# separated by tabs.
function __vandrel_option_rows
    printf '%s\t%s\t%s\t%s\t%s\n' \
        '--help -h' - - alone 'show the help' \
        --version - - alone 'show the version' \
        --info i - chooses 'describe each module' \
        --check k - chooses 'what a conversion would change, writing nothing' \
        --batch brR - chooses 'convert every module of each path' \
        --repair pR - chooses 'repair a module, the music unchanged' \
        --undo u - chooses 'put back the source of a repair' \
        '--quiet -q' ckbR - top 'no warnings on the error stream' \
        --json ikp - top 'JSON instead of text' \
        --health-only i - top 'only the modules that have problems' \
        --all-files ibR - top 'every regular file of the folders' \
        --jobs ibR number top 'modules at once' \
        --restore r folder top 'put back every original a run kept in a folder' \
        --output-dir bR folder mode 'converted copies under a folder' \
        --in-place bR - mode 'convert in place' \
        --backup bR folder mode 'with --in-place, each original first copied under a folder' \
        --no-backup bR - mode 'with --in-place, without a copy' \
        --dry-run bR - mode 'check every module, write nothing but the report' \
        --again bR - mode 'convert again what earlier runs converted' \
        --list-beside b - mode 'a module with NAME.ini beside it by that list' \
        --report bR file mode 'one JSON object per module' \
        --receipt p file top 'the receipt of every change' \
        --only pR kinds top 'look at these kinds of repair alone' \
        --also pR kinds top 'also make these kinds'
end

# The operands of each mode, in order; the last one marked ... as many times
# as they are given (--check: SOURCE [OUTPUT] ORDERS, so the second is OUTPUT
# or ORDERS).
function __vandrel_mode_operands -a mode
    switch $mode
        case c
            echo module file orders
        case i
            echo module...
        case k
            echo module orders orders
        case b
            echo orders module...
        case p
            echo module file
        case u
            echo file module file
        case R
            echo module...
    end
end

# The batch options that an option rules out once it is given.
function __vandrel_excludes -a option
    switch $option
        case --output-dir
            echo --in-place --backup --no-backup
        case --in-place
            echo --output-dir
        case --backup
            echo --no-backup --output-dir
        case --no-backup
            echo --backup --output-dir
    end
end

# The row of the option named `name`; fails for an unknown option.
function __vandrel_row -a name
    for row in (__vandrel_option_rows)
        if contains -- $name (string split ' ' -- (string split -f1 \t -- $row))
            echo $row
            return 0
        end
    end
    return 1
end

# Field `field` (1 names, 2 modes, 3 value, 4 where, 5 what) of `row`.
function __vandrel_field -a row field
    string split -f$field \t -- $row
end

# The kind of operand `index` (from 0) of `mode`; fails when the mode takes
# no more operands.
function __vandrel_operand_kind -a mode index
    set -l kinds (string split -n ' ' -- (__vandrel_mode_operands $mode))
    if test $index -lt (count $kinds)
        string replace -- ... '' $kinds[(math $index + 1)]
    else if string match -q -- '*...' "$kinds[-1]"
        string replace -- ... '' $kinds[-1]
    else
        return 1
    end
    return 0
end

# Candidates for an operand or a value of a kind: module (*.mod and mod.*,
# any case), orders (*.ini, any case), file, folder, number; folders come
# with module and orders, to descend into. `token` is what is typed of it,
# `prefix` what comes before it in the word (the option and its =, or "").
function __vandrel_paths -a kind token prefix
    if test $kind = number
        # From 1 up to the processors usable.
        printf '%s\tmodules at once\n' $prefix(seq 1 (nproc))
        return
    end
    if test $kind = kinds
        # The kinds of repair, the last of a comma-separated list.
        set -l done ''
        string match -qr -- ',' $token; and set done (string match -r -- '^.*,' $token)
        printf '%s\tkind of repair\n' $prefix$done(string split ' ' -- 'truncated_sample_data loop_past_end restart_past_song_end mods_grave off_table_notes trailing_data unplayed_patterns duplicate_patterns')
        return
    end
    # fish's completion of names, but for the names it makes of what follows
    # an = in the word, which are no files here.
    set -l paths
    for path in (complete -C "__fish_command_without_completions $token")
        test -e (string replace -r -- '^~(?=/)' ~ $path); and set -a paths $path
    end
    switch $kind
        case folder
            set paths (string match -re -- '/$' $paths)
        case module
            set paths (string match -rie -- '(^|/)mod\.[^/]*$|\.mod$|/$' $paths)
        case orders
            set paths (string match -rie -- '\.ini$|/$' $paths)
    end
    set -q paths[1]; and string join \n -- $prefix$paths
end

function __vandrel_candidates
    set -l words (commandline -opc)
    # Reads the words before the current one: the modes still allowed, the
    # rows of the options given, the modes an option chose (the last, and
    # all of them), the operands, whether -- ended the options, and the row
    # whose value comes next.
    set -l modes cikbrpuR
    set -l chosen ''
    set -l chose ''
    set -l seen
    set -l ended
    set -l value
    set -l operands 0
    for word in $words[2..-1]
        if set -q value[1]
            set value
        else if set -q ended[1]; or not string match -qr -- '^(--.*|-h|-q)$' $word
            set operands (math $operands + 1)
        else if test $word = --
            set ended yes
        else
            set -l row (__vandrel_row (string split -m1 -f1 = -- $word))
            set -l takes (__vandrel_field "$row" 3)
            # An option given a value it does not take is unknown.
            string match -q -- '*=*' $word; and test "$takes" = -; and set row
            if not set -q row[1]
                # An unknown option: no mode takes the line.
                set modes ''
                continue
            end
            test (__vandrel_field $row 4) = alone; and return
            set -a seen $row
            set -l goes_with (__vandrel_field $row 2)
            set modes (string replace -ra -- "[^$goes_with]" '' $modes)
            if test (__vandrel_field $row 4) = chooses
                set chosen $goes_with
                set chose $chose$goes_with
            end
            if not string match -q -- '*=*' $word; and test $takes != -
                set value $row
            end
        end
    end
    # The modes that take as many operands as are given.
    set -l allowed ''
    for mode in (string split -n '' -- $modes)
        if test $operands -eq 0; or __vandrel_operand_kind $mode (math $operands - 1) >/dev/null
            set allowed $allowed$mode
        end
    end
    set modes $allowed
    # --batch and --repair choose R together: a mode of its own once both
    # are given; before that, and before any operand, either one offers the
    # other.
    set -l offered $modes
    if not string match -q -- '*b*' $chose; or not string match -q -- '*p*' $chose
        set modes (string replace -a -- R '' $modes)
        test $operands -gt 0; and set offered $modes
    end
    # The operands are those of the first mode chosen that is still allowed,
    # else of the first chosen, else of a conversion.
    set -l operands_of $chosen
    test -n "$modes"; and set operands_of (string replace -ra -- "[^$modes]" '' $chosen)
    test -n "$operands_of"; or set operands_of $chosen
    test -n "$operands_of"; or set operands_of c
    set operands_of (string sub -l 1 -- $operands_of)

    set -l current (commandline -ct)
    if set -q value[1]
        __vandrel_paths (__vandrel_field $value 3) "$current" ''
    else if not set -q ended[1]; and string match -q -- '--*=*' "$current"
        set -l name (string split -m1 -f1 = -- $current)
        set -l row (__vandrel_row $name); or return
        set -l kind (__vandrel_field $row 3)
        test $kind != -; and __vandrel_paths $kind (string split -m1 -f2 = -- $current) $name=
    else if not set -q ended[1]; and string match -q -- '-*' "$current"
        set -l excluded $seen
        for row in $seen
            set -l first (string split -f1 ' ' -- (__vandrel_field $row 1))
            for name in (string split -n ' ' -- (__vandrel_excludes $first))
                set -a excluded (__vandrel_row $name)
            end
        end
        for row in (__vandrel_option_rows)
            contains -- $row $excluded; and continue
            set -l place (__vandrel_field $row 4)
            if test $place = alone
                test (count $words) -eq 1; or continue
            else
                test $place = mode -a -z "$chosen"; and continue
                set -l against $modes
                test $place = chooses; and set against $offered
                test -n "$against"; and string match -qr -- "[$against]" (__vandrel_field $row 2); or continue
            end
            for name in (string split ' ' -- (__vandrel_field $row 1))
                printf '%s\t%s\n' $name (__vandrel_field $row 5)
            end
        end
        # After --, the operands of the mode, while it takes more.
        if string match -q -- "*$operands_of*" $modes
            and __vandrel_operand_kind $operands_of $operands >/dev/null
            printf '%s\t%s\n' -- 'end of options'
        end
    else if set -l kind (__vandrel_operand_kind $operands_of $operands)
        __vandrel_paths $kind "$current" ''
    end
end

complete -c vandrel -f -a '(__vandrel_candidates)'
