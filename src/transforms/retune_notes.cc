// The notes method's plan and its walk: a plain pass, cell after cell in
// storage order, each cell read once and written at most once.
#include "transforms/retune_notes.h"

#include <algorithm>

#include "module/tracker_identification.h"
#include "module/instrument_record.h"
#include "module/module_header.h"
#include "module/note_walk.h"
#include "module/pattern_grid.h"
#include "transforms/note_shift.h"
#include "module/period_table.h"

namespace vandrel {
namespace {

// The libopenmpt and libxmp loaders agree on every table period and
// disagree on some periods between two table notes.
bool players_disagree(std::int32_t period) {
  // Note numbers rise as periods shrink, so table_period(0) is the longest period of the table and
  // table_period(kTableNotes - 1) the shortest. A period at or beyond either end is not counted as
  // disputed.
  return nearest_note(period) != equal_tempered_note(period) && period < table_period(0) &&
         period > table_period(kTableNotes - 1);
}

void set_finetune_nibble(ModuleImage& image, const ModuleLayout& layout, int sample, int finetune) {
  std::uint8_t& byte = image.range(
      header_field_at(layout, instrument_record_at(sample) + kRecordFinetuneOffset), 1)[0];
  // Finetune is signed and kept as a 4-bit two's complement nibble: -3 becomes 0xD, so a byte of
  // 0x20 turns into 0x2D.
  byte = static_cast<std::uint8_t>((byte & 0xF0) | (finetune & 0x0F));
}

void note_limits(std::int32_t written, SampleLimitNotes& limits) {
  if (written == table_period(kNoteB3)) ++limits.at_b3;
  if (written == table_period(kNoteB0)) ++limits.at_b0;
}

// libopenmpt loads period 4095 as no note; libxmp counts it as a period.
void note_whole_grid(std::int32_t period, NotesRetuneReport* report) {
  // Each flag starts true and cannot come back once one period has failed its test, in this block
  // or an earlier one.
  report->only_periods_108_to_907 = report->only_periods_108_to_907 && xmp_period_in_range(period);
  report->only_notes_c1_to_b3 = report->only_notes_c1_to_b3 && openmpt_amiga_period(period);
}

}  // namespace

NoteRange notes_within(const RateConversion& rate) {
  // Starts from the whole table and narrows it from both ends. The loops have no bound of their
  // own: they end because some table note lies within min_per..max_per.
  NoteRange range{0, kTableNotes - 1};
  while (table_period(range.lowest) > rate.max_per) ++range.lowest;
  while (table_period(range.highest) < rate.min_per) --range.highest;
  return range;
}

NoteMove move_note(std::int32_t period, const SampleNotePlan& plan, NoteRange allowed) {
  NoteMove move;
  // The target may fall outside the table, so its period comes from period_of_any_note, while the
  // written note is clamped. With highest 35, a note at 34 moved by 3 has target 37 and is written
  // as 35.
  move.target = nearest_note(period) + plan.semitones;
  move.written = std::clamp(move.target, allowed.lowest, allowed.highest);
  move.period = period_of_any_note(move.target);
  return move;
}

NotePlan plan_note_moves(const ModuleImage& image, const ModuleLayout& layout,
                         const RateConversion& rate) {
  NotePlan plan{};
  const bool has_finetune = layout.instruments == kTaggedInstruments;
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    // A sample skipped here keeps its default entry, whose retuned is false; the walk then leaves
    // its notes alone.
    if (rate.rate_of(sample) == rate.base_freq) continue;
    SampleNotePlan& entry = plan[static_cast<std::size_t>(sample)];
    entry.retuned = true;
    entry.eighths = shift_eighths(rate.rate_of(sample), rate.base_freq);
    entry.sets_finetune = has_finetune;
    // With 15 instruments, sample numbers 16..31 have a rate but no record to read, so their
    // finetune_before stays 0.
    if (sample <= layout.instruments) {
      entry.finetune_before = read_instrument_record(image, layout, sample).finetune;
    }
    if (has_finetune) {
      const NoteShift shift = split_with_finetune(entry.finetune_before, entry.eighths);
      entry.semitones = shift.semitones;
      entry.finetune_after = shift.finetune;
    } else {
      entry.semitones = whole_semitones(entry.eighths);
      entry.finetune_after = entry.finetune_before;
    }
  }
  return plan;
}

