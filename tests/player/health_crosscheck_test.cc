// The health report of --info beside what an independent module player
// (libopenmpt) reads: the note table it rounds every period to, and real
// modules from Debian's game data packages when VANDREL_REAL_MODULES names
// a folder of them (a stage of CI fetches them; none is shipped).
#include <libopenmpt/libopenmpt.hpp>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "module/period_table.h"
#include "real_modules.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using Json = nlohmann::json;
using tools::Bytes;
using tools::ModuleBuilder;

TEST(PlayerNotes, PeriodsOnTheNoteTableAreExactlyThoseThePlayerKeeps) {
  // Every period from the table's highest note to its lowest, one a cell.
  const int first = kPeriodTable.back();
  const int last = kPeriodTable.front();
  ModuleBuilder module;
  std::vector<int> song;
  for (int pattern = 0; pattern <= (last - first) / 256; ++pattern) song.push_back(pattern);
  module.song(song).sample(1, {"wave", Bytes(64, 0x40), 64, 0, 0, 64});
  const auto place = [first](int period) { return period - first; };
  for (int period = first; period <= last; ++period) {
    const int i = place(period);
    module.cell(i / 256, i / 4 % 64, i % 4, {1, period});
  }
  const openmpt::module player(module.build());
  const auto note = [&](int period) {
    const int i = place(period);
    return player.get_pattern_row_channel_command(i / 256, i / 4 % 64, i % 4,
                                                  openmpt::module::command_note);
  };
  // The table's entries are the player's notes, a semitone apart.
  const int lowest_note = note(kPeriodTable.front());
  for (std::size_t i = 0; i < kPeriodTable.size(); ++i) {
    EXPECT_EQ(note(kPeriodTable[i]), lowest_note + static_cast<int>(i)) << kPeriodTable[i];
  }
  // Any other period becomes the nearest entry's note: it is kept exactly
  // when it is on the table.
  for (int period = first; period <= last; ++period) {
    SCOPED_TRACE(period);
    const int index = note(period) - lowest_note;
    ASSERT_TRUE(index >= 0 && index < static_cast<int>(kPeriodTable.size()));
    const int kept = kPeriodTable[static_cast<std::size_t>(index)];
    EXPECT_EQ(on_table(period), kept == period);
    for (const int neighbour : {index - 1, index + 1}) {
      if (neighbour < 0 || neighbour >= static_cast<int>(kPeriodTable.size())) continue;
      EXPECT_LE(std::abs(period - kept),
                std::abs(period - kPeriodTable[static_cast<std::size_t>(neighbour)]));
    }
  }
}

// The problems of one described module, by kind, with their samples.
std::map<std::string, std::vector<int>> samples_by_kind(const Json& info) {
  std::map<std::string, std::vector<int>> kinds;
  for (const Json& problem : info["health"]) {
    kinds[problem["kind"]].push_back(problem["sample"].is_null() ? 0 : int{problem["sample"]});
  }
  return kinds;
}

TEST(RealModules, HealthAgreesWithThePlayer) {
  const char* folder = std::getenv("VANDREL_REAL_MODULES");
  if (folder == nullptr) GTEST_SKIP() << "VANDREL_REAL_MODULES names no folder of real modules";
  const std::vector<std::filesystem::path> paths = modules_under(folder);
  ASSERT_FALSE(paths.empty()) << folder;
  std::vector<std::string> args = {"--info", "--json"};
  for (const auto& path : paths) args.push_back(path.string());
  ScratchDir dir;
  const ProcessResult run = run_vandrel(dir, args);
  // One object per module, a line each.
  Json all = Json::array();
  std::size_t start = 0;
  for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
    all.push_back(Json::parse(run.out.substr(start, end - start)));
  }
  ASSERT_EQ(all.size(), paths.size());

  bool dimension_seen = false;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i].string());
    const Json& info = all[i];
    if (info.contains("error")) continue;
    const auto kinds = samples_by_kind(info);
    bool clean = false;
    try {
      const openmpt::module player(read_file(paths[i]));
      clean = player.get_metadata("warnings").empty();
    } catch (const openmpt::exception&) {
    }
    // A file the player reads without a complaint has all its sample data.
    if (clean) {
      EXPECT_EQ(kinds.count("truncated_sample_data"), 0u) << info["health"].dump();
    }
    if (paths[i].filename() == "DIMENSIO.MOD") {
      dimension_seen = true;
      std::vector<int> empty_records;
      for (int number = 16; number <= 31; ++number) empty_records.push_back(number);
      EXPECT_EQ(kinds.at("notes_on_empty_sample"), empty_records);
    }
  }
  EXPECT_TRUE(dimension_seen) << "DIMENSIO.MOD is not among the real modules";
}

}  // namespace
}  // namespace vandrel::testing
