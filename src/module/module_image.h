// The source module held whole in memory: one buffer of exactly the file's
// length, changed in place and written out whole.
#ifndef VANDREL_MODULE_MODULE_IMAGE_H_
#define VANDREL_MODULE_MODULE_IMAGE_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace vandrel {

class ModuleImage {
 public:
  ModuleImage() = default;

  // Allocates an image of `size` bytes with unspecified contents. Returns
  // false, leaving *out untouched, when no buffer of that size can be had.
  static bool allocate(std::size_t size, ModuleImage* out);

  // An image holding a copy of `bytes` (tests, fuzzing, in-memory callers).
  // Returns false when no buffer of that size can be had.
  static bool copy_of(std::span<const std::uint8_t> bytes, ModuleImage* out);

  std::size_t size() const { return size_; }

  // True when the `count` bytes from `offset` on lie inside the image.
  bool holds(std::size_t offset, std::size_t count) const {
    return offset <= size_ && count <= size_ - offset;
  }

  // REQUIRES: offset < size()
  std::uint8_t byte(std::size_t offset) const {
    assert(offset < size_);
    return bytes_[offset];
  }

  // REQUIRES: holds(offset, count)
  std::span<std::uint8_t> range(std::size_t offset, std::size_t count) {
    assert(holds(offset, count));
    return {bytes_.get() + offset, count};
  }
  std::span<const std::uint8_t> range(std::size_t offset, std::size_t count) const {
    assert(holds(offset, count));
    return {bytes_.get() + offset, count};
  }

  std::span<std::uint8_t> all() { return {bytes_.get(), size_}; }
  std::span<const std::uint8_t> all() const { return {bytes_.get(), size_}; }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
};

}  // namespace vandrel

#endif  // VANDREL_MODULE_MODULE_IMAGE_H_
