// Allocation of module images without exceptions.
#include "module/module_image.h"

#include <algorithm>
#include <new>

namespace vandrel {

bool ModuleImage::allocate(std::size_t size, ModuleImage* out) {
  return allocate_head(size, size, out);
}

bool ModuleImage::allocate_head(std::size_t held, std::size_t size, ModuleImage* out) {
  assert(held <= size);
  // A zero-length file still gets a (one-byte) buffer so that an empty image
  // is distinguishable from a failed allocation; size() stays 0.
  std::uint8_t* buffer = new (std::nothrow) std::uint8_t[held == 0 ? 1 : held];
  if (buffer == nullptr) return false;
  out->bytes_.reset(buffer);
  out->size_ = size;
  out->held_ = held;
  return true;
}

bool ModuleImage::copy_of(std::span<const std::uint8_t> bytes, ModuleImage* out) {
  if (!allocate(bytes.size(), out)) return false;
  std::copy(bytes.begin(), bytes.end(), out->bytes_.get());
  return true;
}

}  // namespace vandrel
