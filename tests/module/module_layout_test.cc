// Format detection: every tag family with its near misses, Mod's Grave
// modules behind the M.K. tag, and the pattern count from the order table,
// junk entries and pattern pairs included.
#include "module/module_layout.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "module/instrument_record.h"
#include "module/module_refusal.h"
#include "module/order_table.h"
#include "module/pattern_grid.h"
#include "image_of.h"
#include "module_builder.h"
#include "test_names.h"

namespace vandrel {
namespace {

using Family = TrackerFamily;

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
  Family family;
  bool pairs = false;
  std::size_t data_offset = 1084;
};

// Bytes that are no tag: the untagged layout.
TagCase untagged(const std::string& tag) { return {tag, 4, Family::Soundtracker, false, 600}; }

class TagDetection : public ::testing::TestWithParam<TagCase> {};

TEST_P(TagDetection, YieldsTheLayout) {
  const TagCase& c = GetParam();
  const ModuleLayout layout = detect_layout(image_with_tag(c.tag));
  const int instruments = c.family == Family::Soundtracker ? 15 : 31;
  EXPECT_EQ(layout.channels, c.channels);
  EXPECT_EQ(layout.family, c.family);
  EXPECT_EQ(layout.instruments, instruments);
  EXPECT_EQ(layout.pattern_pairs, c.pairs);
  EXPECT_EQ(layout.order_table_offset, order_table_at(instruments));
  EXPECT_EQ(layout.pattern_data_offset, c.data_offset);
  for (std::size_t i = 0; i < c.tag.size(); ++i) {
    EXPECT_EQ(layout.tag[i], static_cast<std::uint8_t>(c.tag[i]));
  }
}

INSTANTIATE_TEST_SUITE_P(
    AllFamilies, TagDetection,
    ::testing::Values(
        TagCase{"M.K.", 4, Family::ProTracker}, TagCase{"M!K!", 4, Family::ProTracker},
        TagCase{"PATT", 4, Family::ProTracker}, TagCase{"NSMS", 4, Family::ProTracker},
        TagCase{"LARD", 4, Family::ProTracker}, TagCase{"N.T.", 4, Family::NoiseTracker},
        TagCase{"M&K!", 4, Family::NoiseTracker}, TagCase{"FEST", 4, Family::NoiseTracker},
        TagCase{"OKTA", 8, Family::Oktalyzer}, TagCase{"OCTA", 8, Family::Oktalyzer},
        TagCase{"CD61", 6, Family::Octalyser}, TagCase{"CD81", 8, Family::Octalyser},
        TagCase{"FLT4", 4, Family::Startrekker}, TagCase{"FLT6", 6, Family::Startrekker},
        TagCase{"FLT8", 8, Family::Startrekker, true}, TagCase{"FLT9", 9, Family::Startrekker},
        TagCase{"EXO4", 4, Family::Startrekker}, TagCase{"EXO8", 8, Family::Startrekker, true},
        TagCase{"TDZ1", 1, Family::TakeTracker}, TagCase{"TDZ3", 3, Family::TakeTracker},
        TagCase{"TDZ4", 4, Family::TakeTracker}, TagCase{"TDZ9", 9, Family::TakeTracker},
        TagCase{"FA04", 4, Family::DigitalTracker, false, 1088},
        TagCase{"FA05", 5, Family::DigitalTracker, false, 1088},
        TagCase{"FA08", 8, Family::DigitalTracker, false, 1088},
        TagCase{"1CHN", 1, Family::Multichannel}, TagCase{"2CHN", 2, Family::Multichannel},
        TagCase{"3CHN", 3, Family::Multichannel}, TagCase{"6CHN", 6, Family::Multichannel},
        TagCase{"9CHN", 9, Family::Multichannel}, TagCase{"10CH", 10, Family::Multichannel},
        TagCase{"19CH", 19, Family::Multichannel}, TagCase{"20CH", 20, Family::Multichannel},
        TagCase{"32CH", 32, Family::Multichannel}, TagCase{"10CN", 10, Family::Multichannel},
        TagCase{"16CN", 16, Family::Multichannel}, TagCase{"25CN", 25, Family::Multichannel},
        TagCase{"32CN", 32, Family::Multichannel},
        // Near misses: each falls through to the untagged layout.
        untagged("m.k."), untagged("M.K "), untagged("fest"), untagged("OCT4"), untagged("CD71"),
        untagged("FLT3"), untagged("FLTA"), untagged("flt4"), untagged("EXO5"), untagged("EXO9"),
        untagged("TDZ0"), untagged("TDZ:"), untagged("FA03"), untagged("FA09"), untagged("FA4 "),
        untagged("0CHN"), untagged("6chn"), untagged("33CH"), untagged("09CH"), untagged("40CH"),
        untagged("1ACH"), untagged("33CN"), untagged("09CN"), untagged("10cn"), untagged("8CN\0"),
        untagged(std::string("\0\0\0\0", 4)), untagged("\xFF\xFF\xFF\xFF")),
    [](const ::testing::TestParamInfo<TagCase>& info) {
      return testing::literal_test_name(info.param.tag);
    });

// A module whose order table holds `entries` (index, value) beyond a song of
// one order, with `stored` patterns, 1,000 bytes of samples and `extra`
// bytes after them.
tools::Bytes module_with_orders(const std::vector<std::pair<int, int>>& entries, int stored,
                                std::size_t extra = 0, const std::string& tag = "M.K.") {
  tools::ModuleBuilder builder;
  builder.tag(tag).song({0}).patterns(stored).sample(1, {"s", tools::Bytes(1000), 64, 0, 0, 0});
  if (tag == "FLT8") builder.channels(8).pattern_pairs();
  for (const auto& [index, pattern] : entries) builder.order_entry(index, pattern);
  builder.trailing(tools::Bytes(extra, 0x55));
  return builder.build();
}

int patterns_of(const tools::Bytes& bytes) { return detect_layout(image_of(bytes)).patterns; }

TEST(PatternCount, ComesFromTheLargestEntryBelow128) {
  EXPECT_EQ(patterns_of(module_with_orders({}, 1)), 1);
  EXPECT_EQ(patterns_of(module_with_orders({{0, 3}, {1, 1}}, 4)), 4);
  EXPECT_EQ(patterns_of(module_with_orders({{0, 127}}, 128)), 128);
  // Beyond the song length of one, entry 127 still counts.
  EXPECT_EQ(patterns_of(module_with_orders({{0, 2}, {127, 9}}, 10)), 10);
  // The count never needs the patterns themselves.
  tools::Bytes header = module_with_orders({{0, 40}}, 1);
  header.resize(kMinimumImageSize);
  EXPECT_EQ(patterns_of(header), 41);
}

TEST(PatternCount, JunkEntriesCountOnlyWhenTheSizeIsExactlyTheirs) {
  // 0xFF beyond the song length, over a file with room for 256 patterns
  // but not exactly their size: two patterns.
  EXPECT_EQ(patterns_of(module_with_orders({{0, 1}, {5, 255}}, 2, 300000)), 2);
  EXPECT_EQ(patterns_of(module_with_orders({{0, 1}, {5, 255}}, 256)), 256);
  // Not even one byte more.
  EXPECT_EQ(patterns_of(module_with_orders({{0, 1}, {5, 200}}, 201, 1)), 2);
  EXPECT_EQ(patterns_of(module_with_orders({{0, 1}, {5, 200}}, 201, 2)), 2);
  EXPECT_EQ(patterns_of(module_with_orders({{0, 1}, {5, 200}}, 200)), 2);
  // With every entry junk and no size to match, nothing is stored.
  std::vector<std::pair<int, int>> all_junk;
  for (int i = 0; i < 128; ++i) all_junk.push_back({i, 0xFF});
  EXPECT_EQ(patterns_of(module_with_orders(all_junk, 1)), 0);
  EXPECT_EQ(patterns_of(module_with_orders(all_junk, 256)), 256);
}

TEST(PatternCount, PatternPairsAreNamedByEvenNumbers) {
  EXPECT_EQ(patterns_of(module_with_orders({{0, 2}}, 2, 0, "FLT8")), 2);
  EXPECT_EQ(patterns_of(module_with_orders({{0, 4}, {1, 2}}, 3, 0, "FLT8")), 3);
  // Junk counts when the file stores a pattern pair for each number up to
  // it, twice the patterns it names: 255 pairs for the 128 patterns of 254.
  EXPECT_EQ(patterns_of(module_with_orders({{3, 254}}, 255, 0, "FLT8")), 128);
  EXPECT_EQ(patterns_of(module_with_orders({{3, 254}}, 255, 1, "FLT8")), 1);
  EXPECT_EQ(patterns_of(module_with_orders({{3, 254}}, 128, 0, "FLT8")), 1);
  EXPECT_EQ(patterns_of(module_with_orders({{0, 2}, {3, 254}}, 2, 5000, "FLT8")), 2);
  // An odd entry names the second half of a pair; the count is refused
  // elsewhere, but still covers that pattern.
  const tools::Bytes odd = module_with_orders({{0, 3}}, 2, 0, "FLT8");
  const ModuleImage image = image_of(odd);
  EXPECT_EQ(deciding_order_entry(image, detect_layout(image)), 3);
  EXPECT_EQ(patterns_of(odd), 2);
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

// A module as Mod's Grave writes it: M.K., 8 channels, no finetunes, every
// sample at volume 64, restart byte 0.
tools::ModuleBuilder mods_grave_module() {
  tools::ModuleBuilder builder;
  builder.tag("M.K.").channels(8).song({0, 1}).restart(0);
  builder.sample(1, {"a", tools::Bytes(200), 64, 0, 0, 0});
  builder.sample(3, {"b", tools::Bytes(64), 64, 0, 0, 0});
  return builder;
}

TEST(ModsGrave, AnMKModuleWithItsHeaderAndSizeHasEightChannels) {
  struct Case {
    const char* what;
    tools::Bytes bytes;
    int channels;
  };
  tools::Bytes odd_byte = mods_grave_module().build();
  odd_byte.push_back(0);
  tools::Bytes finetune_on_empty = mods_grave_module().build();
  finetune_on_empty[instrument_record_at(2) + kRecordFinetuneOffset] = 1;
  // Cells naming sample 32 in the 1024 bytes after two 4-channel patterns,
  // where such a module's samples would begin: rows 0..31 of pattern 1.
  const auto stray_after_four_channels = [](int cells) {
    tools::ModuleBuilder builder = mods_grave_module();
    for (int cell = 0; cell < cells; ++cell) builder.cell(1, cell / 8, cell % 8, {32, 428});
    return builder.build();
  };
  const Case cases[] = {
      {"16 cells naming sample 32 after 4-channel patterns", stray_after_four_channels(16), 8},
      {"17 cells naming sample 32 there", stray_after_four_channels(17), 4},
      {"as written", mods_grave_module().build(), 8},
      {"with one byte more", odd_byte, 8},
      {"with two bytes more", mods_grave_module().trailing({0, 0}).build(), 4},
      {"restart byte 1", mods_grave_module().restart(1).build(), 4},
      {"a sample at volume 63",
       mods_grave_module().sample(2, {"c", tools::Bytes(2), 63, 0, 0, 0}).build(), 4},
      {"an empty record with a finetune", finetune_on_empty, 4},
      {"a sample with a finetune",
       mods_grave_module().sample(2, {"c", tools::Bytes(2), 64, 1, 0, 0}).build(), 4},
      {"an 8CHN tag", mods_grave_module().tag("8CHN").build(), 8},
  };
  for (const Case& c : cases) {
    const ModuleLayout layout = detect_layout(image_of(c.bytes));
    EXPECT_EQ(layout.channels, c.channels) << c.what;
    const bool grave = c.channels == 8 && layout.tag[0] == 'M';
    EXPECT_EQ(layout.family == Family::ModsGrave, grave) << c.what;
    EXPECT_EQ(layout.patterns, 2) << c.what;
  }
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

TEST(Detection, DigitalTrackerPatternsBeginAfterFourMoreBytes) {
  tools::ModuleBuilder builder;
  builder.tag("FA06").channels(6).after_tag({0x00, 0x40, 0x00, 0x00}).song({0, 1});
  const tools::Bytes bytes = builder.build();
  const ModuleLayout layout = detect_layout(image_of(bytes));
  EXPECT_EQ(layout.pattern_data_offset, 1088u);
  EXPECT_EQ(grid_end(layout), bytes.size());
}

// A 15-instrument song of patterns 0 and 1 whose order table also names
// patterns 2 and 3 past its end; the file stores `stored` patterns and
// `sample` bytes of its 20,000-byte sample, the rest cut away.
tools::Bytes hidden_pattern_module(int stored, std::size_t sample = 20000, std::string tag = "") {
  tools::ModuleBuilder builder;
  builder.tag(tag).song({0, 1}).order_entry(5, 3).order_entry(9, 2).patterns(stored);
  builder.sample(1, {"s", tools::Bytes(20000, 0x93), 64, 0, 0, 0});
  const tools::Bytes bytes = builder.build();
  const std::size_t cut = 20000 - std::min<std::size_t>(sample, 20000);
  return tools::Bytes(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(cut));
}

TEST(HiddenPatterns, AreLeftOutWhenTheFirstOfThemIsNoPattern) {
  struct Case {
    const char* what;
    tools::Bytes bytes;
    int patterns;
    int hidden;
  };
  const Case cases[] = {
      {"no room for them", hidden_pattern_module(2), 2, 2},
      {"no room, and the samples cut short", hidden_pattern_module(2, 19000), 2, 2},
      {"room for them", hidden_pattern_module(4), 4, 0},
      {"room for them and a byte more",
       [] {
         tools::Bytes bytes = hidden_pattern_module(4);
         bytes.push_back(0);
         return bytes;
       }(),
       4, 0},
      // Where pattern 2 would lie, the sample's zero bytes read as a
      // pattern: nothing is left out, though the file has no room for it.
      {"no room, and zeros where they would be",
       [] {
         tools::ModuleBuilder builder;
         builder.tag("").song({0, 1}).order_entry(5, 3).patterns(2);
         builder.sample(1, {"s", tools::Bytes(65534), 64, 0, 0, 0});
         builder.sample(2, {"t", tools::Bytes(4000), 64, 0, 0, 0});
         tools::Bytes bytes = builder.build();
         bytes.resize(bytes.size() - 65538);
         return bytes;
       }(),
       4, 0},
      {"a tagged module", hidden_pattern_module(2, 20000, "M.K."), 4, 0},
  };
  for (const Case& c : cases) {
    const ModuleLayout layout = detect_layout(image_of(c.bytes));
    EXPECT_EQ(layout.patterns, c.patterns) << c.what;
    EXPECT_EQ(layout.hidden_patterns, c.hidden) << c.what;
  }
}

TEST(HiddenPatterns, TheSizeRuleCountsThePatternsLeftIn) {
  // 2 stored patterns and 120,000 sample bytes, whose first 1024 are no
  // pattern, with `cut` of them missing.
  const auto cut_module = [](std::size_t cut) {
    tools::ModuleBuilder builder;
    builder.tag("").song({0, 1}).order_entry(5, 3).patterns(2);
    builder.sample(1, {"s", tools::Bytes(60000, 0x93), 64, 0, 0, 0})
        .sample(2, {"t", tools::Bytes(60000), 64, 0, 0, 0});
    tools::Bytes bytes = builder.build();
    bytes.resize(bytes.size() - cut);
    return image_of(bytes);
  };
  // 65,536 bytes short: within the allowance for the 2 patterns left in.
  const ModuleImage within = cut_module(65536);
  const ModuleLayout two = detect_layout(within);
  EXPECT_EQ(two.patterns, 2);
  EXPECT_FALSE(refusal_reason(within, two));
  // A byte more: the reason says what the 2 patterns and the samples need.
  const ModuleImage beyond = cut_module(65537);
  const ModuleLayout still_two = detect_layout(beyond);
  EXPECT_EQ(still_two.patterns, 2);
  const std::optional<std::string> reason = refusal_reason(beyond, still_two);
  ASSERT_TRUE(reason);
  EXPECT_NE(reason->find("take " + std::to_string(2 * 1024 + 120000) + " bytes"), std::string::npos)
      << *reason;
}

TEST(HiddenPatterns, AreCountedWhenTheFileIsExactlyTheModuleWithThem) {
  // Patterns 2 and 3 stored, pattern 2 with 65 cells naming sample 32,
  // which no pattern of these modules names.
  tools::ModuleBuilder builder;
  builder.tag("").song({0, 1}).order_entry(5, 3).order_entry(9, 2).patterns(4);
  builder.sample(1, {"s", tools::Bytes(2000), 64, 0, 0, 0});
  for (int cell = 0; cell < 65; ++cell) builder.cell(2, cell / 4, cell % 4, {32, 428});
  const tools::Bytes exact = builder.build();
  EXPECT_EQ(patterns_of(exact), 4);
  tools::Bytes longer = exact;
  longer.push_back(0);
  EXPECT_EQ(patterns_of(longer), 2);
}

TEST(HiddenPatterns, AreCountedWhenTheFirstOfThemReadsAsAPattern) {
  // No room in the file for patterns 2 and 3: the bytes where pattern 2
  // would lie are the sample's, 256 cells of 4 bytes each, of which
  // `stray` have a first byte naming a sample above 31.
  const auto module_with = [](int stray) {
    tools::Bytes sample(20000, 0x10);
    for (int cell = 0; cell < stray; ++cell) sample[static_cast<std::size_t>(cell) * 4] = 0x20;
    tools::ModuleBuilder builder;
    builder.tag("").song({0, 1}).order_entry(5, 3).patterns(2);
    builder.sample(1, {"s", sample, 64, 0, 0, 0});
    return builder.build();
  };
  EXPECT_EQ(patterns_of(module_with(64)), 4);
  EXPECT_EQ(patterns_of(module_with(65)), 2);
  // A file that ends inside that pattern has none there.
  tools::Bytes short_file = module_with(0);
  short_file.resize(600 + 2 * 1024 + 1023);
  EXPECT_EQ(patterns_of(short_file), 2);
}

// The bytes before the module in protracker36_file: the IFF header, VERS
// with its ten bytes and INFO with its sixty-four, and the PTDT header.
constexpr std::size_t kPtdtDataOffset = 12 + (8 + 10) + (8 + 64) + 8;

TEST(ProTracker36, TheModuleInThePtdtChunkHasItsLayoutFromTheChunksStart) {
  tools::ModuleBuilder builder;
  builder.tag("M.K.").song({0, 2, 1}).sample(1, {"s", tools::Bytes(100), 64, 0, 0, 0});
  const tools::Bytes module = builder.build();
  const ModuleLayout bare = detect_layout(image_of(module));
  for (const std::string comment : {"", "an author and a comment"}) {
    SCOPED_TRACE(comment);
    const tools::Bytes file = tools::protracker36_file(module, comment);
    const ModuleImage image = image_of(file);
    ASSERT_TRUE(image_holds_header(image));
    const ModuleLayout layout = detect_layout(image);
    const std::size_t start = kPtdtDataOffset + (comment.empty() ? 0 : 8 + comment.size());
    ASSERT_EQ(start + module.size(), file.size());
    EXPECT_EQ(layout.container, ModuleContainer::ProTracker36Iff);
    EXPECT_EQ(layout.module_offset, start);
    EXPECT_EQ(layout.chunk_end, file.size());
    EXPECT_EQ(layout.order_table_offset, start + bare.order_table_offset);
    EXPECT_EQ(layout.pattern_data_offset, start + bare.pattern_data_offset);
    EXPECT_EQ(layout.patterns, bare.patterns);
    EXPECT_EQ(layout.channels, bare.channels);
    EXPECT_EQ(layout.family, bare.family);
    EXPECT_EQ(grid_end(layout), start + grid_end(bare));
    EXPECT_EQ(announced_module_size(image, layout), file.size());
    EXPECT_FALSE(refusal_reason(image, layout)) << *refusal_reason(image, layout);
  }
}

TEST(ProTracker36, TheExactSizeRulesCountFromTheModulesStart) {
  // Mod's Grave and junk entries both need the module's size exactly.
  const tools::Bytes grave = tools::protracker36_file(mods_grave_module().build());
  EXPECT_EQ(detect_layout(image_of(grave)).channels, 8);
  const tools::Bytes junk = tools::protracker36_file(module_with_orders({{0, 1}, {5, 200}}, 201));
  EXPECT_EQ(detect_layout(image_of(junk)).patterns, 201);
}

TEST(ProTracker36, FilesWithoutAModuleHeaderInThePtdtChunk) {
  const tools::Bytes module = tools::ModuleBuilder().song({0}).build();
  const tools::Bytes file = tools::protracker36_file(module);
  struct Case {
    const char* what;
    tools::Bytes bytes;
    std::string reason;
  };
  tools::Bytes no_ptdt = file;
  no_ptdt[kPtdtDataOffset - 8] = 'X';
  tools::Bytes short_vers = file;
  short_vers[12 + 7] = 11;  // VERS's size counts less than its header and "MODL"
  tools::Bytes short_chunk = file;
  short_chunk.resize(kPtdtDataOffset + 1000);
  const std::string no_chunk =
      "a ProTracker 3.6 file without a PTDT chunk, which would hold the module";
  const Case cases[] = {
      {"no PTDT chunk", no_ptdt, no_chunk},
      {"a first chunk too short for its header", short_vers, no_chunk},
      {"the walk reaching the end", tools::Bytes(file.begin(), file.begin() + kPtdtDataOffset - 8),
       no_chunk},
      {"a chunk shorter than a header", short_chunk,
       "a ProTracker 3.6 file whose PTDT chunk, from byte 110, is shorter than a module header: "
       "1000 bytes of 1084"},
  };
  for (const Case& c : cases) {
    const ModuleImage image = image_of(c.bytes);
    EXPECT_FALSE(image_holds_header(image)) << c.what;
    EXPECT_EQ(missing_header_reason(image), c.reason) << c.what;
  }
}

TEST(ProTracker36, ModulesThePtdtChunkCannotHold) {
  tools::ModuleBuilder untagged;
  untagged.tag("").song({0}).sample(1, {"s", tools::Bytes(2000), 64, 0, 0, 0});
  const ModuleImage no_tag = image_of(tools::protracker36_file(untagged.build()));
  EXPECT_EQ(refusal_reason(no_tag, detect_layout(no_tag)),
            "a ProTracker 3.6 file whose PTDT chunk holds no module: no format tag at byte 1190");

  // A chunk that says it ends before the patterns do: the bytes after it
  // are another chunk's.
  tools::Bytes file = tools::protracker36_file(tools::ModuleBuilder().song({0, 1}).build());
  const std::size_t size_at = kPtdtDataOffset - 4;
  const std::size_t chunk_size = 1084 + 1024;
  for (std::size_t i = 0; i < 4; ++i)
    file[size_at + i] = static_cast<std::uint8_t>(chunk_size >> (24 - 8 * i));
  const ModuleImage short_chunk = image_of(file);
  EXPECT_EQ(refusal_reason(short_chunk, detect_layout(short_chunk)),
            "the patterns it announces end at byte " +
                std::to_string(kPtdtDataOffset + 1084 + 2048) +
                ", past the end of its PTDT chunk at byte " +
                std::to_string(kPtdtDataOffset + chunk_size));
}

}  // namespace
}  // namespace vandrel
