// The notes method's walk over built modules: notes moved on the table and
// the finetune set, off-table periods, both ends of the table and the
// limits, modules without finetune, the cells and bytes it must leave
// alone, and the warnings about the players' own limits.
#include "transforms/retune_notes.h"

#include <gtest/gtest.h>

#include "module/module_header.h"
#include "module/pattern_grid.h"
#include "module_builder.h"
#include "module/period_table.h"
#include "report/run_text.h"
#include "transforms/retune_findings.h"

namespace vandrel {
namespace {

using tools::Bytes;
using tools::ModuleBuilder;
using tools::Note;

RateConversion rates(std::initializer_list<std::pair<int, int>> sample_rates, int min_per = 54,
                     int max_per = 1814) {
  RateConversion rate;
  rate.active = true;
  rate.method = RetuneMethod::Notes;
  rate.min_per = min_per;
  rate.max_per = max_per;
  rate.base_freq = 8363;
  rate.sample_rate.fill(8363);
  for (const auto& [sample, value] : sample_rates) {
    rate.sample_rate[static_cast<std::size_t>(sample - 1)] = value;
  }
  return rate;
}

struct Retuned {
  Bytes source;
  Bytes bytes;
  ModuleLayout layout;
  NotesRetuneReport report;
  std::vector<std::string> warnings;
};

Retuned retune(const Bytes& source, const RateConversion& rate) {
  ModuleImage image;
  EXPECT_TRUE(ModuleImage::copy_of(source, &image));
  Retuned r{source, {}, detect_layout(image), {}, {}};
  retune_notes(image, r.layout, rate, &r.report);
  for (const Finding& finding : notes_method_findings(image, r.layout, rate, r.report)) {
    r.warnings.push_back(finding_text(finding, {}));
  }
  r.bytes.assign(image.all().begin(), image.all().end());
  return r;
}

int period_at(const Retuned& r, int row, int channel) {
  const std::size_t at = cell_offset(r.layout, static_cast<std::size_t>(row), channel);
  return (r.bytes[at] & 0x0F) << 8 | r.bytes[at + 1];
}

std::uint8_t finetune_byte(const Bytes& bytes, int sample) {
  return bytes[instrument_record_at(sample) + kRecordFinetuneOffset];
}

ModuleBuilder with_sample(ModuleBuilder module, int number, int finetune = 0) {
  module.sample(number, {"s", Bytes(64, 0), 64, finetune, 0, 64});
  return module;
}

TEST(RetuneNotes, MovesNotesOnTheTableAndSetsTheFinetune) {
  // 22,050 Hz: 134 eighths, 17 semitones and finetune -2. 428 (C-2) is
  // note 36, moved to 53: 160 (F-3).
  ModuleBuilder module = with_sample(ModuleBuilder().song({0}), 1);
  module.cell(0, 0, 0, {1, 428}).cell(0, 1, 0, {0, 856}).cell(0, 2, 0, {1, 0, 0xC, 0x20});
  const Retuned r = retune(module.build(), rates({{1, 22050}}));
  EXPECT_EQ(period_at(r, 0, 0), 160);
  EXPECT_EQ(period_at(r, 1, 0), table_period(24 + 17));
  EXPECT_EQ(period_at(r, 2, 0), 0);
  EXPECT_EQ(finetune_byte(r.bytes, 1), 0x0E);
  const SampleNotePlan& plan = r.report.plan[1];
  EXPECT_TRUE(plan.retuned);
  EXPECT_EQ(plan.eighths, 134);
  EXPECT_EQ(plan.semitones, 17);
  EXPECT_EQ(plan.finetune_after, -2);
  EXPECT_EQ(r.report.counts.samples[1].notes_retuned, 2u);
  EXPECT_FALSE(r.report.counts.out_of_limits);
  EXPECT_FALSE(r.report.plan[2].retuned);
}

TEST(RetuneNotes, TheSamplesFinetuneJoinsTheShiftAndItsHighBitsStay) {
  // Finetune +5 and 8,400 Hz (0.61 eighths, so 1): 6 in all, one semitone
  // up and -2. The record byte's high nibble is not the finetune's.
  Bytes source = with_sample(ModuleBuilder().song({0}), 3, 5).cell(0, 0, 2, {3, 428}).build();
  source[instrument_record_at(3) + kRecordFinetuneOffset] = 0xA5;
  const Retuned r = retune(source, rates({{3, 8400}}));
  EXPECT_EQ(period_at(r, 0, 2), 404);
  EXPECT_EQ(finetune_byte(r.bytes, 3), 0xAE);
  EXPECT_EQ(r.report.plan[3].finetune_before, 5);
  EXPECT_EQ(r.report.plan[3].finetune_after, -2);
}

TEST(RetuneNotes, PeriodsBetweenTableNotesAreLoadedAsTheNearestFirst) {
  // 416 lies halfway between 428 and 404 and is loaded as 404 (note 37),
  // where libxmp would take 428: noted as disputed. 430 is 428.
  ModuleBuilder module = with_sample(ModuleBuilder().song({0}), 1);
  module.cell(0, 4, 1, {1, 430}).cell(0, 5, 1, {1, 416});
  const Retuned r = retune(module.build(), rates({{1, 16726}}));
  EXPECT_EQ(period_at(r, 4, 1), 214);
  EXPECT_EQ(period_at(r, 5, 1), 202);
  EXPECT_EQ(r.report.limits[1].disputed, 1u);
  EXPECT_EQ(r.report.limits[1].first_disputed_row, 5u);
  EXPECT_EQ(r.report.limits[1].first_disputed_channel, 1);
  EXPECT_EQ(r.report.limits[1].first_disputed_period, 416);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0],
            "sample 1: 1 note had periods between two table notes that libopenmpt and libxmp "
            "load as different notes, and moved from the note libopenmpt loads (the first at "
            "pattern 0, row 5, channel 2: period 416)");
}

