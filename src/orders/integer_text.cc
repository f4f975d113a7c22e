// Integer text rules.
#include "orders/integer_text.h"

namespace vandrel {
namespace {

int hex_digit_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Length of the hexadecimal prefix at the start of `text`, or 0.
std::size_t hex_prefix_length(std::string_view text) {
  // A leading 0 alone is no prefix, so 010 is read as decimal ten.
  if (text.starts_with("0x") || text.starts_with("0X")) return 2;
  if (text.starts_with('$') || text.starts_with('x') || text.starts_with('X')) return 1;
  return 0;
}

// Takes any 32-bit pattern, so FFFFFFFF gives -1 and 80000000 the lowest value. Leading zeros do
// not count towards the eight digits, since value stays 0 through them.
std::optional<std::int32_t> parse_hex_digits(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  std::uint32_t value = 0;
  for (const char c : digits) {
    const int digit = hex_digit_value(c);
    // A ninth significant digit would shift bits out of 32.
    if (digit < 0 || value > 0x0FFFFFFFu) return std::nullopt;
    value = value << 4 | static_cast<std::uint32_t>(digit);
  }
  // Negating while unsigned wraps instead of overflowing: 1 becomes 0xFFFFFFFF, which the cast
  // turns into -1.
  if (negative) value = 0u - value;
  return static_cast<std::int32_t>(value);
}

std::optional<std::int32_t> parse_decimal_digits(std::string_view digits, bool negative) {
  if (digits.empty()) return std::nullopt;
  // The negative side reaches one further: -2147483648 is accepted, 2147483648 is not. Testing
  // after each digit also keeps the 64-bit value from overflowing on long input.
  const std::uint64_t limit = negative ? 2147483648u : 2147483647u;
  std::uint64_t value = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
    if (value > limit) return std::nullopt;
  }
  const std::int64_t signed_value =
      negative ? -static_cast<std::int64_t>(value) : static_cast<std::int64_t>(value);
  return static_cast<std::int32_t>(signed_value);
}

}  // namespace

// The sign comes before the prefix: -$10 gives -16, while $-10 is refused. Only leading spaces are
// skipped, so a space after the sign or the digits gives nothing.
std::optional<std::int32_t> parse_integer_text(std::string_view text) {
  while (text.starts_with(' ')) text.remove_prefix(1);
  bool negative = false;
  if (text.starts_with('+') || text.starts_with('-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (const std::size_t prefix = hex_prefix_length(text); prefix != 0) {
    return parse_hex_digits(text.substr(prefix), negative);
  }
  return parse_decimal_digits(text, negative);
}

}  // namespace vandrel
