// The calls behind the browser page's pattern view and sample strip: one
// pattern before and after a conversion, with its changed and clamped
// cells, and where each sample's data lies.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "module_builder.h"
#include "vandrel/vandrel.h"

namespace vandrel {
namespace {

// Sample 1 an octave up with 108 as the lowest period, so that its 214
// gives 107 and is clamped; channels 1 and 2 exchanged.
constexpr std::string_view kRetuneAndSwap =
    "[SRCONV]\nactive=1\nmin_per=108\nmax_per=1814\nbase_freq=8363\n1=16726\n"
    "[CHCONV]\nactive=1\n1=2\n2=1\n";

// Two patterns; the notes of sample 1 in channel 1, one of them without a
// sample number (it plays the sample named above it), and sample 2, which
// keeps its notes, in channel 3.
tools::Bytes two_pattern_song() {
  return tools::ModuleBuilder()
      .tag("M.K.")
      .song({0, 1})
      .cell(0, 0, 0, tools::Note{1, 428, 0, 0})
      .cell(0, 3, 2, tools::Note{2, 302, 0xC, 0x20})
      .cell(1, 5, 0, tools::Note{1, 214, 0xF, 0x06})
      .cell(1, 6, 0, tools::Note{0, 856, 0, 0})
      .sample(1, tools::Sample{"lead", tools::Bytes(64, 0x10)})
      .sample(2, tools::Sample{"bass", tools::Bytes(32, 0xF0)})
      .build();
}

const Cell& cell_at(const std::vector<Cell>& cells, int channels, int row, int channel) {
  return cells.at(static_cast<std::size_t>(row * channels + channel));
}

TEST(PatternView, DecodesThePatternBeforeAndAfterAndMarksWhatChanged) {
  const PatternComparison view = compare_pattern(two_pattern_song(), kRetuneAndSwap, "list.ini", 1);
  ASSERT_EQ(view.status, Status::kOk) << view.reason;
  EXPECT_EQ(view.patterns, 2);
  ASSERT_EQ(view.channels, 4);
  EXPECT_EQ(view.source_channel, (std::vector<int>{2, 1, 3, 4}));
  ASSERT_EQ(view.source.size(), 64u * 4);
  ASSERT_EQ(view.converted.size(), 64u * 4);

  const Cell& clamped = cell_at(view.source, 4, 5, 0);
  EXPECT_EQ(clamped.period, 214);
  EXPECT_EQ(clamped.note, "C-3");
  EXPECT_EQ(clamped.sample, 1);
  EXPECT_EQ(clamped.effect, 0xF);
  EXPECT_EQ(clamped.parameter, 0x06);
  EXPECT_TRUE(clamped.changed);  // channel 1 now holds channel 2's empty cell
  EXPECT_TRUE(clamped.clamped);
  // Channel 2 of the result holds channel 1's note, retuned and clamped.
  const Cell& moved = cell_at(view.converted, 4, 5, 1);
  EXPECT_EQ(moved.period, 108);
  EXPECT_EQ(moved.note, "C-4");
  EXPECT_EQ(moved.sample, 1);
  EXPECT_EQ(moved.effect, 0xF);
  EXPECT_TRUE(moved.changed);
  EXPECT_TRUE(moved.clamped);
  EXPECT_FALSE(cell_at(view.converted, 4, 5, 0).clamped);
  // The next note plays sample 1 without naming it: retuned, not clamped.
  const Cell& remembered = cell_at(view.converted, 4, 6, 1);
  EXPECT_EQ(remembered.period, 428);
  EXPECT_EQ(remembered.sample, 0);
  EXPECT_FALSE(remembered.clamped);
  EXPECT_EQ(cell_at(view.source, 4, 6, 0).note, "C-1");

  ASSERT_EQ(view.clamped.size(), 1u);
  const ClampedNote& note = view.clamped[0];
  EXPECT_EQ(note.row, 5);
  EXPECT_EQ(note.channel, 1);
  EXPECT_EQ(note.sample, 1);
  EXPECT_EQ(note.period, 214);
  EXPECT_EQ(note.retuned, 107);
  EXPECT_EQ(note.written, 108);

  // Pattern 0: row 0 of channels 1 and 2 (exchanged, one retuned); the
  // untouched channel 3 keeps its note. Pattern 1: rows 5 and 6 of both.
  EXPECT_EQ(view.changed_cells, (std::vector<std::uint32_t>{2, 4}));
  EXPECT_EQ(view.clamped_notes, (std::vector<std::uint32_t>{0, 1}));
  std::size_t marked = 0;
  for (const Cell& cell : view.converted) marked += cell.changed ? 1 : 0;
  EXPECT_EQ(marked, 4u);
}

TEST(PatternView, ConvertedCellsAreTheConversionsOutput) {
  const tools::Bytes song = two_pattern_song();
  const Conversion run = convert(song, kRetuneAndSwap, "list.ini");
  ASSERT_EQ(run.status, Status::kOk) << run.reason;
  const tools::Bytes output(run.output.begin(), run.output.end());
  // Viewed without any change, the converted module shows as itself.
  constexpr std::string_view kCopy = "[SRCONV]\nactive=0\n[CHCONV]\nactive=0\n";
  for (int pattern = 0; pattern < 2; ++pattern) {
    const PatternComparison view = compare_pattern(song, kRetuneAndSwap, "list.ini", pattern);
    const PatternComparison itself = compare_pattern(output, kCopy, "copy.ini", pattern);
    ASSERT_EQ(itself.status, Status::kOk) << itself.reason;
    ASSERT_EQ(view.converted.size(), itself.source.size());
    for (std::size_t i = 0; i < view.converted.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(view.converted[i].period, itself.source[i].period);
      EXPECT_EQ(view.converted[i].note, itself.source[i].note);
      EXPECT_EQ(view.converted[i].sample, itself.source[i].sample);
      EXPECT_EQ(view.converted[i].effect, itself.source[i].effect);
      EXPECT_EQ(view.converted[i].parameter, itself.source[i].parameter);
      EXPECT_FALSE(itself.source[i].changed);
    }
  }
}

TEST(PatternView, CountsAddUpToTheCheckReport) {
  const tools::Bytes song = two_pattern_song();
  const auto check = nlohmann::json::parse(convert(song, kRetuneAndSwap, "list.ini").check_json);
  const PatternComparison view = compare_pattern(song, kRetuneAndSwap, "list.ini", 0);
  std::uint32_t changed = 0, clamped = 0;
  for (const std::uint32_t count : view.changed_cells) changed += count;
  for (const std::uint32_t count : view.clamped_notes) clamped += count;
  EXPECT_EQ(changed, check["cells_changed"].get<std::uint32_t>());
  std::uint32_t reported = 0;
  for (const auto& sample : check["retune"]) {
    reported +=
        sample["clamped_low"].get<std::uint32_t>() + sample["clamped_high"].get<std::uint32_t>();
  }
  EXPECT_EQ(clamped, reported);
  EXPECT_EQ(reported, 1u);
}

TEST(PatternView, RefusalsAndPatternsTheModuleDoesNotStore) {
  const tools::Bytes song = two_pattern_song();
  struct Case {
    const char* name;
    tools::Bytes module;
    std::string_view list;
    Status status;
  };
  const Case cases[] = {
      {"short module", tools::Bytes(100), kRetuneAndSwap, Status::kModuleInvalid},
      {"list without CHCONV", song, "[SRCONV]\nactive=0\n", Status::kOrdersInvalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const PatternComparison view = compare_pattern(c.module, c.list, "list.ini", 0);
    EXPECT_EQ(view.status, c.status);
    EXPECT_EQ(view.reason, convert(c.module, c.list, "list.ini").reason);
    EXPECT_FALSE(view.reason.empty());
    EXPECT_TRUE(view.source.empty());
  }
  for (const int pattern : {-1, 2}) {
    const PatternComparison view = compare_pattern(song, kRetuneAndSwap, "list.ini", pattern);
    EXPECT_EQ(view.status, Status::kOk);
    EXPECT_TRUE(view.source.empty());
    EXPECT_TRUE(view.converted.empty());
    EXPECT_TRUE(view.clamped.empty());
    EXPECT_EQ(view.changed_cells.size(), 2u);
  }
}

TEST(SampleData, EachSampleLiesInTheModuleWhereItsRecordSays) {
  const tools::Bytes song = two_pattern_song();
  const SampleData data = sample_data(song);
  ASSERT_EQ(data.status, Status::kOk) << data.reason;
  ASSERT_EQ(data.samples.size(), 31u);
  EXPECT_EQ(data.samples[0].size(), 64u);
  EXPECT_EQ(data.samples[1].size(), 32u);
  EXPECT_TRUE(data.samples[2].empty());
  // The data follows the two patterns, lead first, and ends the file.
  const std::size_t lead = song.size() - 96;
  EXPECT_EQ(data.samples[0].data(), song.data() + lead);
  EXPECT_EQ(data.samples[1].data(), song.data() + lead + 64);
  EXPECT_EQ(data.samples[1][0], 0xF0);

  // A module cut short gives what is left of the last sample.
  const tools::Bytes cut(song.begin(), song.end() - 20);
  const SampleData short_data = sample_data(cut);
  ASSERT_EQ(short_data.status, Status::kOk);
  EXPECT_EQ(short_data.samples[0].size(), 64u);
  EXPECT_EQ(short_data.samples[1].size(), 12u);

  const SampleData refused = sample_data(tools::Bytes(100));
  EXPECT_EQ(refused.status, Status::kModuleInvalid);
  EXPECT_FALSE(refused.reason.empty());
  EXPECT_TRUE(refused.samples.empty());
}

}  // namespace
}  // namespace vandrel
