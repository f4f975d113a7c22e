// Modules of every layout family, generated for the cross-checks against
// module players: patterns full of notes from the usual range, samples the
// players accept, and the runs that convert them.
#ifndef VANDREL_TESTS_PLAYER_GENERATED_MODULES_H_
#define VANDREL_TESTS_PLAYER_GENERATED_MODULES_H_

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "module/module_layout.h"
#include "vandrel_cli.h"

namespace vandrel::testing {

// The 36 periods of octaves 1..3 at finetune 0, the usual note range.
inline constexpr std::array<int, 36> kNotePeriods = {
    856, 808, 762, 720, 678, 640, 604, 570, 538, 508, 480, 453, 428, 404, 381, 360, 339, 320,
    302, 285, 269, 254, 240, 226, 214, 202, 190, 180, 170, 160, 151, 143, 135, 127, 120, 113};

// How one family lays a module out.
struct Family {
  std::string tag;  // "" for a 15-instrument module
  int channels;
  bool pairs = false;           // patterns stored as pairs, named 2k
  tools::Bytes after_tag = {};  // Digital Tracker's four bytes
  bool mods_grave = false;      // M.K. with a Mod's Grave header: restart 0, volume 64
  int junk_entry = -1;          // an order entry 128..255 beyond the song
  bool junk_stored = false;     // the file stores the patterns it names, exactly
  std::size_t trailing = 0;     // bytes after the samples

  std::string name() const {
    std::string text = tag.empty() ? "15 instruments" : tag;
    if (mods_grave) text += " (Mod's Grave)";
    if (junk_entry >= 0)
      text += junk_stored ? " (junk entry, stored)" : " (junk entry, not stored)";
    return text;
  }
  // Samples that notes name: as many as the module has records.
  int samples() const { return tag.empty() ? 15 : 31; }
};

inline const tools::Bytes kDigitalTrackerBytes = {0x00, 0x40, 0x00, 0x00};

// Samples the players accept: short square waves, looped; full volume for
// Mod's Grave modules.
inline tools::ModuleBuilder with_samples(tools::ModuleBuilder module, int samples,
                                         int volume = 48) {
  for (int s = 1; s <= samples; ++s) {
    tools::Bytes wave(64);
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = i < 32 ? 0x40 : 0xC0;
    module.sample(s, {"wave " + std::to_string(s), wave, volume, 0, 0, 64});
  }
  return module;
}

// `patterns` patterns full of notes from the usual range, with samples and
// effects that vary by cell; some cells name no sample, some hold no note.
// The song plays them in order.
inline tools::ModuleBuilder busy_module(const Family& family, int patterns, int samples) {
  tools::ModuleBuilder module;
  std::vector<int> song;
  for (int p = 0; p < patterns; ++p) song.push_back(family.pairs ? 2 * p : p);
  module.tag(family.tag).channels(family.channels).after_tag(family.after_tag).song(song);
  if (family.pairs) module.pattern_pairs();
  if (family.mods_grave) module.restart(0);
  if (family.junk_entry >= 0) {
    module.order_entry(static_cast<int>(song.size()) + 3, family.junk_entry);
    if (!family.junk_stored) module.patterns(patterns);
  }
  const int stored = module.pattern_count();
  std::uint32_t state = 2026;
  for (int p = 0; p < stored; ++p) {
    for (int row = 0; row < 64; ++row) {
      for (int c = 0; c < family.channels; ++c) {
        state = state * 1664525u + 1013904223u;
        const int kind = static_cast<int>(state >> 28);
        tools::Note note;
        note.period = kind == 0 ? 0 : kNotePeriods[(state >> 8) % kNotePeriods.size()];
        note.sample =
            kind < 3 ? 0 : 1 + static_cast<int>((state >> 16) % static_cast<unsigned>(samples));
        // Effects that only touch volume or pitch slides, never the song flow.
        const int effects[] = {0x0, 0x1, 0x2, 0x4, 0xA, 0xC};
        note.effect = effects[(state >> 4) % 6];
        note.param = static_cast<int>((state >> 20) & 0x3F);
        module.cell(p, row, c, note);
      }
    }
  }
  module.trailing(tools::Bytes(family.trailing, 0x5A));
  return with_samples(module, samples, family.mods_grave ? 64 : 48);
}

// The families the converter reads. Junk entries not stored come with
// 300,000 trailing bytes, so that the patterns they name would fit in the
// file.
inline std::vector<Family> every_family() {
  std::vector<Family> families = {
      {"M.K.", 4},  {"M!K!", 4},  {"M&K!", 4},  {"N.T.", 4},       {"FEST", 4},  {"PATT", 4},
      {"NSMS", 4},  {"LARD", 4},  {"FLT4", 4},  {"FLT8", 8, true}, {"EXO4", 4},  {"EXO8", 8, true},
      {"TDZ1", 1},  {"TDZ2", 2},  {"TDZ3", 3},  {"TDZ4", 4},       {"TDZ6", 6},  {"1CHN", 1},
      {"2CHN", 2},  {"3CHN", 3},  {"4CHN", 4},  {"6CHN", 6},       {"8CHN", 8},  {"9CHN", 9},
      {"OKTA", 8},  {"OCTA", 8},  {"CD61", 6},  {"CD81", 8},       {"10CN", 10}, {"16CN", 16},
      {"32CN", 32}, {"10CH", 10}, {"16CH", 16}, {"25CH", 25},      {"32CH", 32}, {"", 4}};
  for (const std::string tag : {"FA04", "FA05", "FA06", "FA07", "FA08"}) {
    families.push_back({tag, tag[3] - '0', false, kDigitalTrackerBytes});
  }
  families.push_back({"M.K.", 8, false, {}, true});
  families.push_back({"M.K.", 4, false, {}, false, 0xFF, false, 300000});
  families.push_back({"M.K.", 4, false, {}, false, 130, true});
  families.push_back({"FLT8", 8, true, {}, false, 0xFE, false, 300000});
  // Players size junk in pattern pairs as a pair for each number up to it:
  // 131 pairs for the 66 patterns of entry 130, the 65 more after them.
  families.push_back({"FLT8", 8, true, {}, false, 130, true, 65 * 2048});
  return families;
}

// The layout the converter detects.
inline ModuleLayout converter_layout(const tools::Bytes& bytes) {
  ModuleImage image;
  EXPECT_TRUE(ModuleImage::copy_of(bytes, &image));
  return detect_layout(image);
}

struct Converted {
  tools::Bytes source;
  tools::Bytes output;
  std::string console;
};

inline Converted convert(const tools::Bytes& source, const std::string& list) {
  ScratchDir dir;
  dir.write("in.mod", source);
  dir.write("list.ini", list);
  const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "list.ini"});
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  return {source, read_file(dir / "out.mod"), run.out};
}

