// Converted modules as an independent module player (libopenmpt) reads them:
// layouts agree with the converter's summary, remapped cells land where the
// map sends them, retuned notes move by exactly an octave, and conversions
// that change nothing render the same audio.
#include <libopenmpt/libopenmpt.hpp>

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "module/module_layout.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::Bytes;
using tools::ModuleBuilder;
using tools::Note;

// The 36 periods of octaves 1..3 at finetune 0, the usual note range.
constexpr std::array<int, 36> kNotePeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

openmpt::module player(const Bytes& bytes) { return openmpt::module(bytes); }

ModuleLayout converter_layout(const Bytes& bytes) {
  ModuleImage image;
  EXPECT_TRUE(ModuleImage::copy_of(bytes, &image));
  return detect_layout(image);
}

// Samples the player accepts: short square waves, looped.
ModuleBuilder with_samples(ModuleBuilder module, int samples) {
  for (int s = 1; s <= samples; ++s) {
    Bytes wave(64);
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = i < 32 ? 0x40 : 0xC0;
    module.sample(s, {"wave " + std::to_string(s), wave, 48, 0, 0, 64});
  }
  return module;
}

// Patterns full of notes from the usual range, with samples and effects
// that vary by cell; some cells name no sample, some hold no note.
ModuleBuilder busy_module(const std::string& tag, int channels, int patterns, int samples) {
  ModuleBuilder module;
  std::vector<int> song;
  for (int p = 0; p < patterns; ++p) song.push_back(p);
  module.tag(tag).channels(channels).song(song);
  std::uint32_t state = 2026;
  for (int p = 0; p < patterns; ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < channels; ++c) {
        state = state * 1664525u + 1013904223u;
        const int kind = static_cast<int>(state >> 28);
        Note note;
        note.period = kind == 0 ? 0 : kNotePeriods[(state >> 8) % kNotePeriods.size()];
        note.sample = kind < 3 ? 0 : 1 + static_cast<int>((state >> 16) % static_cast<unsigned>(samples));
        // Effects that only touch volume or pitch slides, never the song flow.
        const int effects[] = {0x0, 0x1, 0x2, 0x4, 0xA, 0xC};
        note.effect = effects[(state >> 4) % 6];
        note.param = static_cast<int>((state >> 20) & 0x3F);
        module.cell(p, row, c, note);
      }
    }
  }
  return with_samples(module, samples);
}

struct Converted {
  Bytes source;
  Bytes output;
  std::string console;
};

Converted convert(const Bytes& source, const std::string& list) {
  ScratchDir dir;
  dir.write("in.mod", source);
  dir.write("list.ini", list);
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "list.ini"});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  return {source, read_file(dir / "out.mod"), run.out};
}

TEST(PlayerLayout, ChannelAndPatternCountsAgreeWithTheSummary) {
  const std::pair<std::string, int> tags[] = {
      {"M.K.", 4}, {"M!K!", 4}, {"M&K!", 4}, {"N.T.", 4}, {"FLT4", 4}, {"TDZ4", 4}, {"TDZ6", 6},
      {"4CHN", 4}, {"6CHN", 6}, {"8CHN", 8}, {"9CHN", 9}, {"OKTA", 8}, {"CD81", 8}, {"16CN", 16},
      {"32CN", 32}, {"10CH", 10}, {"16CH", 16}, {"25CH", 25}, {"32CH", 32}, {"", 4}};
  for (const auto& [tag, channels] : tags) {
    SCOPED_TRACE(tag.empty() ? "15 instruments" : tag);
    const Bytes bytes = busy_module(tag, channels, 3, tag.empty() ? 15 : 31).build();
    const ModuleLayout layout = converter_layout(bytes);
    const openmpt::module mod = player(bytes);
    EXPECT_EQ(layout.channels, channels);
    EXPECT_EQ(mod.get_num_channels(), layout.channels);
    EXPECT_EQ(mod.get_num_patterns(), layout.patterns);
    EXPECT_EQ(mod.get_metadata("type"), tag.empty() ? "stk" : "mod");
  }
}

