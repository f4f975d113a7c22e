// Pattern cells for the benchmarks: realistic ones (mostly notes, some
// naming samples, a few empty) or the worst case for retuning (every cell a
// note of a retuned sample, numbers 1..4).
#ifndef VANDREL_BENCH_BENCH_CELLS_H_
#define VANDREL_BENCH_BENCH_CELLS_H_

#include <array>
#include <cstdint>
#include <random>
#include <span>

namespace vandrel::bench {

enum class Cells { Realistic, EveryNoteRetuned };

inline constexpr std::array<int, 36> kNotePeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// Fills `grid` (a whole number of four-byte cells) with cells of `kind`.
inline void fill_cells(std::span<std::uint8_t> grid, Cells kind) {
  std::mt19937 random(1);
  for (std::size_t at = 0; at + 4 <= grid.size(); at += 4) {
    const unsigned roll = random() % 100;
    int sample = 0, period = 0;
    if (kind == Cells::EveryNoteRetuned) {
      sample = 1 + static_cast<int>(random() % 4);
      period = kNotePeriods[random() % kNotePeriods.size()];
    } else if (roll < 75) {
      period = kNotePeriods[random() % kNotePeriods.size()];
      if (roll < 25) sample = 1 + static_cast<int>(random() % 12);
    }
    grid[at] = static_cast<std::uint8_t>((sample & 0xF0) | period >> 8);
    grid[at + 1] = static_cast<std::uint8_t>(period & 0xFF);
    grid[at + 2] = static_cast<std::uint8_t>((sample & 0x0F) << 4 | (random() % 16));
    grid[at + 3] = static_cast<std::uint8_t>(random());
  }
}

}  // namespace vandrel::bench

#endif  // VANDREL_BENCH_BENCH_CELLS_H_
