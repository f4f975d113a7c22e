// The help text, kept beside the manual page's wording.
#include "cli/help_text.h"

namespace vandrel {

std::string_view help_text() {
  return R"(Usage: vandrel [--quiet] [--] SOURCE OUTPUT ORDERS
  or:  vandrel --info [--json] [--health-only] MODULE...
  or:  vandrel --check [--json] [--quiet] SOURCE ORDERS
  or:  vandrel --help | -h
  or:  vandrel --version
Retune the note periods and remap the channels of a tracker module (15 or 31
instruments, 1 to 32 channels), copying every other byte unchanged.

  SOURCE    the module to convert
  OUTPUT    where to write the result; may be SOURCE itself
  ORDERS    the conversion orders list, looked up as the current directory,
            a separator and ORDERS as given (even when ORDERS starts with /)

Options:
  --info      describe each MODULE: layout, song, instruments, the notes each
              sample plays, and its health problems; writes nothing
  --check     everything a conversion of SOURCE by ORDERS does, in memory,
              then a report of what it would change; writes nothing
  --json      with --info or --check: one JSON document instead of text
  --health-only
              with --info: only the modules that have problems, and files
              that cannot be described
  --quiet     no warnings on the error stream (errors are still shown)
  --help, -h  show this help and exit
  --version   show the version and exit
  --          end of options (for a SOURCE whose name starts with --)

The orders list has two sections, each with an "active" key:
  [SRCONV]  active=1 retunes periods: min_per (20..108), max_per (907..4095),
            base_freq (8000..9000), and 1..31 = the rate (500..50000) at
            which that sample was recorded; method=periods (the default)
            scales periods exactly, method=notes moves notes by table notes
            and sets each sample's finetune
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
