// vandrel::read_orders and vandrel::write_orders: the settings of an orders
// list as a conversion reads them, and a list written from settings.
#include <optional>

#include "orders/integer_text.h"
#include "orders/list_keys.h"
#include "orders/orders_list_reader.h"
#include "orders/read_conversion_orders.h"
#include "vandrel/vandrel.h"

namespace vandrel {
namespace {

// Turns the text of an orders list into settings and settings back into text, going through the
// same keys of the same two sections both ways. Reading keeps three cases apart: a key that is
// absent, which leaves the setting as constructed, a value that is not a number, and a number.
// Writing puts out numbers only, so the first two cases cannot be told apart once a list has been
// written and read again.
OrdersSetting setting_of(const OrdersListReader& reader, std::string_view section,
                         std::string_view key) {
  OrdersSetting setting;
  if (!reader.key_exists(section, key)) return setting;
  const std::optional<std::int32_t> number = parse_integer_text(reader.value_text(section, key));
  setting.state = number ? OrdersSetting::State::kNumber : OrdersSetting::State::kNotNumber;
  // Text that is not a number also leaves 0 here, so `state` must be looked at before `value`.
  setting.value = number.value_or(0);
  return setting;
}

// "KEY=VALUE" for a setting that is a number; nothing otherwise.
void write_key(std::string_view key, const OrdersSetting& setting, std::string* text) {
  if (setting.state != OrdersSetting::State::kNumber) return;
  text->append(key).append("=").append(std::to_string(setting.value)).append("\n");
}

// A section's heading and its `active` key, which every list holds.
void write_heading(std::string_view section, const OrdersSetting& active, std::string* text) {
  text->append("[").append(section).append("]\n");
  // An absent or unreadable `active` is written as 0, so it reads back as a number.
  const bool number = active.state == OrdersSetting::State::kNumber;
  text->append(kActiveKey).append("=").append(std::to_string(number ? active.value : 0));
  text->append("\n");
}

}  // namespace

OrdersSettings read_orders(std::string_view orders_text) {
  const OrdersListReader reader = OrdersListReader::from_text(orders_text);
  OrdersSettings settings;
  settings.retune_active = setting_of(reader, kRateSection, kActiveKey);
  settings.min_per = setting_of(reader, kRateSection, kMinPerKey);
  settings.max_per = setting_of(reader, kRateSection, kMaxPerKey);
  settings.base_freq = setting_of(reader, kRateSection, kBaseFreqKey);
  // Keys count from 1 and the array from 0: key 1 fills sample_rate[0]. write_orders shifts by the
  // same one.
  for (std::size_t i = 0; i < settings.sample_rate.size(); ++i) {
    settings.sample_rate[i] = setting_of(reader, kRateSection, number_key(static_cast<int>(i + 1)));
  }
  if (reader.key_exists(kRateSection, kMethodKey)) {
    const std::optional<RetuneMethod> method =
        retune_method_named(reader.value_text(kRateSection, kMethodKey));
    settings.method.state =
        method ? OrdersSetting::State::kNumber : OrdersSetting::State::kNotNumber;
    // An empty `method` compares unequal to Notes, so an unknown name gets kPeriodsMethod, with
    // kNotNumber to tell it from a real choice.
    settings.method.value = method == RetuneMethod::Notes ? kNotesMethod : kPeriodsMethod;
  }
  settings.remap_active = setting_of(reader, kChannelSection, kActiveKey);
  for (std::size_t i = 0; i < settings.source_channel.size(); ++i) {
    settings.source_channel[i] =
        setting_of(reader, kChannelSection, number_key(static_cast<int>(i + 1)));
  }
  return settings;
}

std::string write_orders(const OrdersSettings& settings) {
  std::string text;
  write_heading(kRateSection, settings.retune_active, &text);
  write_key(kMinPerKey, settings.min_per, &text);
  write_key(kMaxPerKey, settings.max_per, &text);
  write_key(kBaseFreqKey, settings.base_freq, &text);
  for (std::size_t i = 0; i < settings.sample_rate.size(); ++i) {
    write_key(number_key(static_cast<int>(i + 1)), settings.sample_rate[i], &text);
  }
  // The method is written by name, since read_orders looks it up by name. Any number other than
  // kNotesMethod comes out as periods.
  if (settings.method.state == OrdersSetting::State::kNumber) {
    text.append(kMethodKey)
        .append(settings.method.value == kNotesMethod ? "=notes\n" : "=periods\n");
  }
  text += "\n";
  // Both sections use the numbered keys, so this heading must come before the channel keys: it
  // alone separates channel 1 from sample rate 1.
  write_heading(kChannelSection, settings.remap_active, &text);
  for (std::size_t i = 0; i < settings.source_channel.size(); ++i) {
    write_key(number_key(static_cast<int>(i + 1)), settings.source_channel[i], &text);
  }
  return text;
}

}  // namespace vandrel
