// The one set of rules by which every integer of the conversion orders list
// is read: decimal, or hexadecimal behind "$", "x", "X", "0x" or "0X".
#ifndef VANDREL_ORDERS_INTEGER_TEXT_H_
#define VANDREL_ORDERS_INTEGER_TEXT_H_

#include <cstdint>
#include <optional>
#include <string_view>

namespace vandrel {

// The signed 32-bit value of `text`, or nullopt when it is not a number.
// Leading spaces (code 32 only) are skipped and one sign is taken; after
// that only digits may follow. Decimal values must fit the signed range;
// hexadecimal ones take at most 32 bits and wrap to a signed value, and a
// "-" negates them modulo 2^32.
std::optional<std::int32_t> parse_integer_text(std::string_view text);

}  // namespace vandrel

#endif  // VANDREL_ORDERS_INTEGER_TEXT_H_
