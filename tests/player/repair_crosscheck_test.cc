// Repaired modules as the module players play them: for each kind, a
// generated module damaged that way and repaired by the command; where
// the repair is made, libopenmpt renders the whole song of the source and
// of the output to the same samples (48 kHz, stereo), and so does libxmp
// where it reads the two files alike; where libopenmpt's rules make the
// repair change what it plays (a loop in a lengthened sample, a Mod's
// Grave module it plays in ProTracker mode), the repair is told and not
// made, and made with --also it does change libopenmpt's rendering.
#include <libopenmpt/libopenmpt.hpp>
#if VANDREL_HAVE_LIBXMP
#include "xmp_module.h"
#endif

#include <gtest/gtest.h>

#include <cstring>

#include "generated_modules.h"
#include "openmpt_reading.h"

namespace vandrel::testing {
namespace {

using tools::Bytes;
using tools::ModuleBuilder;

#if VANDREL_HAVE_LIBXMP
// The whole song up to its first loop, or nothing when the player refuses
// the bytes.
std::vector<std::int16_t> xmp_song(const Bytes& bytes) {
  xmp_context context = xmp_create_context();
  std::vector<std::int16_t> song;
  if (xmp_load_module_from_memory(context, bytes.data(), static_cast<long>(bytes.size())) == 0) {
    xmp_start_player(context, 48000, 0);
    xmp_frame_info frame{};
    // Ten minutes at most.
    for (int frames = 0; frames < 30000 && xmp_play_frame(context) == 0; ++frames) {
      xmp_get_frame_info(context, &frame);
      if (frame.loop_count > 0) break;
      const auto* samples = static_cast<const std::int16_t*>(frame.buffer);
      song.insert(song.end(), samples, samples + frame.buffer_size / 2);
    }
    xmp_end_player(context);
    xmp_release_module(context);
  }
  xmp_free_context(context);
  return song;
}
#endif

// Whether libxmp loads the two alike: the same song of the same cells, the
// same instruments and the same samples, byte for byte. Only then must it
// render them alike; where it reads a file otherwise (a sample cut short
// loaded as the bytes the file has, an M.K. module of 8 channels as 4),
// the repair follows libopenmpt's reading, not its.
bool xmp_reads_alike(const Bytes& a, const Bytes& b) {
  const XmpModule one(a), other(b);
  if (!one.loaded() || !other.loaded()) return false;
  const xmp_module& x = one.module();
  const xmp_module& y = other.module();
  if (x.chn != y.chn || x.len != y.len || x.rst != y.rst || x.spd != y.spd || x.bpm != y.bpm ||
      x.ins != y.ins || x.smp != y.smp) {
    return false;
  }
  for (int order = 0; order < x.len; ++order) {
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < x.chn; ++c) {
        const xmp_event& e = one.event(x.xxo[order], row, c);
        const xmp_event& f = other.event(y.xxo[order], row, c);
        if (e.note != f.note || e.ins != f.ins || e.vol != f.vol || e.fxt != f.fxt ||
            e.fxp != f.fxp || e.f2t != f.f2t || e.f2p != f.f2p) {
          return false;
        }
      }
    }
  }
  for (int i = 0; i < x.ins; ++i) {
    if (x.xxi[i].nsm != y.xxi[i].nsm) return false;
    if (x.xxi[i].nsm == 0) continue;
    const xmp_subinstrument& s = x.xxi[i].sub[0];
    const xmp_subinstrument& t = y.xxi[i].sub[0];
    if (s.vol != t.vol || s.fin != t.fin || s.xpo != t.xpo || s.sid != t.sid) return false;
  }
  for (int i = 0; i < x.smp; ++i) {
    const xmp_sample& s = x.xxs[i];
    const xmp_sample& t = y.xxs[i];
    if (s.len != t.len || s.lps != t.lps || s.lpe != t.lpe || s.flg != t.flg ||
        (s.len > 0 && std::memcmp(s.data, t.data, static_cast<std::size_t>(s.len)) != 0)) {
      return false;
    }
  }
  return true;
}

struct Repaired {
  Bytes output;
  std::string err;
};

Repaired repair(const Bytes& source, const std::vector<std::string>& also) {
  ScratchDir dir;
  dir.write("in.mod", source);
  std::vector<std::string> args = {"--repair"};
  for (const std::string& kind : also) args.insert(args.end(), {"--also", kind});
  args.insert(args.end(), {"in.mod", "out.mod"});
  const ProcessResult run = run_vandrel(dir, args);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  return {read_file(dir / "out.mod"), run.err};
}

// Whether the error stream tells a repair of `kind` as made, or as not.
bool told_made(const std::string& err, const std::string& kind) {
  const std::string line = "vandrel: repair: " + kind + ": ";
  for (std::size_t at = err.find(line); at != std::string::npos; at = err.find(line, at + 1)) {
    const std::string rest = err.substr(at, err.find('\n', at) - at);
    if (rest.find(": not made: ") == std::string::npos) return true;
  }
  return false;
}

