// Files as both players and the converter take them. Every file that both
// players refuse is refused, and nothing is written; no file that the
// first player refuses or reads as another format is converted; every file
// the converter takes is copied byte for byte, the first player reads it
// as a module with the converter's channel and pattern counts, and a
// remapping of it moves the cells the player sees as the map says and
// keeps every byte outside the patterns. The files: zero-filled and random
// ones, the neighbours' files, ProTracker 3.6 files and modules with
// hidden patterns, all made here, and, when VANDREL_COLLECTION_DIR names a
// folder, every regular file below it (.ci/run fills one from Debian
// packages of games: their music, other data and programs).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>

#include "generated_modules.h"
#include "module/pattern_grid.h"
#include "neighbour_files.h"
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

// True when the player reads the file as a module of the family: with or
// without a tag.
bool read_as_the_family(const openmpt::module& mod) {
  const std::string type = mod.get_metadata("type");
  return type == "mod" || type == "stk";
}

void expect_read_with_the_converters_layout(const Bytes& bytes, const openmpt::module& source) {
  EXPECT_TRUE(read_as_the_family(source)) << source.get_metadata("type");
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
  if (first == nullptr || !read_as_the_family(*first)) {
    EXPECT_NE(run.exit_code, 0) << (first == nullptr ? "refused" : first->get_metadata("type"))
                                << " by the first player, converted";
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
      check_file(bytes, std::to_string(size) + " random bytes, round " + std::to_string(round),
                 &tally);
    }
  }
  report(tally);
  EXPECT_EQ(tally.refused_by_all, 5 * 17);
}

// The neighbours' files, whole, cut short and with a byte more; the same
// bytes behind random ones; ProTracker 3.6 files and 15-instrument modules
// with hidden patterns, with and without room for them.
std::vector<std::pair<std::string, Bytes>> generated_files() {
  std::vector<std::pair<std::string, Bytes>> files;
  std::mt19937 random(26);
  for (const tools::NeighbourFile& file : tools::neighbour_files()) {
    files.push_back({file.what, file.bytes});
    const std::ptrdiff_t cut =
        std::min<std::ptrdiff_t>(100, static_cast<std::ptrdiff_t>(file.bytes.size() / 2));
    files.push_back(
        {file.what + ", its last bytes cut", Bytes(file.bytes.begin(), file.bytes.end() - cut)});
    Bytes longer = file.bytes;
    longer.push_back(0x55);
    files.push_back({file.what + ", a byte more", longer});
    Bytes noisy = file.bytes;
    for (std::size_t i = 1200; i < noisy.size(); ++i)
      noisy[i] = static_cast<std::uint8_t>(random());
    files.push_back({file.what + ", random bytes from 1200 on", noisy});
  }
  // Debian's libopenmpt 0.6 reads a PTDT chunk 8 bytes short of its size,
  // so the layouts that need the module's size exactly (Mod's Grave, junk
  // entries that count) are left out here; later versions read the chunk
  // to the end of the file, as the converter does.
  for (const Family& family : every_family()) {
    if (family.mods_grave || family.junk_stored) continue;
    files.push_back(
        {family.name() + " in a ProTracker 3.6 file",
         tools::protracker36_file(busy_module(family, 2, family.samples()).build(), "comment")});
  }
  Bytes noise(4000);
  for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>(random());
  for (const int stored : {2, 4}) {
    tools::ModuleBuilder module = busy_module(Family{"", 4}, 2, 15);
    module.order_entry(6, 3).order_entry(7, 2).patterns(stored).sample(
        1, {"noise", noise, 48, 0, 0, 0});
    files.push_back({"hidden patterns, " + std::to_string(stored) + " stored", module.build()});
  }
  return files;
}

TEST(Collection, GeneratedFilesOfEveryKindAreTakenAsThePlayersTakeThem) {
  Tally tally;
  for (const auto& [name, bytes] : generated_files()) check_file(bytes, name, &tally);
  report(tally);
  // The ProTracker 3.6 files and the modules with hidden patterns.
  const std::vector<Family> families = every_family();
  const auto in_containers = std::count_if(families.begin(), families.end(), [](const Family& f) {
    return !f.mods_grave && !f.junk_stored;
  });
  EXPECT_EQ(tally.converted, static_cast<int>(in_containers) + 2);
}

TEST(Collection, EveryFileOfTheFolderIsTakenAsThePlayersTakeIt) {
  const char* folder = std::getenv("VANDREL_COLLECTION_DIR");
  if (folder == nullptr || *folder == '\0')
    GTEST_SKIP() << "VANDREL_COLLECTION_DIR names no folder";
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
