// The plausibility rules of a header without a tag: each rule at its limit
// and one past it, and which rule speaks first when several are broken.
#include "module/untagged_header.h"

#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "module/module_header.h"
#include "image_of.h"
#include "module_builder.h"

namespace vandrel {
namespace {

using Rule = UntaggedHeaderRule;
using Changes = std::vector<std::pair<std::size_t, std::uint8_t>>;

// In bytes, where the length field of a record counts words: 32,768 words of two bytes each.
constexpr std::size_t kLongestSample = 65536;
// How many bytes of its patterns and samples a file may lack and still pass. It equals the longest
// sample only in number; the two limits are tested apart.
constexpr std::size_t kAllowedShortfall = 65536;

// A genuine 15-instrument module at every limit: 5 control bytes in the
// title and 48 in the title and names together, every volume 64, a sample
// of 32,768 words, a song of 128 orders naming pattern 63 last, a tempo of
// 220.
tools::Bytes genuine_module() {
  // The first five title bytes count as control or non-ASCII; the closing 0x7F must not, or this
  // module would already break the title rule. The title fills offsets 0 to 9, which leaves offset
  // 10 free for the case that adds a sixth byte.
  tools::ModuleBuilder builder;
  builder.tag("").title("\x01\x1F\x80\xFF\x02song\x7F").restart(220);
  for (int number = 1; number <= kUntaggedInstruments; ++number) {
    std::string name = "s";
    // These 22 bytes and the 21 of the next name make 43, and the title's 5 bring the shared count
    // to exactly 48. One more such byte in any name breaks the rule.
    if (number == 1) name = std::string(22, '\x05');
    if (number == 2) name = std::string(21, '\xE9');
    const std::size_t length = number == 1 ? kLongestSample : 2;
    builder.sample(number, {name, tools::Bytes(length), 64, 0, 0, 0});
  }
  // One order naming pattern 63 is enough to make the module hold 64 patterns of 1024 bytes,
  // though the other 127 orders play pattern 0. The sizes expected for short files rest on this.
  std::vector<int> song(kOrderTableLength, 0);
  song.back() = 63;
  builder.song(song);
  return builder.build();
}

// Offset in the file of one byte of a sample's record; samples are numbered from 1.
constexpr std::size_t record_field(int number, std::size_t field) {
  return instrument_record_at(number) + field;
}

// Offsets in the file, not values. They hold for a header with 15 records only, so they must not
// be used on a module with 31.
const std::size_t kSongLength = song_length_at(kUntaggedInstruments);
const std::size_t kTempo = restart_byte_at(kUntaggedInstruments);
const std::size_t kOrders = order_table_at(kUntaggedInstruments);

// The same field of every record set to `value`.
Changes every_record(std::size_t field, std::uint8_t value) {
  Changes changes;
  for (int number = 1; number <= kUntaggedInstruments; ++number) {
    changes.push_back({record_field(number, field), value});
  }
  return changes;
}

// A length is two bytes, the high one first, and both must be cleared. Sample 1 has 0x8000 words,
// so clearing its low byte alone would change nothing, while the other samples have their one word
// in the low byte.
Changes no_lengths() {
  Changes changes = every_record(kRecordLengthOffset, 0);
  const Changes low = every_record(kRecordLengthOffset + 1, 0);
  changes.insert(changes.end(), low.begin(), low.end());
  return changes;
}

// The tempo must stay the second entry, because the case BlankButForTheTempo rewrites it by its
// index.
Changes blank_song() {
  Changes changes = {{kSongLength, 0}, {kTempo, 0}};
  for (std::size_t i = 0; i < kOrderTableLength; ++i) changes.push_back({kOrders + i, 0});
  return changes;
}

// One edit of the genuine module and the fault it must give. `item` is the sample number, or the
// position in the order table for an order, and stays 0 for rules about the whole header. `value`
// is what the fault reports, in the unit of its rule: a count, a byte, or words for a length.
struct HeaderCase {
  const char* name;
  Changes changes;
  std::optional<Rule> rule;  // nothing: the header passes
  int item = 0;
  std::size_t value = 0;
  std::size_t cut = 0;  // bytes taken off the end of the file
};

class UntaggedHeader : public ::testing::TestWithParam<HeaderCase> {};

// Since the unchanged module passes with every limit reached, a fault can come only from the
// case's own changes or cut.
TEST_P(UntaggedHeader, ReportsTheFirstBrokenRule) {
  const HeaderCase& c = GetParam();
  tools::Bytes bytes = genuine_module();
  // The changes go in before the cut, so offsets refer to the full module. An offset past its end
  // throws and fails the case instead of being ignored.
  for (const auto& [offset, value] : c.changes) bytes.at(offset) = value;
  bytes.resize(bytes.size() - c.cut);
  const std::optional<UntaggedHeaderFault> fault =
      untagged_header_fault(image_of(bytes), detect_layout(image_of(bytes)));
  // Must stop the test on a mismatch, as the lines below read both optionals. An unexpected fault
  // is described in the failure message.
  ASSERT_EQ(fault.has_value(), c.rule.has_value()) << (fault ? describe_fault(*fault) : "");
  // Both are empty here: the header passed as expected, and there is nothing to compare.
  if (!fault) return;
  EXPECT_EQ(fault->rule, *c.rule);
  EXPECT_EQ(fault->item, c.item);
  EXPECT_EQ(fault->value, c.value);
}

// With 15 records the patterns begin at byte 600, so the tag offset, 1080, is byte 480 of pattern
// 0: the first byte of cell 120. Its high nibble is the upper part of a sample number, so 0x0F
// passes and 0x10 means sample 16 or more. Cases that break two rules fix the order of checks: the
// cell before the title, volume before finetune within a record, a lower record before a higher
// one, and records and song length before the orders.
INSTANTIATE_TEST_SUITE_P(
    Rules, UntaggedHeader,
    ::testing::Values(
        HeaderCase{"GenuineModuleAtEveryLimit", {}, std::nullopt},
        HeaderCase{"CellNamingSample15", {{kTagOffset, 0x0F}}, std::nullopt},
        HeaderCase{"CellNamingSample16", {{kTagOffset, 0x10}}, Rule::CellSampleAbove15, 0, 0x10},
        HeaderCase{"CellOfAForeignTag", {{kTagOffset, 'O'}}, Rule::CellSampleAbove15, 0, 'O'},
        HeaderCase{"SixControlBytesInTheTitle", {{10, 0x9B}}, Rule::TitleBytes, 0, 6},
        HeaderCase{"ZeroBytesAreNoControlBytes", {{12, 0}, {13, 0}}, std::nullopt},
        HeaderCase{"FortyNineInTheNames", {{record_field(3, 4), 0x1B}}, Rule::NameBytes, 0, 49},
        HeaderCase{
            "Volume65", {{record_field(15, kRecordVolumeOffset), 65}}, Rule::VolumeAbove64, 15, 65},
        HeaderCase{"VolumeZero", {{record_field(7, kRecordVolumeOffset), 0}}, std::nullopt},
        HeaderCase{
            "Finetune1", {{record_field(2, kRecordFinetuneOffset), 1}}, Rule::FinetuneSet, 2, 1},
        HeaderCase{"FinetuneHighNibble",
                   {{record_field(9, kRecordFinetuneOffset), 0x10}},
                   Rule::FinetuneSet,
                   9,
                   0x10},
        HeaderCase{"Length32769Words",
                   {{record_field(1, kRecordLengthOffset + 1), 1}},
                   Rule::LengthAbove32768Words,
                   1,
                   32769},
        HeaderCase{"VolumeBeforeFinetuneInOneRecord",
                   {{record_field(4, kRecordFinetuneOffset), 3},
                    {record_field(4, kRecordVolumeOffset), 70}},
                   Rule::VolumeAbove64,
                   4,
                   70},
        HeaderCase{"EarlierRecordFirst",
                   {{record_field(6, kRecordVolumeOffset), 70},
                    {record_field(5, kRecordFinetuneOffset), 3}},
                   Rule::FinetuneSet,
                   5,
                   3},
        HeaderCase{"NoSampleData", no_lengths(), Rule::NoSampleData},
        HeaderCase{"AllVolumesZero", every_record(kRecordVolumeOffset, 0), Rule::AllVolumesZero},
        HeaderCase{"SongLength129", {{kSongLength, 129}}, Rule::SongLengthAbove128, 0, 129},
        HeaderCase{"Tempo221", {{kTempo, 221}}, Rule::TempoAbove220, 0, 221},
        HeaderCase{"FirstOrder64", {{kOrders, 64}}, Rule::OrderAbove63, 0, 64},
        HeaderCase{"TwoOrdersTheFirstReported",
                   {{kOrders + 127, 200}, {kOrders + 5, 128}},
                   Rule::OrderAbove63,
                   5,
                   128},
        HeaderCase{"BlankSong", blank_song(), Rule::BlankSong},
        HeaderCase{"BlankButForTheTempo",
                   [] {
                     // A tempo of 1 is enough to pass: a song length of 0 with all orders 0 is a
                     // fault only when the tempo is 0 as well.
                     Changes changes = blank_song();
                     changes[1].second = 1;
                     return changes;
                   }(),
                   std::nullopt},
        HeaderCase{"ShortByTheAllowance", {}, std::nullopt, 0, 0, kAllowedShortfall},
        HeaderCase{"ShortByOneMore",
                   {},
                   Rule::TooShort,
                   0,
                   64 * 1024 + kLongestSample + 14 * 2 - kAllowedShortfall - 1,
                   kAllowedShortfall + 1},
        HeaderCase{"CellBeforeTitle",
                   {{0, 0x01}, {5, 0x02}, {kTagOffset, 0x20}},
                   Rule::CellSampleAbove15,
                   0,
                   0x20},
        HeaderCase{"SongLengthBeforeOrders",
                   {{kOrders, 255}, {kSongLength, 130}},
                   Rule::SongLengthAbove128,
                   0,
                   130},
        HeaderCase{"VolumesBeforeOrders",
                   {{record_field(2, kRecordVolumeOffset), 255}, {kOrders + 9, 255}},
                   Rule::VolumeAbove64,
                   2,
                   255}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return info.param.name; });

// Checks `needed`, which the table of cases leaves out. It is the full size without the allowance:
// 65,536 bytes of patterns, 65,536 of sample 1 and 2 for each of the other 14 samples, 131,100 in
// all. `value` counts from the end of the header, so it is 65,563 here.
TEST(UntaggedHeader, ShortFileNamesWhatItNeeds) {
  tools::Bytes bytes = genuine_module();
  bytes.resize(bytes.size() - kAllowedShortfall - 1);
  const std::optional<UntaggedHeaderFault> fault =
      untagged_header_fault(image_of(bytes), detect_layout(image_of(bytes)));
  ASSERT_TRUE(fault.has_value());
  EXPECT_EQ(fault->needed, 64 * 1024 + kLongestSample + 14 * 2);
  EXPECT_EQ(fault->value, bytes.size() - pattern_data_at(kUntaggedInstruments));
}

// A 15-instrument module of four patterns with `stray[p]` cells of pattern
// p naming sample 16, the song playing `song` (none when it is empty); cut
// to `size` bytes when that is not 0.
tools::Bytes stray_module(const std::vector<int>& song, const std::array<int, 4>& stray,
                          std::size_t size = 0) {
  // The pattern count is set outright, so all four are stored even when the song names fewer. The
  // tempo of 120 keeps the header from counting as blank when the song length is cleared below.
  tools::ModuleBuilder builder;
  builder.tag("").song(song.empty() ? std::vector<int>{0} : song).restart(120).patterns(4);
  builder.sample(1, {"s", tools::Bytes(64), 64});
  for (int p = 0; p < 4; ++p) {
    // Cells fill row by row, four to a row, so 256 fill a pattern. Pattern 0 must get at most 120:
    // the next would be cell 120, at byte 1080, and the header check would refuse the module
    // before its patterns are looked at.
    for (int cell = 0; cell < stray[static_cast<std::size_t>(p)]; ++cell) {
      builder.raw_cell(p, cell / 4, cell % 4, {0x10, 0, 0, 0});
    }
  }
  tools::Bytes bytes = builder.build();
  // The module is built with one order and its length byte cleared afterwards, so the file is
  // otherwise complete but plays nothing.
  if (song.empty()) bytes[kSongLength] = 0;
  if (size != 0) bytes.resize(size);
  return bytes;
}

// Holds the finished module rather than changes to one, since the cases differ in song and
// patterns. `value` is a number of cells, or of bytes after the header when the first pattern is
// cut off.
struct PatternCase {
  const char* name;
  tools::Bytes bytes;
  std::optional<Rule> rule;  // nothing: the patterns pass
  std::size_t value = 0;
};

class UntaggedPatterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(UntaggedPatterns, ReportsTheFirstBrokenRule) {
  const PatternCase& c = GetParam();
  const ModuleImage image = image_of(c.bytes);
  // The pattern rules are meant for a header that has passed, so a module that fails there would
  // make the case meaningless.
  ASSERT_FALSE(untagged_header_fault(image, detect_layout(image)));
  const std::optional<UntaggedHeaderFault> fault = untagged_pattern_fault(image);
  ASSERT_EQ(fault.has_value(), c.rule.has_value()) << (fault ? describe_fault(*fault) : "");
  if (!fault) return;
  EXPECT_EQ(fault->rule, *c.rule);
  EXPECT_EQ(fault->value, c.value);
}

// The first pattern has its own limit of 16 even when the song never plays it. The limit of 512 is
// for the distinct patterns played: 16 + 256 + 240 just passes. Playing pattern 3 twice gives 256
// + 256 = 512, where counting it again would give 768. Cutting the file at 1200 bytes leaves 600
// of the first pattern's 1024.
INSTANTIATE_TEST_SUITE_P(
    Rules, UntaggedPatterns,
    ::testing::Values(
        PatternCase{"SixteenInTheFirstPattern", stray_module({0, 1, 2, 3}, {16, 0, 0, 0}),
                    std::nullopt},
        PatternCase{"SeventeenInTheFirstPattern", stray_module({0, 1, 2, 3}, {17, 0, 0, 0}),
                    Rule::FirstPatternCells, 17},
        PatternCase{"FirstPatternOutsideTheSong", stray_module({1, 2}, {17, 0, 0, 0}),
                    Rule::FirstPatternCells, 17},
        PatternCase{"SongAt512", stray_module({0, 1, 2, 3}, {16, 256, 240, 0}), std::nullopt},
        PatternCase{"SongAt513", stray_module({0, 1, 2, 3}, {16, 256, 241, 0}),
                    Rule::PlayedPatternCells, 513},
        PatternCase{"PatternsPastTheSongDoNotCount", stray_module({0, 1}, {16, 256, 256, 256}),
                    std::nullopt},
        PatternCase{"APatternPlayedTwiceCountsOnce", stray_module({0, 3, 3, 1}, {0, 256, 0, 256}),
                    std::nullopt},
        // No order is played; pattern 0 would be the first hidden one, and
        // the file ends inside it.
        PatternCase{"FileEndingInsideTheFirstPattern", stray_module({}, {0, 0, 0, 0}, 1200),
                    Rule::FirstPatternMissing, 600}),
    [](const ::testing::TestParamInfo<PatternCase>& info) { return info.param.name; });

// The faults are written by hand, so each text is tested without a module that would cause it.
// Fields left out are 0.
struct TextCase {
  const char* name;
  UntaggedHeaderFault fault;
  const char* text;
};

class UntaggedHeaderText : public ::testing::TestWithParam<TextCase> {};

TEST_P(UntaggedHeaderText, NamesTheRuleAndTheValue) {
  EXPECT_EQ(describe_fault(GetParam().fault), GetParam().text);
}

// The numbers need not be ones a real header could give. Two texts change the unit or form of the
// value: a length of 40000 words is shown as 80000 bytes, and the cell byte is shown in
// hexadecimal.
INSTANTIATE_TEST_SUITE_P(
    Rules, UntaggedHeaderText,
    ::testing::Values(
        TextCase{"Cell",
                 {Rule::CellSampleAbove15, 0, 0x4F},
                 "byte 1080 is 0x4F, which in its first pattern would name a sample above 15"},
        TextCase{"Title",
                 {Rule::TitleBytes, 0, 7},
                 "the title has 7 control or non-ASCII bytes, more than 5"},
        TextCase{"Names",
                 {Rule::NameBytes, 0, 60},
                 "the title and sample names have 60 control or non-ASCII bytes, more than 48"},
        TextCase{"Volume", {Rule::VolumeAbove64, 3, 200}, "sample 3 has volume 200, above 64"},
        TextCase{"Finetune",
                 {Rule::FinetuneSet, 4, 5},
                 "sample 4 has finetune byte 5, where these modules have 0"},
        TextCase{"Length",
                 {Rule::LengthAbove32768Words, 2, 40000},
                 "sample 2 is 80000 bytes long, above 65536"},
        TextCase{"NoData", {Rule::NoSampleData}, "no sample has any data"},
        TextCase{"Silent", {Rule::AllVolumesZero}, "every sample has volume 0"},
        TextCase{
            "SongLength", {Rule::SongLengthAbove128, 0, 200}, "the song length is 200, above 128"},
        TextCase{"Tempo", {Rule::TempoAbove220, 0, 230}, "the tempo (byte 471) is 230, above 220"},
        TextCase{"Order", {Rule::OrderAbove63, 5, 130}, "order 5 names pattern 130, above 63"},
        TextCase{"Blank", {Rule::BlankSong}, "the song length, the tempo and every order are 0"},
        TextCase{"Short",
                 {Rule::TooShort, 0, 1000, 70000},
                 "its patterns and samples take 70000 bytes after the header, and the file has "
                 "only 1000"},
        TextCase{"FirstPatternMissing",
                 {Rule::FirstPatternMissing, 0, 600},
                 "its first pattern takes 1024 bytes after the header, and the file has only 600"},
        TextCase{"FirstPatternCells",
                 {Rule::FirstPatternCells, 0, 20},
                 "20 cells of its first pattern name a sample above 15, more than 16"},
        TextCase{"PlayedPatternCells",
                 {Rule::PlayedPatternCells, 0, 600},
                 "the patterns its song plays have 600 cells that name a sample above 15, more "
                 "than 512"}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return info.param.name; });

}  // namespace
}  // namespace vandrel
