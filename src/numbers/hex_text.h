// Bytes as hexadecimal text, two lower-case digits a byte, and back: how
// the receipt of a repair writes hashes and the bytes it changed.
#ifndef VANDREL_NUMBERS_HEX_TEXT_H_
#define VANDREL_NUMBERS_HEX_TEXT_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vandrel {

std::string hex_text(std::span<const std::uint8_t> bytes);

// The bytes of `text`, two digits a byte, either case. Returns false,
// leaving *bytes untouched, for an odd count of digits or anything else.
bool bytes_of_hex(std::string_view text, std::vector<std::uint8_t>* bytes);

}  // namespace vandrel

#endif  // VANDREL_NUMBERS_HEX_TEXT_H_
