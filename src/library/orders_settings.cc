// vandrel::read_orders and vandrel::write_orders: the settings of an orders
// list as a conversion reads them, and a list written from settings, key by
// key of the orders table.
#include <optional>

#include "library/key_settings.h"
#include "library/no_memory.h"
#include "orders/integer_text.h"
#include "orders/orders_list_reader.h"

namespace vandrel {
namespace {

static_assert(kMethodWords[kPeriodsMethod] == "periods" && kMethodWords[kNotesMethod] == "notes");
static_assert(kSampleOrderWords[kStorageOrder] == "storage" &&
              kSampleOrderWords[kSongOrder] == "song");

OrdersSetting setting_of(const OrdersListReader& reader, const OrdersKey& key,
                         std::string_view name) {
  OrdersSetting setting;
  if (!reader.key_exists(key.section, name)) return setting;
  const std::string_view text = reader.value_text(key.section, name);
  // A word is kNumber with its index when it is one of the key's words.
  std::optional<std::int32_t> number;
  if (key.kind != KeyKind::kWord) {
    number = parse_integer_text(text);
  } else if (const std::optional<std::size_t> word = word_named(key, text)) {
    number = static_cast<std::int32_t>(*word);
  }
  setting.state = number ? OrdersSetting::State::kNumber : OrdersSetting::State::kNotNumber;
  setting.value = number.value_or(0);
  return setting;
}

// "KEY=VALUE" for a setting that is a number (a word key's value naming its
// word); nothing otherwise.
void write_key(const OrdersKey& key, std::string_view name, const OrdersSetting& setting,
               std::string* text) {
  if (setting.state != OrdersSetting::State::kNumber) return;
  text->append(name).append("=");
  if (key.kind == KeyKind::kWord) {
    const bool named =
        setting.value >= 0 && static_cast<std::size_t>(setting.value) < key.words.size();
    text->append(key.words[named ? static_cast<std::size_t>(setting.value) : 0]);
  } else {
    text->append(std::to_string(setting.value));
  }
  text->append("\n");
}

OrdersSettings read_or_throw(std::string_view orders_text) {
  const OrdersListReader reader = OrdersListReader::from_text(orders_text);
  OrdersSettings settings;
  for (const OrdersKey* key : kOrdersKeys) {
    const std::span<OrdersSetting> place = key_settings(settings, *key);
    for (std::size_t i = 0; i < place.size(); ++i) {
      place[i] = setting_of(reader, *key, key_name(*key, i));
    }
  }
  return settings;
}

WrittenOrders write_or_throw(const OrdersSettings& settings) {
  WrittenOrders written;
  std::string& text = written.text;
  for (const std::string_view section : kOrdersSections) {
    if (!text.empty()) text += "\n";
    text.append("[").append(section).append("]\n");
    // The named keys in the table's order, which puts the switch first,
    // then the numbered ones.
    for (const bool numbered : {false, true}) {
      for (const OrdersKey* key : kOrdersKeys) {
        if (key->section != section || key->name.empty() != numbered) continue;
        const std::span<const OrdersSetting> place = key_settings(settings, *key);
        for (std::size_t i = 0; i < place.size(); ++i) {
          // Every list holds its switches: 0 unless the setting is a number.
          const bool number = place[i].state == OrdersSetting::State::kNumber;
          write_key(*key, key_name(*key, i),
                    key->kind == KeyKind::kSwitch
                        ? OrdersSetting{OrdersSetting::State::kNumber, number ? place[i].value : 0}
                        : place[i],
                    &text);
        }
      }
    }
  }
  return written;
}

}  // namespace

OrdersSettings read_orders(std::string_view orders_text) {
  return or_no_memory<read_or_throw>(orders_text);
}

WrittenOrders write_orders(const OrdersSettings& settings) {
  return or_no_memory<write_or_throw>(settings);
}

}  // namespace vandrel
