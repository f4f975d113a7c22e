// Whole runs with both conversions on a multi-pattern module, checked byte
// for byte against an expectation computed here from the notes themselves.
#include <gtest/gtest.h>

#include <random>

#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::ModuleBuilder;
using tools::Note;

constexpr int kChannels = 6;
constexpr int kPatterns = 5;
using Grid = std::vector<std::array<std::array<Note, kChannels>, 64>>;

Grid random_notes(std::uint32_t seed) {
  std::mt19937 random(seed);
  Grid grid(kPatterns);
  for (auto& pattern : grid) {
    for (auto& row : pattern) {
      for (Note& note : row) {
        const int kind = static_cast<int>(random() % 10);
        // Mostly notes, some without a sample, some sample-only, some empty.
        note.sample = kind < 3 ? 0 : static_cast<int>(random() % 8);
        note.period = kind == 9 ? 0 : 113 + static_cast<int>(random() % 1700);
        note.effect = static_cast<int>(random() % 16);
        note.param = static_cast<int>(random() % 256);
      }
    }
  }
  return grid;
}

ModuleBuilder module_of(const Grid& grid) {
  ModuleBuilder module;
  module.tag("6CHN").channels(kChannels).song({4, 0, 2}).order_entry(100, 4);
  module.sample(1, {"one", tools::Bytes(64, 0x10)}).trailing({9, 8, 7, 6, 5});
  for (int p = 0; p < kPatterns; ++p) {
    for (int r = 0; r < 64; ++r) {
      for (int c = 0; c < kChannels; ++c) {
        module.cell(p, r, c, grid[static_cast<std::size_t>(p)][static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]);
      }
    }
  }
  return module;
}

TEST(ConversionRun, BothTransformsMatchAnIndependentExpectation) {
  const std::map<int, int> rates = {{2, 16726}, {3, 4000}, {5, 44100}, {7, 11025}};
  const int base = 8363, min_per = 60, max_per = 1700;
  const std::array<int, kChannels> map = {5, 0, 0, 3, 2, 1};
  const Grid source = random_notes(42);

  // Retune in storage order with a per-channel memory, then gather rows.
  Grid expected = source;
  std::array<int, kChannels> last{};
  bool clamped = false;
  for (auto& pattern : expected) {
    for (auto& row : pattern) {
      for (std::size_t c = 0; c < kChannels; ++c) {
        Note& note = row[c];
        if (note.sample != 0) last[c] = note.sample;
        const auto rate = rates.find(last[c]);
        if (note.period == 0 || rate == rates.end()) continue;
        std::int64_t period =
            (2 * std::int64_t{base} * note.period + rate->second) / (2 * std::int64_t{rate->second});
        if (period < min_per || period > max_per) clamped = true;
        note.period = static_cast<int>(std::clamp<std::int64_t>(period, min_per, max_per));
      }
      const auto saved = row;
      for (std::size_t c = 0; c < kChannels; ++c) row[c] = saved[static_cast<std::size_t>(map[c])];
    }
  }
  ASSERT_TRUE(clamped);  // the random notes do reach both limits

  ScratchDir dir;
  const tools::Bytes input = module_of(source).build();
  dir.write("in.mod", input);
  std::string list = "[SRCONV]\nactive=1\nmin_per=60\nmax_per=1700\nbase_freq=8363\n";
  for (const auto& [sample, rate] : rates) list += std::to_string(sample) + "=" + std::to_string(rate) + "\n";
  list += "[CHCONV]\nactive=1\n";
  for (std::size_t c = 0; c < kChannels; ++c) list += std::to_string(c + 1) + "=" + std::to_string(map[c] + 1) + "\n";
  dir.write("both.ini", list);

  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "both.ini"});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out, kBanner + kLoaded + summary(6, "6CHN", 5) + kOrdersLoaded +
                         "Converting periods ... done, some periods out of limits\n" +
                         "Channel swap ... done\n" + kWriteDone);
  const tools::Bytes output = read_file(dir / "out.mod");
  ASSERT_EQ(output.size(), input.size());
  EXPECT_EQ(output, module_of(expected).build());
}

TEST(ConversionRun, InactiveOrIdentityLeavesTheModuleUnchanged) {
  const tools::Bytes input = module_of(random_notes(7)).build();
  struct Case {
    std::string list;
    std::string messages;
  };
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
    EXPECT_EQ(run.out, kBanner + kLoaded + summary(6, "6CHN", 5) + kOrdersLoaded + c.messages + kWriteDone);
    EXPECT_EQ(read_file(dir / "out.mod"), input) << c.list;
  }
}

}  // namespace
}  // namespace vandrel::testing