TEST(RetuneNotes, NotesBeyondTheTableOrTheLimitsTakeTheNearestNoteInsideBoth) {
  struct Case {
    const char* what;
    int rate;
    int min_per;
    int max_per;
    int period;
    int written;
    std::uint32_t low, high;  // clamped at each end
    int would_need;           // the period the moved note would have had
  };
  const Case cases[] = {
      // 44,100 Hz: 230 eighths, 29 semitones up. B-3 (59) would be 88.
      {"above min_per", 44100, 54, 1814, 113, 56, 1, 0, 21},
      {"above the table", 44100, 20, 1814, 113, 28, 1, 0, 21},
      {"at the table's top", 44100, 20, 1814, 151, 28, 0, 0, 28},
      // 4,000 Hz: -102 eighths, 13 semitones down. C-1 (24) becomes 11.
      {"within max_per", 4000, 54, 1814, 856, 1812, 0, 0, 1812},
      {"below max_per", 4000, 54, 1000, 856, 960, 0, 1, 1812},
      {"below the table", 4000, 54, 4095, 3424, 3424, 0, 1, 4 * 1812},
      {"at the table's bottom", 4000, 54, 4095, 1616, 3424, 0, 0, 3424},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ModuleBuilder module = with_sample(ModuleBuilder().song({0}), 2);
    module.cell(0, 9, 3, {2, c.period});
    const Retuned r = retune(module.build(), rates({{2, c.rate}}, c.min_per, c.max_per));
    EXPECT_EQ(period_at(r, 9, 3), c.written);
    const SampleRetuneCounts& counts = r.report.counts.samples[2];
    EXPECT_EQ(counts.clamped_low, c.low);
    EXPECT_EQ(counts.clamped_high, c.high);
    EXPECT_EQ(r.report.counts.out_of_limits, c.low + c.high != 0);
    if (counts.clamped() != 0) {
      EXPECT_EQ(counts.first_clamp_row, 9u);
      EXPECT_EQ(counts.first_clamp_channel, 3);
      EXPECT_EQ(counts.first_clamp_period, c.period);
      EXPECT_EQ(counts.first_clamp_retuned, c.would_need);
    }
  }
}

