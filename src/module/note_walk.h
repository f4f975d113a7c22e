// The walk over the pattern grid that decides which sample each note plays:
// every cell in storage order (pattern 0 first, its 64 rows in order,
// channel 0 first), where a cell that names no sample plays the last sample
// named earlier in the same channel. The memory is never cleared, not even
// at a pattern boundary, nor between the blocks of a grid converted in parts.
#ifndef VANDREL_MODULE_NOTE_WALK_H_
#define VANDREL_MODULE_NOTE_WALK_H_

#include <array>
#include <cstddef>

#include "module/grid_block.h"
#include "module/pattern_grid.h"

namespace vandrel {

// REQUIRES: image holds the rows `layout` describes (its pattern data
//           offset and pattern count)
// Calls visit(row, channel, cell_bytes, sample) for every cell of those
// rows, `row` counted from first_row on, with `sample` the number the cell
// plays: its own, or the channel's last one, which starts as `last_sample`
// says (0: the channel has named none yet).
template <typename Visit>
void walk_rows_with_samples(const ModuleImage& image, const ModuleLayout& layout,
                            std::size_t first_row, ChannelSamples last_sample, Visit&& visit) {
  const ChannelOffsets channels = channel_offsets(layout);
  for (std::size_t row = 0; row < row_count(layout); ++row) {
    const RowCells cells(image, layout, channels, row);
    for (int channel = 0; channel < layout.channels; ++channel) {
      const std::span<const std::uint8_t, 4> bytes = cells[channel];
      int& remembered = last_sample[static_cast<std::size_t>(channel)];
      if (const int named = cell_sample(bytes); named != 0) remembered = named;
      visit(first_row + row, channel, bytes, remembered);
    }
  }
}

// The walk over one block, its rows counted in the whole grid, carrying on
// from the samples the channels remember from the rows before it.
template <typename Visit>
void walk_block_with_samples(const GridBlock& block, Visit&& visit) {
  walk_rows_with_samples(*block.image, block.layout, block.first_row, block.remembered, visit);
}

// REQUIRES: image_holds_grid(image, layout)
// The walk over the whole grid.
template <typename Visit>
void walk_cells_with_samples(const ModuleImage& image, const ModuleLayout& layout, Visit&& visit) {
  walk_rows_with_samples(image, layout, 0, ChannelSamples{}, visit);
}

}  // namespace vandrel

#endif  // VANDREL_MODULE_NOTE_WALK_H_
