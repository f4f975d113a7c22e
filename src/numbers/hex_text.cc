// Hexadecimal digits a byte at a time.
#include "numbers/hex_text.h"

namespace vandrel {
namespace {

// The digit's value, or -1 for no hexadecimal digit.
int digit_value(char digit) {
  if (digit >= '0' && digit <= '9') return digit - '0';
  if (digit >= 'a' && digit <= 'f') return digit - 'a' + 10;
  if (digit >= 'A' && digit <= 'F') return digit - 'A' + 10;
  // No digit has this value, as they run from 0 to 15.
  return -1;
}

}  // namespace

std::string hex_text(std::span<const std::uint8_t> bytes) {
  constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  text.reserve(bytes.size() * 2);
  for (const std::uint8_t byte : bytes) {
    // The high half goes first: 0xA7 becomes "a7".
    text.push_back(kDigits[byte >> 4]);
    text.push_back(kDigits[byte & 0x0F]);
  }
  return text;
}

bool bytes_of_hex(std::string_view text, std::vector<std::uint8_t>* bytes) {
  // Empty text passes and gives no bytes.
  if (text.size() % 2 != 0) return false;
  // Decoded into a local vector, so a bad digit halfway through leaves the caller's bytes as they
  // were.
  std::vector<std::uint8_t> read;
  read.reserve(text.size() / 2);
  for (std::size_t i = 0; i < text.size(); i += 2) {
    const int high = digit_value(text[i]);
    const int low = digit_value(text[i + 1]);
    // Checked before the halves are joined, since -1 would spoil the byte; "3F" gives 3 and 15,
    // hence 63.
    if (high < 0 || low < 0) return false;
    read.push_back(static_cast<std::uint8_t>(high << 4 | low));
  }
  *bytes = std::move(read);
  return true;
}

}  // namespace vandrel