TEST(PlayerLayout, Flt8IsReadAsPairsOfFourChannelPatterns) {
  // A known difference: the player takes an "FLT8" module's pattern data as
  // pairs of four-channel patterns joined into one eight-channel pattern,
  // and derives its pattern count from that reading (3 here, 2 for three
  // stored patterns), where the converter counts 64-row patterns of
  // eight-channel rows (4). Cells of such a module sit elsewhere in the
  // player's view, so the cell checks below leave "FLT8" out.
  const Bytes bytes = busy_module("FLT8", 8, 4, 31).build();
  const ModuleLayout layout = converter_layout(bytes);
  const openmpt::module mod = player(bytes);
  EXPECT_EQ(layout.channels, 8);
  EXPECT_EQ(layout.patterns, 4);
  EXPECT_EQ(mod.get_num_channels(), 8);
  EXPECT_EQ(mod.get_num_patterns(), 3);
}

// Every command of every cell, as the player reports it.
void expect_gathered(const openmpt::module& source, const openmpt::module& output,
                     const std::vector<int>& map) {
  ASSERT_EQ(output.get_num_patterns(), source.get_num_patterns());
  ASSERT_EQ(output.get_num_channels(), static_cast<int>(map.size()));
  int compared = 0;
  for (int p = 0; p < source.get_num_patterns(); ++p) {
    for (int row = 0; row < source.get_pattern_num_rows(p); ++row) {
      for (int c = 0; c < static_cast<int>(map.size()); ++c) {
        for (const int command : {openmpt::module::command_note, openmpt::module::command_instrument,
                                  openmpt::module::command_effect, openmpt::module::command_parameter,
                                  openmpt::module::command_volumeffect, openmpt::module::command_volume}) {
          ASSERT_EQ(output.get_pattern_row_channel_command(p, row, c, command),
                    source.get_pattern_row_channel_command(p, row, map[static_cast<std::size_t>(c)], command))
              << "pattern " << p << " row " << row << " channel " << c << " command " << command;
          ++compared;
        }
      }
    }
  }
  EXPECT_GT(compared, 0);
}

std::string remap_list(const std::vector<int>& map) {
  std::string list = "[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n";
  for (std::size_t c = 0; c < map.size(); ++c) {
    list += std::to_string(c + 1) + "=" + std::to_string(map[c] + 1) + "\n";
  }
  return list;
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
      {"32CH", [] {
         std::vector<int> map(32);
         for (int c = 0; c < 32; ++c) map[static_cast<std::size_t>(c)] = (c * 7) % 32;
         return map;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    const Converted converted =
        convert(busy_module(c.tag, static_cast<int>(c.map.size()), 3, 31).build(), remap_list(c.map));
    expect_gathered(player(converted.source), player(converted.output), c.map);
  }
}

std::string rate_list(int rate) {
  std::string list = "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n";
  for (int s = 1; s <= 31; ++s) list += std::to_string(s) + "=" + std::to_string(rate) + "\n";
  return list + "[CHCONV]\nactive=0\n";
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
        const int before = source.get_pattern_row_channel_command(p, row, c, openmpt::module::command_note);
        const int after = output.get_pattern_row_channel_command(p, row, c, openmpt::module::command_note);
        for (const int command : {openmpt::module::command_instrument, openmpt::module::command_effect,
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

TEST(PlayerRetune, TwiceTheBaseRateMovesEveryNoteUpAnOctave) {
  // Cells that name no sample before their channel has named one are left
  // as they are; start every channel with a sample so every note counts.
  ModuleBuilder module = busy_module("M.K.", 4, 4, 31);
  for (int c = 0; c < 4; ++c) module.cell(0, 0, c, {1 + c, 428});
  const Converted converted = convert(module.build(), rate_list(16726));
  EXPECT_NE(converted.console.find("Converting periods ... done\n"), std::string::npos);
  expect_notes_shifted(converted, 12);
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
  const openmpt::module at_limit = player(with_samples(ModuleBuilder().song({0}), 1).cell(0, 0, 0, {1, 1814}).build());
  const int limit_note = at_limit.get_pattern_row_channel_command(0, 0, 0, openmpt::module::command_note);
  EXPECT_EQ(output.get_pattern_row_channel_command(0, 0, 0, openmpt::module::command_note), limit_note);
  EXPECT_EQ(output.get_pattern_row_channel_command(0, 1, 0, openmpt::module::command_note), limit_note);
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
  for (const std::string& list : {std::string(kNoConversionList), std::string("[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n")}) {
    const Converted converted = convert(demo, list);
    EXPECT_EQ(render(converted.output, 4.0), expected) << list;
  }
}

}  // namespace
}  // namespace vandrel::testing