TEST(RetuneNotes, OnlyPeriodsOfRetunedNotesAndFinetuneNibblesChange) {
  ModuleBuilder module = with_sample(with_sample(ModuleBuilder().song({0, 1}), 1, 2), 4, 9);
  module
      .cell(0, 0, 0, {0, 428, 0xC, 0x10})            // no sample named yet in channel 1
      .cell(0, 0, 1, {4, 0, 0xF, 0x06})              // sample 4 with period 0: memory only
      .cell(0, 63, 1, {0, 500, 0x3, 0x01})           // sample 4, off the table
      .cell(1, 0, 1, {0, 856, 0, 0})                 // still sample 4, in the next pattern
      .cell(0, 0, 2, {5, 4000, 0, 0})                // sample 5 is at base_freq
      .cell(0, 1, 3, {1, 254, 0x4, 0x44})            // sample 1
      .raw_cell(0, 2, 3, {0x20, 0xD6, 0x00, 0x00});  // sample 32 has no rate
  const Bytes source = module.build();
  const Retuned r = retune(source, rates({{1, 11025}, {4, 16000}, {6, 22050}}));
  ASSERT_EQ(r.bytes.size(), source.size());
  std::vector<std::size_t> changed;
  for (std::size_t i = 0; i < source.size(); ++i) {
    if (r.bytes[i] != source[i]) changed.push_back(i);
  }
  const auto cell_at_offset = [&](int row, int channel) {
    return cell_offset(r.layout, static_cast<std::size_t>(row), channel);
  };
  // Samples 1, 4 and 6 get their finetune (6 has no notes), each only in
  // its low nibble; the three notes of samples 1 and 4 only in their period
  // bits.
  const std::vector<std::size_t> nibbles = {instrument_record_at(1) + kRecordFinetuneOffset,
                                            instrument_record_at(4) + kRecordFinetuneOffset,
                                            instrument_record_at(6) + kRecordFinetuneOffset,
                                            cell_at_offset(64, 1)};
  const std::vector<std::size_t> expected = {nibbles[0],
                                             nibbles[1],
                                             nibbles[2],
                                             cell_at_offset(1, 3) + 1,
                                             cell_at_offset(63, 1) + 1,
                                             nibbles[3],
                                             cell_at_offset(64, 1) + 1};
  EXPECT_EQ(changed, expected);
  for (const std::size_t at : nibbles) EXPECT_EQ(r.bytes[at] & 0xF0, source[at] & 0xF0) << at;
  // 11,025 Hz: 38 eighths; with finetune 2, 40: 5 semitones and 0. 254 is
  // note 45, moved to 50: 190. 16,000 Hz: 90 eighths; finetune 9 is -7:
  // 83, 10 semitones and +3. 500 is loaded as 508 (33), moved to 43: 285.
  EXPECT_EQ(period_at(r, 1, 3), 190);
  EXPECT_EQ(finetune_byte(r.bytes, 1), 0x00);
  EXPECT_EQ(period_at(r, 63, 1), 285);
  EXPECT_EQ(period_at(r, 64, 1), table_period(24 + 10));
  EXPECT_EQ(finetune_byte(r.bytes, 4), 0x03);
  EXPECT_EQ(finetune_byte(r.bytes, 6), 0x0E);
}

