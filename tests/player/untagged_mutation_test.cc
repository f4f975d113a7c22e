// 15-instrument modules damaged every way, against both players: each byte
// flipped, bytes inserted, the file cut and spliced with other bytes at
// every point of a generated module (and at many points of each real one
// in the folder that VANDREL_COLLECTION_DIR names). The converter converts
// a file only when at least one player reads it as a module of the family,
// and libopenmpt, reading it without a tag, counts the converter's
// patterns; a file both players refuse is refused with status 7.
#include <gtest/gtest.h>

#include <xmp.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <string_view>

#include "generated_modules.h"
#include "openmpt_reading.h"
#include "pipeline/conversion_run.h"

namespace vandrel::testing {
namespace {

using tools::Bytes;

// True when libopenmpt reads the bytes as a module of the family.
bool first_player_reads(const Bytes& bytes) {
  const std::unique_ptr<openmpt::module> mod = player_if_it_loads(bytes);
  if (mod == nullptr) return false;
  const std::string type = mod->get_metadata("type");
  return type == "mod" || type == "stk";
}

// True when libxmp loads the bytes with one of its loaders of the family.
bool second_player_reads(const Bytes& bytes) {
  xmp_test_info info{};
  if (xmp_test_module_from_memory(bytes.data(), static_cast<long>(bytes.size()), &info) != 0)
    return false;
  const std::string_view type = info.type;
  if (type != "Amiga Protracker/Compatible" && type != "Soundtracker" && type != "Startrekker")
    return false;
  const xmp_context context = xmp_create_context();
  const bool loaded =
      xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) == 0;
  if (loaded) xmp_release_module(context);
  xmp_free_context(context);
  return loaded;
}

// What the mutants of one module came to, for the log.
struct Tally {
  int converted = 0;
  int refused = 0;
};

// True when the converter takes the bytes for a module: the step of a run
// that refuses a file with status 7 passes.
bool converter_takes(const Bytes& bytes) {
  ModuleImage image;
  EXPECT_TRUE(ModuleImage::copy_of(bytes, &image));
  ModuleDescription description;
  return describe_module(image, "", &description).ok();
}

// A converted mutant is read by a player as a module of the family; when
// the first reads it without a tag, with the converter's pattern count.
void check_mutant(const Bytes& bytes, const std::string& what, Tally* tally) {
  if (!converter_takes(bytes)) {
    ++tally->refused;
    return;
  }
  ++tally->converted;
  const std::unique_ptr<openmpt::module> first = player_if_it_loads(bytes);
  const std::string type = first == nullptr ? "" : first->get_metadata("type");
  if (type == "stk") {
    const ModuleLayout layout = converter_layout(bytes);
    EXPECT_EQ(layout.instruments, kUntaggedInstruments) << what;
    EXPECT_EQ(first->get_num_patterns(), layout.patterns) << what;
  }
  EXPECT_TRUE(type == "stk" || type == "mod" || second_player_reads(bytes))
      << what << ": both players refuse it, and it is converted";
}

// Every point of `bytes`.
std::vector<std::size_t> every_point(const Bytes& bytes) {
  std::vector<std::size_t> points(bytes.size());
  for (std::size_t at = 0; at < points.size(); ++at) points[at] = at;
  return points;
}

// `count` points spread over `bytes`, and the four of a tag at 1080.
std::vector<std::size_t> spread_points(const Bytes& bytes, std::size_t count) {
  std::vector<std::size_t> points;
  for (std::size_t at = 1080; at < 1084 && at < bytes.size(); ++at) points.push_back(at);
  for (std::size_t i = 0; i < count; ++i) points.push_back(bytes.size() * i / count);
  return points;
}

// Every mutant of `module` at `points`: a byte flipped (all its bits, and
// the bit that takes a cell's sample number past 15), a byte inserted, the
// file cut there, and the rest replaced by random bytes and by the module's
// own bytes from elsewhere.
Tally check_mutants_of(const Bytes& module, const std::vector<std::size_t>& points,
                       const std::string& name) {
  Tally tally;
  std::mt19937 random(15);
  Bytes noise(module.size());
  for (std::uint8_t& byte : noise) byte = static_cast<std::uint8_t>(random());
  for (const std::size_t at : points) {
    const auto here = static_cast<std::ptrdiff_t>(at);
    const std::string where = name + " at byte " + std::to_string(at);
    for (const int mask : {0x10, 0xFF}) {
      Bytes flipped = module;
      flipped[at] = static_cast<std::uint8_t>(flipped[at] ^ mask);
      check_mutant(flipped, where + ", flipped by " + std::to_string(mask), &tally);
    }
    Bytes longer = module;
    longer.insert(longer.begin() + here, static_cast<std::uint8_t>(random()));
    check_mutant(longer, where + ", a byte inserted", &tally);
    check_mutant(Bytes(module.begin(), module.begin() + here), where + ", cut", &tally);
    Bytes spliced(module.begin(), module.begin() + here);
    spliced.insert(spliced.end(), noise.begin() + here, noise.end());
    check_mutant(spliced, where + ", then random bytes", &tally);
    const std::size_t elsewhere = (at * 7 + 1000) % module.size();
    spliced.resize(at);
    spliced.insert(spliced.end(), module.begin() + static_cast<std::ptrdiff_t>(elsewhere),
                   module.end());
    check_mutant(spliced, where + ", then its bytes from " + std::to_string(elsewhere), &tally);
  }
  std::cout << name << ": " << tally.converted << " mutants converted, " << tally.refused
            << " refused\n";
  return tally;
}

// A 15-instrument module both players read: five patterns of notes on the
// period table, naming samples 1..15, the last named only past the song's
// end, and fifteen short samples.
Bytes generated_module() {
  tools::ModuleBuilder module;
  module.tag("").song({0, 1, 2, 3, 1}).order_entry(7, 4);
  for (int p = 0; p < 5; ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < 4; ++c) {
        const int n = (p * 64 + row) * 4 + c;
        module.cell(p, row, c,
                    {n % 3 == 0 ? 0 : 1 + n % 15,
                     n % 5 == 0 ? 0 : kNotePeriods[static_cast<std::size_t>(n) % 36],
                     n % 3 == 0 ? 0xC : 0, n % 64});
      }
    }
  }
  for (int s = 1; s <= 15; ++s) {
    module.sample(s, {"wave " + std::to_string(s), Bytes(8, static_cast<std::uint8_t>(s)), 48});
  }
  return module.build();
}

