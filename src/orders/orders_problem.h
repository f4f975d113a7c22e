// Why a conversion orders list was refused: the first check that failed,
// named as the list says it.
#ifndef VANDREL_ORDERS_ORDERS_PROBLEM_H_
#define VANDREL_ORDERS_ORDERS_PROBLEM_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "orders/orders_schema.h"

namespace vandrel {

struct OrdersProblem {
  enum class Kind {
    MissingSection,     // the section is absent or holds no key
    MissingKey,         // a key that must be present (see KeyNeed) is not
    OutOfRange,         // the value lies outside `range`
    NotANumber,         // a numbered key's value is no number
    AboveChannelCount,  // a channel beyond the module's `range.high` channels
    UnknownWord,        // a word key's value is none of its words
  };
  Kind kind;
  std::string_view section;
  std::string key;
  std::string value;  // the value's text as the list has it
  SettingRange range{0, 0};
  std::uint32_t line = 0;          // the key's line; 0 when it has none
  const OrdersKey* row = nullptr;  // the key's row of the table; none for a section

  // For example "[SRCONV] min_per = 113 is outside 20..108".
  std::string describe() const;
};

// "the module has 1 channel", "the module has 8 channels".
std::string module_channels_text(int channels);

}  // namespace vandrel

#endif  // VANDREL_ORDERS_ORDERS_PROBLEM_H_
