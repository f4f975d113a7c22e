// The remapping walk: one row at a time through a fixed buffer on the stack.
#include "transforms/remap_channels.h"

#include <array>
#include <cstring>
#include <utility>

#include "module/pattern_grid.h"

namespace vandrel {
namespace {

using SourceOffsets = std::array<std::size_t, kMaxChannels>;

// Every row of the grid, for a channel count known when compiling: the row
// is saved and written back in fixed four-byte moves, with no library call
// per row (which on rows of a few cells costs more than the cells), and the
// saved cells are read back with loads of the size they were stored with.
template <int kChannels>
void remap_rows(ModuleImage& image, const ModuleLayout& layout, const SourceOffsets& from) {
  constexpr std::size_t kRowBytes = kChannels * kCellSize;
  std::array<std::uint8_t, kMaxChannels * kCellSize> row_buffer;
  const std::size_t rows = row_count(layout);
  for (std::size_t row = 0; row < rows; ++row) {
    const std::span<std::uint8_t> cells = image.range(cell_offset(layout, row, 0), kRowBytes);
    for (std::size_t at = 0; at < kRowBytes; at += kCellSize) {
      std::memcpy(row_buffer.data() + at, cells.data() + at, kCellSize);
    }
    for (std::size_t c = 0; c < static_cast<std::size_t>(kChannels); ++c) {
      std::memcpy(cells.data() + c * kCellSize, row_buffer.data() + from[c], kCellSize);
    }
  }
}

using RowRemapper = void (*)(ModuleImage&, const ModuleLayout&, const SourceOffsets&);

// remap_rows for every channel count kMinChannels..kMaxChannels, indexed
// by the count less kMinChannels.
template <std::size_t... kSteps>
constexpr std::array<RowRemapper, sizeof...(kSteps)> remappers(std::index_sequence<kSteps...>) {
  return {&remap_rows<kMinChannels + static_cast<int>(kSteps)>...};
}
constexpr auto kRemappers =
    remappers(std::make_index_sequence<kMaxChannels - kMinChannels + 1>());

}  // namespace

void remap_channels(ModuleImage& image, const ModuleLayout& layout,
                    const ChannelConversion& channel) {
  // The map as byte offsets into the saved row.
  SourceOffsets from{};
  for (int c = 0; c < layout.channels; ++c) {
    from[static_cast<std::size_t>(c)] =
        static_cast<std::size_t>(channel.channel_map[static_cast<std::size_t>(c)]) * kCellSize;
  }
  kRemappers[static_cast<std::size_t>(layout.channels - kMinChannels)](image, layout, from);
}

}  // namespace vandrel
