// The retuning walk over built modules: the per-channel sample memory across
// pattern boundaries, the cells it must leave alone, clamping and its report.
#include "transforms/retune_periods.h"

#include <gtest/gtest.h>

#include "module/pattern_grid.h"
#include "module_builder.h"
#include "retune_checks.h"

namespace vandrel {
namespace {

using tools::ModuleBuilder;
using tools::Note;

// What a retune leaves behind. The layout travels with the bytes because a pattern, row and
// channel become an offset only through it.
struct Retuned {
  tools::Bytes bytes;
  RetuneReport report;
  ModuleLayout layout;
};

// Runs the walk on a private copy of the built module. The layout is detected from the image, not
// taken from the builder, so a test's tag and channel count must match.
Retuned retune(const ModuleBuilder& builder, const RateConversion& rate) {
  ModuleImage image;
  const tools::Bytes source = builder.build();
  // An ASSERT_ macro would not compile in a function that returns a value, so a failed copy is
  // recorded and the function still goes on.
  EXPECT_TRUE(ModuleImage::copy_of(source, &image));
  const ModuleLayout layout = detect_layout(image);
  RetuneReport report;
  retune_periods(image, layout, rate, &report);
  return {tools::Bytes(image.all().begin(), image.all().end()), report, layout};
}

int period_at(const Retuned& r, int pattern, int row, int channel) {
  // Rows are counted over the whole module: pattern 1, row 10 is row 74.
  const std::size_t at =
      cell_offset(r.layout, static_cast<std::size_t>(pattern) * 64 + row, channel);
  // The period has 12 bits: the low nibble of the first byte and all of the second. 0x10 0xD6
  // gives 0x0D6, 214; the high nibble belongs to the sample number and is masked off.
  return (r.bytes[at] & 0x0F) << 8 | r.bytes[at + 1];
}

TEST(RetuneWalk, SampleMemoryRunsInStorageOrderAcrossPatterns) {
  // Channel 2 names sample 3 in the last row of pattern 0; the order table
  // plays pattern 1 first, yet its sampleless note uses sample 3's rate.
  ModuleBuilder module;
  // A walk in song order would reach pattern 1 with no sample known and leave 428 as it is. Twice
  // the base rate halves the period: 428 * 8363 / 16726 = 214.
  module.song({1, 0}).cell(0, 63, 2, {3, 0}).cell(1, 0, 2, {0, 428}).cell(1, 1, 2, {0, 856});
  const Retuned r = retune(module, rates({{3, 16726}}));
  EXPECT_EQ(period_at(r, 1, 0, 2), 214);
  EXPECT_EQ(period_at(r, 1, 1, 2), 428);
  EXPECT_FALSE(r.report.out_of_limits);
}

TEST(RetuneWalk, CellsThatStayByteForByte) {
  ModuleBuilder module;
  module.song({0})
      .cell(0, 0, 0, {0, 428, 0xC, 0x10})  // no sample named yet in channel 0
      .cell(0, 0, 1, {2, 0, 0xF, 0x06})    // sample with period 0: memory only
      .cell(0, 1, 1, {0, 428, 0, 0})       // ... then retuned with sample 2
      .cell(0, 0, 2, {5, 4000, 0, 0})      // sample at base_freq, out of limits
      .cell(0, 1, 2, {0, 30, 0, 0})        // still sample 5
      .cell(0, 0, 3, {1, 428, 0, 0})       // sample 1 has no rate key
      .cell(0, 2, 0, {2, 428, 0, 0});      // channel 0 now names sample 2
  const tools::Bytes source = module.build();
  const Retuned r = retune(module, rates({{2, 16726}}));
  const ModuleLayout& l = r.layout;
  auto cell_bytes = [&](const tools::Bytes& bytes, int row, int channel) {
    const std::size_t at = cell_offset(l, static_cast<std::size_t>(row), channel);
    return tools::Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(at),
                        bytes.begin() + static_cast<std::ptrdiff_t>(at + 4));
  };
  // The first entry spells out std::pair to give the list its element type; the others are braces
  // converted to it. Each pair is row, channel, in pattern 0.
  for (const auto& [row, channel] : {std::pair{0, 0}, {0, 1}, {0, 2}, {1, 2}, {0, 3}}) {
    EXPECT_EQ(cell_bytes(r.bytes, row, channel), cell_bytes(source, row, channel))
        << row << "," << channel;
  }
  EXPECT_FALSE(r.report.out_of_limits);
  // Nothing but the two retuned periods changed.
  const tools::Bytes expected =
      ModuleBuilder(module).cell(0, 1, 1, {0, 214, 0, 0}).cell(0, 2, 0, {2, 214, 0, 0}).build();
  EXPECT_EQ(r.bytes, expected);
}

TEST(RetuneWalk, NewSampleSwitchesTheMemoryAtItsOwnCell) {
  ModuleBuilder module;
  module.song({0}).cell(0, 0, 0, {1, 428}).cell(0, 1, 0, {2, 428}).cell(0, 2, 0, {0, 428});
  // Sample 2 at 4181 gives 428 * 8363 / 4181 = 856.1, so 856. Switching the memory after the cell
  // instead of before it would leave row 1 at 214.
  const Retuned r = retune(module, rates({{1, 16726}, {2, 4181}}));
  EXPECT_EQ(period_at(r, 0, 0, 0), 214);
  EXPECT_EQ(period_at(r, 0, 1, 0), 856);
  EXPECT_EQ(period_at(r, 0, 2, 0), 856);
}

TEST(RetuneWalk, RetunedCellKeepsSampleEffectAndParameter) {
  ModuleBuilder module;
  // The sample number is split over two bytes: high nibble 1 of 0x11 and high nibble 3 of 0x3C
  // make 19. The period 0x1AC is 428 and becomes 0x0D6, so the first byte turns into 0x10 with its
  // sample nibble intact.
  module.song({0}).raw_cell(0, 0, 0, {0x11, 0xAC, 0x3C, 0x0F});
  const Retuned r = retune(module, rates({{19, 16726}}));
  const std::size_t at = cell_offset(r.layout, 0, 0);
  EXPECT_EQ(tools::Bytes(r.bytes.begin() + static_cast<std::ptrdiff_t>(at),
                         r.bytes.begin() + static_cast<std::ptrdiff_t>(at + 4)),
            (tools::Bytes{0x10, 0xD6, 0x3C, 0x0F}));
}

TEST(RetuneWalk, ClampsAndTheirMessage) {
  struct Case {
    const char* what;
    int rate, period, min_per, max_per, base;
    int expected;
    bool clamped;
  };
  // A result that lands on a limit does not count as clamped. The largest, 4095 * 9000 / 500 =
  // 73710, could not fit in 12 bits unclamped; the smallest, 0.16, rounds to 0, which in a cell
  // means no note.
  const Case cases[] = {
      {"above max_per", 4000, 1000, 54, 1814, 8363, 1814, true},
      {"below min_per", 44100, 113, 54, 1814, 8363, 54, true},
      {"exactly max_per", 8363 * 2, 1814 * 2, 54, 1814, 8363, 1814, false},
      {"exactly min_per", 8363 * 2, 108, 54, 1814, 8363, 54, false},
      {"largest result", 500, 4095, 20, 4095, 9000, 4095, true},
      {"smallest result", 50000, 1, 108, 907, 8000, 108, true},
  };
  for (const Case& c : cases) {
    ModuleBuilder module;
    module.song({0}).cell(0, 5, 1, {7, c.period});
    const Retuned r = retune(module, rates({{7, c.rate}}, c.min_per, c.max_per, c.base));
    EXPECT_EQ(period_at(r, 0, 5, 1), c.expected) << c.what;
    EXPECT_EQ(r.report.out_of_limits, c.clamped) << c.what;
    const SampleRetuneCounts& counts = r.report.samples[7];
    EXPECT_EQ(counts.notes_retuned, 1u) << c.what;
    EXPECT_EQ(counts.clamped(), c.clamped ? 1u : 0u) << c.what;
  }
}

TEST(RetuneWalk, ReportCountsNotesAndClampsPerSample) {
  // Sample 3 at 4,000 Hz: 1,000 becomes 2,091 (clamped to 1,814), 500 gives
  // 1,045 (kept). Sample 4 at 44,100 Hz: 113 gives 21 (raised to 54).
  ModuleBuilder module;
  module.song({0, 1})
      .cell(0, 2, 1, {3, 500})
      .cell(0, 9, 1, {0, 1000})  // first clamp of sample 3: pattern 0, row 9
      .cell(1, 0, 1, {0, 1000})
      .cell(1, 4, 3, {4, 113})
      .cell(1, 5, 3, {0, 0})     // no note: not counted
      .cell(1, 6, 2, {5, 428});  // sample 5 has no rate
  const Retuned r = retune(module, rates({{3, 4000}, {4, 44100}}));
  EXPECT_TRUE(r.report.out_of_limits);
  const SampleRetuneCounts& three = r.report.samples[3];
  EXPECT_EQ(three.notes_retuned, 3u);
  EXPECT_EQ(three.clamped_high, 2u);
  EXPECT_EQ(three.clamped_low, 0u);
  // The clamp in pattern 1 comes later and must not overwrite the place of the first.
  EXPECT_EQ(three.first_clamp_row, 9u);
  EXPECT_EQ(three.first_clamp_channel, 1);
  EXPECT_EQ(three.first_clamp_period, 1000);
  // The report holds the result before clamping, 2090.75 rounded up, while the cell gets 1814.
  EXPECT_EQ(three.first_clamp_retuned, 2091);
  const SampleRetuneCounts& four = r.report.samples[4];
  EXPECT_EQ(four.notes_retuned, 1u);
  EXPECT_EQ(four.clamped_low, 1u);
  EXPECT_EQ(four.first_clamp_row, 64u + 4u);
  EXPECT_EQ(four.first_clamp_channel, 3);
  EXPECT_EQ(four.first_clamp_retuned, 21);
  EXPECT_EQ(r.report.samples[5].notes_retuned, 0u);
}

TEST(RetuneWalk, SampleNumbersAbove31AreRememberedButNeverRetuned) {
  ModuleBuilder module;
  module.song({0})
      .cell(0, 0, 0, {1, 428})
      .cell(0, 1, 0, {33, 428})  // a number no module file holds
      .cell(0, 2, 0, {0, 428})   // still 33
      .cell(0, 3, 0, {1, 428});
  // If 33 were skipped and not remembered, row 2 would fall back on sample 1 and become 214.
  const Retuned r = retune(module, rates({{1, 16726}}));
  EXPECT_EQ(period_at(r, 0, 0, 0), 214);
  EXPECT_EQ(period_at(r, 0, 1, 0), 428);
  EXPECT_EQ(period_at(r, 0, 2, 0), 428);
  EXPECT_EQ(period_at(r, 0, 3, 0), 214);
}

TEST(RetuneWalk, MemoryIsPerChannelOnWideModules) {
  ModuleBuilder module;
  module.tag("32CH").channels(32).song({0, 1});
  for (int c = 0; c < 32; ++c) {
    // Period 0 sets the memory without a note. With one memory shared by the channels, sample 2
    // from channel 31 would win and no note of pattern 1 would be retuned.
    module.cell(0, 0, c, {c % 2 == 0 ? 1 : 2, 0});
    module.cell(1, 10, c, {0, 428});
  }
  const Retuned r = retune(module, rates({{1, 16726}}));
  for (int c = 0; c < 32; ++c) EXPECT_EQ(period_at(r, 1, 10, c), c % 2 == 0 ? 214 : 428) << c;
}

}  // namespace
}  // namespace vandrel