TEST(RetuneNotes, ModulesWithoutFinetuneMoveByWholeSemitones) {
  // 15 instruments: 22,050 Hz is 134 eighths, nearest 17 semitones, 21.58
  // cents sharp of 1678.42; 11,025 Hz an octave less. The finetune bytes
  // stay as they were.
  ModuleBuilder module = with_sample(ModuleBuilder().tag("").song({0}), 1);
  module.cell(0, 0, 0, {1, 428}).cell(0, 1, 0, {3, 428});
  const Bytes source = module.build();
  const Retuned r = retune(source, rates({{1, 22050}, {3, 11025}}));
  EXPECT_EQ(r.layout.instruments, 15);
  EXPECT_EQ(period_at(r, 0, 0), table_period(36 + 17));
  EXPECT_EQ(period_at(r, 1, 0), table_period(36 + 5));  // 38 eighths: 5 semitones
  for (int s = 1; s <= 15; ++s) EXPECT_EQ(finetune_byte(r.bytes, s), finetune_byte(source, s));
  EXPECT_FALSE(r.report.plan[1].sets_finetune);
  EXPECT_EQ(r.report.plan[1].semitones, 17);
  ASSERT_EQ(r.warnings.size(), 2u);
  EXPECT_EQ(r.warnings[0],
            "sample 1: a module of 15 instruments has no finetune, so its notes move by whole "
            "semitones (17 up), which leaves them 21.58 cents sharp of rate 22050");
  EXPECT_EQ(r.warnings[1],
            "sample 3: a module of 15 instruments has no finetune, so its notes move by whole "
            "semitones (5 up), which leaves them 21.58 cents sharp of rate 11025");
}

TEST(RetuneNotes, WarnsWhereThePlayersLimitsCatchTheNotes) {
  // 8,500 Hz: 2.25 eighths, so 2: notes stay, finetune +2. Every note lies
  // in C-1..B-3 and every period in 108..907, so libopenmpt keeps periods
  // within 113..856 (B-3 at +2 plays flat) and libxmp notes within
  // C-1..B-3 (B-0 plays as C-1). 7,893 Hz is 8 eighths down: C-1 to B-0.
  ModuleBuilder module = with_sample(with_sample(ModuleBuilder().song({0}), 1), 2);
  module.cell(0, 0, 0, {1, 113}).cell(0, 1, 0, {1, 113}).cell(0, 0, 1, {2, 856});
  const RateConversion rate = rates({{1, 8500}, {2, 7893}});
  const Retuned r = retune(module.build(), rate);
  EXPECT_EQ(period_at(r, 0, 0), 113);
  EXPECT_EQ(period_at(r, 0, 1), 907);
  EXPECT_FALSE(r.report.only_notes_c1_to_b3);  // 907 is B-0
  EXPECT_TRUE(r.report.only_periods_108_to_907);
  ASSERT_EQ(r.warnings.size(), 1u);
  EXPECT_EQ(r.warnings[0],
            "sample 2: libxmp plays its 1 note at B-0 as C-1: it keeps a module whose periods "
            "all lie in 108..907 within C-1..B-3");

  // Without the B-0 note, the notes all lie in C-1..B-3.
  ModuleBuilder narrow = with_sample(ModuleBuilder().song({0}), 1);
  narrow.cell(0, 0, 0, {1, 113}).cell(0, 1, 0, {1, 113}).cell(0, 2, 0, {1, 856});
  const Retuned n = retune(narrow.build(), rate);
  EXPECT_TRUE(n.report.only_notes_c1_to_b3);
  ASSERT_EQ(n.warnings.size(), 1u);
  EXPECT_EQ(n.warnings[0],
            "sample 1: libopenmpt plays its 2 notes at B-3 flat: it keeps an M.K. module whose "
            "notes all lie in C-1..B-3 within periods 113..856, and finetune +2 would take B-3 "
            "below 113");
  // libopenmpt keeps those limits only for M.K. and M!K! modules.
  EXPECT_TRUE(retune(ModuleBuilder(narrow).tag("FLT4").build(), rate).warnings.empty());
  EXPECT_EQ(retune(ModuleBuilder(narrow).tag("M!K!").build(), rate).warnings.size(), 1u);
}

}  // namespace
}  // namespace vandrel
