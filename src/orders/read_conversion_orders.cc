// Validation of the two sections, SRCONV (sample-rate conversion: period
// retuning) and CHCONV (channel conversion: remapping), in their fixed
// order; the first failure ends it.
#include "orders/read_conversion_orders.h"

#include <array>

#include "orders/integer_text.h"
#include "orders/list_keys.h"
#include "orders/names.h"

namespace vandrel {
namespace {

// A numbered key whose text is no number reads as this, outside every range.
constexpr std::int32_t kNumberedKeyFallback = -1;

struct Validation {
  const OrdersListReader& reader;
  ListNotes& warnings;

  OrdersProblem problem(OrdersProblem::Kind kind, std::string_view section, std::string_view key,
                        SettingRange range = {0, 0}) const {
    return {kind,
            section,
            std::string(key),
            std::string(reader.value_text(section, key)),
            range,
            reader.line_of(section, key)};
  }

  // Reads a present key whose text may be no number: then it takes
  // `fallback`, and a warning says so.
  std::int32_t read_or_fallback(std::string_view section, std::string_view key,
                                std::int32_t fallback, std::string_view taken_as) const {
    const std::string_view text = reader.value_text(section, key);
    if (const std::optional<std::int32_t> value = parse_integer_text(text)) return *value;
    warnings.add(reader.line_of(section, key),
                 "[" + std::string(section) + "] " + std::string(key) + " = " + std::string(text) +
                     " is not a number; taken as " + std::string(taken_as));
    return fallback;
  }

  // Both sections must hold keys and an `active` key, whatever its value.
  std::optional<OrdersProblem> read_active(std::string_view section, bool* active) const {
    if (!reader.section_has_keys(section)) {
      return problem(OrdersProblem::Kind::MissingSection, section, "");
    }
    if (!reader.key_exists(section, kActiveKey)) {
      return problem(OrdersProblem::Kind::MissingKey, section, kActiveKey);
    }
    *active = read_or_fallback(section, kActiveKey, 0, "0 (inactive)") != 0;
    return std::nullopt;
  }

  // A required SRCONV limit; a text that is no number takes `fallback`.
  std::optional<OrdersProblem> read_limit(std::string_view key, std::int32_t fallback,
                                          SettingRange range, std::int32_t* value) const {
    *value = read_or_fallback(kRateSection, key, fallback, std::to_string(fallback));
    if (!range.holds(*value))
      return problem(OrdersProblem::Kind::OutOfRange, kRateSection, key, range);
    return std::nullopt;
  }

  // A numbered key, read only when present; no number is never valid.
  std::optional<OrdersProblem> read_numbered(std::string_view section, const std::string& key,
                                             SettingRange range, std::int32_t* value) const {
    *value = reader.read_int(section, key, kNumberedKeyFallback);
    if (!parse_integer_text(reader.value_text(section, key))) {
      return problem(OrdersProblem::Kind::NotANumber, section, key, range);
    }
    if (!range.holds(*value)) return problem(OrdersProblem::Kind::OutOfRange, section, key, range);
    return std::nullopt;
  }

  std::optional<OrdersProblem> rate_conversion(RateConversion* rate) const {
    if (auto failed = read_active(kRateSection, &rate->active)) return failed;
    if (!rate->active) return std::nullopt;
    // All three limits must be present before any of them is read.
    for (const std::string_view key : {kMinPerKey, kMaxPerKey, kBaseFreqKey}) {
      if (!reader.key_exists(kRateSection, key)) {
        return problem(OrdersProblem::Kind::MissingKey, kRateSection, key);
      }
    }
    if (auto failed = read_limit(kMinPerKey, kDefaultMinPer, kMinPerRange, &rate->min_per))
      return failed;
    if (auto failed = read_limit(kMaxPerKey, kDefaultMaxPer, kMaxPerRange, &rate->max_per))
      return failed;
    if (auto failed =
            read_limit(kBaseFreqKey, kDefaultBaseFreq, kBaseFreqRange, &rate->base_freq)) {
      return failed;
    }
    rate->sample_rate.fill(rate->base_freq);
    // Every sample number is read, whatever the module's instrument count.
    for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
      const std::string key = number_key(sample);
      if (!reader.key_exists(kRateSection, key)) continue;
      if (auto failed = read_numbered(kRateSection, key, kSampleRateRange,
                                      &rate->sample_rate[static_cast<std::size_t>(sample - 1)])) {
        return failed;
      }
    }
    return read_method(&rate->method);
  }

