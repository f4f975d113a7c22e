// SHA-256 (FIPS 180-4) of bytes in memory, for the receipt of a repair,
// which names the file before and after by their hashes.
#ifndef VANDREL_NUMBERS_SHA256_H_
#define VANDREL_NUMBERS_SHA256_H_

#include <array>
#include <cstdint>
#include <span>
#include <string>

namespace vandrel {

using Sha256Digest = std::array<std::uint8_t, 32>;

Sha256Digest sha256(std::span<const std::uint8_t> bytes);

// The digest as 64 lower-case hexadecimal digits, as sha256sum prints it.
std::string sha256_text(std::span<const std::uint8_t> bytes);

}  // namespace vandrel

#endif  // VANDREL_NUMBERS_SHA256_H_