NotesRetune::NotesRetune(ModuleImage& header, const ModuleLayout& layout,
                         const RateConversion& rate)
    : allowed_(notes_within(rate)) {
  // The plan must be complete before any finetune is written, since it reads finetune_before from
  // this same header. Planning again over a header already changed would count the shift twice.
  report_.plan = plan_note_moves(header, layout, rate);
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const SampleNotePlan& entry = report_.plan[static_cast<std::size_t>(sample)];
    // sets_finetune is true only with kTaggedInstruments, so no record is written in a module of
    // 15.
    if (entry.retuned && entry.sets_finetune)
      set_finetune_nibble(header, layout, sample, entry.finetune_after);
  }
}

void NotesRetune::retune(const GridBlock& block) {
  NotesRetuneReport* report = &report_;
  const NoteRange allowed = allowed_;
  const auto visit = [&](std::size_t row, int channel, std::span<const std::uint8_t, 4> bytes,
                         int sample_number) {
    const std::int32_t period = cell_period(bytes);
    // The range test comes before the lookup because the plan has entries for 0..kMaxSampleNumber
    // only. Cells that are not retuned still go into the whole-grid flags.
    if (sample_number == 0 || sample_number > kMaxSampleNumber || period == 0 ||
        !report->plan[static_cast<std::size_t>(sample_number)].retuned) {
      note_whole_grid(period, report);
      return;
    }
    const auto sample = static_cast<std::size_t>(sample_number);
    SampleRetuneCounts& counts = report->counts.samples[sample];
    SampleLimitNotes& limits = report->limits[sample];
    // The counter goes up only for disputed periods, and its old value of 0 marks the first one,
    // whose place is kept.
    if (players_disagree(period) && limits.disputed++ == 0) {
      limits.first_disputed_row = row;
      limits.first_disputed_channel = channel;
      limits.first_disputed_period = period;
    }
    const NoteMove move = move_note(period, report->plan[sample], allowed);
    // A note above the range has too short a period: it is raised to the
    // range's highest note, as the periods method raises it to min_per.
    if (move.target > allowed.highest) ++counts.clamped_low;
    if (move.target < allowed.lowest) ++counts.clamped_high;
    ++counts.notes_retuned;
    // Has to follow the two increments above: a total of 1 on a clamped note means that this is
    // the sample's first clamp, over all blocks so far.
    if (move.clamped() && counts.clamped() == 1) {
      counts.first_clamp_row = row;
      counts.first_clamp_channel = channel;
      counts.first_clamp_period = period;
      counts.first_clamp_retuned = move.period;
    }
    const std::int32_t written = table_period(move.written);
    // The walk gives rows of the whole grid, for the report, while cell_at takes rows within the
    // block.
    cell_at(*block.image, block.layout, row - block.first_row, channel).set_period(written);
    note_limits(written, limits);
    note_whole_grid(written, report);
  };
  walk_block_with_samples(block, visit);
  // The counts add up over the blocks, so out_of_limits holds for everything walked so far after
  // each call.
  for (const SampleRetuneCounts& counts : report->counts.samples) {
    report->counts.out_of_limits = report->counts.out_of_limits || counts.clamped() != 0;
  }
}

void retune_notes(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                  NotesRetuneReport* report) {
  // The constructor already writes the finetunes into image; the walk then changes only the grid.
  NotesRetune notes(image, layout, rate);
  notes.retune(whole_grid(image, layout));
  *report = notes.report();
}

}  // namespace vandrel
