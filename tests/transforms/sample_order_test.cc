// Retuning of notes that name no sample in storage order and in the song's
// order, over built modules whose song plays patterns otherwise than they
// are stored: a pattern played before the one stored ahead of it, a
// position jump, a pattern break, a cell played with two samples, a cell
// never played. Storage order gives the bytes it always gave and a warning
// naming the places; sample_order=song retunes by the song's sample.
#include "transforms/sample_order.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/play_order.h"
#include "module_builder.h"
#include "pipeline/conversion_run.h"
#include "report/run_text.h"

namespace vandrel {
namespace {

using tools::Bytes;
using tools::ModuleBuilder;
using tools::Note;

constexpr int kBase = 8363;
constexpr int kPeriod = 428;  // C-2: 214 an octave up, 856 an octave down

// Sample 1 at twice the base rate, sample 2 at half of it.
ConversionOrders octave_orders(RetuneMethod method, SampleOrder order) {
  ConversionOrders orders;
  RateConversion& rate = orders.rate_conversion;
  rate.active = true;
  rate.method = method;
  rate.sample_order = order;
  rate.min_per = 54;
  rate.max_per = 1814;
  rate.base_freq = kBase;
  rate.sample_rate.fill(kBase);
  rate.sample_rate[0] = 2 * kBase;
  rate.sample_rate[1] = kBase / 2;
  return orders;
}

// What the period kPeriod becomes when retuned by `sample` (0: none).
int retuned_by(int sample) { return sample == 1 ? 214 : sample == 2 ? 856 : kPeriod; }

struct Converted {
  Bytes bytes;
  ModuleLayout layout;
  std::vector<std::string> warnings;
  std::vector<std::string> kinds;
};

Converted convert(const Bytes& source, const ConversionOrders& orders) {
  ModuleImage image;
  EXPECT_TRUE(ModuleImage::copy_of(source, &image));
  Converted c;
  c.layout = detect_layout(image);
  RunReport report;
  RetuneReport retune;
  apply_conversions(image, c.layout, orders, &report, &retune);
  for (const Finding& finding : report.conversion_findings) {
    c.warnings.push_back(finding_text(finding, {}));
    c.kinds.emplace_back(finding_kind(finding));
  }
  c.bytes.assign(image.all().begin(), image.all().end());
  return c;
}

int period_at(const Converted& c, int pattern, int row, int channel) {
  const std::size_t at =
      cell_offset(c.layout, static_cast<std::size_t>(pattern * kRowsPerPattern + row), channel);
  return (c.bytes[at] & 0x0F) << 8 | c.bytes[at + 1];
}

std::string joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& text : texts) all += text + "\n";
  return all;
}

struct Case {
  const char* name;
  ModuleBuilder module;
  int pattern, row, channel;      // the note that names no sample
  int stored, song;               // the samples each order retunes it by
  std::vector<std::string> said;  // what the warning says of it, in either order
};

// The note in each module is at pattern/row/channel, holds kPeriod and
// names no sample.
std::vector<Case> cases() {
  const Note note{0, kPeriod, 0, 0};
  const auto named = [](int sample) { return Note{sample, kPeriod, 0, 0}; };
  std::vector<Case> all;
  // Song 1 0: pattern 1, which names sample 1, plays before pattern 0.
  all.push_back({"pattern played before the one stored ahead of it",
                 ModuleBuilder().song({1, 0}).cell(1, 0, 2, named(1)).cell(0, 3, 2, note),
                 0,
                 3,
                 2,
                 0,
                 1,
                 {"pattern 0, row 3, channel 3 (sample 1 in the song, none in storage order)"}});
  // Position 0 jumps over position 1, whose pattern names sample 2.
  all.push_back({"position jump",
                 ModuleBuilder()
                     .song({0, 1, 2})
                     .cell(0, 0, 0, named(1))
                     .cell(0, 1, 3, Note{0, 0, 0xB, 2})
                     .cell(1, 0, 0, named(2))
                     .cell(2, 5, 0, note),
                 2,
                 5,
                 0,
                 2,
                 1,
                 {"pattern 2, row 5, channel 1 (sample 1 in the song, 2 in storage order)"}});
  // A break at row 0 skips the rest of pattern 0, which names sample 1, and
  // enters pattern 1 at row 10 (D10).
  all.push_back({"pattern break",
                 ModuleBuilder()
                     .song({0, 1})
                     .cell(0, 0, 1, named(2))
                     .cell(0, 0, 3, Note{0, 0, 0xD, 0x10})
                     .cell(0, 5, 1, named(1))
                     .cell(1, 10, 1, note),
                 1,
                 10,
                 1,
                 1,
                 2,
                 {"pattern 1, row 10, channel 2 (sample 2 in the song, 1 in storage order)"}});
  // Pattern 0 plays after pattern 1 (sample 2) and after pattern 2
  // (sample 1): it keeps storage order's sample, none.
  all.push_back({"cell played with two samples",
                 ModuleBuilder()
                     .song({1, 0, 2, 0})
                     .cell(1, 0, 0, named(2))
                     .cell(2, 0, 0, named(1))
                     .cell(0, 7, 0, note),
                 0,
                 7,
                 0,
                 0,
                 0,
                 {"with two samples, and it keeps storage order's: pattern 0, row 7, channel 1"}});
  // Pattern 1 is stored (an entry past the song names it) but never
  // played: it keeps storage order's sample 1.
  all.push_back(
      {"cell never played",
       ModuleBuilder().song({0}).order_entry(5, 1).cell(0, 0, 0, named(1)).cell(1, 2, 0, note),
       1,
       2,
       0,
       1,
       1,
       {}});
  return all;
}

