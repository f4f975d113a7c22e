// Converted modules as a second module player (libxmp) reads them, for the
// families it reads as the converter does: layouts agree with the
// converter's, remapped cells land where the map sends them, retuned notes
// move by exactly an octave, and the sample data the player loads is the
// source's.
#include <gtest/gtest.h>

#include <cstring>

#include "module/tracker_identification.h"
#include "generated_modules.h"
#include "module/module_header.h"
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

// Checks that the converter's rule reads the module as libxmp does; the
// tags of libxmp's other loaders (Startrekker's, His Master's Noise), whose
// readings the periods do not change, are not the rule's.
void expect_rule_reads(const Bytes& bytes, const XmpModule& read, const Family& family) {
  ModuleImage image;
  ASSERT_TRUE(ModuleImage::copy_of(bytes, &image));
  const std::optional<std::string> rule = xmp_tracker(image, detect_layout(image));
  const bool other_loader =
      family.tag.starts_with("FLT") || family.tag.starts_with("EXO") || family.tag == "FEST";
  ASSERT_EQ(rule.has_value(), !other_loader) << read.module().type;
  if (rule) {
    EXPECT_EQ(*rule, read.module().type);
  }
}

// libxmp's reading of each family's tracker, for the source and for the
// output of lists that take periods outside 108..907 or keep them inside,
// with restart bytes that lead its tests each way: the converter's rule
// reads what libxmp reads, and the run warns exactly when libxmp's reading
// of the output differs from the source's. min_per=108 and max_per=907,
// which the warning suggests, keep libxmp's reading.
TEST(XmpTracker, TheRuleReadsWhatLibxmpReadsAndTheRunWarnsWhenItChanges) {
  const std::string within =
      "[SRCONV]\nactive=1\nmin_per=108\nmax_per=907\nbase_freq=8363\n"
      "1=16726\n2=4181\n3=16726\n[CHCONV]\nactive=0\n";
  int changed = 0, kept = 0;
  for (const Family& family : families_read()) {
    if (family.tag.empty()) continue;
    for (const int restart : {0x7F, 0x78, 0}) {
      SCOPED_TRACE(family.name() + ", restart byte " + std::to_string(restart));
      Bytes source = retunable_module(family, 2, family.samples());
      source[restart_byte_at(kTaggedInstruments)] = static_cast<std::uint8_t>(restart);
      const XmpModule source_read(source);
      ASSERT_TRUE(source_read.loaded());
      expect_rule_reads(source, source_read, family);
      for (const std::string& list : {rate_list(16726), rate_list(4181), within}) {
        ScratchDir dir;
        dir.write("in.mod", source);
        dir.write("list.ini", list);
        const ProcessResult run = run_vandrel(dir, {"in.mod", "out.mod", "list.ini"});
        ASSERT_EQ(run.exit_code, 0) << run.err;
        const Bytes output = read_file(dir / "out.mod");
        const XmpModule output_read(output);
        ASSERT_TRUE(output_read.loaded());
        expect_rule_reads(output, output_read, family);
        const bool differs =
            std::string(output_read.module().type) != std::string(source_read.module().type);
        EXPECT_EQ(run.err.find("warning: libxmp takes the output for") != std::string::npos,
                  differs)
            << run.err;
        if (list == within) {
          EXPECT_FALSE(differs) << output_read.module().type;
        }
        changed += differs;
        kept += !differs;
      }
    }
  }
  EXPECT_GT(changed, 0);
  EXPECT_GT(kept, 0);
}

}  // namespace
}  // namespace vandrel::testing
