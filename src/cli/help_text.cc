// The help text, kept beside the manual page's wording.
#include "cli/help_text.h"

namespace vandrel {

std::string_view help_text() {
  return R"(Usage: vandrel [--quiet] [--] SOURCE OUTPUT ORDERS
  or:  vandrel --info [--json] MODULE...
  or:  vandrel --check [--json] [--quiet] SOURCE ORDERS
  or:  vandrel --batch ORDERS (--output-dir DIR | --in-place --backup DIR |
                               --in-place --no-backup) [BATCH OPTION]... PATH...
  or:  vandrel --help | -h
  or:  vandrel --version
Retune the note periods and remap the channels of a tracker module (15 or 31
instruments, 4 to 32 channels), copying every other byte unchanged.

  SOURCE    the module to convert
  OUTPUT    where to write the result; may be SOURCE itself
  ORDERS    the conversion orders list, looked up as the current directory,
            a separator and ORDERS as given (even when ORDERS starts with /)

Options:
  --info      describe each MODULE (a folder: the modules below it): layout,
              song, instruments, the notes each sample plays; writes nothing
  --check     everything a conversion of SOURCE by ORDERS does, in memory,
              then a report of what it would change; writes nothing
  --json      with --info or --check: one JSON document instead of text
              (--info: one object per module, a line each)
  --batch     convert every module of each PATH by ORDERS (see below)
  --quiet     no warnings on the error stream (errors are still shown)
  --help, -h  show this help and exit
  --version   show the version and exit
  --          end of options (for a SOURCE whose name starts with --)

A batch converts each PATH: a module, or a folder with the *.mod and mod.*
files below it (links not followed). ORDERS is a path from the current
directory, read and checked once before any module is touched. A journal
lets the same command take up a stopped run; the summary and the exit status
tell what became of each module.
  --output-dir DIR         converted copies under DIR, mirroring each PATH
  --in-place --backup DIR  in place, each original first copied under DIR
  --in-place --no-backup   in place, without a copy
  --jobs N                 modules at once (default: one per processor, in
                           place four)
  --dry-run                check every module, write nothing but the report
  --report FILE            one JSON object per module, a line each
  --all-files              every regular file of the folders, not only names

The orders list has two sections, each with an "active" key:
  [SRCONV]  active=1 retunes periods: min_per (20..108), max_per (907..4095),
            base_freq (8000..9000), and 1..31 = the rate (500..50000) at
            which that sample was recorded
  [CHCONV]  active=1 remaps channels: C = S makes output channel C take
            source channel S (both from 1)

Exit status:
  0  the output was written
  1  invalid parameter count or unknown option
  2  the source cannot be opened
  3  system error: no usable size, no memory, or a short read
  4  the conversion orders list cannot be opened
  5  the conversion orders list is incomplete or holds an invalid value
  6  the output cannot be created or written (an existing file is kept)
  7  the source is not a module this tool converts

Progress goes to standard output; reasons and warnings to standard error.
See vandrel(1) for the whole orders list syntax.
)";
}

}  // namespace vandrel
