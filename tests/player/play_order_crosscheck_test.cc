// The song's order as libopenmpt plays it: the rows it plays, in order,
// are those the converter's play-order walk visits, through a pattern
// played before the one stored ahead of it, a position jump and a pattern
// break; and a note that names no sample plays the sample the song carries
// to it, which sample_order=song retunes it by. Sample 1 sounds and is
// retuned an octave up, sample 2 is silence at the base rate, so the note's
// channel sounds only with the song's sample, and its note moves by an
// octave only by the song's order. (The tempo command of the break's
// module keeps libopenmpt from taking it for a NoiseTracker module, whose
// breaks it plays to row 0.)
#include <libopenmpt/libopenmpt.hpp>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "module/play_order.h"
#include "module_builder.h"
#include "vandrel_cli.h"

namespace vandrel::testing {
namespace {

using tools::Bytes;
using tools::ModuleBuilder;
using tools::Note;

constexpr int kRenderRate = 48000;
constexpr std::size_t kFramesPerStep = 480;  // 10 ms; a row lasts 120 ms

struct Case {
  const char* what;
  ModuleBuilder module;
  int pattern, row, channel;  // the note that names no sample
};

// Samples: 1 a looped square wave, 2 silence of the same length.
ModuleBuilder with_samples(ModuleBuilder module) {
  Bytes square(256);
  for (std::size_t i = 0; i < square.size(); ++i) square[i] = i % 32 < 16 ? 0x50 : 0xB0;
  return module.sample(1, {"square", square, 64, 0, 0, 256})
      .sample(2, {"silence", Bytes(256, 0), 64, 0, 0, 256});
}

std::vector<Case> cases() {
  const Note note{0, 428, 0, 0};
  const Note first{1, 428, 0, 0}, second{2, 428, 0, 0};
  return {
      {"pattern played before the one stored ahead of it",
       with_samples(ModuleBuilder().song({1, 0}).cell(1, 0, 2, first).cell(0, 3, 2, note)), 0, 3,
       2},
      {"position jump",
       with_samples(ModuleBuilder()
                        .song({0, 1, 2})
                        .cell(0, 0, 0, first)
                        .cell(0, 1, 3, Note{0, 0, 0xB, 2})
                        .cell(1, 0, 0, second)
                        .cell(2, 5, 0, note)),
       2, 5, 0},
      {"pattern break",
       with_samples(ModuleBuilder()
                        .song({0, 1})
                        .cell(0, 0, 1, first)
                        .cell(0, 0, 2, Note{0, 0, 0xF, 0x7D})
                        .cell(0, 0, 3, Note{0, 0, 0xD, 0x10})
                        .cell(0, 5, 1, second)
                        .cell(1, 10, 1, note)),
       1, 10, 1},
  };
}

struct Played {
  std::vector<std::pair<int, int>> rows;  // (pattern, row) as the player enters them
  bool sounded = false;                   // the note's channel sounds on the note's row
};

Played play(const Bytes& bytes, const Case& c) {
  openmpt::module player(bytes);
  player.set_repeat_count(0);
  std::vector<float> buffer(kFramesPerStep);
  Played played;
  while (player.read(kRenderRate, kFramesPerStep, buffer.data()) != 0) {
    const std::pair<int, int> at{player.get_current_pattern(), player.get_current_row()};
    if (played.rows.empty() || played.rows.back() != at) played.rows.push_back(at);
    if (at == std::pair{c.pattern, c.row}) {
      played.sounded = played.sounded || player.get_current_channel_vu_mono(c.channel) > 0.01f;
    }
  }
  // As the song ends the player goes back to its first row, which it does
  // not play again.
  if (played.rows.size() > 1 && played.rows.back() == played.rows.front()) played.rows.pop_back();
  return played;
}

std::vector<std::pair<int, int>> walked_rows(const Bytes& bytes) {
  ModuleImage image;
  EXPECT_TRUE(ModuleImage::copy_of(bytes, &image));
  const ModuleLayout layout = detect_layout(image);
  std::vector<std::pair<int, int>> rows;
  walk_song(image, layout, song_positions(image, layout),
            [&](std::size_t row, int channel, std::span<const std::uint8_t, 4>, int) {
              if (channel == 0) {
                rows.emplace_back(static_cast<int>(row / kRowsPerPattern),
                                  static_cast<int>(row % kRowsPerPattern));
              }
            });
  return rows;
}

Bytes converted(const Bytes& source, const std::string& order) {
  ScratchDir dir;
  dir.write("in.mod", source);
  dir.write("list.ini",
            "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n1=16726\n"
            "sample_order=" +
                order + "\n[CHCONV]\nactive=0\n");
  EXPECT_EQ(run_vandrel(dir, {"in.mod", "out.mod", "list.ini"}).exit_code, 0);
  return read_file(dir / "out.mod");
}

TEST(PlayOrderCrosscheck, LibopenmptPlaysTheWalkedRowsAndTheSongsSample) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.what);
    const Bytes source = c.module.build();
    const Played played = play(source, c);
    EXPECT_EQ(played.rows, walked_rows(source));
    EXPECT_TRUE(played.sounded) << "the note does not play the song's sample";
    const openmpt::module before(source);
    const int note = before.get_pattern_row_channel_command(c.pattern, c.row, c.channel,
                                                            openmpt::module::command_note);
    for (const auto& [order, shift] : {std::pair{"storage", 0}, std::pair{"song", 12}}) {
      SCOPED_TRACE(order);
      const openmpt::module after(converted(source, order));
      EXPECT_EQ(after.get_pattern_row_channel_command(c.pattern, c.row, c.channel,
                                                      openmpt::module::command_note),
                note + shift);
    }
  }
}

}  // namespace
}  // namespace vandrel::testing
