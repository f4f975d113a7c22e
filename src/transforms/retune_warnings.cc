// The wording of the retuning methods' warnings. Patterns and rows are
// counted from 0 and channels from 1, as in every other warning.
#include "transforms/retune_warnings.h"

#include <cmath>

#include "numbers/decimal_text.h"
#include "module/instrument_record.h"
#include "analysis/module_info.h"
#include "module/pattern_grid.h"
#include "transforms/note_shift.h"

namespace vandrel {
namespace {

std::string sample_text(int sample) { return "sample " + std::to_string(sample) + ": "; }

// libopenmpt keeps the limits only for modules a ProTracker could have
// written: tagged M.K. or M!K!, and no sample with a loop of length 0.
bool limited_like_protracker(const ModuleImage& image, const ModuleLayout& layout) {
  // The view carries its size, so the tag needs no terminator; it points into layout.
  const std::string_view tag(reinterpret_cast<const char*>(layout.tag.data()), layout.tag.size());
  if (layout.instruments != kTaggedInstruments || (tag != "M.K." && tag != "M!K!")) return false;
  for (int number = 1; number <= layout.instruments; ++number) {
    const InstrumentRecord record = read_instrument_record(image, layout, number);
    // An empty sample is passed over: only one that has data and a loop length of 0 rules the
    // module out.
    if (record.length != 0 && record.loop_length == 0) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> periods_method_warnings(const TableFit& fit) {
  std::vector<std::string> warnings;
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const SampleTableFit& entry = fit[static_cast<std::size_t>(sample)];
    // A sample whose retuned notes all landed on table periods gets no line.
    if (entry.off_table == 0) continue;
    warnings.push_back(sample_text(sample) + std::to_string(entry.off_table) + " of " +
                       notes_text(entry.notes) +
                       " got periods between the notes of the period table, which players "
                       "that load periods as table notes (libopenmpt, libxmp) play up to " +
                       two_decimals(entry.worst_cents, true) +
                       " cents off; method=notes in [SRCONV] moves notes by whole table notes "
                       "and sets the sample's finetune instead");
  }
  return warnings;
}

std::vector<std::string> notes_method_warnings(const ModuleImage& image, const ModuleLayout& layout,
                                               const RateConversion& rate,
                                               const NotesRetuneReport& report) {
  std::vector<std::string> warnings;
  // Decided once, because the player's rule looks at the whole module: a single note outside
  // C-1..B-3, even of a sample that was not retuned, drops the B-3 warning for every sample.
  const bool openmpt_limits = report.only_notes_c1_to_b3 && limited_like_protracker(image, layout);
  for (int sample = 1; sample <= kMaxSampleNumber; ++sample) {
    const SampleNotePlan& plan = report.plan[static_cast<std::size_t>(sample)];
    const SampleLimitNotes& limits = report.limits[static_cast<std::size_t>(sample)];
    // The lines come out by sample number, then in the order of the tests below. A sample gets
    // three at most: the first test needs a module without finetune, the second one with
    // kTaggedInstruments.
    if (!plan.retuned) continue;
    // The error left after the whole semitones and the change of finetune, in cents: negative is
    // flat, positive sharp.
    const double residual = residual_cents(rate.rate_of(sample), rate.base_freq, plan.semitones,
                                           plan.finetune_before, plan.finetune_after);
    // 0.005 is half a unit of the second decimal, so an error that would read as 0.00 cents gives
    // no warning.
    if (!plan.sets_finetune && std::fabs(residual) >= 0.005) {
      warnings.push_back(
          sample_text(sample) +
          "a module of 15 instruments has no finetune, so its notes move by "
          "whole semitones (" +
          std::to_string(std::abs(plan.semitones)) + (plan.semitones < 0 ? " down" : " up") +
          "), which leaves them " + two_decimals(std::fabs(residual)) + " cents " +
          (residual < 0 ? "flat" : "sharp") + " of rate " + std::to_string(rate.rate_of(sample)));
    }
    // A positive finetune raises the pitch and so shortens the period. B-3 sits at 113, the short
    // end of the range kept, so any such finetune takes it below; zero or a negative one does not.
    // The value tested is the one the method wrote, not the one the sample had before.
    if (openmpt_limits && plan.finetune_after > 0 && limits.at_b3 != 0) {
      warnings.push_back(sample_text(sample) + "libopenmpt plays its " + notes_text(limits.at_b3) +
                         " at B-3 flat: it keeps an M.K. module whose notes all lie in "
                         "C-1..B-3 within periods 113..856, and finetune +" +
                         std::to_string(plan.finetune_after) + " would take B-3 below 113");
    }
    // Unlike the B-3 case, this depends on neither the tag nor the finetune, only on the periods
    // of the whole grid. 907 is itself within 108..907, so notes at B-0 do not switch the rule
    // off.
    if (report.only_periods_108_to_907 && limits.at_b0 != 0) {
      warnings.push_back(sample_text(sample) + "libxmp plays its " + notes_text(limits.at_b0) +
                         " at B-0 as C-1: it keeps a module whose periods all lie in 108..907 "
                         "within C-1..B-3");
    }
    // Counted on the periods before the move, since those written are all table periods. The row
    // and channel kept are those of the first such note in storage order, and cell_place_text
    // words them.
    if (limits.disputed != 0) {
      warnings.push_back(sample_text(sample) + notes_text(limits.disputed) +
                         " had periods between two table notes that libopenmpt and libxmp "
                         "load as different notes, and moved from the note libopenmpt loads "
                         "(the first at " +
                         cell_place_text(limits.first_disputed_row, limits.first_disputed_channel) +
                         ": period " + std::to_string(limits.first_disputed_period) + ")");
    }
  }
  return warnings;
}

}  // namespace vandrel
