// The walk over the pattern grid that decides which sample each note plays:
// every cell in storage order (pattern 0 first, its 64 rows in order,
// channel 0 first), where a cell that names no sample plays the last sample
// named earlier in the same channel. The memory is never cleared, not even
// at a pattern boundary.
#ifndef VANDREL_MODULE_NOTE_WALK_H_
#define VANDREL_MODULE_NOTE_WALK_H_

#include <array>
#include <cstddef>

#include "module/pattern_grid.h"

namespace vandrel {

// REQUIRES: image_holds_grid(image, layout)
// Calls visit(row, channel, cell_bytes, sample) for every cell of the grid,
// with `sample` the number the cell plays: its own, or the channel's last
// one, 0 when the channel has named none yet.
template <typename Visit>
void walk_cells_with_samples(const ModuleImage& image, const ModuleLayout& layout, Visit&& visit) {
  std::array<int, kMaxChannels> last_sample{};
  for (std::size_t row = 0; row < row_count(layout); ++row) {
    for (int channel = 0; channel < layout.channels; ++channel) {
      const std::span<const std::uint8_t, 4> bytes = cell_bytes(image, layout, row, channel);
      int& remembered = last_sample[static_cast<std::size_t>(channel)];
      if (const int named = cell_sample(bytes); named != 0) remembered = named;
      visit(row, channel, bytes, remembered);
    }
  }
}

}  // namespace vandrel

#endif  // VANDREL_MODULE_NOTE_WALK_H_
