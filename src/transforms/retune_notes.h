// Retuning by notes: each note of a sample recorded at another rate moves by
// whole notes of the period table, and the rest of the shift goes into the
// sample's finetune, which every player of these modules honours. Players
// that load periods as table notes then play the intended pitch to within
// 1/16 semitone and their own table's accuracy.
#ifndef VANDREL_TRANSFORMS_RETUNE_NOTES_H_
#define VANDREL_TRANSFORMS_RETUNE_NOTES_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "module/grid_block.h"
#include "module/module_image.h"
#include "module/module_layout.h"
#include "orders/conversion_orders.h"
#include "transforms/retune_periods.h"

namespace vandrel {

// What the notes method does to one sample.
struct SampleNotePlan {
  bool retuned = false;        // the sample has a rate other than base_freq
  int eighths = 0;             // the shift in eighths of a semitone
  int semitones = 0;           // how many table notes each note moves up
  bool sets_finetune = false;  // false in modules whose players read no finetune
  int finetune_before = 0;     // from the sample's record; 0 without one
  int finetune_after = 0;      // finetune_before unless sets_finetune
};

// Indexed by sample number; entry 0 and samples at base_freq stay as made.
using NotePlan = std::array<SampleNotePlan, kMaxSampleNumber + 1>;

// REQUIRES: image_holds_header(image), rate.active
// The plan for every sample 1..31. With 31 instruments the shift is split
// with the sample's finetune (transforms/note_shift.h); with 15, whose
// players read no finetune, notes move by the nearest whole number of
// semitones and the finetune stays.
NotePlan plan_note_moves(const ModuleImage& image, const ModuleLayout& layout,
                         const RateConversion& rate);

// The table notes a retuned note may get: those whose periods lie within
// min_per..max_per. Both limits' ranges hold table notes (907 and 107 among
// them), so the range is never empty.
struct NoteRange {
  int lowest = 0;   // the note with the longest period within max_per
  int highest = 0;  // the note with the shortest period within min_per
};

// REQUIRES: rate.active
NoteRange notes_within(const RateConversion& rate);

// What the notes method does to one note of a retuned sample.
struct NoteMove {
  int target = 0;           // the table note the move gives, before the limits
  int written = 0;          // the note written: target, or the nearest within `allowed`
  std::int32_t period = 0;  // the period the move gives (period_of_any_note(target))
  bool clamped() const { return written != target; }
};

// REQUIRES: 1 <= period <= 4095
NoteMove move_note(std::int32_t period, const SampleNotePlan& plan, NoteRange allowed);

// Retuned notes where a player's limits may catch them, per sample.
struct SampleLimitNotes {
  std::uint32_t at_b3 = 0;  // retuned notes written as B-3 (period 113)
  std::uint32_t at_b0 = 0;  // retuned notes written as B-0 (period 907)
  // Retuned notes whose source period lies between table notes where
  // libopenmpt and libxmp load different notes; the first in storage order.
  std::uint32_t disputed = 0;
  std::size_t first_disputed_row = 0;
  int first_disputed_channel = 0;
  std::int32_t first_disputed_period = 0;
};

struct NotesRetuneReport {
  RetuneReport counts;  // notes retuned and clamped, as the periods method counts them
  NotePlan plan;
  std::array<SampleLimitNotes, kMaxSampleNumber + 1> limits{};
  // Over every note of the retuned grid, retuned or not: each loaded as a
  // note in C-1..B-3 (libopenmpt), each period within 108..907 (libxmp).
  bool only_notes_c1_to_b3 = true;
  bool only_periods_108_to_907 = true;
};

// The notes method over a grid taken block by block.
class NotesRetune {
 public:
  // REQUIRES: image_holds_header(header), rate.active
  // Plans every sample's move from the header and sets each planned
  // finetune there: the low nibble of byte 24 of the sample's record, its
  // high nibble kept (the walk reads no record).
  NotesRetune(ModuleImage& header, const ModuleLayout& layout, const RateConversion& rate);

  // Walks the block, the next in storage order, as retune_periods walks
  // the grid (the same last-sample rule; notes of sample numbers above 31
  // stay). A note is loaded as its nearest table note
  // (module/period_table.h), moved by its sample's semitones and written as
  // that note's period; one that would leave the table, or the limits
  // min_per..max_per, gets the nearest table note inside both and counts as
  // clamped.
  void retune(const GridBlock& block);

  // What the blocks walked so far gave.
  const NotesRetuneReport& report() const { return report_; }

 private:
  NoteRange allowed_;
  NotesRetuneReport report_;
};

// REQUIRES: image_holds_grid(image, layout), rate.active
// NotesRetune over the whole grid; fills *report from scratch.
void retune_notes(ModuleImage& image, const ModuleLayout& layout, const RateConversion& rate,
                  NotesRetuneReport* report);

}  // namespace vandrel

#endif  // VANDREL_TRANSFORMS_RETUNE_NOTES_H_
