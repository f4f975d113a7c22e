// Format detection: every tag family with its near misses, and the pattern
// count taken from all 128 order-table entries.
#include "module/module_layout.h"

#include <gtest/gtest.h>

#include "module/pattern_grid.h"
#include "image_of.h"
#include "module_builder.h"
#include "test_names.h"

namespace vandrel {
namespace {

// A header-sized image whose bytes 1080..1083 hold `tag`, zero-padded.
// Byte by byte up to the tag's size: GCC 12 at -O2 and above warns of an
// overflow, which no case makes, when the copy is bounded by the string.
ModuleImage image_with_tag(const std::string& tag) {
  tools::Bytes bytes(kMinimumImageSize, 0);
  for (std::size_t i = 0; i < kTagSize && i < tag.size(); ++i) {
    bytes[kTagOffset + i] = static_cast<std::uint8_t>(tag[i]);
  }
  return image_of(bytes);
}

struct TagCase {
  std::string tag;
  int channels;
  int instruments;
};

class TagDetection : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagDetection, YieldsChannelsAndInstruments) {
  const TagCase& c = GetParam();
  const ModuleLayout layout = detect_layout(image_with_tag(c.tag));
  EXPECT_EQ(layout.channels, c.channels);
  EXPECT_EQ(layout.instruments, c.instruments);
  EXPECT_EQ(layout.order_table_offset, order_table_at(c.instruments));
  EXPECT_EQ(layout.pattern_data_offset, pattern_data_at(c.instruments));
  for (std::size_t i = 0; i < c.tag.size(); ++i) {
    EXPECT_EQ(layout.tag[i], static_cast<std::uint8_t>(c.tag[i]));
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllFamilies, TagDetection,
    ::testing::Values(
        TagCase{"M.K.", 4, 31}, TagCase{"M!K!", 4, 31}, TagCase{"M&K!", 4, 31},
        TagCase{"N.T.", 4, 31}, TagCase{"OKTA", 8, 31}, TagCase{"CD81", 8, 31},
        TagCase{"16CN", 16, 31}, TagCase{"32CN", 32, 31},
        TagCase{"FLT4", 4, 31}, TagCase{"FLT8", 8, 31}, TagCase{"FLT9", 9, 31},
        TagCase{"TDZ4", 4, 31}, TagCase{"TDZ6", 6, 31},
        TagCase{"4CHN", 4, 31}, TagCase{"6CHN", 6, 31}, TagCase{"9CHN", 9, 31},
        TagCase{"10CH", 10, 31}, TagCase{"19CH", 19, 31}, TagCase{"20CH", 20, 31},
        TagCase{"29CH", 29, 31}, TagCase{"30CH", 30, 31}, TagCase{"32CH", 32, 31},
        // Near misses: each falls through to the untagged layout.
        TagCase{"m.k.", 4, 15}, TagCase{"M.K ", 4, 15}, TagCase{"FLT3", 4, 15},
        TagCase{"FLTA", 4, 15}, TagCase{"flt4", 4, 15}, TagCase{"TDZ:", 4, 15},
        TagCase{"2CHN", 4, 15}, TagCase{"3CHN", 4, 15}, TagCase{"6chn", 4, 15},
        TagCase{"33CH", 4, 15}, TagCase{"09CH", 4, 15}, TagCase{"40CH", 4, 15},
        TagCase{"1ACH", 4, 15}, TagCase{"10CN", 4, 15}, TagCase{"8CN\0", 4, 15},
        TagCase{std::string("\0\0\0\0", 4), 4, 15}, TagCase{"\xFF\xFF\xFF\xFF", 4, 15}),
    [](const ::testing::TestParamInfo<TagCase>& info) { return testing::literal_test_name(info.param.tag); });

TEST(PatternCount, ComesFromTheLargestOfAll128Entries) {
  struct Case {
    std::vector<std::pair<int, int>> entries;  // (index, pattern)
    int expected;
  };
  const Case cases[] = {
      {{}, 1},
      {{{0, 254}}, 255},
      {{{0, 255}}, 256},
      {{{0, 3}, {1, 1}}, 4},
      // Beyond the song length of one, entry 127 still counts.
      {{{0, 2}, {127, 9}}, 10},
  };
  for (const Case& c : cases) {
    tools::ModuleBuilder builder;
    builder.song({0}).patterns(1);
    for (const auto& [index, pattern] : c.entries) builder.order_entry(index, pattern);
    tools::Bytes bytes = builder.build();
    bytes.resize(kMinimumImageSize);  // the count never needs the grid
    EXPECT_EQ(detect_layout(image_of(bytes)).patterns, c.expected);
  }
}

TEST(PatternCount, UntaggedModuleReadsItsOwnOrderTableOnly) {
  tools::ModuleBuilder builder;
  builder.tag("").song({0, 5, 2});
  tools::Bytes bytes = builder.build();
  // The 31-instrument order table's bytes lie in pattern data here and must
  // not count.
  const auto tagged_orders = bytes.begin() + order_table_at(kTaggedInstruments);
  std::fill(tagged_orders, tagged_orders + kOrderTableLength, 0xFE);
  const ModuleLayout layout = detect_layout(image_of(bytes));
  EXPECT_EQ(layout.instruments, 15);
  EXPECT_EQ(layout.patterns, 6);
}

TEST(Detection, UntaggedModuleWhosePatternBytesSpellATagIsTakenAsTagged) {
  tools::ModuleBuilder builder;
  builder.tag("").song({0, 1});
  tools::Bytes bytes = builder.build();
  const std::string tag = "6CHN";
  std::copy(tag.begin(), tag.end(), bytes.begin() + kTagOffset);
  const ModuleLayout layout = detect_layout(image_of(bytes));
  EXPECT_EQ(layout.instruments, 31);
  EXPECT_EQ(layout.channels, 6);
}

TEST(Detection, HeaderAndGridLengthChecks) {
  EXPECT_FALSE(image_holds_header(image_of(tools::Bytes(kMinimumImageSize - 1))));
  EXPECT_TRUE(image_holds_header(image_of(tools::Bytes(kMinimumImageSize))));

  tools::ModuleBuilder builder;
  builder.tag("8CHN").channels(8).song({0, 2});
  tools::Bytes bytes = builder.build();
  ASSERT_EQ(bytes.size(), pattern_data_at(kTaggedInstruments) + 3 * 64 * 8 * 4);
  ModuleImage whole = image_of(bytes);
  const ModuleLayout layout = detect_layout(whole);
  EXPECT_EQ(grid_end(layout), bytes.size());
  EXPECT_TRUE(image_holds_grid(whole, layout));
  bytes.pop_back();
  EXPECT_FALSE(image_holds_grid(image_of(bytes), layout));
}

}  // namespace
}  // namespace vandrel
