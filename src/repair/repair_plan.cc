// The order of the rules, and the decision on each unit: the layout the
// output reads as, then the model of libopenmpt's loading before and after.
#include "repair/repair_plan.h"

#include <new>

#include "analysis/module_info.h"
#include "module/module_refusal.h"
#include "module/pattern_grid.h"
#include "repair/played_otherwise.h"
#include "repair/repair_rules.h"

namespace vandrel {

// Takes a module through the repair rules one after another and makes each unit of edits whole or
// not at all. A unit is tried on a copy of the bytes, which is read again as a module and compared
// with the current state in layout and in libopenmpt's loading. If it passes, the edits go into
// repaired_ and the copy's state replaces state_, so later rules see the module as already
// repaired. Those two must hold the same bytes, because edit offsets count in the current module.
// Each decision ends in notes that say what changed or why not.
RepairUnit single_edit_unit(RepairKind kind, ByteEdit edit, RepairChange change) {
  RepairUnit unit{kind, {}, {}, {}, std::nullopt, false};
  unit.notes.push_back({kind, edit.place, change, std::nullopt});
  unit.edits.push_back(std::move(edit));
  return unit;
}

// Moved in with push_back, since a braced list would copy the unit with its edits and notes.
std::vector<RepairUnit> only_unit(RepairUnit unit) {
  std::vector<RepairUnit> units;
  units.push_back(std::move(unit));
  return units;
}

RepairReason reason_of(RepairReason::Cause cause, std::uint32_t count) {
  RepairReason reason;
  reason.cause = cause;
  reason.count = count;
  return reason;
}

namespace {

// The module of `bytes` read as the tool reads it, or nothing when it is
// no module the tool takes. `source_patterns` gives the source's number of
// each stored pattern; none given: the patterns are the source's.
std::optional<RepairState> state_of(std::span<const std::uint8_t> bytes,
                                    std::optional<std::vector<int>> source_patterns) {
  RepairState state;
  if (!ModuleImage::copy_of(bytes, &state.image)) throw std::bad_alloc();
  // Each check guards the step after it: the layout is detected only once the header is there, and
  // the analysis runs only on a layout that is accepted and whose grid the image holds.
  if (!image_holds_header(state.image)) return std::nullopt;
  state.layout = detect_layout(state.image);
  if (refusal_reason(state.image, state.layout) || !image_holds_grid(state.image, state.layout)) {
    return std::nullopt;
  }
  state.info = analyse_module(state.image, state.layout);
  const std::span<const std::uint8_t> file = state.image.all();
  // For a module inside a container, the model gets the bytes from the module's own start.
  state.loading = load_as_openmpt(state.layout.container == ModuleContainer::None
                                      ? file
                                      : file.subspan(state.layout.module_offset));
  if (source_patterns) {
    state.source_patterns = std::move(*source_patterns);
  } else {
    for (int p = 0; p < state.layout.patterns; ++p) state.source_patterns.push_back(p);
  }
  return state;
}

// Whether `after` reads as the module `before` with what the unit changes.
bool reads_as_before(const ModuleLayout& before, const ModuleLayout& after,
                     const RepairUnit& unit) {
  const int patterns =
      unit.patterns_left ? static_cast<int>(unit.patterns_left->size()) : before.patterns;
  return after.container == before.container && after.module_offset == before.module_offset &&
         after.instruments == before.instruments && after.channels == before.channels &&
         after.pattern_pairs == before.pattern_pairs &&
         after.pattern_data_offset == before.pattern_data_offset &&
         after.hidden_patterns == before.hidden_patterns && after.patterns == patterns &&
         (unit.retags || (after.tag == before.tag && after.family == before.family));
}

class Repairer {
 public:
  // The state is dereferenced unchecked, which rests on repair_module's requirement that the image
  // is a module the tool accepts.
  Repairer(const ModuleImage& image, const RepairRequest& request)
      : request_(request), repaired_(image.all()), state_(*state_of(image.all(), std::nullopt)) {}

