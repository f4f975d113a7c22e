// The model of libopenmpt's loading, rule by rule, on generated modules:
// the loader chosen, Mod's Grave's channels, the restart order, loops as
// each loader reads them, samples lengthened to their loop's end, and what
// makes two loadings differ and what does not.
#include "repair/openmpt_loading.h"

#include <gtest/gtest.h>

#include "module_builder.h"

namespace vandrel {
namespace {

using tools::Bytes;
using tools::ModuleBuilder;

Bytes wave(std::size_t length) { return Bytes(length, 0x30); }

// One pattern of notes of C-1..B-3 on samples 1 and 2, of 64 bytes each.
ModuleBuilder simple(const std::string& tag = "M.K.", int channels = 4) {
  ModuleBuilder module;
  module.tag(tag).channels(channels).song({0});
  for (int c = 0; c < channels; ++c) module.cell(0, 0, c, {1 + c % 2, 428});
  module.sample(1, {"one", wave(64), 64});
  module.sample(2, {"two", wave(64), 64});
  return module;
}

TEST(OpenmptLoading, ChoosesTheLoaderByTagAndHeader) {
  EXPECT_EQ(load_as_openmpt(simple().build()).reader, OpenmptReader::kTagged);
  EXPECT_EQ(load_as_openmpt(simple("").build()).reader, OpenmptReader::kUntagged);
  EXPECT_EQ(load_as_openmpt(Bytes(2000, 0)).reader, OpenmptReader::kNone);
  // 41 bad record bytes are more than the tagged loader takes.
  ModuleBuilder loud = simple();
  for (int s = 1; s <= 31; ++s) loud.sample(s, {"x", wave(2), 64});
  Bytes bytes = loud.build();
  for (int s = 1; s <= 31; ++s) bytes[20 + 30 * (s - 1) + 25] = 65;
  bytes[20 + 24] = 16;
  for (int s = 2; s <= 10; ++s) bytes[20 + 30 * (s - 1) + 24] = 16;
  EXPECT_EQ(load_as_openmpt(bytes).reader, OpenmptReader::kNone);
}

TEST(OpenmptLoading, TakesAnMKModuleOfEightChannelsSizeForModsGraves) {
  ModuleBuilder grave = simple("M.K.", 8);
  grave.restart(0);
  EXPECT_EQ(load_as_openmpt(grave.build()).channels, 8);
  // A restart byte, a finetune or a volume below 64 is no Mod's Grave's.
  grave.restart(1);
  EXPECT_EQ(load_as_openmpt(grave.build()).channels, 4);
  grave.restart(0);
  grave.sample(2, {"two", wave(64), 48});
  EXPECT_EQ(load_as_openmpt(grave.build()).channels, 4);
}

TEST(OpenmptLoading, RestartsWhereTheByteSaysOnlyInsideTheSong) {
  ModuleBuilder module = simple();
  module.song({0, 0, 0});
  for (const auto& [byte, restart] : {std::pair{2, 2}, {3, 0}, {127, 0}, {0x78, 0}}) {
    module.restart(byte);
    EXPECT_EQ(load_as_openmpt(module.build()).restart, restart) << byte;
  }
}

TEST(OpenmptLoading, ReadsLoopsAsEachLoaderDoes) {
  struct Case {
    const char* name;
    std::string tag;
    int start, length;  // as the builder takes them, in bytes
    std::size_t loop_start, loop_end, played;
  };
  // A note of B-0 keeps the M.K. module's samples at their length.
  const Case cases[] = {
      {"inside the sample", "M.K.", 16, 32, 16, 48, 64},
      {"past the end, clamped", "M.K.", 32, 64, 32, 64, 64},
      {"a start that fits in bytes", "M.K.", 32, 48, 16, 64, 64},
      {"8 bytes at the start, dropped in 4 channels", "M.K.", 0, 8, 0, 0, 64},
      {"8 bytes at the start, kept in 6 channels", "6CHN", 0, 8, 0, 8, 64},
      // A 15-instrument module's loop start is in bytes (the record's 16
      // words are 16 bytes), and its sample plays from there.
      {"15 instruments", "", 32, 16, 0, 16, 48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ModuleBuilder module = simple(c.tag, c.tag == "6CHN" ? 6 : 4);
    module.cell(0, 1, 0, {1, 907});
    module.sample(1, {"loop", wave(64), 48, 0, c.start, c.length});
    const OpenmptLoading loading = load_as_openmpt(module.build());
    ASSERT_FALSE(loading.samples.empty());
    EXPECT_EQ(loading.samples[0].loop_start, c.loop_start);
    EXPECT_EQ(loading.samples[0].loop_end, c.loop_end);
    EXPECT_EQ(loading.samples[0].data.size(), c.played);
  }
}

TEST(OpenmptLoading, LengthensSamplesOfAnMKModuleOfAmigaNotes) {
  ModuleBuilder module = simple();
  module.sample(1, {"loop", wave(64), 48, 0, 32, 64});
  module.sample(2, {"next", Bytes(64, 0x11), 48});
  const OpenmptLoading amiga = load_as_openmpt(module.build());
  ASSERT_EQ(amiga.samples[0].data.size(), 96u);
  // It plays on into the next sample's bytes.
  EXPECT_EQ(amiga.samples[0].data[80], 0x11);
  EXPECT_EQ(amiga.samples[0].loop_end, 96u);
  EXPECT_TRUE(amiga.modes.protracker);
  EXPECT_EQ(amiga.scanned_cells, 256u);
  module.cell(0, 1, 0, {1, 907});
  const OpenmptLoading outside = load_as_openmpt(module.build());
  EXPECT_EQ(outside.samples[0].data.size(), 64u);
  EXPECT_FALSE(outside.modes.protracker);
}

TEST(OpenmptLoading, DiffersInWhatIsPlayedAloneAndReadsPastTheEndAsZeros) {
  ModuleBuilder module = simple();
  // Pattern 1 is stored, named past the song's end.
  module.song({0}).order_entry(1, 1);
  module.sample(2, {"long", wave(600), 48});
  const OpenmptLoading loading = load_as_openmpt(module.build());
  // An unplayed pattern's cells, other than by its notes, are not played.
  ModuleBuilder unplayed = module;
  unplayed.cell(1, 7, 2, {2, 428, 0xA, 1});
  EXPECT_FALSE(openmpt_difference(loading, load_as_openmpt(unplayed.build())));
  ModuleBuilder played = module;
  played.cell(0, 7, 2, {2, 428, 0xA, 1});
  const auto song = openmpt_difference(loading, load_as_openmpt(played.build()));
  ASSERT_TRUE(song);
  EXPECT_EQ(song->aspect, OpenmptAspect::kSong);
  // The file cut inside sample 2 loads as the file with zeros there.
  Bytes full = module.build();
  std::fill(full.end() - 100, full.end(), 0);
  Bytes cut = full;
  cut.resize(cut.size() - 100);
  EXPECT_FALSE(openmpt_difference(load_as_openmpt(full), load_as_openmpt(cut)));
  ModuleBuilder louder = module;
  louder.sample(2, {"long", wave(600), 50});
  const auto sample = openmpt_difference(loading, load_as_openmpt(louder.build()));
  ASSERT_TRUE(sample);
  EXPECT_EQ(sample->aspect, OpenmptAspect::kSample);
  EXPECT_EQ(sample->sample, 2);
}

}  // namespace
}  // namespace vandrel
