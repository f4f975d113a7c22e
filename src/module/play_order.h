// The song as players play it: its order positions from the first, each
// pattern's rows from the one a break enters it at, following position
// jumps (Bxx) and pattern breaks (Dxx) and visiting each position once.
// Every channel carries the last sample named in it, as players carry it.
#ifndef VANDREL_MODULE_PLAY_ORDER_H_
#define VANDREL_MODULE_PLAY_ORDER_H_

#include <cstddef>
#include <span>
#include <vector>

#include "module/grid_block.h"
#include "module/module_image.h"
#include "module/module_layout.h"
#include "module/pattern_grid.h"

namespace vandrel {

// REQUIRES: image_holds_header(header), layout as detect_layout gave it
// The patterns the song's positions name, in order: the first song-length
// entries of the order table (at most all 128).
std::vector<int> song_positions(const ModuleImage& header, const ModuleLayout& layout);

// Where the song goes after a row.
struct RowExit {
  bool leaves = false;  // a jump or break ends the pattern at this row
  std::size_t position = 0;
  int row = 0;
};

// What a row's effects make of the song, taken into *exit (which starts as
// {false, position + 1, 0}) cell by cell in channel order: Bxx jumps to
// position xx, Dxx breaks to row x*10+y (0 past 63) of the next position,
// or of Bxx's when both are there; the last channel's of each kind counts.
inline void take_row_exit(std::span<const std::uint8_t, 4> bytes, RowExit* exit) {
  const int parameter = cell_parameter(bytes);
  if (cell_effect(bytes) == 0xB) {
    exit->leaves = true;
    exit->position = static_cast<std::size_t>(parameter);
  } else if (cell_effect(bytes) == 0xD) {
    exit->leaves = true;
    const int row = (parameter >> 4) * 10 + (parameter & 0x0F);
    exit->row = row < kRowsPerPattern ? row : 0;
  }
}

// REQUIRES: `grid` holds the rows `layout` describes; every entry of
//           `positions` is 0 or more
// Calls visit(row, channel, cell_bytes, sample) for every cell the song
// plays, in the order it plays them: `row` the grid row (pattern * 64 +
// row), `sample` the number the cell plays (its own, or the last one its
// channel named earlier in the song; 0 when none). A position naming a
// pattern that is not stored plays nothing; the song ends at the end of
// its positions, or where it would come back to a position already played.
template <typename Visit>
void walk_song(const ModuleImage& grid, const ModuleLayout& layout, std::span<const int> positions,
               Visit&& visit) {
  std::vector<bool> played(positions.size(), false);
  const ChannelOffsets channels = channel_offsets(layout);
  ChannelSamples carried{};
  std::size_t position = 0;
  int first_row = 0;
  while (position < positions.size() && !played[position]) {
    played[position] = true;
    const int pattern = positions[position];
    RowExit exit{false, position + 1, 0};
    for (int row = first_row; pattern < layout.patterns && row < kRowsPerPattern; ++row) {
      const std::size_t grid_row =
          static_cast<std::size_t>(pattern) * kRowsPerPattern + static_cast<std::size_t>(row);
      const RowCells cells(grid, layout, channels, grid_row);
      for (int channel = 0; channel < layout.channels; ++channel) {
        const std::span<const std::uint8_t, 4> bytes = cells[channel];
        int& sample = carried[static_cast<std::size_t>(channel)];
        if (const int named = cell_sample(bytes); named != 0) sample = named;
        visit(grid_row, channel, bytes, sample);
        take_row_exit(bytes, &exit);
      }
      if (exit.leaves) break;
    }
    position = exit.position;
    first_row = exit.row;
  }
}

}  // namespace vandrel

#endif  // VANDREL_MODULE_PLAY_ORDER_H_
