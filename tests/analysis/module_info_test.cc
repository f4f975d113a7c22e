// The module analysis: which sample each note plays (the retuning's memory
// rule, across pattern boundaries and per channel), the song and the notes
// it plays, the title, the file's length against its header, and a module
// built for each health problem that shows that problem alone.
#include "analysis/module_info.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "image_of.h"
#include "module/period_table.h"
#include "module_builder.h"

namespace vandrel {
namespace {

// The layout is detected from the built bytes, not taken from the builder, so a module whose
// header is read as another layout fails the tests that go through here.
ModuleInfo analysed(const tools::ModuleBuilder& module) {
  const ModuleImage image = image_of(module.build());
  return analyse_module(image, detect_layout(image));
}

// Each channel remembers the last sample number named on it, and a note with sample 0 plays that
// one. The memory runs through the patterns as stored, so swapping the two patterns in the song
// must not change the counts.
TEST(ModuleInfo, NotesWithoutASamplePlayTheirChannelsLastOneInStorageOrder) {
  tools::ModuleBuilder module;
  // Pattern 1 is played first, but storage order decides: channel 3's note
  // in pattern 1 plays sample 3, named in the last row of pattern 0.
  module.song({1, 0});
  module.cell(0, 63, 2, {3, 0});  // names sample 3 without a note
  module.cell(1, 0, 2, {0, 300});
  module.cell(1, 1, 2, {5, 200});  // switches at once, its own note included
  module.cell(1, 2, 2, {0, 150});
  module.cell(1, 3, 1, {0, 400});  // channel 2 has named nothing
  module.cell(1, 4, 0, {3, 700});
  const ModuleInfo info = analysed(module);
  // Sample 3 is played at 300 on channel index 2, from the memory of pattern 0, and at 700 on
  // index 0, where the cell names it. The mask has one bit per channel index: 1 << 2 | 1 << 0 =
  // 0b101.
  const SampleUse& three = info.samples[3];
  EXPECT_EQ(three.notes, 2u);
  EXPECT_EQ(three.lowest_period, 300);
  EXPECT_EQ(three.highest_period, 700);
  EXPECT_EQ(three.channel_mask, 0b101u);
  // The note at 200 names sample 5 itself and the one at 150 takes it from the channel's memory,
  // so the lowest period belongs to a note without a number.
  EXPECT_EQ(info.samples[5].notes, 2u);
  EXPECT_EQ(info.samples[5].lowest_period, 150);
  // Notes played before their channel has named a sample are counted under index 0, which is no
  // instrument. Here that is the note at 400 on channel index 1, hence bit 1.
  EXPECT_EQ(info.samples[0].notes, 1u);
  EXPECT_EQ(info.samples[0].channel_mask, 0b10u);
}

// The highest number in the order table decides how many patterns are stored, so entry 9 makes it
// five, 0 to 4. The song plays 2 and 0, which leaves 1, 3 and 4.
TEST(ModuleInfo, SongAndUnplayedPatternsComeFromTheOrderTable) {
  tools::ModuleBuilder module;
  // Entry 9 lies beyond the song but still counts for the stored patterns.
  module.song({2, 2, 0}).order_entry(9, 4);
  const ModuleInfo info = analysed(module);
  EXPECT_EQ(info.song_length, 3);
  EXPECT_EQ(info.orders, (std::vector<int>{2, 2, 0}));
  EXPECT_EQ(info.unplayed_patterns, (std::vector<int>{1, 3, 4}));
}

// The header announces 1084 + 1024 + 150 = 2258 bytes: header, one pattern, and samples of 100 and
// 50 bytes. These announced sizes must stay the same whatever the file's real length is.
TEST(ModuleInfo, ComparesTheFileWithWhatTheHeaderAnnounces) {
  tools::ModuleBuilder module;
  module.sample(1, {"a", tools::Bytes(100)}).sample(7, {"b", tools::Bytes(50)});
  const tools::Bytes whole = module.build();

  const struct {
    std::size_t size;
    std::size_t trailing;
    std::size_t missing;
  } cases[] = {{whole.size(), 0, 0}, {whole.size() + 7, 7, 0}, {whole.size() - 150, 0, 150}};
  for (const auto& c : cases) {
    // The resize either cuts the end off or adds bytes of 0x55. Cutting 150 removes the sample
    // data exactly and leaves header and pattern whole.
    tools::Bytes bytes = whole;
    bytes.resize(c.size, 0x55);
    const ModuleImage image = image_of(bytes);
    const ModuleInfo info = analyse_module(image, detect_layout(image));
    EXPECT_EQ(info.header_bytes, 1084u);
    EXPECT_EQ(info.pattern_bytes, 1024u);
    EXPECT_EQ(info.sample_bytes, 150u);
    EXPECT_EQ(info.trailing_bytes, c.trailing) << c.size;
    EXPECT_EQ(info.missing_bytes, c.missing) << c.size;
    // Missing bytes give a warning, trailing ones do not.
    EXPECT_EQ(info.warnings.size(), c.missing == 0 ? 0u : 1u) << c.size;
  }
}

// The order table has 128 entries, so 0 and 129 are the nearest lengths on either side of what it
// can hold. The length is written into the built bytes directly, at the offset the layout gives
// for it.
TEST(ModuleInfo, WarnsAboutSongLengthsNoTableHolds) {
  for (const int length : {0, 129}) {
    tools::Bytes bytes = tools::ModuleBuilder().build();
    bytes[song_length_at(kTaggedInstruments)] = static_cast<std::uint8_t>(length);
    const ModuleImage image = image_of(bytes);
    const ModuleInfo info = analyse_module(image, detect_layout(image));
    // The orders are cut to the table: length 0 gives none and 129 gives 128, so nothing past the
    // table is read as an order.
    EXPECT_EQ(info.orders.size(), std::min<std::size_t>(static_cast<std::size_t>(length), 128));
    ASSERT_EQ(info.warnings.size(), 1u) << length;
    EXPECT_NE(info.warnings[0].find(std::to_string(length)), std::string::npos);
  }
}

// Each pattern counts once for every time the song names it: 0 and 2 twice, 3 three times. A
// sample with 2 notes in pattern 0, 1 in pattern 2 and 3 in pattern 3 is played 2*2 + 1*2 + 3*3 =
// 15 times.
TEST(ModuleInfo, NotesPlayedFollowTheOrdersOncePerEntry) {
  // Six patterns of notes that each name their sample; the song plays some
  // patterns repeatedly, leaves 1 and 4 out, and entry 20 beyond the song
  // names pattern 5, which is stored and never played.
  tools::ModuleBuilder module;
  const std::vector<int> song = {0, 2, 0, 3, 3, 3, 2};
  module.song(song).order_entry(20, 5);
  std::map<std::pair<int, int>, std::uint32_t> stored;  // (pattern, sample) -> notes
  std::uint32_t state = 7;
  for (int pattern = 0; pattern < 6; ++pattern) {
    for (int row = 0; row < 64; row += 3) {
      // A fixed start and unsigned arithmetic, which wraps, give the same cells on every run. The
      // top three bits choose the sample, and since state >> 8 fits an int without a sign, the
      // channel stays within 0..3.
      state = state * 1664525u + 1013904223u;
      const int sample = 1 + static_cast<int>(state >> 29);  // 1..8
      module.cell(pattern, row, static_cast<int>(state >> 8) % 4, {sample, 428});
      ++stored[{pattern, sample}];
    }
  }
  const ModuleInfo info = analysed(module);
  for (int sample = 1; sample <= 8; ++sample) {
    std::uint32_t played = 0;
    std::uint32_t notes = 0;
    // Looking up a pair that has no notes adds it to the map with 0, so samples absent from a
    // pattern need no special case.
    for (const int pattern : song) played += stored[{pattern, sample}];
    for (int pattern = 0; pattern < 6; ++pattern) notes += stored[{pattern, sample}];
    EXPECT_EQ(info.samples[static_cast<std::size_t>(sample)].notes_played, played) << sample;
    EXPECT_EQ(info.samples[static_cast<std::size_t>(sample)].notes, notes) << sample;
  }
  EXPECT_EQ(info.unplayed_patterns, (std::vector<int>{1, 4, 5}));
}

// The memory follows storage order even through patterns the song leaves out. The single stored
// note counts twice as played, while naming_cells counts the one cell in pattern 0 that holds the
// number 6, not the note.
TEST(ModuleInfo, NotesPlayedCountTheSampleItsChannelRemembers) {
  // Pattern 1 is played twice; its note names no sample and plays the one
  // named in pattern 0, which is not played at all.
  tools::ModuleBuilder module;
  module.song({1, 1}).patterns(2);
  module.cell(0, 0, 3, {6, 0}).cell(1, 10, 3, {0, 214});
  const ModuleInfo info = analysed(module);
  EXPECT_EQ(info.samples[6].notes, 1u);
  EXPECT_EQ(info.samples[6].notes_played, 2u);
  EXPECT_EQ(info.samples[6].naming_cells, 1u);
}

// Only the NUL bytes that fill up the title field are dropped. Spaces at the end, control bytes
// and a NUL between other bytes belong to the title, and 20 characters fill the field with no NUL
// after them.
TEST(ModuleInfo, TitleKeepsEveryByteButItsPadding) {
  const struct {
    std::string stored;
    std::string title;
  } cases[] = {{"", ""},
               {"Dimension 2012", "Dimension 2012"},
               {std::string("a\0b", 3), std::string("a\0b", 3)},
               {"\x01\xE9 end  ", "\x01\xE9 end  "},
               {std::string(20, 'T'), std::string(20, 'T')}};
  for (const auto& c : cases) {
    EXPECT_EQ(analysed(tools::ModuleBuilder().title(c.stored)).title, c.title) << c.stored;
  }
}

// Two separate counts are checked: whether a period is an entry of the table, and whether it lies
// in 113..856. 1712 is an entry outside the range, 430 is inside it but no entry, and 1713 counts
// in both.
TEST(ModuleInfo, OffTableNotesArePeriodsTheTableDoesNotHold) {
  tools::ModuleBuilder module;
  module.sample(1, {"s", tools::Bytes(64)});
  const int periods[] = {1712, 1713, 907, 906, 428, 430, 113, 112, 28, 29, 4095};
  int row = 0;
  for (const int period : periods) module.cell(0, row++, 0, {1, period});
  const ModuleInfo info = analysed(module);
  EXPECT_EQ(info.samples[1].notes, 11u);
  EXPECT_EQ(info.samples[1].off_table_notes, 6u);        // 1713 906 430 112 29 4095
  EXPECT_EQ(info.samples[1].notes_outside_classic, 8u);  // all but 428 430 113
  // The table must fall strictly, with no entry repeated, and on_table must refuse every number
  // between two neighbours, so a period next to an entry is not taken for it.
  for (std::size_t i = 0; i + 1 < kPeriodTable.size(); ++i) {
    EXPECT_TRUE(on_table(kPeriodTable[i]));
    EXPECT_GT(kPeriodTable[i], kPeriodTable[i + 1]);
    for (int between = kPeriodTable[i + 1] + 1; between < kPeriodTable[i]; ++between) {
      EXPECT_FALSE(on_table(between)) << between;
    }
  }
}

// Comparing the texts rather than a count makes a failing test show which problems were reported.
std::vector<std::string> messages_of(const ModuleInfo& info) {
  std::vector<std::string> messages;
  for (const HealthProblem& problem : info.health) messages.push_back(problem.message);
  return messages;
}

// A module for each health kind, showing that kind and no other.
struct HealthCase {
  // Both the trace of a failing case and the name that health_kind_name must give for the kind.
  const char* name;
  // A function rather than the bytes, so that each module is built when the test reaches its case.
  std::function<tools::Bytes()> bytes;
  HealthKind kind;
  // Empty where the problem concerns no single sample; the same holds for `pattern` below.
  std::optional<int> sample;
  std::optional<int> pattern;
  const char* message;
};

// Loop start and length are in bytes: 32 and 34 on a sample of 64 bytes end at 66, two past its
// end.
tools::Sample sample_of(int bytes, int loop_start = 0, int loop_length = 0) {
  return {"s", tools::Bytes(static_cast<std::size_t>(bytes)), 64, 0, loop_start, loop_length};
}

const HealthCase kHealthCases[] = {
    {"notes_on_empty_sample",
     [] {
       // The pattern holds one note and the song names it twice, hence the two counts in the
       // message. 428 is on the note table and within 113..856, so no problem with periods joins
       // in.
       return tools::ModuleBuilder().song({0, 0}).cell(0, 0, 0, {16, 428}).build();
     },
     HealthKind::NotesOnEmptySample, 16, std::nullopt,
     "sample 16 has no sample data but plays 1 note (2 as the song plays)"},
    {"sample_number_above_instruments",
     [] {  // a cell naming sample 32 without a note, then a note playing it
       // The message counts cells that hold the number, so the second cell, which plays sample 32
       // through the channel's memory, does not raise it to 2.
       return tools::ModuleBuilder().cell(0, 0, 1, {32, 0}).cell(0, 1, 1, {0, 428}).build();
     },
     HealthKind::SampleNumberAboveInstruments, 32, std::nullopt,
     "1 cell names sample 32, but the module has only 31 instruments"},
    {"loop_past_end",
     [] { return tools::ModuleBuilder().sample(3, sample_of(64, 32, 34)).build(); },
     HealthKind::LoopPastEnd, 3, std::nullopt,
     "sample 3: the loop ends at byte 66, past the sample's 64 bytes"},
    {"truncated_sample_data",
     [] {
       tools::Bytes bytes = tools::ModuleBuilder().sample(1, sample_of(64)).build();
       bytes.resize(bytes.size() - 10);
       return bytes;
     },
     HealthKind::TruncatedSampleData, 1, std::nullopt,
     "sample 1: 54 of its 64 bytes are in the file"},
    {"trailing_data",
     [] { return tools::ModuleBuilder().trailing(tools::Bytes(10, 0xAA)).build(); },
     HealthKind::TrailingData, std::nullopt, std::nullopt, "10 bytes follow the sample data"},
    {"unplayed_patterns",
     [] {  // named past the song; it differs from pattern 0 by an effect
       return tools::ModuleBuilder()
           .song({0})
           .order_entry(5, 1)
           .cell(1, 0, 0, {0, 0, 0xC, 32})
           .build();
     },
     HealthKind::UnplayedPatterns, std::nullopt, 1,
     "pattern 1 is stored, but no played order names it"},
    {"off_table_notes",
     [] {
       // 430 lies within 113..856 but between two table entries. The case for periods outside the
       // range does the reverse with 1712, which is an entry, so each shows its own kind alone.
       return tools::ModuleBuilder().sample(1, sample_of(64)).cell(0, 0, 0, {1, 430}).build();
     },
     HealthKind::OffTableNotes, 1, std::nullopt,
     "sample 1: 1 of its 1 note off the note table (players round such periods to its nearest "
     "entry)"},
    {"period_outside_amiga_range",
     [] {
       return tools::ModuleBuilder().sample(2, sample_of(64)).cell(0, 0, 0, {2, 1712}).build();
     },
     HealthKind::PeriodOutsideAmigaRange, 2, std::nullopt,
     "sample 2: 1 of its 1 note outside the periods 113..856 (lowest 1712, highest 1712)"},
    {"restart_past_song_end",
     [] {
       // Orders count from 0, so with two of them 2 is the lowest restart that is past the end.
       return tools::ModuleBuilder().song({0, 0}).restart(2).build();
     },
     HealthKind::RestartPastSongEnd, std::nullopt, std::nullopt,
     "the restart byte names order 2, but the song has 2 orders"},
    {"duplicate_patterns",
     [] {
       // Both patterns are empty and therefore equal, and the song plays both so that neither is
       // reported as unplayed.
       return tools::ModuleBuilder().song({0, 1}).build();
     },
     HealthKind::DuplicatePatterns, std::nullopt, 1,
     "pattern 1 stores the same bytes as pattern 0"},
};

TEST(ModuleHealth, EachBuiltFaultShowsItsKindAlone) {
  for (const HealthCase& c : kHealthCases) {
    SCOPED_TRACE(c.name);
    const ModuleImage image = image_of(c.bytes());
    const ModuleInfo info = analyse_module(image, detect_layout(image));
    // An assertion, since the next line reads health[0], which does not exist when nothing was
    // reported.
    ASSERT_EQ(messages_of(info).size(), 1u) << ::testing::PrintToString(messages_of(info));
    const HealthProblem& problem = info.health[0];
    EXPECT_EQ(std::string(health_kind_name(problem.kind)), c.name);
    EXPECT_EQ(problem.kind, c.kind);
    EXPECT_EQ(problem.sample, c.sample);
    EXPECT_EQ(problem.pattern, c.pattern);
    EXPECT_EQ(problem.message, c.message);
  }
}

TEST(ModuleHealth, ACleanModuleHasNone) {
  // Looped and one-shot samples, notes on the table in 113..856, every
  // pattern played and different, ProTracker's "no restart" byte.
  tools::ModuleBuilder module;
  module.song({1, 0, 1}).restart(127);
  // Both loops end exactly at their sample's last byte, 0 + 64 = 64 and 16 + 16 = 32, which is not
  // past the end. The notes at 856 and 113 below likewise sit on the limits of the range, which
  // belong to it.
  module.sample(1, sample_of(64, 0, 64)).sample(2, sample_of(32, 16, 16)).sample(3, sample_of(8));
  module.cell(0, 0, 0, {1, 856}).cell(0, 1, 1, {2, 113}).cell(1, 0, 2, {3, 428});
  const ModuleImage image = image_of(module.build());
  EXPECT_TRUE(analyse_module(image, detect_layout(image)).health.empty());
}

// With two orders, 0 and 1 are valid and 2 is too far; 127 is exempt while 126 is not. Without a
// tag the module has the layout of 15 instruments, where 120 in that byte is not taken as a
// restart.
TEST(ModuleHealth, RestartIsReadOnlyWhereTheHeaderHasOne) {
  const struct {
    std::string tag;
    int song_length;
    int restart;
    bool past_end;
  } cases[] = {{"M.K.", 2, 1, false},   {"M.K.", 2, 2, true},  {"M.K.", 2, 126, true},
               {"M.K.", 2, 127, false}, {"M.K.", 2, 0, false}, {"", 2, 120, false}};
  for (const auto& c : cases) {
    tools::ModuleBuilder module;
    module.tag(c.tag).song(std::vector<int>(static_cast<std::size_t>(c.song_length), 0));
    module.restart(c.restart);
    const ModuleImage image = image_of(module.build());
    const ModuleInfo info = analyse_module(image, detect_layout(image));
    // Looks for the one kind and ignores other problems, so the modules here need not be free of
    // them.
    const bool reported = std::any_of(info.health.begin(), info.health.end(), [](const auto& p) {
      return p.kind == HealthKind::RestartPastSongEnd;
    });
    EXPECT_EQ(reported, c.past_end) << c.tag << " " << c.restart;
  }
}

// Pattern 3 must name 0, the first with its bytes, and not 2, the nearest. The note sits in the
// last row and channel, so the parameter by which pattern 4 differs is the pattern's very last
// byte and the comparison has to reach it.
TEST(ModuleHealth, DuplicatesNameTheFirstPatternWithTheirBytes) {
  tools::ModuleBuilder module;
  module.song({0, 1, 2, 3, 4}).sample(1, sample_of(8));
  // Patterns 0, 2 and 3 hold one note; 4 differs from them in one bit of
  // its parameter, 1 is empty.
  for (const int pattern : {0, 2, 3}) module.cell(pattern, 63, 3, {1, 428});
  module.cell(4, 63, 3, {1, 428, 0, 1});
  const ModuleImage image = image_of(module.build());
  const ModuleInfo info = analyse_module(image, detect_layout(image));
  EXPECT_EQ(messages_of(info),
            (std::vector<std::string>{"pattern 2 stores the same bytes as pattern 0",
                                      "pattern 3 stores the same bytes as pattern 0"}));
}

// Samples lie one after another, so a cut takes from the last one backwards. Of 100 + 50 + 20 =
// 170 bytes 110 are left: sample 1 whole, 10 bytes of sample 2 and none of sample 4. Sample 1 must
// not be named.
TEST(ModuleHealth, EveryTruncatedSampleIsNamedWithItsMissingBytes) {
  tools::ModuleBuilder module;
  module.sample(1, sample_of(100)).sample(2, sample_of(50)).sample(4, sample_of(20));
  tools::Bytes bytes = module.build();
  bytes.resize(bytes.size() - 60);  // all of sample 4, 40 bytes of sample 2
  const ModuleImage image = image_of(bytes);
  const ModuleInfo info = analyse_module(image, detect_layout(image));
  std::vector<std::pair<int, std::string>> problems;
  for (const HealthProblem& problem : info.health) {
    EXPECT_EQ(problem.kind, HealthKind::TruncatedSampleData);
    problems.emplace_back(*problem.sample, problem.message);
  }
  EXPECT_EQ(problems, (std::vector<std::pair<int, std::string>>{
                          {2, "sample 2: 10 of its 50 bytes are in the file"},
                          {4, "sample 4: 0 of its 20 bytes are in the file"}}));
  EXPECT_EQ(info.missing_bytes, 60u);
}

}  // namespace
}  // namespace vandrel
