// Validation of the two sections, SRCONV (sample-rate conversion: period
// retuning) and CHCONV (channel conversion: remapping), key by key in the
// table's order; the first failure ends it.
#include "orders/read_conversion_orders.h"

#include <algorithm>
#include <cassert>

#include "orders/integer_text.h"
#include "orders/names.h"

namespace vandrel {
namespace {

// A numbered key whose text is no number reads as this, outside every range.
constexpr std::int32_t kNumberedKeyFallback = -1;

// The section's numbered keys: each section has one row of them.
const OrdersKey& numbered_key(std::string_view section) {
  const OrdersKey* numbered = nullptr;
  for (const OrdersKey* key : kOrdersKeys) {
    if (key->section == section && key->name.empty()) numbered = key;
  }
  assert(numbered != nullptr);
  return *numbered;
}

// How many numbered keys of `key` a run reads: a module's channels bound
// the channel keys.
int keys_read(const OrdersKey& key, int channels) {
  return key.kind == KeyKind::kChannelNumbers ? std::min(key.keys, channels) : key.keys;
}

// Why a numbered key above those read is never read.
std::string above_keys_read(const OrdersKey& key, int channels) {
  return key.kind == KeyKind::kChannelNumbers
             ? module_channels_text(channels)
             : "sample numbers go up to " + std::to_string(key.keys);
}

struct Validation {
  const OrdersListReader& reader;
  ListNotes& warnings;

  OrdersProblem problem(OrdersProblem::Kind kind, const OrdersKey& row, std::string_view key,
                        SettingRange range = {0, 0}) const {
    return {kind,
            row.section,
            std::string(key),
            std::string(reader.value_text(row.section, key)),
            range,
            reader.line_of(row.section, key),
            &row};
  }

  // Reads a present switch or number whose text may be no number: then it
  // takes the key's fallback, and a warning says so.
  std::int32_t read_or_fallback(const OrdersKey& key) const {
    const std::string_view text = reader.value_text(key.section, key.name);
    if (const std::optional<std::int32_t> value = parse_integer_text(text)) return *value;
    const std::string taken_as =
        std::to_string(*key.fallback) + (key.kind == KeyKind::kSwitch ? " (inactive)" : "");
    warnings.add(reader.line_of(key.section, key.name),
                 "[" + std::string(key.section) + "] " + std::string(key.name) + " = " +
                     std::string(text) + " is not a number; taken as " + taken_as);
    return *key.fallback;
  }

  // The keys of the section that `need` makes required, all present before
  // any of them is read.
  std::optional<OrdersProblem> require(std::string_view section, KeyNeed need) const {
    for (const OrdersKey* key : kOrdersKeys) {
      if (key->section == section && key->need == need && !reader.key_exists(section, key->name)) {
        return problem(OrdersProblem::Kind::MissingKey, *key, key->name);
      }
    }
    return std::nullopt;
  }

  // The switch `active_key` of its section, which must hold keys and those
  // it always needs, and when the switch is on those its conversion needs.
  std::optional<OrdersProblem> read_switch(const OrdersKey& active_key, bool* active) const {
    const std::string_view section = active_key.section;
    if (!reader.section_has_keys(section)) {
      return OrdersProblem{OrdersProblem::Kind::MissingSection, section, "", ""};
    }
    if (auto failed = require(section, KeyNeed::kAlways)) return failed;
    *active = read_or_fallback(active_key) != 0;
    if (!*active) return std::nullopt;
    return require(section, KeyNeed::kWhenActive);
  }

  // A number within its range; a text that is no number takes its fallback.
  std::optional<OrdersProblem> read_number(const OrdersKey& key, std::int32_t* value) const {
    *value = read_or_fallback(key);
    if (!key.range.holds(*value)) {
      return problem(OrdersProblem::Kind::OutOfRange, key, key.name, key.range);
    }
    return std::nullopt;
  }

  // Numbered key `number`, read only when present; no number is never valid.
  std::optional<OrdersProblem> read_numbered(const OrdersKey& key, int number, SettingRange range,
                                             std::int32_t* value) const {
    const std::string name = number_key(number);
    if (!reader.key_exists(key.section, name)) return std::nullopt;
    *value = reader.read_int(key.section, name, kNumberedKeyFallback);
    if (!parse_integer_text(reader.value_text(key.section, name))) {
      return problem(OrdersProblem::Kind::NotANumber, key, name, range);
    }
    if (!range.holds(*value)) return problem(OrdersProblem::Kind::OutOfRange, key, name, range);
    return std::nullopt;
  }

