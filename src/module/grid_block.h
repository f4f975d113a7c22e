// A block of the pattern grid: a run of whole patterns, in the module's own
// image or in a buffer of its own, with what the walks need to carry on
// from the rows before it. The command line converts the grid block by
// block; a whole grid is one block.
#ifndef VANDREL_MODULE_GRID_BLOCK_H_
#define VANDREL_MODULE_GRID_BLOCK_H_

#include <array>
#include <cstddef>

#include "module/module_image.h"
#include "module/module_layout.h"
#include "module/pattern_grid.h"

namespace vandrel {

// The last sample each channel named, 0 for a channel that named none yet.
using ChannelSamples = std::array<int, kMaxChannels>;

struct GridBlock {
  ModuleImage* image = nullptr;  // holds the block's rows
  // The module's layout, but for where the block's first row lies in
  // *image (pattern_data_offset) and how many patterns it holds.
  ModuleLayout layout;
  std::size_t first_row = 0;    // the module's number of the block's first row
  ChannelSamples remembered{};  // what each channel named in the rows before
};

// REQUIRES: image_holds_grid(image, layout)
// The whole grid as one block.
inline GridBlock whole_grid(ModuleImage& image, const ModuleLayout& layout) {
  return {&image, layout, 0, {}};
}

// What each channel remembers after the block's last row: the last sample it
// names in the block, else what it remembered before it.
inline ChannelSamples remembered_after(const GridBlock& block) {
  ChannelSamples after = block.remembered;
  for (int channel = 0; channel < block.layout.channels; ++channel) {
    for (std::size_t row = row_count(block.layout); row-- > 0;) {
      const int named = cell_sample(cell_bytes(*block.image, block.layout, row, channel));
      if (named != 0) {
        after[static_cast<std::size_t>(channel)] = named;
        break;
      }
    }
  }
  return after;
}

}  // namespace vandrel

#endif  // VANDREL_MODULE_GRID_BLOCK_H_
