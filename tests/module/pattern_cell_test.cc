// Cell fields and grid addressing.
#include "module/pattern_cell.h"

#include <gtest/gtest.h>

#include <array>

#include "module/pattern_grid.h"

namespace vandrel {
namespace {

TEST(PatternCell, ReadsPeriodAndSampleFromTheirNibbles) {
  struct Case {
    std::array<std::uint8_t, 4> bytes;
    int period;
    int sample;
  };
  const Case cases[] = {
      {{0x1F, 0xFF, 0xAB, 0xCD}, 4095, 26},
      {{0x11, 0xAC, 0x3C, 0x0F}, 428, 19},
      {{0x00, 0x00, 0x00, 0x00}, 0, 0},
      {{0xF0, 0x00, 0xF0, 0x00}, 0, 255},
      {{0x0F, 0xFF, 0x0F, 0xFF}, 4095, 0},
      {{0x20, 0x71, 0x10, 0x00}, 113, 33},
  };
  for (Case c : cases) {
    const PatternCell cell(std::span<std::uint8_t, 4>(c.bytes));
    EXPECT_EQ(cell.period(), c.period);
    EXPECT_EQ(cell.sample(), c.sample);
  }
}

TEST(PatternCell, SetPeriodChangesOnlyThePeriodBits) {
  std::array<std::uint8_t, 4> bytes{0x1F, 0xFF, 0xAB, 0xCD};
  PatternCell cell{std::span<std::uint8_t, 4>(bytes)};
  cell.set_period(428);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0x11, 0xAC, 0xAB, 0xCD}));
  cell.set_period(0);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0x10, 0x00, 0xAB, 0xCD}));
  cell.set_period(4095);
  EXPECT_EQ(bytes, (std::array<std::uint8_t, 4>{0x1F, 0xFF, 0xAB, 0xCD}));
  EXPECT_EQ(cell.sample(), 26);
}

TEST(PatternGrid, CellOffsetsRunAcrossPatterns) {
  ModuleLayout layout;
  layout.channels = 6;
  layout.patterns = 3;
  layout.pattern_data_offset = 1084;
  EXPECT_EQ(row_count(layout), 192u);
  EXPECT_EQ(cell_offset(layout, 0, 0), 1084u);
  EXPECT_EQ(cell_offset(layout, 0, 5), 1084u + 20);
  EXPECT_EQ(cell_offset(layout, 1, 0), 1084u + 24);
  // Row 64 is row 0 of pattern 1.
  EXPECT_EQ(cell_offset(layout, 64, 2), 1084u + 64 * 24 + 8);
  EXPECT_EQ(grid_end(layout), 1084u + 192 * 24);
}

}  // namespace
}  // namespace vandrel
