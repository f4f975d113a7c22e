// The plausibility rules of a header without a tag: each rule at its limit
// and one past it, at the first and last byte it covers, and which rule
// speaks first when several are broken.
#include "module/untagged_header.h"

#include <gtest/gtest.h>

#include <optional>
#include <utility>
#include <vector>

#include "module/module_header.h"
#include "image_of.h"
#include "module_builder.h"

namespace vandrel {
namespace {

using Rule = UntaggedHeaderRule;

// A genuine 15-instrument module at every limit: all 15 volumes 64, a song
// of 128 orders naming pattern 127 last.
tools::Bytes genuine_module() {
  tools::ModuleBuilder builder;
  builder.tag("");
  for (int number = 1; number <= kUntaggedInstruments; ++number) {
    builder.sample(number, {"s", tools::Bytes(2), 64, 0, 0, 0});
  }
  std::vector<int> song(kOrderTableLength, 0);
  song.back() = 127;
  builder.song(song);
  return builder.build();
}

constexpr std::size_t volume_at(int number) {
  return instrument_record_at(number) + kRecordVolumeOffset;
}

struct HeaderCase {
  const char* name;
  std::vector<std::pair<std::size_t, std::uint8_t>> changes;
  std::optional<Rule> rule;  // nothing: the header passes
  std::size_t offset = 0;    // the byte reported
};

class UntaggedHeader : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(UntaggedHeader, ReportsTheFirstBrokenRule) {
  const HeaderCase& c = GetParam();
  tools::Bytes bytes = genuine_module();
  for (const auto& [offset, value] : c.changes) bytes.at(offset) = value;
  const std::optional<UntaggedHeaderFault> fault = untagged_header_fault(image_of(bytes));
  ASSERT_EQ(fault.has_value(), c.rule.has_value());
  if (!fault) return;
  EXPECT_EQ(fault->rule, *c.rule);
  EXPECT_EQ(fault->offset, c.offset);
  EXPECT_EQ(fault->value, bytes[c.offset]);
}

const std::size_t kSongLength = song_length_at(kUntaggedInstruments);
const std::size_t kOrders = order_table_at(kUntaggedInstruments);
const std::size_t kLastOrder = kOrders + kOrderTableLength - 1;

INSTANTIATE_TEST_SUITE_P(
    Rules, UntaggedHeader,
    ::testing::Values(
        HeaderCase{"GenuineModuleAtEveryLimit", {}, std::nullopt},
        HeaderCase{"CellNamingSample15", {{kTagOffset, 0x0F}}, std::nullopt},
        HeaderCase{"CellNamingSample16", {{kTagOffset, 0x10}}, Rule::CellSampleAbove15, kTagOffset},
        HeaderCase{"CellOfAForeignTag", {{kTagOffset, 'O'}}, Rule::CellSampleAbove15, kTagOffset},
        HeaderCase{"SongLength129", {{kSongLength, 129}}, Rule::SongLengthAbove128, kSongLength},
        HeaderCase{"SongLength255", {{kSongLength, 255}}, Rule::SongLengthAbove128, kSongLength},
        HeaderCase{"FirstOrder128", {{kOrders, 128}}, Rule::OrderAbove127, kOrders},
        HeaderCase{"LastOrder128", {{kLastOrder, 128}}, Rule::OrderAbove127, kLastOrder},
        HeaderCase{"TwoOrdersTheFirstReported", {{kLastOrder, 200}, {kOrders + 5, 128}},
                   Rule::OrderAbove127, kOrders + 5},
        HeaderCase{"FirstVolume65", {{volume_at(1), 65}}, Rule::VolumeAbove64, volume_at(1)},
        HeaderCase{"LastVolume65", {{volume_at(15), 65}}, Rule::VolumeAbove64, volume_at(15)},
        HeaderCase{"VolumeZero", {{volume_at(7), 0}}, std::nullopt},
        HeaderCase{"CellBeforeVolume", {{volume_at(1), 99}, {kTagOffset, 0x20}},
                   Rule::CellSampleAbove15, kTagOffset},
        HeaderCase{"SongLengthBeforeOrders", {{kOrders, 255}, {kSongLength, 130}},
                   Rule::SongLengthAbove128, kSongLength},
        HeaderCase{"OrdersBeforeVolumes", {{volume_at(2), 255}, {kOrders + 9, 255}},
                   Rule::OrderAbove127, kOrders + 9}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

struct TextCase {
  const char* name;
  UntaggedHeaderFault fault;
  const char* text;
};

class UntaggedHeaderText : public ::testing::TestWithParam<TextCase> {};

TEST_P(UntaggedHeaderText, NamesTheRuleAndTheByte) {
  EXPECT_EQ(describe_fault(GetParam().fault), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, UntaggedHeaderText,
    ::testing::Values(
        TextCase{"Cell", {Rule::CellSampleAbove15, kTagOffset, 0x4F},
                 "byte 1080 is 0x4F, so the cell of pattern 0, row 30, channel 1 would name a "
                 "sample above 15"},
        TextCase{"SongLength", {Rule::SongLengthAbove128, 470, 200},
                 "the song length (byte 470) is 200, above 128"},
        TextCase{"Order", {Rule::OrderAbove127, 477, 130},
                 "order 5 (byte 477) names pattern 130, above 127"},
        TextCase{"Volume", {Rule::VolumeAbove64, 105, 99},
                 "instrument 3 has volume 99 (byte 105), above 64"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vandrel
