// A fast 64-bit hash of bytes (FNV-1a over little-endian words): not for
// security, but to tell one content from another, as a batch's journal
// does for modules and lists and the health check for patterns.
#ifndef VANDREL_NUMBERS_CONTENT_HASH_H_
#define VANDREL_NUMBERS_CONTENT_HASH_H_

#include <cstdint>
#include <span>
#include <string_view>

namespace vandrel {

// The hash of `bytes` (or of `text`'s bytes). Journals keep these values,
// so they never change for the same content.
std::uint64_t content_hash(std::span<const std::uint8_t> bytes);
std::uint64_t content_hash(std::string_view text);

}  // namespace vandrel

#endif  // VANDREL_NUMBERS_CONTENT_HASH_H_
