// The reference remapping walk: each row saved whole into a fixed buffer,
// then every output cell copied from the saved cell its map entry names.
// Every other remapping walk must give its image.
#include <array>
#include <cstring>

#include "module/pattern_grid.h"
#include "transforms/transform_kernels.h"

namespace vandrel {

void remap_reference(ModuleImage& image, const ModuleLayout& layout,
                     const ChannelConversion& channel) {
  std::array<std::uint8_t, kMaxChannels * kCellSize> row_buffer;
  for (std::size_t row = 0; row < row_count(layout); ++row) {
    const std::span<std::uint8_t> cells = image.range(cell_offset(layout, row, 0), row_size(layout));
    std::memcpy(row_buffer.data(), cells.data(), cells.size());
    for (std::size_t c = 0; c < static_cast<std::size_t>(layout.channels); ++c) {
      const std::size_t from = static_cast<std::size_t>(channel.channel_map[c]) * kCellSize;
      std::memcpy(cells.data() + c * kCellSize, row_buffer.data() + from, kCellSize);
    }
  }
}

}  // namespace vandrel
