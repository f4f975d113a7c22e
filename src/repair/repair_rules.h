// The rule of each kind of repair: what it would change in the module as
// it stands, place by place, what it knows of that change before the
// player's model is asked, and what the layout must read as afterwards.
#ifndef VANDREL_REPAIR_REPAIR_RULES_H_
#define VANDREL_REPAIR_REPAIR_RULES_H_

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "analysis/module_info.h"
#include "module/module_image.h"
#include "module/module_layout.h"
#include "repair/openmpt_loading.h"
#include "repair/repair_note.h"
#include "repair/repaired_bytes.h"

namespace vandrel {

// The module as it stands between two repairs.
struct RepairState {
  ModuleImage image;
  ModuleLayout layout;
  ModuleInfo info;
  OpenmptLoading loading;
  // The source's number of each stored pattern, for what the notes say
  // after patterns were removed.
  std::vector<int> source_patterns;
};

// One decision of a rule: edits made together or not at all.
struct RepairUnit {
  RepairKind kind = RepairKind::kLoopPastEnd;
  std::vector<ByteEdit> edits;  // none: nothing can be changed
  // What the edits do, a note a place; each note's change is set.
  std::vector<RepairNote> notes;
  // What the rule knows: the repair keeps no music, or sounds different,
  // whatever the model says.
  std::optional<RepairReason> reason;
  // For a unit that removes patterns: the patterns left, in order, each by
  // its number as the module stands; the layout must read as many.
  std::optional<std::vector<int>> patterns_left;
  bool retags = false;  // the layout's tag and family may change
};

std::vector<RepairUnit> restart_units(const RepairState& state);
std::vector<RepairUnit> mods_grave_units(const RepairState& state);
std::vector<RepairUnit> loop_units(const RepairState& state);
std::vector<RepairUnit> table_note_units(const RepairState& state);
std::vector<RepairUnit> unplayed_pattern_units(const RepairState& state);
std::vector<RepairUnit> duplicate_pattern_units(const RepairState& state);
std::vector<RepairUnit> truncated_data_units(const RepairState& state);
std::vector<RepairUnit> trailing_data_units(const RepairState& state);

// A unit of one edit and one note, of the edit's place.
RepairUnit single_edit_unit(RepairKind kind, ByteEdit edit, RepairChange change);

// A rule's one unit, as the units it gives.
std::vector<RepairUnit> only_unit(RepairUnit unit);

// The reason of a unit that must not be made at all.
RepairReason reason_of(RepairReason::Cause cause, std::uint32_t count = 0);

}  // namespace vandrel

#endif  // VANDREL_REPAIR_REPAIR_RULES_H_