TEST(UntaggedMutants, NoneThatBothPlayersRefuseIsConverted) {
  const Bytes module = generated_module();
  ASSERT_TRUE(first_player_reads(module));
  ASSERT_TRUE(second_player_reads(module));
  const Tally tally = check_mutants_of(module, every_point(module), "generated");
  EXPECT_GT(tally.converted, 0);
  EXPECT_GT(tally.refused, 0);
}

// A seed of the fuzz corpus: a list's length in two bytes, little-endian,
// the list, then the module.
TEST(UntaggedMutants, TheFuzzCorpusModuleWithoutATagIsOneBothPlayersRead) {
  const Bytes seed = read_file(std::filesystem::path(VANDREL_FUZZ_CORPUS_DIR) / "untagged-rates");
  ASSERT_GE(seed.size(), 2u);
  const std::size_t list = seed[0] | std::size_t{seed[1]} << 8;
  ASSERT_GT(seed.size(), 2 + list);
  const Bytes module(seed.begin() + 2 + static_cast<std::ptrdiff_t>(list), seed.end());
  EXPECT_TRUE(first_player_reads(module));
  EXPECT_TRUE(second_player_reads(module));
  EXPECT_TRUE(converter_takes(module));
  EXPECT_EQ(converter_layout(module).instruments, kUntaggedInstruments);
}

// The real modules there carry tags; damaged at their tag, they are read
// as 15-instrument modules.
TEST(UntaggedMutants, NoneOfTheFoldersThatBothPlayersRefuseIsConverted) {
  const char* folder = std::getenv("VANDREL_COLLECTION_DIR");
  if (folder == nullptr || *folder == '\0')
    GTEST_SKIP() << "VANDREL_COLLECTION_DIR names no folder";
  int modules = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
    if (!entry.is_regular_file() || entry.is_symlink()) continue;
    const Bytes bytes = read_file(entry.path());
    if (!first_player_reads(bytes)) continue;
    check_mutants_of(bytes, spread_points(bytes, 32), entry.path().string());
    ++modules;
  }
  EXPECT_GT(modules, 0);
}

}  // namespace
}  // namespace vandrel::testing
