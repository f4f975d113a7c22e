// Vandrel: converts tracker modules of the four-byte-cell family (15 or 31
// instruments, 64-row patterns): retunes note periods and remaps channels
// by a conversion orders list, copying every other byte unchanged.
//
// This is the library's whole public interface. Every call works on bytes
// in memory, touches no file, is safe to call from several threads at once
// on different data, and reports failure through a Status value, never by
// throwing (running out of memory is a Status too).
#ifndef VANDREL_VANDREL_H_
#define VANDREL_VANDREL_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "vandrel/version.h"

namespace vandrel {

// The library's version as "MAJOR.MINOR.PATCH"; VANDREL_VERSION is the
// same at compile time.
std::string_view version();

// How a call ended.
enum class Status {
  kOk,
  // The bytes are not a module the library converts: too short for its
  // header or its patterns, or no format tag and no 15-instrument header.
  kModuleInvalid,
  // The orders list is incomplete or holds a value out of range.
  kOrdersInvalid,
  // No memory could be had for the module or the work on it.
  kNoMemory,
  // The options name what the call does not know: for repair(), a kind of
  // repair that is none, or one never made among the kinds `also` names.
  kOptionsInvalid,
};

// The exit status that the vandrel command ends with when a conversion
// (or a repair, or an undo) ends in `status` (0 for kOk), for callers that
// show it as the command would.
int command_exit_status(Status status);

// One warning of a conversion.
struct Warning {
  // What it is about.
  enum class Subject {
    kModule,  // the module: how it lies in the file, its clamped notes, how players play it
    kList,    // the orders list, whatever module it is applied to
  };
  Subject subject = Subject::kModule;
  // Its kind, one word to sort warnings by: "in_container",
  // "hidden_patterns", "clamped_notes", "periods_between_notes",
  // "whole_semitones_only", "flat_at_b3", "b0_as_c1", "disputed_notes",
  // "sample_order", "unchanged_copy", "carried_damage",
  // "global_effects_reordered", "tracker_changed" (the module's and the
  // output's); "list_line", "list_notes_not_shown", "remap_fates"
  // (the list's). The name lives as long as the program.
  std::string_view kind;
  // What the command prints after "vandrel: warning: ", escaped as
  // Conversion::reason is.
  std::string text;

