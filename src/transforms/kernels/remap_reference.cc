// The reference remapping walk: each row saved whole into a fixed buffer,
// then every output cell copied from the saved cell its map entry names.
// Cells are found one by one, so rows need not be contiguous. Every other
// remapping walk must give its image.
#include <array>
#include <cstring>

#include "module/pattern_grid.h"
#include "transforms/kernels/transform_kernels.h"

namespace vandrel {

void remap_reference(ModuleImage& image, const ModuleLayout& layout,
                     const ChannelConversion& channel) {
  std::array<std::uint8_t, kMaxChannels * kCellSize> row_buffer;
  for (std::size_t row = 0; row < row_count(layout); ++row) {
    for (int c = 0; c < layout.channels; ++c) {
      const std::span<const std::uint8_t, 4> cell = cell_bytes(image, layout, row, c);
      std::memcpy(row_buffer.data() + static_cast<std::size_t>(c) * kCellSize, cell.data(),
                  kCellSize);
    }
    for (int c = 0; c < layout.channels; ++c) {
      const std::size_t from =
          static_cast<std::size_t>(channel.channel_map[static_cast<std::size_t>(c)]) * kCellSize;
      std::memcpy(image.range(cell_offset(layout, row, c), kCellSize).data(),
                  row_buffer.data() + from, kCellSize);
    }
  }
}

}  // namespace vandrel
