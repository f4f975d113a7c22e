// The texts that the table's keys and ranges are written as.
#include "orders/orders_schema.h"

#include "orders/names.h"

namespace vandrel {

std::string number_key(int number) { return std::to_string(number); }

std::optional<std::size_t> word_named(const OrdersKey& key, std::string_view text) {
  for (std::size_t i = 0; i < key.words.size(); ++i) {
    if (same_name(text, key.words[i])) return i;
  }
  return std::nullopt;
}

std::string range_text(SettingRange range) {
  return std::to_string(range.low) + ".." + std::to_string(range.high);
}

}  // namespace vandrel