  // The optional method key; without it, periods.
  std::optional<OrdersProblem> read_method(RetuneMethod* method) const {
    if (!reader.key_exists(kRateSection, kMethodKey)) return std::nullopt;
    const std::optional<RetuneMethod> named =
        retune_method_named(reader.value_text(kRateSection, kMethodKey));
    if (!named) return problem(OrdersProblem::Kind::UnknownMethod, kRateSection, kMethodKey);
    *method = *named;
    return std::nullopt;
  }

  std::optional<OrdersProblem> channel_conversion(int channels, ChannelConversion* channel) const {
    if (auto failed = read_active(kChannelSection, &channel->active)) return failed;
    if (!channel->active) return std::nullopt;
    // Keys name output channels and values source channels, both from 1.
    const SettingRange range{1, channels};
    for (int c = 0; c < channels; ++c) {
      std::int32_t& entry = channel->channel_map[static_cast<std::size_t>(c)];
      entry = c;
      const std::string key = number_key(c + 1);
      if (!reader.key_exists(kChannelSection, key)) continue;
      std::int32_t source = 0;
      if (auto failed = read_numbered(kChannelSection, key, range, &source)) {
        if (source > channels) failed->kind = OrdersProblem::Kind::AboveChannelCount;
        return failed;
      }
      entry = source - 1;
    }
    return std::nullopt;
  }

  // Keys of a section that no run reads, whatever the settings, with a
  // hint at what was probably meant.
  void note_unread_keys(std::string_view section, std::span<const std::string_view> named,
                        int numbers, std::string_view numbers_hint) const {
    for (const std::string_view key : reader.key_list(section)) {
      bool read = false;
      for (const std::string_view name : named) read = read || same_name(key, name);
      const std::optional<std::int32_t> number = parse_integer_text(key);
      read = read || (number && *number >= 1 && *number <= numbers && number_key(*number) == key);
      if (read) continue;
      std::string hint = "it is not a key of [" + std::string(section) + "]";
      if (number && *number >= 1 && *number <= numbers) {
        hint = "numbered keys are plain numbers, like " + number_key(*number);
      } else if (number && *number > numbers) {
        hint = std::string(numbers_hint);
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
    const std::array<std::string_view, 2> sections{kRateSection, kChannelSection};
    warnings.add_all(reader.unread_section_notes(sections));
    const std::array<std::string_view, 5> rate_keys{kActiveKey, kMinPerKey, kMaxPerKey,
                                                    kBaseFreqKey, kMethodKey};
    note_unread_keys(kRateSection, rate_keys, kMaxSampleNumber, "sample numbers go up to 31");
    warnings.add_all(reader.section_notes(kRateSection));
    const std::array<std::string_view, 1> channel_keys{kActiveKey};
    note_unread_keys(kChannelSection, channel_keys, channels, module_channels_text(channels));
    warnings.add_all(reader.section_notes(kChannelSection));
  }
};

}  // namespace

std::string number_key(int number) { return std::to_string(number); }

std::optional<RetuneMethod> retune_method_named(std::string_view text) {
  if (same_name(text, "periods")) return RetuneMethod::Periods;
  if (same_name(text, "notes")) return RetuneMethod::Notes;
  return std::nullopt;
}

std::optional<OrdersProblem> validate_conversion_orders(const OrdersListReader& reader,
                                                        int channels, ConversionOrders* orders,
                                                        ListNotes* warnings) {
  const Validation validation{reader, *warnings};
  validation.note_passed_over(channels);
  if (auto failed = validation.rate_conversion(&orders->rate_conversion)) return failed;
  return validation.channel_conversion(channels, &orders->channel_conversion);
}

}  // namespace vandrel
