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
};

// The exit status that the vandrel command ends with when a conversion
// ends in `status` (0 for kOk), for callers that show it as the command
// would.
int command_exit_status(Status status);

// The outcome of convert().
struct Conversion {
  Status status = Status::kOk;
  // What the command prints on standard output for the same module and
  // list, byte for byte, the raw bytes of the format tag included.
  std::string console;
  // Why it failed, in words (what the command prints after "vandrel: ");
  // empty when status is kOk.
  std::string reason;
  // Each warning (what the command prints after "vandrel: warning: "), in
  // the order it prints them.
  std::vector<std::string> warnings;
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
  // One object (a line) of what `vandrel --info --json` prints: the layout,
  // song, sample table and warnings, or an `error` member for a refused
  // module.
  std::string json;
};

// Describes `module`, called `name` in the description, without changing
// it: what `vandrel --info` reads from a file of these bytes.
Inspection inspect(std::span<const std::uint8_t> module, std::string_view name);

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

// Every key of an orders list that a conversion may read. Numbers are as
// the list writes them: sample numbers and channels counted from 1.
struct OrdersSettings {
  // Section SRCONV.
  OrdersSetting retune_active, min_per, max_per, base_freq;
  std::array<OrdersSetting, 31> sample_rate;  // keys 1..31
  // Section CHCONV.
  OrdersSetting remap_active;
  std::array<OrdersSetting, 32> source_channel;  // keys 1..32
};

// Reads the orders list `orders_text` as a conversion reads it (the same
// syntax, number rules and letter case), without validating ranges.
OrdersSettings read_orders(std::string_view orders_text);

// A complete orders list for `settings`: both sections, each with its
// `active` key (0 unless that setting is kNumber), then one key for every
// other setting in state kNumber; kAbsent and kNotNumber settings get no
// key. read_orders() of the text gives back every kNumber setting.
std::string write_orders(const OrdersSettings& settings);

}  // namespace vandrel

#endif  // VANDREL_VANDREL_H_