bool told_not_made(const std::string& err, const std::string& kind) {
  return err.find("vandrel: repair: " + kind + ": ") != std::string::npos &&
         err.find(": not made: ") != std::string::npos;
}

Bytes square_wave(std::size_t length) {
  Bytes wave(length);
  for (std::size_t i = 0; i < length; ++i) wave[i] = i % 32 < 16 ? 0x40 : 0xC0;
  return wave;
}

// A busy module of `family` with a note of B-0, outside the Amiga's range,
// in the first cell libopenmpt looks at.
ModuleBuilder busy_outside(const Family& family, int patterns) {
  ModuleBuilder module = busy_module(family, patterns, 4);
  module.cell(0, 0, 0, {1, 907});
  return module;
}

Bytes truncated(Bytes bytes, std::size_t count) {
  bytes.resize(bytes.size() - count);
  return bytes;
}

struct Case {
  std::string name;
  Bytes module;
  std::string kind;
  std::vector<std::string> also = {};
  // The repair keeps libopenmpt's rendering and is made; otherwise it is
  // told, not made, and --also makes it with another rendering.
  bool keeps_music = true;
  // libxmp reads the source and the output alike (and must render them
  // alike), or otherwise.
  bool xmp_alike = true;
};

std::vector<Case> cases() {
  const Bytes demo = read_file(VANDREL_EXAMPLES_DIR "/demo.mod");
  const Family mk{"M.K.", 4}, eight{"8CHN", 8}, pairs{"FLT8", 8, true}, untagged{"", 4};
  const Family grave{"M.K.", 8, false, {}, true};
  // libxmp loads a sample cut short as the bytes the file has.
  std::vector<Case> all = {
      {.name = "demo, its end cut",
       .module = truncated(demo, 260),
       .kind = "truncated_sample_data",
       .xmp_alike = false},
      {.name = "demo, cut inside its second sample",
       .module = truncated(demo, 2060),
       .kind = "truncated_sample_data",
       .xmp_alike = false},
  };
  // (A Mod's Grave module is known by its size: cut, it is none.)
  for (const Family& family : {mk, eight, pairs, untagged}) {
    ModuleBuilder module = busy_module(family, 3, family.samples());
    module.sample(2, {"long", square_wave(3000), 48, 0, 0, 0});
    all.push_back({.name = family.name() + ", its sample data cut",
                   .module = truncated(module.build(), 1000),
                   .kind = "truncated_sample_data",
                   .xmp_alike = false});
  }
  const tools::Sample past_end = {"loop", square_wave(64), 48, 0, 32, 64};
  for (const Family& family : {mk, eight}) {
    ModuleBuilder module = busy_outside(family, 2);
    module.sample(1, past_end);
    all.push_back({.name = family.name() + ", a loop past its sample's end",
                   .module = module.build(),
                   .kind = "loop_past_end"});
  }
  ModuleBuilder lengthened = busy_module(mk, 2, 4);
  lengthened.sample(1, past_end);
  ModuleBuilder restarting = busy_module(mk, 2, 4);
  restarting.restart(9);
  // Pattern 1's row 10 lies past the first 2 x 256 cells, all of pattern 0.
  ModuleBuilder unscanned = busy_module(grave, 2, 31);
  unscanned.cell(1, 10, 3, {1, 907});
  ModuleBuilder off_table = busy_outside(mk, 2);
  for (int row = 0; row < 64; row += 4) off_table.cell(1, row, 2, {2, 430 - row});
  ModuleBuilder trailing = busy_module(mk, 2, 4);
  trailing.trailing(Bytes(777, 0x5A));
  ModuleBuilder unplayed = busy_outside(mk, 4);
  unplayed.song({0, 2, 3, 2});
  // Patterns 0 and 2 hold one B-0 alone.
  ModuleBuilder twice = busy_outside(mk, 3);
  twice.song({0, 1, 2, 1});
  for (const int pattern : {0, 2}) {
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < 4; ++c) twice.cell(pattern, row, c, {});
    }
    twice.cell(pattern, 0, 0, {1, 907});
  }
  const std::vector<Case> more = {
      {.name = "M.K. of Amiga notes alone, a loop past its sample's end",
       .module = lengthened.build(),
       .kind = "loop_past_end",
       .keeps_music = false},
      {.name = "a restart past the song's end",
       .module = restarting.build(),
       .kind = "restart_past_song_end"},
      {.name = "Mod's Grave, a note outside the Amiga's range scanned",
       .module = busy_outside(grave, 2).build(),
       .kind = "mods_grave"},
      {.name = "Mod's Grave of Amiga notes alone",
       .module = busy_module(grave, 2, 31).build(),
       .kind = "mods_grave",
       .keeps_music = false},
      {.name = "Mod's Grave, a note outside the Amiga's range not scanned",
       .module = unscanned.build(),
       .kind = "mods_grave",
       .keeps_music = false},
      {.name = "periods off the note table",
       .module = off_table.build(),
       .kind = "off_table_notes",
       .also = {"off_table_notes"}},
      {.name = "bytes after the sample data",
       .module = trailing.build(),
       .kind = "trailing_data",
       .also = {"trailing_data"}},
      {.name = "unplayed patterns",
       .module = unplayed.build(),
       .kind = "unplayed_patterns",
       .also = {"unplayed_patterns"}},
      {.name = "a pattern stored twice",
       .module = twice.build(),
       .kind = "duplicate_patterns",
       .also = {"duplicate_patterns"}},
  };
  all.insert(all.end(), more.begin(), more.end());
  return all;
}

