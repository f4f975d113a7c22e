// The source module held whole in memory: one buffer of exactly the file's
// length, changed in place and written out whole. A module read in parts
// is held as its head: its first bytes, with the size of the whole.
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

  // REQUIRES: held <= size
  // Allocates the head of a module of `size` bytes: its first `held` bytes,
  // with unspecified contents. Returns false, leaving *out untouched, when
  // no buffer of that size can be had.
  static bool allocate_head(std::size_t held, std::size_t size, ModuleImage* out);

  // The module's size, whether the image holds all of it or its head.
  std::size_t size() const { return size_; }
  // How many of the module's first bytes the image holds: size() unless a
  // head; every accessor below reaches these alone.
  std::size_t held() const { return held_; }

  // True when the `count` bytes from `offset` on lie inside the image. A
  // head asked about bytes of the module that it does not hold notes it
  // (asked_past_head), so that a caller whose checks needed them reads the
  // module whole and asks again.
  bool holds(std::size_t offset, std::size_t count) const {
    if (offset <= held_ && count <= held_ - offset) return true;
    if (offset <= size_ && count <= size_ - offset) asked_past_head_ = true;
    return false;
  }

  // True when holds() was asked about bytes of the module past the head.
  bool asked_past_head() const { return asked_past_head_; }

  // REQUIRES: offset < held()
  std::uint8_t byte(std::size_t offset) const {
    assert(offset < held_);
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

  // The bytes held: the whole module unless a head.
  std::span<std::uint8_t> all() { return {bytes_.get(), held_}; }
  std::span<const std::uint8_t> all() const { return {bytes_.get(), held_}; }

 private:
  std::unique_ptr<std::uint8_t[]> bytes_;
  std::size_t size_ = 0;
  std::size_t held_ = 0;
  mutable bool asked_past_head_ = false;
};

}  // namespace vandrel

#endif  // VANDREL_MODULE_MODULE_IMAGE_H_
