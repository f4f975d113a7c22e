// Random modules for the tests that convert a grid in blocks: a header of
// random bytes, then cells that seldom name a sample, so that most notes
// play a sample named many rows (and blocks) before.
#ifndef VANDREL_TESTS_SUPPORT_RANDOM_GRID_H_
#define VANDREL_TESTS_SUPPORT_RANDOM_GRID_H_

#include <cstdint>
#include <random>
#include <span>
#include <vector>

#include "module/module_header.h"
#include "module/module_layout.h"
#include "module/pattern_grid.h"

namespace vandrel::testing {

struct RandomModule {
  std::vector<std::uint8_t> bytes;  // header and grid, nothing after
  ModuleLayout layout;
};

// Fills `grid` (whole cells) with random cells: one in `naming_percent`
// names a sample, mostly 1..31, some above; a third start no note.
inline void fill_random_cells(std::mt19937& random, std::span<std::uint8_t> grid,
                              int naming_percent) {
  std::uniform_int_distribution<int> byte(0, 255), roll(0, 99), sample(1, 31), period(1, 4095);
  for (std::size_t at = 0; at + kCellSize <= grid.size(); at += kCellSize) {
    const int named = roll(random) >= naming_percent ? 0
                      : roll(random) < 90            ? sample(random)
                                                     : byte(random);
    const int note = roll(random) < 33   ? 0
                     : roll(random) < 50 ? period(random)
                                         : 113 + roll(random) * 7;
    grid[at] = static_cast<std::uint8_t>((named & 0xF0) | note >> 8);
    grid[at + 1] = static_cast<std::uint8_t>(note & 0xFF);
    grid[at + 2] = static_cast<std::uint8_t>((named & 0x0F) << 4 | byte(random) >> 4);
    grid[at + 3] = static_cast<std::uint8_t>(byte(random));
  }
}

// A header of random bytes, then random cells (fill_random_cells).
inline RandomModule random_module(std::mt19937& random, int channels, int patterns, int instruments,
                                  int naming_percent) {
  RandomModule module;
  module.layout.channels = channels;
  module.layout.instruments = instruments;
  module.layout.patterns = patterns;
  module.layout.order_table_offset = order_table_at(instruments);
  module.layout.pattern_data_offset = pattern_data_at(instruments);
  module.bytes.resize(grid_end(module.layout));
  std::uniform_int_distribution<int> byte(0, 255);
  for (std::uint8_t& b : module.bytes) b = static_cast<std::uint8_t>(byte(random));
  fill_random_cells(random, std::span(module.bytes).subspan(module.layout.pattern_data_offset),
                    naming_percent);
  return module;
}

// Cuts `patterns` into runs of 1..max_run patterns at random.
inline std::vector<int> random_split(std::mt19937& random, int patterns, int max_run) {
  std::vector<int> runs;
  std::uniform_int_distribution<int> run(1, max_run);
  for (int left = patterns; left > 0;) {
    runs.push_back(std::min(left, run(random)));
    left -= runs.back();
  }
  return runs;
}

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_SUPPORT_RANDOM_GRID_H_
