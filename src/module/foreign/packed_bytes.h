// A file's bytes as the players' tests of packed-module formats read them:
// fields at any offset, big-endian, with 0 for every byte past the file's
// end (the tests read a zero-filled buffer), and a length check before a
// test reads data that must be there.
#ifndef VANDREL_MODULE_FOREIGN_PACKED_BYTES_H_
#define VANDREL_MODULE_FOREIGN_PACKED_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "module/module_image.h"

namespace vandrel {

// The limits the tests hold sample records and order lists to.
inline constexpr int kMaxFinetune = 0x0F;
inline constexpr int kMaxVolume = 0x40;
inline constexpr int kMaxOrderEntry = 0x7F;

class PackedBytes {
 public:
  explicit PackedBytes(const ModuleImage& image) : image_(image) {}

  // True when the file is at least `length` bytes long.
  bool holds(std::size_t length) const { return image_.size() >= length; }

  // 0 past the file's end, and past a head's bytes, which the head notes
  // (ModuleImage::holds).
  int u8(std::size_t at) const { return image_.holds(at, 1) ? image_.byte(at) : 0; }
  int s8(std::size_t at) const { return static_cast<std::int8_t>(u8(at)); }
  int u16(std::size_t at) const { return u8(at) << 8 | u8(at + 1); }
  std::uint32_t u32(std::size_t at) const {
    return static_cast<std::uint32_t>(u16(at)) << 16 | static_cast<std::uint32_t>(u16(at + 2));
  }
  // The 32 bits as a signed number, as the tests keep them in an int.
  std::int32_t s32(std::size_t at) const { return static_cast<std::int32_t>(u32(at)); }

  bool has(std::size_t at, std::string_view signature) const {
    for (std::size_t i = 0; i < signature.size(); ++i) {
      if (u8(at + i) != static_cast<std::uint8_t>(signature[i])) return false;
    }
    return holds(at + signature.size());
  }

 private:
  const ModuleImage& image_;
};

}  // namespace vandrel

#endif  // VANDREL_MODULE_FOREIGN_PACKED_BYTES_H_
