// The help text, kept beside the manual page's wording; the exit statuses
// read the same here, in the README and in the manual page.
#include "cli/help_text.h"

namespace vandrel {

// Builds the usage wording in two layers: synopsis gives the call line of one mode, and help_text
// joins those lines with one long literal holding the rest of the help. Since help_text takes its
// lines from synopsis, a mode's line changed here changes in the full help as well. The returned
// views point at string literals, which live as long as the program, so a caller may keep them.
std::string_view synopsis(CommandLine::Mode mode) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a mode added without a line here. The cases that return nothing of their own leave the switch
  // for the return below it.
  switch (mode) {
    case CommandLine::Mode::Info:
      return "vandrel --info [--json] [--health-only] [--all-files] [--jobs N] MODULE...";
    case CommandLine::Mode::Check:
      // The optional operand stands in the middle: with two operands the second is ORDERS, with
      // three the second is OUTPUT and the third ORDERS.
      return "vandrel --check [--json] [-q|--quiet] SOURCE [OUTPUT] ORDERS";
    case CommandLine::Mode::Batch:
      // Adjacent literals are joined with nothing between them, so each piece but the last ends in
      // a space: "--in-place " and "--no-backup" give "--in-place --no-backup". The parentheses
      // group three choices of which one must be given, while square brackets mark what may be
      // left out.
      return "vandrel --batch ORDERS (--output-dir DIR | --in-place --backup DIR | --in-place "
             "--no-backup) [--jobs N] [--dry-run] [--again] [--list-beside] [--report FILE] "
             "[--all-files] [-q|--quiet] [--] PATH...";
    case CommandLine::Mode::BatchRepair:
      // Differs from the plain batch line in its operands and options: no ORDERS and no
      // --list-beside, as a repair uses no list, but --only and --also to choose the kinds. The
      // choice of where the results go is the same, so an edit to it belongs in both lines.
      return "vandrel --batch --repair (--output-dir DIR | --in-place --backup DIR | --in-place "
             "--no-backup) [--only KIND,...] [--also KIND,...] [--jobs N] [--dry-run] [--again] "
             "[--report FILE] [--all-files] [-q|--quiet] [--] PATH...";
    case CommandLine::Mode::Repair:
      // Unlike the batch repair, this line offers --json and --receipt; in a batch each receipt is
      // part of the module's report line instead.
      return "vandrel --repair [--json] [--receipt FILE] [--only KIND,...] [--also KIND,...] "
             "SOURCE "
             "OUTPUT";
    case CommandLine::Mode::Undo:
      // Without OUTPUT the restored source goes to FILE itself.
      return "vandrel --undo RECEIPT FILE [OUTPUT]";
    case CommandLine::Mode::Convert:
    case CommandLine::Mode::Help:
    case CommandLine::Mode::Version:
      // Help and Version share the conversion's line by leaving the switch here together with
      // Convert.
      break;
  }
  // Also the answer for a mode value that no case names, so the function returns a usable line
  // whatever it is given.
  return "vandrel [-q|--quiet] [--] SOURCE OUTPUT ORDERS";
}

