// The remapping walk: one row at a time through a fixed buffer on the stack.
#include "transforms/remap_channels.h"

#include <array>
#include <cstring>

#include "module/pattern_grid.h"

namespace vandrel {

void remap_channels(ModuleImage& image, const ModuleLayout& layout,
                    const ChannelConversion& channel, std::ostream& out) {
  out << "Channel swap ... ";
  // The map as byte offsets into the saved row, taken out of the loop.
  const int channels = layout.channels;
  std::array<std::size_t, kMaxChannels> source_offset;
  for (int c = 0; c < channels; ++c) {
    source_offset[static_cast<std::size_t>(c)] =
        static_cast<std::size_t>(channel.channel_map[static_cast<std::size_t>(c)]) * kCellSize;
  }
  std::array<std::uint8_t, kMaxChannels * kCellSize> row_buffer;
  const std::size_t rows = row_count(layout);
  const std::size_t row_bytes = row_size(layout);
  for (std::size_t row = 0; row < rows; ++row) {
    const std::span<std::uint8_t> cells = image.range(cell_offset(layout, row, 0), row_bytes);
    std::memcpy(row_buffer.data(), cells.data(), row_bytes);
    for (std::size_t c = 0; c < static_cast<std::size_t>(channels); ++c) {
      std::uint32_t word;
      std::memcpy(&word, row_buffer.data() + source_offset[c], kCellSize);
      std::memcpy(cells.data() + c * kCellSize, &word, kCellSize);
    }
  }
  out << "done\n";
}

}  // namespace vandrel