  bool operator==(const Warning&) const = default;
};

// The outcome of convert().
struct Conversion {
  Status status = Status::kOk;
  // What the command prints on standard output for the same module and
  // list, byte for byte, the raw bytes of the format tag included.
  std::string console;
  // Why it failed, in words (what the command prints after "vandrel: ");
  // empty when status is kOk. Like the command, it shows each byte of a
  // name or of the list outside printable ASCII as \xNN and a backslash as
  // \\, so it is printable ASCII whatever the input.
  std::string reason;
  // Each warning, in the order the command prints them.
  std::vector<Warning> warnings;
  // The converted module, of the source's length; empty unless kOk.
  std::vector<std::uint8_t> output;
  // The JSON object that `vandrel --check --json` prints for this module
  // and list; its console stops before the write step. Empty only when no
  // memory could be had for it.
  std::string check_json;
};

// Converts `module` by the conversion orders list whose text is
// `orders_text`, exactly as a run of the command would that reads the same
// bytes from files, and keeps the result in memory. `orders_name` names
// the list in warnings and reasons ("NAME:LINE: ..."), as the command names
// the list file it was given.
Conversion convert(std::span<const std::uint8_t> module, std::string_view orders_text,
                   std::string_view orders_name);

// The outcome of inspect().
struct Inspection {
  Status status = Status::kOk;
  // Why the module could not be described; empty when status is kOk.
  std::string reason;
  // One object (a line) of what `vandrel --info --json` prints: the title,
  // layout, song, sample table, warnings and health problems, or an `error`
  // member for a refused module.
  std::string json;
};

// Describes `module`, called `name` in the description, without changing
// it: what `vandrel --info` reads from a file of these bytes.
Inspection inspect(std::span<const std::uint8_t> module, std::string_view name);

// One note cell of a pattern, decoded as trackers show it.
struct Cell {
  std::int32_t period = 0;  // 0..4095; 0 starts no note
  // The period's note on the period table of finetune 0, "C-0" (period
  // 1712) to "B-4" (56), C-1..B-3 (856..113) being the classic three
  // octaves: the entry nearest to the period, a period halfway between two
  // entries taking the higher note, as module players (libopenmpt among
  // them) read a period when they load a module. Empty for period 0 and for
  // periods nearer to the octaves beyond (above 1762, below 55).
  std::string note;
  std::int32_t sample = 0;     // 0..255 as stored; 0 names no sample
  std::int32_t effect = 0;     // the effect command, 0..15
  std::int32_t parameter = 0;  // its parameter, 0..255
  // The cell's four bytes differ between the source and the converted
  // module at this place.
  bool changed = false;
  // In the source: retuning clamps this note at a limit. In the converted
  // module: the cell holds a note that retuning clamped.
  bool clamped = false;
};

// A note of the source that retuning clamped at min_per or max_per.
struct ClampedNote {
  int row = 0;               // 0..63
  int channel = 0;           // of the source, counted from 1
  int sample = 0;            // the sample it plays: named there or earlier in its channel
  std::int32_t period = 0;   // before retuning
  std::int32_t retuned = 0;  // what retuning gave before the limits
  // The period written instead, as the output holds it: the limit, or with
  // method=notes the nearest table note within it.
  std::int32_t written = 0;
};

// The outcome of compare_pattern().
struct PatternComparison {
  Status status = Status::kOk;
  // Why the module or the list was refused, as in Conversion; empty when
  // status is kOk. Every member below is meaningful only when kOk.
  std::string reason;
  int patterns = 0;  // the patterns the module stores, numbered from 0
  int channels = 0;
  // Output channel c + 1 holds what source channel source_channel[c] held
  // (both counted from 1): c + 1 itself unless the list remaps channels.
  std::vector<int> source_channel;
  // The pattern's 64 rows of `channels` cells each, row 0 first and each
  // row channel 1 first: as loaded, and as converted. Empty when the module
  // stores no pattern of that number.
  std::vector<Cell> source, converted;
  // The pattern's clamped notes, in the order the rows store them.
  std::vector<ClampedNote> clamped;
  // For every stored pattern, by number: how many of its cells changed,
  // and how many of its notes were clamped.
  std::vector<std::uint32_t> changed_cells, clamped_notes;
};

// Converts `module` by the orders list `orders_text`, called `orders_name`,
// as convert() does, and gives stored pattern number `pattern` of the
// module before and after, cell by cell. Summed over the patterns,
// changed_cells is the check report's count of changed cells and
// clamped_notes its count of clamped notes.
PatternComparison compare_pattern(std::span<const std::uint8_t> module,
                                  std::string_view orders_text, std::string_view orders_name,
                                  int pattern);

// The outcome of sample_data().
struct SampleData {
  Status status = Status::kOk;
  std::string reason;  // why the module was refused; empty when kOk
  // samples[n - 1]: the bytes of instrument record n's sample (signed
  // 8-bit values), which lie in the `module` given to sample_data(); as
  // long as the record says, or shorter where the module ends early.
  std::vector<std::span<const std::uint8_t>> samples;
};

// Finds each instrument's sample data in `module`: the records' lengths in
// turn, from the end of the pattern data on.
SampleData sample_data(std::span<const std::uint8_t> module);

// What repair() is asked to do. Kinds are named as `vandrel --repair`
// names them: a health problem's kind ("loop_past_end", ...) or
// "mods_grave".
struct RepairOptions {
  // The kinds to look at; empty: every kind.
  std::vector<std::string> only;
  // Kinds to make also where a repair does not make them by default: the
  // kinds made only when asked for, and repairs that change what libopenmpt
  // plays. They are looked at whatever `only` says.
  std::vector<std::string> also;
};

// The outcome of repair().
struct Repair {
  Status status = Status::kOk;
  // What the command prints on standard output for the same module, byte
  // for byte, without --json.
  std::string console;
  // Why it failed, escaped as Conversion::reason is; empty when kOk.
  std::string reason;
  // What the command prints on the error stream after "vandrel: ", a line
  // each, escaped as the reason is: "repair: KIND: PLACE: ..." for each
  // repair made or left undone, or "nothing to repair".
  std::vector<std::string> notes;
  // The repaired module: the module itself when nothing was repaired;
  // empty unless kOk.
  std::vector<std::uint8_t> output;
  // The receipt of every change, the JSON document that `vandrel --repair
  // --json` prints; empty unless kOk.
  std::string receipt;
};

// Repairs `module` exactly as `vandrel --repair` would repair a file of
// these bytes: each repair made where it keeps the music as libopenmpt plays
// the module, or where `options` asks for it. A module the command would
// refuse ends in kModuleInvalid; options that name no kind, or `also` with
// a kind never made, in kOptionsInvalid, whatever the module: the options
// are looked at first.
Repair repair(std::span<const std::uint8_t> module, const RepairOptions& options);

// The outcome of undo().
struct Undo {
  Status status = Status::kOk;
  // Why it failed; empty when kOk.
  std::string reason;
  // The repair's source, byte for byte; empty unless kOk.
  std::vector<std::uint8_t> output;
};

// Puts back the source of a repair from its output `file` and its
// `receipt`, as `vandrel --undo` does. A receipt that is no receipt of a
// repair, and a file that is not its output (its size or SHA-256 differ),
// end in kOrdersInvalid, as the command ends with the status of an invalid
// list.
Undo undo(std::string_view receipt, std::span<const std::uint8_t> file);

// One setting of an orders list as a conversion reads it.
struct OrdersSetting {
  enum class State {
    kAbsent,     // the key is not in its section
    kNumber,     // the key's text is a number: `value`
    kNotNumber,  // the key is there, its text is no number
  };
  State state = State::kAbsent;
  std::int32_t value = 0;  // meaningful for kNumber only
};

// The values of OrdersSettings::method.
inline constexpr std::int32_t kPeriodsMethod = 0;  // "periods": exact period scaling
inline constexpr std::int32_t kNotesMethod = 1;    // "notes": whole notes and finetune

// The values of OrdersSettings::sample_order: which sample a note that names
// none is retuned by.
inline constexpr std::int32_t kStorageOrder = 0;  // "storage": the last named before it as stored
inline constexpr std::int32_t kSongOrder = 1;     // "song": the one the song plays it with

// Every key of an orders list that a conversion may read. Numbers are as
// the list writes them: sample numbers and channels counted from 1.
struct OrdersSettings {
  // What read_orders() ended with: kOk, or kNoMemory when no memory could
  // be had to read the list, every setting being kAbsent then.
  // write_orders() does not look at it.
  Status status = Status::kOk;
  // Section SRCONV.
  OrdersSetting retune_active, min_per, max_per, base_freq;
  std::array<OrdersSetting, 31> sample_rate;  // keys 1..31
  // Key `method`, a word: kNumber when it names a retuning method, with
  // value kPeriodsMethod or kNotesMethod; kNotNumber for any other text.
  OrdersSetting method;
  // Key `sample_order`, a word: kNumber when it names one, with value
  // kStorageOrder or kSongOrder; kNotNumber for any other text.
  OrdersSetting sample_order;
  // Section CHCONV.
  OrdersSetting remap_active;
  std::array<OrdersSetting, 32> source_channel;  // keys 1..32
};

// Reads the orders list `orders_text` as a conversion reads it (the same
// syntax, number rules and letter case), without validating ranges.
OrdersSettings read_orders(std::string_view orders_text);

// The outcome of write_orders().
struct WrittenOrders {
  Status status = Status::kOk;  // kOk, or kNoMemory (then `text` is empty)
  std::string text;
};

// A complete orders list for `settings`: section SRCONV, a blank line and
// section CHCONV, each its heading and its `active` key (0 unless that
// setting is kNumber), then one key for every other setting in state
// kNumber: the named keys (min_per, max_per, base_freq, method) before the
// numbered ones, which follow in number order. kAbsent and kNotNumber
// settings get no key. Every line ends in "\n". read_orders() of the text
// gives back every kNumber setting.
WrittenOrders write_orders(const OrdersSettings& settings);

}  // namespace vandrel

#endif  // VANDREL_VANDREL_H_