std::string help_text() {
  // Each view is turned into a std::string because operator+ does not join a literal and a
  // string_view. "Usage: " and "  or:  " are both seven characters wide, so the calls line up in
  // one column. The --restore line is spelled out here because synopsis has no case for it. The
  // raw literal opens directly with the --help line, as the "\n" before it has already ended the
  // --undo line; inside it line breaks and quotes stand as typed, and the text must not contain a
  // closing parenthesis followed by a double quote, which would end it. Limits such as 500..50000
  // are plain text, so a changed limit needs an edit here too.
  return "Usage: " + std::string(synopsis(CommandLine::Mode::Convert)) +
         "\n  or:  " + std::string(synopsis(CommandLine::Mode::Info)) +
         "\n  or:  " + std::string(synopsis(CommandLine::Mode::Check)) +
         "\n  or:  " + std::string(synopsis(CommandLine::Mode::Batch)) + "\n" +
         "  or:  vandrel --batch --restore BACKUP_DIR\n" +
         "  or:  " + std::string(synopsis(CommandLine::Mode::Repair)) + "\n" +
         "  or:  " + std::string(synopsis(CommandLine::Mode::BatchRepair)) + "\n" +
         "  or:  " + std::string(synopsis(CommandLine::Mode::Undo)) + "\n" +
         R"(  or:  vandrel --help | -h
  or:  vandrel --version
Retune the note periods and remap the channels of a tracker module (15 or 31
instruments, 1 to 32 channels), copying every other byte unchanged; or
repair it where the music stays as libopenmpt plays it.

  SOURCE    the module to convert; - reads standard input (up to 64 MiB)
  OUTPUT    where to write the result; may be SOURCE itself; - writes it to
            standard output (never a terminal), and the run's lines then go
            to standard error
  ORDERS    the conversion orders list, looked up as the current directory,
            a separator and ORDERS as given (even when ORDERS starts with /)

Options:
  --info       describe each MODULE (a folder: the modules below it): layout,
               song, instruments, the notes each sample plays, and its health
               problems; writes nothing
  --check      everything a conversion of SOURCE by ORDERS does, in memory,
               then a report of what it would change; with OUTPUT, also
               whether OUTPUT could be written; writes nothing
  --json       with --info or --check: JSON instead of text (--info: one
               object per module, a line each); with --repair: the receipt on
               standard output, the run's lines on standard error
  --health-only
               with --info: only the modules that have problems, by their
               health lines, and files that cannot be described
  --batch      convert every module of each PATH by ORDERS (see below); with
               --repair, repair each one
  --repair     repair SOURCE into OUTPUT (may be SOURCE), each repair and each
               one left undone told on standard error (see below)
  --receipt FILE
               with --repair: write the receipt of every change to FILE
  --only KIND,...
               with --repair: look at these kinds of repair alone
  --also KIND,...
               with --repair: also make these kinds where they are not made
               by default
  --undo       put back the source of a repair, byte for byte, from its
               output FILE and the receipt RECEIPT (to OUTPUT, or to FILE)
  -q, --quiet  no warnings on the error stream, nor the run's lines when
               OUTPUT is standard output (errors are still shown)
  -h, --help   show this help and exit
  --version    show the version and exit
  --           end of options, which may come anywhere before it (for a
               SOURCE whose name starts with -)

A batch converts each PATH: a module, or a folder with the *.mod and mod.*
files below it (links not followed). ORDERS is looked up as in every mode,
read and checked once before any module is touched. A journal
lets the same command take up a stopped run; the summary and the exit status
tell what became of each module.
  --output-dir DIR         converted copies under DIR, mirroring each PATH
  --in-place --backup DIR  in place, each original first copied under DIR
  --in-place --no-backup   in place, without a copy
  --jobs N                 modules at once (default: one per processor, in
                           place four per processor)
  --dry-run                check every module, write nothing but the report
  --again                  convert again what earlier runs converted
  --list-beside            a module with NAME.ini beside it by that list
  --report FILE            one JSON object per module, a line each
  --all-files              every regular file of the folders, not only names
  --restore BACKUP_DIR     put back every original a run kept there

A batch repair (--batch --repair) repairs each module of each PATH as
--repair repairs it alone, with the same journal, summary and report and the
batch's options but --list-beside; a module with nothing to repair is copied
(in place: left as it is), and each module's receipt, for --undo, is the
"receipt" of its report line.

A repair makes these kinds by default, wherever the music stays as
libopenmpt plays the file: truncated_sample_data, loop_past_end,
restart_past_song_end and mods_grave; these only with --also:
off_table_notes, trailing_data, unplayed_patterns and duplicate_patterns.
notes_on_empty_sample, sample_number_above_instruments and
period_outside_amiga_range are told, never changed. --also KIND also makes
a repair that changes what libopenmpt plays, saying what sounds different.

The orders list has two sections, each with an "active" key:
  [SRCONV]  active=1 retunes periods: min_per (20..108), max_per (907..4095),
            base_freq (8000..9000), and 1..31 = the rate (500..50000) at
            which that sample was recorded; method=periods (the default)
            scales periods exactly, method=notes moves notes by table notes
            and sets each sample's finetune; a note that names no sample is
            retuned by the sample last named before it as stored with
            sample_order=storage (the default), or with sample_order=song by
            the one the song plays it with
  [CHCONV]  active=1 remaps channels: C = S makes output channel C take
            source channel S (both from 1)

Exit status:
  0  the output was written
  1  the command line cannot be used: a wrong number of operands or an
     unknown option
  2  the source cannot be opened: it does not exist, cannot be read or is a
     directory
  3  system error: no memory, a source that cannot be read whole or that
     changes while it is read, or a pipe or device source longer than
     64 MiB
  4  the conversion orders list (with --undo, the receipt) cannot be opened
  5  the conversion orders list is incomplete, holds an invalid value or is
     a module; with --undo, the receipt is none or the file is not its
     output
  6  the output cannot be created or written, or standard output cannot
     be written (in every mode); an existing file is kept
  7  the source is not a module this tool converts: another format, a
     packed module, too short for its header or its patterns, or no tag
     and no 15-instrument header

Progress goes to standard output (to standard error when OUTPUT is standard
output); reasons and warnings to standard error. See vandrel(1) for the
whole orders list syntax.
)";
}

}  // namespace vandrel
