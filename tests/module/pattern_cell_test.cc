// Cell fields and grid addressing, pattern pairs included.
#include "module/pattern_cell.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "module/pattern_grid.h"

namespace vandrel {
namespace {

// Checks the packing of a four-byte cell, then the arithmetic that places a row and channel in the
// pattern data. The cell tests work on local arrays through spans, while the grid tests fill in a
// ModuleLayout by hand and compare offsets, with no pattern bytes behind them.
TEST(PatternCell, ReadsEachFieldFromItsBits) {
  struct Case {
    std::array<std::uint8_t, 4> bytes;
    int period;
    int sample;
    int effect;
    int parameter;
  };
  // The period is the low nibble of byte 0 followed by byte 1; the sample number is split over the
  // high nibbles of bytes 0 and 2. Bytes 11 AC 3C 0F give period 0x1AC = 428, sample 0x13 = 19,
  // effect 0xC and parameter 0x0F.
  const Case cases[] = {
      {{0x1F, 0xFF, 0xAB, 0xCD}, 4095, 26, 0xB, 0xCD},
      {{0x11, 0xAC, 0x3C, 0x0F}, 428, 19, 0xC, 0x0F},
      {{0x00, 0x00, 0x00, 0x00}, 0, 0, 0, 0},
      {{0xF0, 0x00, 0xF0, 0x00}, 0, 255, 0, 0},
      {{0x0F, 0xFF, 0x0F, 0xFF}, 4095, 0, 0xF, 0xFF},
      {{0x20, 0x71, 0x10, 0x00}, 113, 33, 0, 0},
  };
  // Copied, not referenced, because the cell takes a span of writable bytes and the table is
  // const.
  for (Case c : cases) {
    const PatternCell cell(std::span<std::uint8_t, 4>(c.bytes));
    EXPECT_EQ(cell.period(), c.period);
    EXPECT_EQ(cell.sample(), c.sample);
    const std::span<const std::uint8_t, 4> bytes(c.bytes);
    EXPECT_EQ(cell_effect(bytes), c.effect);
    EXPECT_EQ(cell_parameter(bytes), c.parameter);
  }
}

TEST(PatternCell, SetPeriodChangesOnlyThePeriodBits) {
  std::array<std::uint8_t, 4> bytes{0x1F, 0xFF, 0xAB, 0xCD};
  PatternCell cell{std::span<std::uint8_t, 4>(bytes)};
  // 428 is 0x1AC, so byte 0 goes from 1F to 11: its high nibble belongs to the sample number and
  // has to survive the write.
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
  const std::size_t start = pattern_data_at(kTaggedInstruments);
  layout.pattern_data_offset = start;
  EXPECT_EQ(row_count(layout), 192u);
  EXPECT_EQ(cell_offset(layout, 0, 0), start);
  EXPECT_EQ(cell_offset(layout, 0, 5), start + 20);
  EXPECT_EQ(cell_offset(layout, 1, 0), start + 24);
  // Row 64 is row 0 of pattern 1.
  EXPECT_EQ(cell_offset(layout, 64, 2), start + 64 * 24 + 8);
  EXPECT_EQ(grid_end(layout), start + 192 * 24);
}

TEST(PatternGrid, PatternPairsHoldChannels0To3AndThen4To7) {
  ModuleLayout layout;
  layout.channels = 8;
  layout.patterns = 2;
  layout.pattern_pairs = true;
  const std::size_t start = pattern_data_at(kTaggedInstruments);
  EXPECT_FALSE(rows_are_contiguous(layout));
  EXPECT_EQ(cell_offset(layout, 0, 0), start);
  EXPECT_EQ(cell_offset(layout, 0, 3), start + 12);
  // Channel 4 is channel 0 of the second 4-channel pattern.
  EXPECT_EQ(cell_offset(layout, 0, 4), start + 1024);
  EXPECT_EQ(cell_offset(layout, 1, 0), start + 16);
  EXPECT_EQ(cell_offset(layout, 1, 7), start + 1024 + 16 + 12);
  // Pattern 1 is stored as 4-channel patterns 2 and 3.
  EXPECT_EQ(cell_offset(layout, 64, 0), start + 2048);
  EXPECT_EQ(cell_offset(layout, 64, 5), start + 3072 + 4);
  // Row 127 is row 63 of pattern 1 and channel 7 is channel 3 of its second 1024-byte block, so
  // this is the last cell, 4 bytes before the grid's end.
  EXPECT_EQ(cell_offset(layout, 127, 7), start + 3072 + 63 * 16 + 12);
  EXPECT_EQ(grid_end(layout), start + 4096);
  // Every cell of the pattern data belongs to exactly one row and channel.
  std::vector<std::size_t> offsets;
  for (std::size_t row = 0; row < row_count(layout); ++row) {
    for (int channel = 0; channel < 8; ++channel)
      offsets.push_back(cell_offset(layout, row, channel));
  }
  // Once sorted, the 1,024 offsets must step by 4 from the start, which rules out both a gap and
  // two cells sharing a place.
  std::sort(offsets.begin(), offsets.end());
  for (std::size_t i = 0; i < offsets.size(); ++i) ASSERT_EQ(offsets[i], start + 4 * i);
}

}  // namespace
}  // namespace vandrel
