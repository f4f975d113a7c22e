// Converted modules as an independent module player (libopenmpt) reads them:
// layouts agree with the converter's summary for every family, remapped
// cells land where the map sends them, retuned notes move by exactly an
// octave, the bytes outside the patterns stay, and conversions that change
// nothing render the same audio.
#include <gtest/gtest.h>

#include <array>
#include <map>

#include "module/tracker_identification.h"
#include "generated_modules.h"
#include "module/module_header.h"
#include "openmpt_reading.h"
#include "module/pattern_grid.h"

namespace vandrel::testing {
namespace {

using tools::Bytes;
using tools::ModuleBuilder;
using tools::Note;

// The module of a family the converter and the player read alike.
ModuleBuilder busy_module(const std::string& tag, int channels, int patterns, int samples) {
  return vandrel::testing::busy_module(Family{tag, channels}, patterns, samples);
}

TEST(PlayerLayout, ChannelAndPatternCountsAgreeWithTheSummary) {
  for (const Family& family : every_family()) {
    SCOPED_TRACE(family.name());
    const Bytes bytes = busy_module(family, 3, family.samples()).build();
    const ModuleLayout layout = converter_layout(bytes);
    const openmpt::module mod = player(bytes);
    EXPECT_EQ(layout.channels, family.mods_grave ? 8 : family.channels);
    EXPECT_EQ(mod.get_num_channels(), layout.channels);
    EXPECT_EQ(mod.get_num_patterns(), layout.patterns);
    const int stored_junk = family.pairs ? family.junk_entry / 2 + 1 : family.junk_entry + 1;
    EXPECT_EQ(layout.patterns, family.junk_stored ? stored_junk : 3);
    EXPECT_EQ(mod.get_metadata("type"), family.tag.empty() ? "stk" : "mod");
  }
}

TEST(PlayerRemap, PlayerSeesEachCellWhereTheMapSendsIt) {
  struct Case {
    std::string tag;
    std::vector<int> map;
  };
  const Case cases[] = {
      {"M.K.", {3, 2, 1, 0}},
      {"M.K.", {1, 2, 3, 0}},
      {"8CHN", {0, 0, 7, 2, 2, 5, 1, 1}},
      {"32CH",
       [] {
         std::vector<int> map(32);
         for (int c = 0; c < 32; ++c) map[static_cast<std::size_t>(c)] = (c * 7) % 32;
         return map;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const Converted converted = convert(
        busy_module(c.tag, static_cast<int>(c.map.size()), 3, 31).build(), remap_list(c.map));
    expect_gathered(player(converted.source), player(converted.output), c.map);
  }
}

// The bytes outside the pattern data of the converter's layout.
void expect_samples_kept(const Converted& converted) {
  const ModuleLayout layout = converter_layout(converted.source);
  expect_outside_patterns_unchanged(converted, layout.pattern_data_offset,
                                    grid_end(layout) - layout.pattern_data_offset);
}

TEST(PlayerRemap, EveryFamilyCarriesTheSourceChannelsNotes) {
  for (const Family& family : every_family()) {
    SCOPED_TRACE(family.name());
    const std::vector<int> map = mixing_map(family.mods_grave ? 8 : family.channels);
    const Converted converted =
        convert(busy_module(family, 3, family.samples()).build(), remap_list(map));
    expect_gathered(player(converted.source), player(converted.output), map);
    expect_samples_kept(converted);
  }
}

// For every cell with a note: the player's note in the output is the
// source's moved by `shift` semitones; every other command is unchanged.
void expect_notes_shifted(const Converted& converted, int shift) {
  const openmpt::module source = player(converted.source);
  const openmpt::module output = player(converted.output);
  int notes = 0, cells = 0;
  for (int p = 0; p < source.get_num_patterns(); ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < source.get_num_channels(); ++c) {
        ++cells;
        const int before =
            source.get_pattern_row_channel_command(p, row, c, openmpt::module::command_note);
        const int after =
            output.get_pattern_row_channel_command(p, row, c, openmpt::module::command_note);
        for (const int command :
             {openmpt::module::command_instrument, openmpt::module::command_effect,
              openmpt::module::command_parameter}) {
          ASSERT_EQ(output.get_pattern_row_channel_command(p, row, c, command),
                    source.get_pattern_row_channel_command(p, row, c, command));
        }
        if (before == 0) {
          ASSERT_EQ(after, 0);
          continue;
        }
        ASSERT_EQ(after, before + shift) << "pattern " << p << " row " << row << " channel " << c;
        ++notes;
      }
    }
  }
  // Most cells hold notes (see busy_module); all of them were compared.
  EXPECT_GT(notes, cells * 8 / 10);
}

TEST(PlayerLayout, HiddenPatternsCountAsThePlayerCountsThem) {
  // A song of patterns 0 and 1 whose table also names patterns 2 and 3
  // past its end, with and without room for them in the file; the first
  // sample is noise, as recorded samples are.
  Bytes noise(4000);
  std::uint32_t state = 7;
  for (std::uint8_t& byte : noise)
    byte = static_cast<std::uint8_t>((state = state * 1103515245u + 12345u) >> 16);
  for (const int stored : {2, 4}) {
    SCOPED_TRACE(stored);
    ModuleBuilder module = busy_module(Family{"", 4}, 2, 15);
    module.order_entry(6, 3).order_entry(7, 2).patterns(stored);
    module.sample(1, {"noise", noise, 48, 0, 0, 0});
    const Bytes bytes = module.build();
    const ModuleLayout layout = converter_layout(bytes);
    EXPECT_EQ(layout.patterns, stored);
    EXPECT_EQ(player(bytes).get_num_patterns(), layout.patterns);
    const Converted converted = convert(bytes, rate_list(16726));
    EXPECT_EQ(player(converted.output).get_num_patterns(), layout.patterns);
    expect_samples_kept(converted);
  }
}

TEST(PlayerRetune, TwiceTheBaseRateMovesEveryNoteUpAnOctave) {
  // Cells that name no sample before their channel has named one are left
  // as they are; start every channel with a sample so every note counts.
  ModuleBuilder module = busy_module("M.K.", 4, 4, 31);
  for (int c = 0; c < 4; ++c) module.cell(0, 0, c, {1 + c, 428});
  const Converted converted = convert(module.build(), rate_list(16726));
  EXPECT_NE(converted.console.find("Converting periods ... done\n"), std::string::npos);
  expect_notes_shifted(converted, 12);
}

TEST(PlayerRetune, EveryFamilyMovesEveryNoteUpAnOctave) {
  for (const Family& family : every_family()) {
    SCOPED_TRACE(family.name());
    const Converted converted =
        convert(retunable_module(family, 3, family.samples()), rate_list(16726));
    EXPECT_NE(converted.console.find("Converting periods ... done\n"), std::string::npos);
    expect_notes_shifted(converted, 12);
    expect_samples_kept(converted);
  }
}

TEST(PlayerRetune, HalfTheBaseRateMovesEveryNoteDownAnOctave) {
  ModuleBuilder module = busy_module("6CHN", 6, 3, 31);
  for (int c = 0; c < 6; ++c) module.cell(0, 0, c, {1 + c, 856});
  const Converted converted = convert(module.build(), rate_list(4181));
  EXPECT_NE(converted.console.find("Converting periods ... done\n"), std::string::npos);
  expect_notes_shifted(converted, -12);
}

TEST(PlayerRetune, ClampedNotesAreReportedAndStayWithinTheLimits) {
  // 907 (B-3 in the player's naming, one octave below the usual range's
  // lowest B) at half the rate would need 1814.4, rounded 1814: exactly the
  // limit, not clamped. 960 needs 1920 and is clamped to 1814.
  ModuleBuilder module = with_samples(ModuleBuilder().song({0}), 1);
  module.cell(0, 0, 0, {1, 907}).cell(0, 1, 0, {0, 960});
  const Converted converted = convert(module.build(), rate_list(4181));
  EXPECT_NE(converted.console.find("Converting periods ... done, some periods out of limits\n"),
            std::string::npos);
  const openmpt::module output = player(converted.output);
  const openmpt::module at_limit =
      player(with_samples(ModuleBuilder().song({0}), 1).cell(0, 0, 0, {1, 1814}).build());
  const int limit_note =
      at_limit.get_pattern_row_channel_command(0, 0, 0, openmpt::module::command_note);
  EXPECT_EQ(output.get_pattern_row_channel_command(0, 0, 0, openmpt::module::command_note),
            limit_note);
  EXPECT_EQ(output.get_pattern_row_channel_command(0, 1, 0, openmpt::module::command_note),
            limit_note);
}

TEST(PlayerContainer, ProTracker36FilesAreReadWithTheConvertersLayout) {
  for (const Family& family : {Family{"M.K.", 4}, Family{"8CHN", 8}, Family{"FLT8", 8, true}}) {
    SCOPED_TRACE(family.name());
    const Bytes module = retunable_module(family, 3, family.samples());
    const Bytes file = tools::protracker36_file(module, "a comment");
    const ModuleLayout layout = converter_layout(file);
    ASSERT_EQ(layout.container, ModuleContainer::ProTracker36Iff);
    const openmpt::module source = player(file);
    EXPECT_EQ(source.get_metadata("type"), "mod");
    EXPECT_EQ(source.get_num_channels(), layout.channels);
    EXPECT_EQ(source.get_num_patterns(), layout.patterns);
    const std::vector<int> map = mixing_map(family.channels);
    for (const std::string& list : {rate_list(16726), remap_list(map)}) {
      const Converted converted = convert(file, list);
      const Converted bare = convert(module, list);
      EXPECT_EQ(Bytes(converted.output.begin() + static_cast<std::ptrdiff_t>(layout.module_offset),
                      converted.output.end()),
                bare.output);
      expect_samples_kept(converted);
      if (list == remap_list(map)) {
        expect_gathered(source, player(converted.output), map);
      } else {
        expect_notes_shifted(converted, 12);
      }
    }
  }
}

// The first seconds of the song, both stereo channels.
std::vector<float> render(const Bytes& bytes, double seconds) {
  openmpt::module mod = player(bytes);
  const std::size_t frames = static_cast<std::size_t>(48000 * seconds);
  std::vector<float> left(frames), right(frames);
  const std::size_t got = mod.read(48000, frames, left.data(), right.data());
  left.resize(got);
  left.insert(left.end(), right.begin(), right.begin() + static_cast<std::ptrdiff_t>(got));
  return left;
}

TEST(PlayerAudio, ConversionsThatChangeNothingRenderTheSameAudio) {
  const Bytes demo = read_file(VANDREL_EXAMPLES_DIR "/demo.mod");
  const std::vector<float> expected = render(demo, 4.0);
  ASSERT_GT(expected.size(), 48000u);
  bool sound = false;
  for (const float value : expected) sound = sound || value != 0.0f;
  ASSERT_TRUE(sound);
  for (const std::string& list :
       {std::string(kNoConversionList), std::string("[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n")}) {
    const Converted converted = convert(demo, list);
    EXPECT_EQ(render(converted.output, 4.0), expected) << list;
  }
}

// libopenmpt names the tracker of an M.K. module Scream Tracker when its
// restart byte is 127 and a note lies outside C-1..B-3: for each family's
// source and its outputs an octave up and down, with restart bytes 127 and
// 0, the converter's reading says Scream Tracker exactly where libopenmpt
// does, and the run warns of libopenmpt exactly when the two readings of
// source and output differ.
TEST(PlayerTracker, ScreamTrackerExactlyWhereLibopenmptNamesIt) {
  int scream = 0;
  for (const Family& family : every_family()) {
    if (family.tag.empty()) continue;
    for (const int restart : {0x7F, 0}) {
      SCOPED_TRACE(family.name() + ", restart byte " + std::to_string(restart));
      Bytes source = retunable_module(family, 2, family.samples());
      source[restart_byte_at(kTaggedInstruments)] = static_cast<std::uint8_t>(restart);
      for (const std::string& list : {rate_list(16726), rate_list(4181)}) {
        ScratchDir dir;
        dir.write("in.mod", source);
        dir.write("list.ini", list);
        const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "list.ini"});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        std::optional<OpenmptReading> readings[2];
        const Bytes modules[2] = {source, read_file(dir / "out.mod")};
        for (int i = 0; i < 2; ++i) {
          ModuleImage image;
          ASSERT_TRUE(ModuleImage::copy_of(modules[i], &image));
          readings[i] = openmpt_reading(image, detect_layout(image));
          const std::unique_ptr<openmpt::module> read = player_if_it_loads(modules[i]);
          if (read == nullptr) continue;
          const bool named = read->get_metadata("tracker") == "Scream Tracker";
          EXPECT_EQ(readings[i] == OpenmptReading::kScreamTracker, named) << i;
          scream += named;
        }
        EXPECT_EQ(run.err.find("warning: libopenmpt takes the output for") != std::string::npos,
                  readings[0] != readings[1])
            << run.err;
      }
    }
  }
  EXPECT_GT(scream, 0);
}

}  // namespace
}  // namespace vandrel::testing
