// The remapping walk: swaps, rotations, duplicates, identity and 32 channels;
// cells move whole and nothing outside the pattern data changes.
#include "transforms/remap_channels.h"

#include <gtest/gtest.h>

#include "module/pattern_grid.h"
#include "module_builder.h"

namespace vandrel {
namespace {

using tools::ModuleBuilder;

// A module whose every cell is distinct: sample, period and effect encode
// pattern, row and channel.
ModuleBuilder distinct_cells(const std::string& tag, int channels, int patterns) {
  ModuleBuilder module;
  std::vector<int> song;
  for (int p = 0; p < patterns; ++p) song.push_back(p);
  // Each pattern is played once. The four trailing bytes lie past the grid, so expect_gather has
  // bytes to compare there too.
  module.tag(tag).channels(channels).song(song).trailing({0xDE, 0xAD, 0xBE, 0xEF});
  for (int p = 0; p < patterns; ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < channels; ++c) {
        // Pattern 1, row 5, channel 17 gives 0x11, 0x05, 0x89, 0xB1. The first byte repeats every
        // 16 channels, so the third and fourth tell channels 1 and 17 apart. The third holds the
        // pattern in its low three bits, which keeps cells distinct for up to 8 patterns and 32
        // channels.
        module.raw_cell(
            p, row, c,
            {static_cast<std::uint8_t>(0x10 | (c & 0x0F)), static_cast<std::uint8_t>(row),
             static_cast<std::uint8_t>(c << 3 | p), static_cast<std::uint8_t>(0xA0 + c)});
      }
    }
  }
  return module;
}

// Checks the gather: new (r, c) == old (r, map[c]), and every byte outside
// the grid equal.
void expect_gather(const ModuleBuilder& module, const std::vector<int>& map) {
  // The source bytes stay as the reference, since remap_channels changes the image in place.
  const tools::Bytes source = module.build();
  ModuleImage image;
  ASSERT_TRUE(ModuleImage::copy_of(source, &image));
  const ModuleLayout layout = detect_layout(image);
  // The map needs one entry for each detected channel, because the loops below index it by
  // channel.
  ASSERT_EQ(static_cast<std::size_t>(layout.channels), map.size());
  ChannelConversion conversion;
  conversion.active = true;
  for (std::size_t c = 0; c < map.size(); ++c) conversion.channel_map[c] = map[c];
  remap_channels(image, layout, conversion);

  const auto result = image.all();
  for (std::size_t i = 0; i < layout.pattern_data_offset; ++i) ASSERT_EQ(result[i], source[i]) << i;
  for (std::size_t i = grid_end(layout); i < source.size(); ++i)
    ASSERT_EQ(result[i], source[i]) << i;
  for (std::size_t row = 0; row < row_count(layout); ++row) {
    for (int c = 0; c < layout.channels; ++c) {
      const std::size_t to = cell_offset(layout, row, c);
      // The expected cell is read from the source, not the result, where that channel may already
      // hold another cell. With map {1, 2, 3, 0}, channel 3 must hold the old channel 0.
      const std::size_t from = cell_offset(layout, row, map[static_cast<std::size_t>(c)]);
      for (std::size_t b = 0; b < 4; ++b) {
        ASSERT_EQ(result[to + b], source[from + b]) << "row " << row << " channel " << c;
      }
    }
  }
}

TEST(RemapWalk, GathersFromTheUnchangedRow) {
  struct Case {
    const char* what;
    std::string tag;
    std::vector<int> map;
  };
  const Case cases[] = {
      {"swap", "M.K.", {1, 0, 2, 3}},
      {"rotation", "M.K.", {1, 2, 3, 0}},
      {"reverse", "M.K.", {3, 2, 1, 0}},
      {"duplicate", "M.K.", {1, 1, 2, 3}},
      {"all the same", "M.K.", {2, 2, 2, 2}},
      {"identity", "M.K.", {0, 1, 2, 3}},
      {"eight-channel duplicates", "8CHN", {7, 7, 0, 1, 1, 5, 6, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The map's length sets the channel count, so it has to agree with the tag of its case.
    expect_gather(distinct_cells(c.tag, static_cast<int>(c.map.size()), 3), c.map);
  }
}

TEST(RemapWalk, ThirtyTwoChannelsAnyCellReachesAnyChannel) {
  std::vector<int> reversed(32), rotated(32);
  // Reversing sends channel 0 to 31 and back, the longest move in a row; rotating moves each cell
  // one channel down and wraps channel 0 round to 31.
  for (int c = 0; c < 32; ++c) {
    reversed[static_cast<std::size_t>(c)] = 31 - c;
    rotated[static_cast<std::size_t>(c)] = (c + 1) % 32;
  }
  expect_gather(distinct_cells("32CH", 32, 2), reversed);
  expect_gather(distinct_cells("32CH", 32, 2), rotated);
}

TEST(RemapWalk, EveryChannelCountRotates) {
  for (int channels = 4; channels <= 32; ++channels) {
    SCOPED_TRACE(channels);
    // Both forms come to four characters: 9 gives 9CHN and 10 gives 10CH.
    const std::string tag =
        channels < 10 ? std::to_string(channels) + "CHN" : std::to_string(channels) + "CH";
    std::vector<int> rotated(static_cast<std::size_t>(channels));
    for (int c = 0; c < channels; ++c) rotated[static_cast<std::size_t>(c)] = (c + 1) % channels;
    expect_gather(distinct_cells(tag, channels, 2), rotated);
  }
}

// A walk that wrote channel 0 before reading it for channel 3 would find B there instead of A and
// give BCDB.
TEST(RemapWalk, RotationIsBCDANeverBCDB) {
  ModuleBuilder module;
  module.song({0})
      .raw_cell(0, 0, 0, {0xA0, 0, 0, 0})
      .raw_cell(0, 0, 1, {0xB0, 0, 0, 0})
      .raw_cell(0, 0, 2, {0xC0, 0, 0, 0})
      .raw_cell(0, 0, 3, {0xD0, 0, 0, 0})
      .raw_cell(0, 1, 3, {0x1F, 0xFF, 0xAB, 0xCD});
  ModuleImage image;
  ASSERT_TRUE(ModuleImage::copy_of(module.build(), &image));
  const ModuleLayout layout = detect_layout(image);
  ChannelConversion conversion;
  conversion.active = true;
  conversion.channel_map = {1, 2, 3, 0};
  remap_channels(image, layout, conversion);
  // Four cells of four bytes, so indexes 0, 4, 8 and 12 are the first bytes of channels 0 to 3.
  const auto row0 = image.range(cell_offset(layout, 0, 0), 16);
  EXPECT_EQ(row0[0], 0xB0);
  EXPECT_EQ(row0[4], 0xC0);
  EXPECT_EQ(row0[8], 0xD0);
  EXPECT_EQ(row0[12], 0xA0);
  // map[2] is 3, so the cell put in row 1, channel 3 arrives in channel 2 with all its bits.
  const auto moved = image.range(cell_offset(layout, 1, 2), 4);
  EXPECT_EQ(tools::Bytes(moved.begin(), moved.end()), (tools::Bytes{0x1F, 0xFF, 0xAB, 0xCD}));
}

}  // namespace
}  // namespace vandrel
