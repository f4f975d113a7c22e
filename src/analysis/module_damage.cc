// The damage checks over what they read: the instrument records, the song
// length, and the cells that name sample numbers past the records, which
// are counted only when the bits of the cells allow such a number.
#include "analysis/module_damage.h"

#include <array>
#include <cstdint>
#include <span>

#include "analysis/module_info.h"
#include "module/instrument_record.h"
#include "module/pattern_grid.h"

namespace vandrel {
namespace {

// A bound of the sample numbers that the cells name: their sample bits,
// or-ed together over the grid 64 bytes at a time (a whole number of cells,
// and of those in any grid).
int sample_number_bound(std::span<const std::uint8_t> grid) {
  std::array<std::uint8_t, 64> ored{};
  for (std::size_t at = 0; at < grid.size(); at += ored.size()) {
    for (std::size_t i = 0; i < ored.size(); ++i) ored[i] |= grid[at + i];
  }
  std::array<std::uint8_t, kCellSize> cell{};
  for (std::size_t i = 0; i < ored.size(); ++i) cell[i % kCellSize] |= ored[i];
  return cell_sample(cell);
}

// Counts into info.samples the cells that name each number above the
// module's instruments.
void count_numbers_above_instruments(const ModuleImage& image, const ModuleLayout& layout,
                                     ModuleInfo& info) {
  const std::span<const std::uint8_t> grid =
      image.range(layout.pattern_data_offset, grid_end(layout) - layout.pattern_data_offset);
  if (sample_number_bound(grid) <= layout.instruments) return;
  for (std::size_t at = 0; at < grid.size(); at += kCellSize) {
    if (const int named = cell_sample(grid.subspan(at).first<kCellSize>());
        named > layout.instruments) {
      ++info.samples[static_cast<std::size_t>(named)].naming_cells;
    }
  }
}

}  // namespace

std::vector<HealthProblem> module_damage(const ModuleImage& image, const ModuleLayout& layout) {
  ModuleInfo info;  // what the damage checks read of it
  info.song_length = image.byte(header_field_at(layout, song_length_at(layout.instruments)));
  for (int number = 1; number <= layout.instruments; ++number) {
    info.instruments.push_back(read_instrument_record(image, layout, number));
  }
  count_numbers_above_instruments(image, layout, info);
  find_damage_problems(image, layout, &info);
  return std::move(info.health);
}

}  // namespace vandrel
