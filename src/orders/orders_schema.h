// The keys of the conversion orders list, one row each: the section and
// name of a key, the kind and range of its values, what a text that is no
// number is taken as, and when a list must hold it. Validation, the notes
// on keys never read, the public settings, the help text, the manual page
// and the browser page's form all take the keys from this table.
#ifndef VANDREL_ORDERS_ORDERS_SCHEMA_H_
#define VANDREL_ORDERS_ORDERS_SCHEMA_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "orders/conversion_orders.h"

namespace vandrel {

// The valid values of a setting, both ends included.
struct SettingRange {
  std::int32_t low;
  std::int32_t high;
  bool holds(std::int32_t value) const { return value >= low && value <= high; }
};

// Sample-rate conversion: the retuning of periods.
inline constexpr std::string_view kRateSection = "SRCONV";
// Channel conversion: the remapping of channels.
inline constexpr std::string_view kChannelSection = "CHCONV";
// Every section of a list, in the order validation reads them.
inline constexpr std::array<std::string_view, 2> kOrdersSections{kRateSection, kChannelSection};

enum class KeyKind {
  kSwitch,  // a number that turns its section on when it is not 0
  kNumber,  // a number within `range`
  kWord,    // one of `words`, in any letter case
  // Keys 1..`keys`, plain decimal: sample numbers, each value a rate
  // within `range`.
  kSampleNumbers,
  // Keys 1..`keys`, plain decimal: output channels, each value the source
  // channel within `range` that it takes. The module's channel count
  // bounds keys and values further; validation applies that bound.
  kChannelNumbers,
};

// When a list must hold a key: a section with keys always holds its switch,
// and an active section the keys that its conversion needs.
enum class KeyNeed {
  kAlways,
  kWhenActive,
  kOptional,  // read when present and the section is active
};

struct OrdersKey {
  std::string_view section;
  std::string_view name;  // empty for numbered keys
  KeyKind kind;
  KeyNeed need;
  SettingRange range;  // for a word: kAnyValue, unused
  // What a text that is no number is taken as, with a warning; none when
  // such a text is refused.
  std::optional<std::int32_t> fallback;
  // For a word: the words it may be, the first being what an absent key
  // means, and what they name, for messages.
  std::span<const std::string_view> words;
  std::string_view words_name;
  int keys;  // for numbered keys: the highest key number; 0 for others
};

// The words of [SRCONV] method, in the order of RetuneMethod.
inline constexpr std::array<std::string_view, 2> kMethodWords{"periods", "notes"};
static_assert(kMethodWords[static_cast<std::size_t>(RetuneMethod::Notes)] == "notes");

// The words of [SRCONV] sample_order, in the order of SampleOrder.
inline constexpr std::array<std::string_view, 2> kSampleOrderWords{"storage", "song"};
static_assert(kSampleOrderWords[static_cast<std::size_t>(SampleOrder::Song)] == "song");

// Any value at all: a switch's.
inline constexpr SettingRange kAnyValue{std::numeric_limits<std::int32_t>::min(),
                                        std::numeric_limits<std::int32_t>::max()};

// The table. Each row: section, name, kind, need, range, fallback, words,
// what the words name, and the highest key number.
// clang-format off
inline constexpr OrdersKey kRetuneActive{kRateSection, "active", KeyKind::kSwitch, KeyNeed::kAlways,
                                         kAnyValue, 0, {}, "", 0};
inline constexpr OrdersKey kMinPer{kRateSection, "min_per", KeyKind::kNumber, KeyNeed::kWhenActive,
                                   {20, 108}, 54, {}, "", 0};
inline constexpr OrdersKey kMaxPer{kRateSection, "max_per", KeyKind::kNumber, KeyNeed::kWhenActive,
                                   {907, 4095}, 1814, {}, "", 0};
inline constexpr OrdersKey kBaseFreq{kRateSection, "base_freq", KeyKind::kNumber,
                                     KeyNeed::kWhenActive, {8000, 9000}, 8363, {}, "", 0};
// A sample without a key keeps base_freq as its rate.
inline constexpr OrdersKey kSampleRates{kRateSection, "", KeyKind::kSampleNumbers,
                                        KeyNeed::kOptional, {500, 50000}, std::nullopt, {}, "",
                                        kMaxSampleNumber};
inline constexpr OrdersKey kMethod{kRateSection, "method", KeyKind::kWord, KeyNeed::kOptional,
                                   kAnyValue, std::nullopt, kMethodWords, "retuning method", 0};
inline constexpr OrdersKey kSampleOrder{kRateSection, "sample_order", KeyKind::kWord,
                                        KeyNeed::kOptional, kAnyValue, std::nullopt,
                                        kSampleOrderWords, "sample order", 0};
inline constexpr OrdersKey kRemapActive{kChannelSection, "active", KeyKind::kSwitch,
                                        KeyNeed::kAlways, kAnyValue, 0, {}, "", 0};
// An output channel without a key keeps its own cells.
inline constexpr OrdersKey kSourceChannels{kChannelSection, "", KeyKind::kChannelNumbers,
                                           KeyNeed::kOptional, {1, kMaxChannelNumber}, std::nullopt,
                                           {}, "", kMaxChannelNumber};
// clang-format on

// Every key, section by section, in the order validation reads them.
inline constexpr std::array<const OrdersKey*, 9> kOrdersKeys{
    &kRetuneActive, &kMinPer,      &kMaxPer,      &kBaseFreq,      &kSampleRates,
    &kMethod,       &kSampleOrder, &kRemapActive, &kSourceChannels};

// The key name of a sample or channel number: plain decimal, no sign, no
// leading zero.
std::string number_key(int number);

// The index in key.words of the word `text` names without regard to letter
// case; nullopt for any other text.
std::optional<std::size_t> word_named(const OrdersKey& key, std::string_view text);

// "20..108".
std::string range_text(SettingRange range);

}  // namespace vandrel

#endif  // VANDREL_ORDERS_ORDERS_SCHEMA_H_
