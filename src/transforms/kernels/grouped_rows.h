// Remapping sees a run of consecutive grid rows as one wide row: k rows of
// c channels are one row of k * c channels whose map sends channel j * c + x
// to j * c + map[x], so every cell still comes from its own grid row, and
// narrow modules fill whole vectors. Used by the vector remapping walks.
#ifndef VANDREL_TRANSFORMS_KERNELS_GROUPED_ROWS_H_
#define VANDREL_TRANSFORMS_KERNELS_GROUPED_ROWS_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "module/module_layout.h"
#include "module/pattern_grid.h"
#include "orders/conversion_orders.h"

namespace vandrel {

struct GroupedRows {
  std::size_t first_byte;                      // the grid's first cell
  std::size_t count;                           // wide rows in the grid
  int channels;                                // cells in a wide row, at most 32
  std::array<std::int32_t, kMaxChannels> map;  // source cell of each cell of a wide row

  std::size_t row_bytes() const { return static_cast<std::size_t>(channels) * kCellSize; }
  std::size_t row_offset(std::size_t row) const { return first_byte + row * row_bytes(); }
};

// Groups of the most grid rows that fit 32 channels, a power of two so that
// the groups divide the 64 rows of a pattern.
// REQUIRES: rows_are_contiguous(layout), and every channel_map entry below
//           layout.channels lies in 0..channels-1
inline GroupedRows grouped_rows(const ModuleLayout& layout, const ChannelConversion& conversion) {
  int rows = 1;
  while (rows < kRowsPerPattern && 2 * rows * layout.channels <= kMaxChannels) rows *= 2;
  GroupedRows grouped{layout.pattern_data_offset,
                      row_count(layout) / static_cast<std::size_t>(rows),
                      rows * layout.channels,
                      {}};
  for (int c = 0; c < grouped.channels; ++c) {
    const int row = c / layout.channels;
    grouped.map[static_cast<std::size_t>(c)] =
        row * layout.channels +
        conversion.channel_map[static_cast<std::size_t>(c % layout.channels)];
  }
  return grouped;
}

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_KERNELS_GROUPED_ROWS_H_
