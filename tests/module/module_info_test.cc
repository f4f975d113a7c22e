// The module analysis: which sample each note plays (the retuning's memory
// rule, across pattern boundaries and per channel), the song, and the
// file's length against its header.
#include "module/module_info.h"

#include <gtest/gtest.h>

#include "image_of.h"
#include "module_builder.h"

namespace vandrel {
namespace {

// The image is a local that is gone once this returns, so whatever a test reads from the result
// must not point into the module's bytes.
ModuleInfo analysed(const tools::ModuleBuilder& module) {
  const ModuleImage image = image_of(module.build());
  return analyse_module(image, detect_layout(image));
}

TEST(ModuleInfo, NotesWithoutASamplePlayTheirChannelsLastOneInStorageOrder) {
  tools::ModuleBuilder module;
  // Pattern 1 is played first, but storage order decides: channel 3's note
  // in pattern 1 plays sample 3, named in the last row of pattern 0.
  module.song({1, 0});
  module.cell(0, 63, 2, {3, 0});    // names sample 3 without a note
  module.cell(1, 0, 2, {0, 300});
  module.cell(1, 1, 2, {5, 200});   // switches at once, its own note included
  module.cell(1, 2, 2, {0, 150});
  module.cell(1, 3, 1, {0, 400});   // channel 2 has named nothing
  module.cell(1, 4, 0, {3, 700});
  const ModuleInfo info = analysed(module);
  const SampleUse& three = info.samples[3];
  EXPECT_EQ(three.notes, 2u);
  EXPECT_EQ(three.lowest_period, 300);
  EXPECT_EQ(three.highest_period, 700);
  EXPECT_EQ(three.channel_mask, 0b101u);
  EXPECT_EQ(info.samples[5].notes, 2u);
  EXPECT_EQ(info.samples[5].lowest_period, 150);
  EXPECT_EQ(info.samples[0].notes, 1u);
  EXPECT_EQ(info.samples[0].channel_mask, 0b10u);
}

TEST(ModuleInfo, SongAndUnplayedPatternsComeFromTheOrderTable) {
  tools::ModuleBuilder module;
  // Entry 9 lies beyond the song but still counts for the stored patterns.
  module.song({2, 2, 0}).order_entry(9, 4);
  const ModuleInfo info = analysed(module);
  EXPECT_EQ(info.song_length, 3);
  EXPECT_EQ(info.orders, (std::vector<int>{2, 2, 0}));
  // The highest entry anywhere in the table is 4, so patterns 0 to 4 are stored. The three orders
  // name only 2 and 0, which leaves 1, 3 and 4.
  EXPECT_EQ(info.unplayed_patterns, (std::vector<int>{1, 3, 4}));
}

TEST(ModuleInfo, ComparesTheFileWithWhatTheHeaderAnnounces) {
  tools::ModuleBuilder module;
  module.sample(1, {"a", tools::Bytes(100)}).sample(7, {"b", tools::Bytes(50)});
  const tools::Bytes whole = module.build();

  const struct {
    // The whole file is 1084 + 1024 + 150 = 2258 bytes. The cases are that size, 7 bytes more, and
    // 150 bytes fewer, which removes exactly the sample data and leaves header and pattern
    // complete.
    std::size_t size;
    std::size_t trailing;
    std::size_t missing;
  } cases[] = {{whole.size(), 0, 0}, {whole.size() + 7, 7, 0}, {whole.size() - 150, 0, 150}};
  for (const auto& c : cases) {
    tools::Bytes bytes = whole;
    // The fill byte matters only when the file grows; a smaller size just cuts the end off.
    bytes.resize(c.size, 0x55);
    const ModuleImage image = image_of(bytes);
    const ModuleInfo info = analyse_module(image, detect_layout(image));
    EXPECT_EQ(info.header_bytes, 1084u);
    // One pattern of 64 rows, 4 channels and 4 bytes a cell: 64 * 4 * 4 = 1024.
    EXPECT_EQ(info.pattern_bytes, 1024u);
    EXPECT_EQ(info.sample_bytes, 150u);
    EXPECT_EQ(info.trailing_bytes, c.trailing) << c.size;
    EXPECT_EQ(info.missing_bytes, c.missing) << c.size;
    // Only missing bytes raise a warning. Trailing ones are counted here without one, and show up
    // among the health problems instead.
    EXPECT_EQ(info.warnings.size(), c.missing == 0 ? 0u : 1u) << c.size;
  }
}

TEST(ModuleInfo, WarnsAboutSongLengthsNoTableHolds) {
  for (const int length : {0, 129}) {
    tools::Bytes bytes = tools::ModuleBuilder().build();
    // The length byte is overwritten after building, so that it can disagree with the order table,
    // which has 128 entries whatever the byte says.
    bytes[song_length_at(kTaggedInstruments)] = static_cast<std::uint8_t>(length);
    const ModuleImage image = image_of(bytes);
    const ModuleInfo info = analyse_module(image, detect_layout(image));
    // Length 0 gives no orders, and 129 is capped at the table's 128, so no read goes past the
    // table.
    EXPECT_EQ(info.orders.size(), std::min<std::size_t>(static_cast<std::size_t>(length), 128));
    ASSERT_EQ(info.warnings.size(), 1u) << length;
    EXPECT_NE(info.warnings[0].find(std::to_string(length)), std::string::npos);
  }
}

}  // namespace
}  // namespace vandrel
