// Fields of a file read by value at an offset: signatures and big-endian
// numbers, for the formats and containers that are told apart by them.
#ifndef VANDREL_MODULE_IMAGE_FIELDS_H_
#define VANDREL_MODULE_IMAGE_FIELDS_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "module/module_image.h"

namespace vandrel {

// True when the image holds `signature`'s bytes at `offset`; false when it
// ends before them.
inline bool has_at(const ModuleImage& image, std::size_t offset, std::string_view signature) {
  if (!image.holds(offset, signature.size())) return false;
  const auto bytes = image.range(offset, signature.size());
  return std::equal(bytes.begin(), bytes.end(), signature.begin(),
                    [](std::uint8_t byte, char c) { return byte == static_cast<std::uint8_t>(c); });
}

// REQUIRES: image.holds(offset, 2)
inline std::uint32_t big_endian16_at(const ModuleImage& image, std::size_t offset) {
  return static_cast<std::uint32_t>(image.byte(offset)) << 8 | image.byte(offset + 1);
}

// REQUIRES: image.holds(offset, 4)
inline std::uint32_t big_endian32_at(const ModuleImage& image, std::size_t offset) {
  return big_endian16_at(image, offset) << 16 | big_endian16_at(image, offset + 2);
}

}  // namespace vandrel

#endif  // VANDREL_MODULE_IMAGE_FIELDS_H_