  RepairResult run() {
    note_what_keeps_no_music();
    using Rule = std::vector<RepairUnit> (*)(const RepairState&);
    // In the order of RepairKind, which is also the order of the notes. The three kinds missing
    // here are never made and have been noted just before.
    const std::pair<RepairKind, Rule> rules[] = {
        {RepairKind::kRestartPastSongEnd, restart_units},
        {RepairKind::kModsGrave, mods_grave_units},
        {RepairKind::kLoopPastEnd, loop_units},
        {RepairKind::kOffTableNotes, table_note_units},
        {RepairKind::kUnplayedPatterns, unplayed_pattern_units},
        {RepairKind::kDuplicatePatterns, duplicate_pattern_units},
        {RepairKind::kTruncatedSampleData, truncated_data_units},
        {RepairKind::kTrailingData, trailing_data_units},
    };
    for (const auto& [kind, rule] : rules) {
      if (!request_.looks_at(kind)) continue;
      // A rule gives all its units from the state before the first is decided, so a later unit's
      // edits must still fit after an earlier one is made.
      for (RepairUnit& unit : rule(state_)) decide(unit);
    }
    return {std::move(notes_), repaired_.bytes(), repaired_.changes()};
  }

 private:
  void note_what_keeps_no_music() {
    for (const HealthProblem& problem : state_.info.health) {
      const RepairKind kind = repair_kind_of(problem.kind);
      if (repair_when(kind) != RepairWhen::kNever || !request_.looks_at(kind)) continue;
      RepairPlace place;
      if (problem.pattern) place = {RepairPlace::Part::kPattern, *problem.pattern, {}};
      // Comes second, so a problem with both a pattern and a sample is placed at the sample.
      if (problem.sample) place = {RepairPlace::Part::kSample, *problem.sample, {}};
      notes_.push_back({kind, place, std::nullopt, reason_of(RepairReason::Cause::kKeepsNoMusic)});
    }
  }

  // The unit's notes as not made; the order table is not renumbered for
  // patterns that stay.
  void not_made(RepairUnit& unit, const RepairReason& reason) {
    for (RepairNote& note : unit.notes) {
      if (note.change && std::holds_alternative<OrdersRenumbered>(*note.change)) continue;
      note.change.reset();
      note.reason = reason;
      notes_.push_back(note);
    }
  }

  void decide(RepairUnit& unit) {
    const RepairKind kind = unit.kind;
    const bool asked = request_.also.has(kind);
    // A unit without edits must carry a reason, as it is read here unchecked. A reason that may
    // not be asked for ends the matter even with --also.
    if (unit.edits.empty() || (unit.reason && !unit.reason->may_be_asked())) {
      return not_made(unit, *unit.reason);
    }
    if (repair_when(kind) == RepairWhen::kWhenAsked && !asked) {
      return not_made(unit, reason_of(RepairReason::Cause::kOnlyWhenAsked));
    }
    std::vector<int> patterns = state_.source_patterns;
    if (unit.patterns_left) {
      patterns.clear();
      // Translates numbers in the current module to the source's. If source pattern 2 of 0 to 4 is
      // gone, the current numbers 0 to 3 stand for 0, 1, 3, 4; leaving 0, 1 and 3 of these gives
      // 0, 1, 4.
      for (const int p : *unit.patterns_left) {
        patterns.push_back(state_.source_patterns[static_cast<std::size_t>(p)]);
      }
    }
    std::optional<RepairState> after =
        state_of(edited_bytes(state_.image.all(), unit.edits), std::move(patterns));
    // Not open to --also: an output that reads as another module is refused whatever was asked.
    if (!after || !reads_as_before(state_.layout, after->layout, unit)) {
      return not_made(unit, reason_of(RepairReason::Cause::kLayoutOtherwise));
    }
    std::optional<RepairReason> reason = unit.reason;
    // The model's loadings are compared only when the rule gave no reason of its own, so the
    // rule's reason is never overwritten.
    if (!reason) {
      if (const auto difference = openmpt_difference(state_.loading, after->loading)) {
        reason = reason_of(RepairReason::Cause::kPlayedOtherwise);
        reason->played = played_otherwise(state_.loading, after->loading, *difference);
      }
    }
    if (reason && !asked) return not_made(unit, *reason);
    repaired_.apply(unit.edits);
    state_ = std::move(*after);
    for (RepairNote& note : unit.notes) {
      // Empty for a repair that changes nothing in the playing; otherwise the note keeps both its
      // change and the reason that --also overrode.
      note.reason = reason;
      notes_.push_back(note);
    }
  }

  const RepairRequest& request_;
  RepairedBytes repaired_;
  RepairState state_;
  std::vector<RepairNote> notes_;
};

}  // namespace

RepairResult repair_module(const ModuleImage& image, const RepairRequest& request) {
  return Repairer(image, request).run();
}

}  // namespace vandrel
