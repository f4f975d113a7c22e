// Files as both players and the converter take them. Every file that both
// players refuse is refused, and nothing is written; every file the
// converter takes is copied byte for byte, the first player reads it as a
// module with the converter's channel and pattern counts, and a remapping
// of it moves the cells the player sees as the map says and keeps every
// byte outside the patterns. The files: zero-filled and random ones made
// here and, when VANDREL_COLLECTION_DIR names a folder, every regular file
// below it (.ci/run fills one from Debian packages of games: their music,
// other data and programs).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "generated_modules.h"
#include "module/pattern_grid.h"
#include "openmpt_reading.h"
#include "xmp_module.h"

namespace vandrel::testing {
namespace {

using tools::Bytes;

// Channel c takes channel c + 1's cells: a permutation, so every cell the
// player heuristics look at is still there.
std::vector<int> rotation(int channels) {
  std::vector<int> map;
  for (int c = 0; c < channels; ++c) map.push_back((c + 1) % channels);
  return map;
}

void expect_read_with_the_converters_layout(const Bytes& bytes, const openmpt::module& source) {
  const std::string type = source.get_metadata("type");
  EXPECT_TRUE(type == "mod" || type == "stk") << type;
  const ModuleLayout layout = converter_layout(bytes);
  EXPECT_EQ(source.get_num_channels(), layout.channels);
  EXPECT_EQ(source.get_num_patterns(), layout.patterns);
  const std::vector<int> map = rotation(layout.channels);
  const Converted converted = convert(bytes, remap_list(map));
  expect_gathered(source, player(converted.output), map);
  expect_outside_patterns_unchanged(converted, layout.pattern_data_offset,
                                    grid_end(layout) - layout.pattern_data_offset);
}

// What happened to the files of a check, for its log.
struct Tally {
  int refused_by_all = 0;
  int converted = 0;
  std::vector<std::string> refused_but_played;  // loaded by a player: another format, or damaged
};

void check_file(const Bytes& bytes, const std::string& name, Tally* tally) {
  SCOPED_TRACE(name);
  const std::unique_ptr<openmpt::module> first = player_if_it_loads(bytes);
  const XmpModule second(bytes);
  ScratchDir dir;
  dir.write("in.mod", bytes);
  dir.write("orders.ini", kNoConversionList);
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "orders.ini"});
  if (first == nullptr && !second.loaded()) {
    EXPECT_EQ(run.exit_code, 7) << run.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.mod"));
    ++tally->refused_by_all;
    return;
  }
  if (run.exit_code != 0) {
    EXPECT_EQ(run.exit_code, 7) << run.err;
    tally->refused_but_played.push_back(name + ": " + run.err);
    return;
  }
  ++tally->converted;
  EXPECT_EQ(read_file(dir / "out.mod"), bytes);
  if (first != nullptr) expect_read_with_the_converters_layout(bytes, *first);
}

void report(const Tally& tally) {
  std::cout << tally.converted << " converted, " << tally.refused_by_all
            << " refused by the players and the converter, " << tally.refused_but_played.size()
            << " refused by the converter only:\n";
  for (const std::string& line : tally.refused_but_played) std::cout << "  " << line;
}

TEST(Collection, ZeroFilledAndRandomFilesAreRefusedLikeThePlayersRefuseThem) {
  Tally tally;
  for (const std::size_t size : {std::size_t{600}, std::size_t{1084}, std::size_t{4000},
                                 std::size_t{100000}, std::size_t{1} << 20}) {
    check_file(Bytes(size, 0), std::to_string(size) + " zero bytes", &tally);
    std::mt19937 random(static_cast<std::uint32_t>(size));
    for (int round = 0; round < 16; ++round) {
      Bytes bytes(size);
      for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
      check_file(bytes, std::to_string(size) + " random bytes, round " + std::to_string(round), &tally);
    }
  }
  report(tally);
  EXPECT_EQ(tally.refused_by_all, 5 * 17);
}

TEST(Collection, EveryFileOfTheFolderIsTakenAsThePlayersTakeIt) {
  const char* folder = std::getenv("VANDREL_COLLECTION_DIR");
  if (folder == nullptr || *folder == '\0') GTEST_SKIP() << "VANDREL_COLLECTION_DIR names no folder";
  Tally tally;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    check_file(read_file(entry.path()), entry.path().string(), &tally);
  }
  report(tally);
  // The folder holds real modules: some of them are converted.
  EXPECT_GT(tally.converted, 0);
}

}  // namespace
}  // namespace vandrel::testing
