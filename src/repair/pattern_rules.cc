// Patterns removed: those no played order names, and those that store the
// same cells as an earlier pattern, whose orders then play that one. The
// order table is renumbered for the patterns left, entries past the song
// included, so that the pattern count still reads from it.
#include "analysis/module_health.h"
#include "module/order_table.h"
#include "module/pattern_grid.h"
#include "repair/repair_rules.h"

namespace vandrel {
namespace {

// The unit that removes the patterns whose `played[p]` is not p: the
// pattern p's orders play instead (-1: none does, for it is unplayed).
RepairUnit removal_unit(const RepairState& state, RepairKind kind, const std::vector<int>& played) {
  const ModuleLayout& layout = state.layout;
  RepairUnit unit{kind, {}, {}, {}, std::vector<int>{}, false};
  if (layout.container != ModuleContainer::None) {
    unit.reason = reason_of(RepairReason::Cause::kInContainer);
  }
  std::vector<int> renumbered(played.size(), 0);
  int kept = 0;
  for (std::size_t p = 0; p < played.size(); ++p) {
    if (played[p] != static_cast<int>(p)) continue;
    renumbered[p] = kept++;
    unit.patterns_left->push_back(static_cast<int>(p));
  }
  // The order table: each entry that names a stored pattern, renumbered;
  // one naming a removed, unplayed pattern names the first one left.
  int entries = 0;
  for (std::size_t i = 0; i < kOrderTableLength; ++i) {
    const std::size_t at = layout.order_table_offset + i;
    const int entry = state.image.byte(at);
    const int pattern = pattern_named_by(layout, entry);
    if (pattern >= layout.patterns) continue;
    const int target = played[static_cast<std::size_t>(pattern)];
    const int number = target < 0 ? 0 : renumbered[static_cast<std::size_t>(target)];
    const int renamed = layout.pattern_pairs ? 2 * number + entry % 2 : number;
    if (renamed == entry) continue;
    ++entries;
    unit.edits.push_back({at,
                          1,
                          {static_cast<std::uint8_t>(renamed)},
                          kind,
                          {RepairPlace::Part::kOrderTable, 0, {}}});
  }
  if (entries != 0) {
    unit.notes.push_back(
        {kind, {RepairPlace::Part::kOrderTable, 0, {}}, OrdersRenumbered{entries}, std::nullopt});
  }
  const std::size_t size = kRowsPerPattern * row_size(layout);
  const auto source_number = [&state](int pattern) {
    return state.source_patterns[static_cast<std::size_t>(pattern)];
  };
  for (std::size_t p = 0; p < played.size(); ++p) {
    if (played[p] == static_cast<int>(p)) continue;
    const RepairPlace place{RepairPlace::Part::kPattern, source_number(static_cast<int>(p)), {}};
    unit.edits.push_back({layout.pattern_data_offset + p * size, size, {}, kind, place});
    RepairChange change = PatternRemoved{};
    if (played[p] >= 0) change = PatternMerged{source_number(played[p])};
    unit.notes.push_back({kind, place, change, std::nullopt});
  }
  return unit;
}

}  // namespace

std::vector<RepairUnit> unplayed_pattern_units(const RepairState& state) {
  if (state.info.unplayed_patterns.empty()) return {};
  std::vector<int> played(static_cast<std::size_t>(state.layout.patterns));
  for (std::size_t p = 0; p < played.size(); ++p) played[p] = static_cast<int>(p);
  for (const int pattern : state.info.unplayed_patterns)
    played[static_cast<std::size_t>(pattern)] = -1;
  return only_unit(removal_unit(state, RepairKind::kUnplayedPatterns, played));
}

std::vector<RepairUnit> duplicate_pattern_units(const RepairState& state) {
  // The first of each content stays; its duplicates' orders play it.
  const std::vector<int> played = first_same_patterns(state.image, state.layout);
  for (std::size_t p = 0; p < played.size(); ++p) {
    if (played[p] != static_cast<int>(p)) {
      return only_unit(removal_unit(state, RepairKind::kDuplicatePatterns, played));
    }
  }
  return {};
}

}  // namespace vandrel
