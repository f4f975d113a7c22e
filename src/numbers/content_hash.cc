// FNV-1a over 64-bit little-endian words, then over the bytes that are
// left, then the length.
#include "numbers/content_hash.h"

#include <cstddef>

namespace vandrel {
namespace {

// byte(i) gives byte i of `size`.
template <typename Byte>
std::uint64_t hash_of(std::size_t size, Byte byte) {
  constexpr std::uint64_t kPrime = 0x100000001b3;
  std::uint64_t hash = 0xcbf29ce484222325;
  std::size_t at = 0;
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < 8; ++i) word |= std::uint64_t{byte(at + i)} << (8 * i);
    hash = (hash ^ word) * kPrime;
  }
  for (; at < size; ++at) hash = (hash ^ byte(at)) * kPrime;
  return (hash ^ size) * kPrime;
}

}  // namespace

std::uint64_t content_hash(std::span<const std::uint8_t> bytes) {
  return hash_of(bytes.size(), [&](std::size_t i) { return bytes[i]; });
}

std::uint64_t content_hash(std::string_view text) {
  return hash_of(text.size(), [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); });
}

}  // namespace vandrel