TEST(RepairRendering, RepairsMadeKeepTheMusicAndThoseToldWouldChangeIt) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    const Repaired repaired = repair(c.module, c.also);
    const std::vector<float> before = openmpt_song(c.module);
    ASSERT_GT(before.size(), 48000u);
    if (c.keeps_music) {
      EXPECT_TRUE(told_made(repaired.err, c.kind)) << repaired.err;
      EXPECT_NE(repaired.output, c.module);
      EXPECT_EQ(openmpt_song(repaired.output), before);
#if VANDREL_HAVE_LIBXMP
      EXPECT_EQ(xmp_reads_alike(c.module, repaired.output), c.xmp_alike);
      if (c.xmp_alike) {
        EXPECT_EQ(xmp_song(repaired.output), xmp_song(c.module));
      }
#endif
      continue;
    }
    EXPECT_TRUE(told_not_made(repaired.err, c.kind)) << repaired.err;
    EXPECT_FALSE(told_made(repaired.err, c.kind)) << repaired.err;
    EXPECT_EQ(repaired.output, c.module);
    const Repaired asked = repair(c.module, {c.kind});
    EXPECT_TRUE(asked.err.find("sounds different") != std::string::npos) << asked.err;
    EXPECT_NE(openmpt_song(asked.output), before);
  }
}

// Every family, damaged in every way at once that a repair makes: whatever
// the repair makes without saying that it sounds different, libopenmpt
// plays as before.
TEST(RepairRendering, EveryFamilyRepairedAsItSaysSoundsAsBefore) {
  const std::vector<std::string> asked = {"off_table_notes", "unplayed_patterns",
                                          "duplicate_patterns", "trailing_data"};
  int compared = 0;
  for (const Family& family : every_family()) {
    for (const bool cut : {false, true}) {
      SCOPED_TRACE(family.name() + (cut ? ", cut" : ", with trailing bytes"));
      const bool pairs = family.pairs;
      ModuleBuilder module = busy_module(family, 4, family.samples());
      // An unplayed pattern, one stored twice, a note off the table, a loop
      // past its end, a restart past the song's end; then cut or extended.
      std::vector<int> song = {0, 1, 3, 1};
      if (pairs) {
        for (int& entry : song) entry *= 2;
      }
      module.song(song);
      for (int row = 0; row < 64; ++row) {
        for (int c = 0; c < family.channels; ++c) module.cell(3, row, c, {});
      }
      module.cell(0, 5, 0, {1, 431});
      // Speed 2, for a short song.
      module.cell(0, 0, 0, {1, 428, 0xF, 2});
      module.sample(1, {"loop", square_wave(64), family.mods_grave ? 64 : 48, 0, 32, 64});
      if (!family.tag.empty() && !family.mods_grave) module.restart(70);
      module.sample(2, {"long", square_wave(3000), family.mods_grave ? 64 : 48, 0, 0, 0});
      Bytes bytes = module.build();
      if (cut) {
        bytes.resize(bytes.size() - 1000);
      } else {
        bytes.insert(bytes.end(), 333, 0x11);
      }
      const Repaired repaired = repair(bytes, asked);
      if (repaired.err.find("sounds different") != std::string::npos) continue;
      const std::unique_ptr<openmpt::module> before = player_if_it_loads(bytes);
      if (before == nullptr) continue;
      EXPECT_EQ(openmpt_song(repaired.output), openmpt_song(bytes)) << repaired.err;
      ++compared;
    }
  }
  EXPECT_GT(compared, 40);
}

TEST(RepairRendering, AHealthyModuleIsCopied) {
  const Bytes demo = read_file(VANDREL_EXAMPLES_DIR "/demo.mod");
  const Repaired repaired = repair(demo, {});
  EXPECT_EQ(repaired.err, "vandrel: nothing to repair\n");
  EXPECT_EQ(repaired.output, demo);
}

}  // namespace
}  // namespace vandrel::testing
