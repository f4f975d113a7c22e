// The walk over a ProTracker 3.6 file's chunks to the PTDT chunk.
#include "module/protracker36_iff.h"

#include "module/image_fields.h"

namespace vandrel {
namespace {

using namespace std::string_view_literals;

constexpr std::size_t kFirstChunkOffset = 12;  // after "FORM", its size and "MODL"
constexpr std::size_t kChunkHeaderSize = 8;    // the name and the size
constexpr std::size_t kFormTypeSize = 4;       // "MODL", counted in the first chunk's size

}  // namespace

bool is_protracker36_iff(const ModuleImage& image) {
  return has_at(image, 0, "FORM"sv) && has_at(image, 8, "MODL"sv);
}

std::optional<ModuleChunk> find_module_chunk(const ModuleImage& image) {
  std::size_t at = kFirstChunkOffset;
  std::size_t counted_before = kFormTypeSize;
  while (image.holds(at, kChunkHeaderSize)) {
    const std::size_t size = big_endian32_at(image, at + 4);
    if (has_at(image, at, "PTDT"sv)) {
      const std::size_t data = at + kChunkHeaderSize;
      return ModuleChunk{data, data + size};
    }
    // The size counts the chunk's header; the first one's also "MODL".
    if (size < kChunkHeaderSize + counted_before) return std::nullopt;
    at += size - counted_before;
    counted_before = 0;
  }
  return std::nullopt;
}

}  // namespace vandrel
