// Whole runs with both conversions on multi-pattern modules of several
// layouts (pattern pairs, bytes after the tag, one to eight channels),
// checked byte for byte against an expectation computed here from the
// notes themselves.
#include <gtest/gtest.h>

#include <random>

#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::ModuleBuilder;
using tools::Note;

// The notes of a module: pattern, row, channel.
using Grid = std::vector<std::vector<std::vector<Note>>>;

// Converts random modules of several layouts and compares the results with modules rebuilt from
// separately computed notes. One LayoutCase drives a run: random_notes fills a grid of its shape,
// and module_of turns a grid into a file. Input and expectation both pass through module_of, so
// they can differ only in their cells. The first test retunes and regroups the grid itself before
// building the expected file; the second uses lists that must leave the input as it is.
struct LayoutCase {
  const char* name;
  std::string tag;
  int channels;
  int patterns;
  std::vector<int> song;  // as stored: pattern pairs are named 2k
  std::vector<int> map;   // source channel of each output channel, from 0
  // Set for FLT8 and EXO8, whose song entries are even: entry 4 names the third stored pattern.
  bool pairs = false;
  tools::Bytes after_tag = {};
};

// The same seed gives the same notes on every platform, because the standard fixes the output of
// mt19937. Plain remainders keep it so; the library distributions may differ between
// implementations.
Grid random_notes(const LayoutCase& layout, std::uint32_t seed) {
  std::mt19937 random(seed);
  Grid grid(static_cast<std::size_t>(layout.patterns),
            std::vector<std::vector<Note>>(
                64, std::vector<Note>(static_cast<std::size_t>(layout.channels))));
  for (auto& pattern : grid) {
    for (auto& row : pattern) {
      for (Note& note : row) {
        const int kind = static_cast<int>(random() % 10);
        // Mostly notes, some without a sample, some sample-only, some empty.
        note.sample = kind < 3 ? 0 : static_cast<int>(random() % 8);
        // Gives 113 to 1812, wide enough that the rates below push some results under 60 and
        // others over 1700.
        note.period = kind == 9 ? 0 : 113 + static_cast<int>(random() % 1700);
        note.effect = static_cast<int>(random() % 16);
        note.param = static_cast<int>(random() % 256);
      }
    }
  }
  return grid;
}

ModuleBuilder module_of(const LayoutCase& layout, const Grid& grid) {
  ModuleBuilder module;
  module.tag(layout.tag).channels(layout.channels).song(layout.song).patterns(layout.patterns);
  // Repeats a pattern the song already names, so the pattern count stays the same.
  module.order_entry(100, layout.song[0]);  // beyond the song, as trackers leave it
  if (layout.pairs) module.pattern_pairs();
  module.after_tag(layout.after_tag);
  module.sample(1, {"one", tools::Bytes(64, 0x10)}).trailing({9, 8, 7, 6, 5});
  for (int p = 0; p < layout.patterns; ++p) {
    for (int r = 0; r < 64; ++r) {
      for (int c = 0; c < layout.channels; ++c) {
        module.cell(p, r, c,
                    grid[static_cast<std::size_t>(p)][static_cast<std::size_t>(r)]
                        [static_cast<std::size_t>(c)]);
      }
    }
  }
  return module;
}

// Maps may repeat a source and so drop another: in SixChannels channel 0 goes to outputs 1 and 2,
// and channel 4 is lost.
const LayoutCase kLayouts[] = {
    {"SixChannels", "6CHN", 6, 5, {4, 0, 2}, {5, 0, 0, 3, 2, 1}},
    {"StartrekkerPairs", "FLT8", 8, 2, {0, 2, 0}, {4, 5, 6, 7, 0, 1, 2, 3}, true},
    {"ExolonPairs", "EXO8", 8, 3, {4, 0, 2}, {7, 0, 3, 3, 6, 1, 5, 4}, true},
    {"DigitalTracker", "FA06", 6, 2, {0, 1}, {1, 0, 3, 2, 5, 5}, false, {0x00, 0x40, 0x00, 0x00}},
    {"TwoChannels", "2CHN", 2, 3, {2, 1, 0}, {1, 0}},
    {"OneChannel", "TDZ1", 1, 2, {0, 1}, {0}},
    {"ThreeChannels", "3CHN", 3, 2, {1, 0}, {2, 2, 0}},
};

class ConversionRun : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ConversionRun, BothTransformsMatchAnIndependentExpectation) {
  const LayoutCase& layout = GetParam();
  // Samples 1, 4 and 6 also occur in the notes but have no rate here, so their periods must come
  // through unchanged.
  const std::map<int, int> rates = {{2, 16726}, {3, 4000}, {5, 44100}, {7, 11025}};
  const int base = 8363, min_per = 60, max_per = 1700;
  const Grid source = random_notes(layout, 42);