  // An optional word; *word keeps its value when the key is absent.
  std::optional<OrdersProblem> read_word(const OrdersKey& key, std::size_t* word) const {
    if (!reader.key_exists(key.section, key.name)) return std::nullopt;
    const std::optional<std::size_t> named =
        word_named(key, reader.value_text(key.section, key.name));
    if (!named) return problem(OrdersProblem::Kind::UnknownWord, key, key.name);
    *word = *named;
    return std::nullopt;
  }

  std::optional<OrdersProblem> rate_conversion(RateConversion* rate) const {
    if (auto failed = read_switch(kRetuneActive, &rate->active)) return failed;
    if (!rate->active) return std::nullopt;
    if (auto failed = read_number(kMinPer, &rate->min_per)) return failed;
    if (auto failed = read_number(kMaxPer, &rate->max_per)) return failed;
    if (auto failed = read_number(kBaseFreq, &rate->base_freq)) return failed;
    rate->sample_rate.fill(rate->base_freq);
    // Every sample number is read, whatever the module's instrument count.
    for (int sample = 1; sample <= kSampleRates.keys; ++sample) {
      if (auto failed = read_numbered(kSampleRates, sample, kSampleRates.range,
                                      &rate->sample_rate[static_cast<std::size_t>(sample - 1)])) {
        return failed;
      }
    }
    // The method's words are in the order of RetuneMethod.
    std::size_t method = static_cast<std::size_t>(rate->method);
    if (auto failed = read_word(kMethod, &method)) return failed;
    rate->method = static_cast<RetuneMethod>(method);
    std::size_t sample_order = static_cast<std::size_t>(rate->sample_order);
    if (auto failed = read_word(kSampleOrder, &sample_order)) return failed;
    rate->sample_order = static_cast<SampleOrder>(sample_order);
    return std::nullopt;
  }

  std::optional<OrdersProblem> channel_conversion(int channels, ChannelConversion* channel) const {
    if (auto failed = read_switch(kRemapActive, &channel->active)) return failed;
    if (!channel->active) return std::nullopt;
    // Keys name output channels and values source channels, both from 1 and
    // both within the module's channels.
    const SettingRange range{kSourceChannels.range.low,
                             std::min(kSourceChannels.range.high, channels)};
    for (int c = 0; c < keys_read(kSourceChannels, channels); ++c) {
      std::int32_t& entry = channel->channel_map[static_cast<std::size_t>(c)];
      entry = c;
      std::int32_t source = c + 1;
      if (auto failed = read_numbered(kSourceChannels, c + 1, range, &source)) {
        if (source > channels) failed->kind = OrdersProblem::Kind::AboveChannelCount;
        return failed;
      }
      entry = source - 1;
    }
    return std::nullopt;
  }

  // Keys of a section that no run reads, whatever the settings, with a
  // hint at what was probably meant.
  void note_unread_keys(std::string_view section, int channels) const {
    const OrdersKey& numbered = numbered_key(section);
    const int numbers = keys_read(numbered, channels);
    for (const std::string_view key : reader.key_list(section)) {
      bool read = false;
      for (const OrdersKey* named : kOrdersKeys) {
        read = read ||
               (named->section == section && !named->name.empty() && same_name(key, named->name));
      }
      const std::optional<std::int32_t> number = parse_integer_text(key);
      read = read || (number && *number >= 1 && *number <= numbers && number_key(*number) == key);
      if (read) continue;
      std::string hint = "it is not a key of [" + std::string(section) + "]";
      if (number && *number >= 1 && *number <= numbers) {
        hint = "numbered keys are plain numbers, like " + number_key(*number);
      } else if (number && *number > numbers) {
        hint = above_keys_read(numbered, channels);
      } else if (number) {
        hint = "numbers count from 1";
      }
      warnings.add(reader.line_of(section, key), "[" + std::string(section) + "] key '" +
                                                     std::string(key) + "' is never read: " + hint);
    }
  }

  // Everything the run passes over, whether or not the list is valid.
  void note_passed_over(int channels) const {
    warnings.add_all(reader.syntax_notes());
    warnings.add_all(reader.unread_section_notes(kOrdersSections));
    for (const std::string_view section : kOrdersSections) {
      note_unread_keys(section, channels);
      warnings.add_all(reader.section_notes(section));
    }
  }
};

}  // namespace

std::optional<OrdersProblem> validate_conversion_orders(const OrdersListReader& reader,
                                                        int channels, ConversionOrders* orders,
                                                        ListNotes* warnings) {
  const Validation validation{reader, *warnings};
  validation.note_passed_over(channels);
  if (auto failed = validation.rate_conversion(&orders->rate_conversion)) return failed;
  return validation.channel_conversion(channels, &orders->channel_conversion);
}

}  // namespace vandrel
