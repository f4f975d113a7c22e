// Converted modules as a second module player (libxmp) reads them, for the
// families it reads as the converter does: layouts agree with the
// converter's, remapped cells land where the map sends them, retuned notes
// move by exactly an octave, and the sample data the player loads is the
// source's.
#include <gtest/gtest.h>

#include <cstring>

#include "generated_modules.h"
#include "xmp_module.h"

namespace vandrel::testing {
namespace {

using tools::Bytes;

// This player counts patterns up to the first order entry above 127,
// reads Digital Tracker patterns from byte 1084 (four bytes early), and
// knows only the tags of its own table; those families it reads otherwise
// or not at all.
bool player_reads(const Family& family) {
  for (const char* unread : {"PATT", "LARD", "OKTA", "OCTA", "TDZ1", "TDZ2", "TDZ3", "TDZ6", "10CN",
                             "16CN", "32CN", "FA04", "FA05", "FA06", "FA07", "FA08"}) {
    if (family.tag == unread) return false;
  }
  return !family.junk_stored && !(family.pairs && family.junk_entry >= 0);
}

std::vector<Family> families_read() {
  std::vector<Family> read;
  for (const Family& family : every_family()) {
    if (player_reads(family)) read.push_back(family);
  }
  return read;
}

void expect_same_samples(const XmpModule& source, const XmpModule& output) {
  ASSERT_EQ(output.module().smp, source.module().smp);
  int compared = 0;
  for (int s = 0; s < source.module().smp; ++s) {
    const xmp_sample& before = source.module().xxs[s];
    const xmp_sample& after = output.module().xxs[s];
    ASSERT_EQ(after.len, before.len) << "sample " << s + 1;
    if (before.len == 0) continue;
    EXPECT_EQ(std::memcmp(after.data, before.data, static_cast<std::size_t>(before.len)), 0)
        << "sample " << s + 1;
    ++compared;
  }
  EXPECT_GT(compared, 0);
}

TEST(XmpLayout, ChannelAndPatternCountsAgreeWithTheConverter) {
  for (const Family& family : families_read()) {
    SCOPED_TRACE(family.name());
    const Bytes bytes = busy_module(family, 3, family.samples()).build();
    const XmpModule mod(bytes);
    ASSERT_TRUE(mod.loaded());
    const ModuleLayout layout = converter_layout(bytes);
    EXPECT_EQ(mod.module().chn, layout.channels);
    EXPECT_EQ(mod.module().pat, layout.patterns);
  }
}

TEST(XmpRemap, EveryFamilyCarriesTheSourceChannelsNotes) {
  for (const Family& family : families_read()) {
    SCOPED_TRACE(family.name());
    const std::vector<int> map = mixing_map(family.mods_grave ? 8 : family.channels);
    const Converted converted =
        convert(busy_module(family, 3, family.samples()).build(), remap_list(map));
    const XmpModule source(converted.source), output(converted.output);
    ASSERT_TRUE(source.loaded() && output.loaded());
    ASSERT_EQ(output.module().pat, source.module().pat);
    for (int p = 0; p < source.module().pat; ++p) {
      for (int row = 0; row < 64; ++row) {
        for (int c = 0; c < static_cast<int>(map.size()); ++c) {
          const xmp_event& got = output.event(p, row, c);
          const xmp_event& want = source.event(p, row, map[static_cast<std::size_t>(c)]);
          ASSERT_TRUE(got.note == want.note && got.ins == want.ins && got.vol == want.vol &&
                      got.fxt == want.fxt && got.fxp == want.fxp)
              << "pattern " << p << " row " << row << " channel " << c;
        }
      }
    }
    expect_same_samples(source, output);
  }
}

TEST(XmpRetune, EveryFamilyMovesEveryNoteUpAnOctave) {
  for (const Family& family : families_read()) {
    // This player takes a 15-instrument file only when every period is one
    // of the three classic octaves, which an octave up leaves.
    if (family.tag.empty()) continue;
    SCOPED_TRACE(family.name());
    const Converted converted =
        convert(retunable_module(family, 3, family.samples()), rate_list(16726));
    const XmpModule source(converted.source), output(converted.output);
    ASSERT_TRUE(source.loaded() && output.loaded());
    int notes = 0;
    for (int p = 0; p < source.module().pat; ++p) {
      for (int row = 0; row < 64; ++row) {
        for (int c = 0; c < source.module().chn; ++c) {
          const xmp_event& before = source.event(p, row, c);
          const xmp_event& after = output.event(p, row, c);
          ASSERT_EQ(after.ins, before.ins);
          if (before.note == 0) {
            ASSERT_EQ(after.note, 0);
            continue;
          }
          ASSERT_EQ(after.note, before.note + 12)
              << "pattern " << p << " row " << row << " channel " << c;
          ++notes;
        }
      }
    }
    EXPECT_GT(notes, 3 * 64 * source.module().chn * 8 / 10);
    expect_same_samples(source, output);
  }
}

}  // namespace
}  // namespace vandrel::testing