inline std::string remap_list(const std::vector<int>& map) {
  std::string list = "[SRCONV]\nactive=0\n[CHCONV]\nactive=1\n";
  for (std::size_t c = 0; c < map.size(); ++c) {
    list += std::to_string(c + 1) + "=" + std::to_string(map[c] + 1) + "\n";
  }
  return list;
}

// A map that moves every channel of a module with more than one, and
// drops and duplicates some: even channels take the mirrored channel, odd
// ones their neighbour.
inline std::vector<int> mixing_map(int channels) {
  std::vector<int> map;
  for (int c = 0; c < channels; ++c)
    map.push_back(c % 2 == 0 ? channels - 1 - c : (c + 1) % channels);
  return map;
}

inline std::string rate_list(int rate) {
  std::string list = "[SRCONV]\nactive=1\nmin_per=54\nmax_per=1814\nbase_freq=8363\n";
  for (int s = 1; s <= 31; ++s) list += std::to_string(s) + "=" + std::to_string(rate) + "\n";
  return list + "[CHCONV]\nactive=0\n";
}

// The family's module with each channel's first cell naming a sample, so
// that every note is retuned.
inline tools::Bytes retunable_module(const Family& family, int patterns, int samples) {
  tools::ModuleBuilder module = busy_module(family, patterns, samples);
  for (int c = 0; c < family.channels; ++c) module.cell(0, 0, c, {1 + c % samples, 428});
  return module.build();
}

// Everything outside the pattern data is as in the source: header, the
// bytes after the tag, samples and trailing bytes.
inline void expect_outside_patterns_unchanged(const Converted& converted, std::size_t data_offset,
                                              std::size_t pattern_bytes) {
  ASSERT_EQ(converted.output.size(), converted.source.size());
  for (std::size_t i = 0; i < converted.source.size(); ++i) {
    if (i >= data_offset && i < data_offset + pattern_bytes) continue;
    ASSERT_EQ(converted.output[i], converted.source[i]) << "byte " << i;
  }
}

}  // namespace vandrel::testing

#endif  // VANDREL_TESTS_PLAYER_GENERATED_MODULES_H_