  // Retune row by row with a per-channel memory, then gather rows.
  Grid expected = source;
  // Declared outside the pattern loop: the memory carries over from one pattern to the next in
  // stored order, not in song order.
  std::vector<int> last(static_cast<std::size_t>(layout.channels), 0);
  bool clamped = false;
  for (auto& pattern : expected) {
    for (auto& row : pattern) {
      for (std::size_t c = 0; c < row.size(); ++c) {
        Note& note = row[c];
        // Done before the period is looked at, so a cell with a sample number but no note still
        // sets the sample for later notes of its channel.
        if (note.sample != 0) last[c] = note.sample;
        const auto rate = rates.find(last[c]);
        // Skipped notes are not clamped either: a period of 1812 without a rate stays above
        // max_per.
        if (note.period == 0 || rate == rates.end()) continue;
        // Divides with halves rounded up. Period 113 at 16726 Hz is exactly 56.5; the code
        // computes (1890038 + 16726) / 33452 = 57, which the clamp then raises to 60.
        std::int64_t period = (2 * std::int64_t{base} * note.period + rate->second) /
                              (2 * std::int64_t{rate->second});
        if (period < min_per || period > max_per) clamped = true;
        note.period = static_cast<int>(std::clamp<std::int64_t>(period, min_per, max_per));
      }
      // The copy is needed because a source may already be overwritten: with the map {1, 0}, both
      // channels would end up with channel 1's note. Gathering follows the retuning, so the memory
      // above belongs to source channels.
      const auto saved = row;
      for (std::size_t c = 0; c < row.size(); ++c)
        row[c] = saved[static_cast<std::size_t>(layout.map[c])];
    }
  }
  ASSERT_TRUE(clamped);  // the random notes do reach both limits

  ScratchDir dir;
  const tools::Bytes input = module_of(layout, source).build();
  dir.write("in.mod", input);
  // The limits and base frequency must equal min_per, max_per and base above, or the expectation
  // no longer describes this list.
  std::string list = "[SRCONV]\nactive=1\nmin_per=60\nmax_per=1700\nbase_freq=8363\n";
  for (const auto& [sample, rate] : rates)
    list += std::to_string(sample) + "=" + std::to_string(rate) + "\n";
  list += "[CHCONV]\nactive=1\n";
  for (std::size_t c = 0; c < layout.map.size(); ++c) {
    // Lists number channels from 1 and the map from 0, so SixChannels begins with "1=6".
    list += std::to_string(c + 1) + "=" + std::to_string(layout.map[c] + 1) + "\n";
  }
  dir.write("both.ini", list);

  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "both.ini"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, kBanner + kLoaded + summary(layout.channels, layout.tag, layout.patterns) +
                         kOrdersLoaded +
                         "Converting periods ... done, some periods out of limits\n" +
                         "Channel swap ... done\n" + kWriteDone);
  const tools::Bytes output = read_file(dir / "out.mod");
  ASSERT_EQ(output.size(), input.size());
  EXPECT_EQ(output, module_of(layout, expected).build());
}

TEST_P(ConversionRun, InactiveOrIdentityLeavesTheModuleUnchanged) {
  const LayoutCase& layout = GetParam();
  const tools::Bytes input = module_of(layout, random_notes(layout, 7)).build();
  struct Case {
    std::string list;
    std::string messages;
  };
  // Both conversions off, then an active channel swap without entries, then active rates without
  // any sample. An active conversion prints its message even when it changes nothing.
  const Case cases[] = {
      {kNoConversionList, ""},
      {"[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n", "Channel swap ... done\n"},
      {"[SRCONV]\nactive=1\nmin_per=20\nmax_per=4095\nbase_freq=8363\n[CHCONV]\nactive=0\n",
       "Converting periods ... done\n"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    dir.write("in.mod", input);
    dir.write("list.ini", c.list);
    const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "list.ini"});
    EXPECT_EQ(run.exit_code, 0) << c.list;
    EXPECT_EQ(run.out, kBanner + kLoaded + summary(layout.channels, layout.tag, layout.patterns) +
                           kOrdersLoaded + c.messages + kWriteDone);
    EXPECT_EQ(read_file(dir / "out.mod"), input) << c.list;
  }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ConversionRun, ::testing::ValuesIn(kLayouts),
                         [](const ::testing::TestParamInfo<LayoutCase>& info) {
                           // Becomes part of the test's name, so it must be unique and hold only
                           // letters, digits or underscores.
                           return info.param.name;
                         });

}  // namespace
}  // namespace vandrel::testing