TEST(SampleOrder, StorageOrderKeepsItsBytesAndNamesWhereTheSongDisagrees) {
  for (const RetuneMethod method : {RetuneMethod::Periods, RetuneMethod::Notes}) {
    for (const Case& c : cases()) {
      SCOPED_TRACE(c.name);
      const Converted got = convert(c.module.build(), octave_orders(method, SampleOrder::Storage));
      EXPECT_EQ(period_at(got, c.pattern, c.row, c.channel), retuned_by(c.stored));
      const std::string warnings = joined(got.warnings);
      for (const std::string& said : c.said) {
        EXPECT_NE(warnings.find(said), std::string::npos) << warnings;
      }
      if (c.stored != c.song) {
        EXPECT_NE(warnings.find("sample_order=song in [SRCONV] retunes them"), std::string::npos);
      }
      // A cell never played is named only when the song's order was asked for.
      EXPECT_EQ(c.said.empty(), got.warnings.empty()) << warnings;
    }
  }
}

TEST(SampleOrder, SongOrderRetunesByTheSongsSample) {
  for (const RetuneMethod method : {RetuneMethod::Periods, RetuneMethod::Notes}) {
    for (const Case& c : cases()) {
      SCOPED_TRACE(c.name);
      const Converted got = convert(c.module.build(), octave_orders(method, SampleOrder::Song));
      EXPECT_EQ(period_at(got, c.pattern, c.row, c.channel), retuned_by(c.song));
      ASSERT_EQ(got.kinds, std::vector<std::string>{"sample_order"});
      const std::string warnings = joined(got.warnings);
      for (const std::string& said : c.said) {
        EXPECT_NE(warnings.find(said), std::string::npos) << warnings;
      }
      if (c.stored != c.song) {
        EXPECT_NE(warnings.find("it was retuned by the song's"), std::string::npos);
      }
    }
  }
}

TEST(SampleOrder, SongOrderNamesTheNotesTheSongNeverPlays) {
  const Case never = cases().back();
  const Converted got =
      convert(never.module.build(), octave_orders(RetuneMethod::Periods, SampleOrder::Song));
  ASSERT_EQ(got.warnings.size(), 1u);
  EXPECT_EQ(got.warnings[0],
            "the song never plays 1 note without a sample number, and it keeps storage order's "
            "sample: pattern 1, row 2, channel 1");
}

// A note that names its own sample, and cells of the same samples in both
// orders, leave nothing to say; nor do two samples of the same rate.
TEST(SampleOrder, NothingToSayWhereTheOrdersAgree) {
  const ModuleBuilder module = ModuleBuilder()
                                   .song({1, 0})
                                   .cell(1, 0, 0, Note{1, kPeriod, 0, 0})
                                   .cell(0, 0, 0, Note{3, kPeriod, 0, 0})
                                   .cell(0, 1, 0, Note{0, kPeriod, 0, 0})
                                   .cell(1, 1, 1, Note{3, kPeriod, 0, 0})
                                   .cell(1, 9, 1, Note{0, kPeriod, 0, 0});
  ConversionOrders orders = octave_orders(RetuneMethod::Periods, SampleOrder::Song);
  orders.rate_conversion.sample_rate[2] = 2 * kBase;  // sample 3 as sample 1
  const Converted got = convert(module.build(), orders);
  EXPECT_TRUE(got.warnings.empty()) << joined(got.warnings);
  EXPECT_EQ(period_at(got, 0, 1, 0), 214);
}

// The walk itself: rows in the order the song plays them, each position
// once, a break past row 63 entering row 0.
TEST(PlayOrder, VisitsRowsAsTheSongPlaysThem) {
  const Bytes bytes = ModuleBuilder()
                          .song({0, 1, 0, 2})
                          .cell(0, 2, 0, Note{0, 0, 0xD, 0x99})  // row 99: row 0
                          .cell(1, 1, 0, Note{0, 0, 0xB, 3})
                          .cell(1, 1, 1, Note{0, 0, 0xD, 0x62})  // with Bxx: row 62 of position 3
                          .cell(2, 63, 0, Note{0, 0, 0xB, 0})    // back to position 0: the end
                          .build();
  ModuleImage image;
  ASSERT_TRUE(ModuleImage::copy_of(bytes, &image));
  const ModuleLayout layout = detect_layout(image);
  std::vector<std::size_t> rows;
  walk_song(image, layout, song_positions(image, layout),
            [&](std::size_t row, int channel, std::span<const std::uint8_t, 4>, int) {
              if (channel == 0) rows.push_back(row);
            });
  const std::vector<std::size_t> expected = {0, 1, 2, 64, 65, 128 + 62, 128 + 63};
  EXPECT_EQ(rows, expected);
}

}  // namespace
}  // namespace vandrel
