// The kinds' names and when each is made.
#include "repair/repair_kind.h"

namespace vandrel {

// Maps each repair kind to when it is made, to its health problem and to its name, and reads lists
// of names into a set. health_kind_of is the one table of pairs: repair_kind_of and
// repair_kind_name go through it, and repair_kind_named searches those names, so a new kind needs
// its case there and its place in kEveryRepairKind. In both switches the last cases break to the
// return at the end, which gives every path a value.
RepairWhen repair_when(RepairKind kind) {
  switch (kind) {
    case RepairKind::kNotesOnEmptySample:
    case RepairKind::kSampleNumberAboveInstruments:
    case RepairKind::kPeriodOutsideAmigaRange:
      return RepairWhen::kNever;
    case RepairKind::kRestartPastSongEnd:
    case RepairKind::kModsGrave:
    case RepairKind::kLoopPastEnd:
    case RepairKind::kTruncatedSampleData:
      return RepairWhen::kByDefault;
    case RepairKind::kOffTableNotes:
    case RepairKind::kUnplayedPatterns:
    case RepairKind::kDuplicatePatterns:
    case RepairKind::kTrailingData:
      break;
  }
  return RepairWhen::kWhenAsked;
}

std::optional<HealthKind> health_kind_of(RepairKind kind) {
  switch (kind) {
    case RepairKind::kNotesOnEmptySample:
      return HealthKind::NotesOnEmptySample;
    case RepairKind::kSampleNumberAboveInstruments:
      return HealthKind::SampleNumberAboveInstruments;
    case RepairKind::kPeriodOutsideAmigaRange:
      return HealthKind::PeriodOutsideAmigaRange;
    case RepairKind::kRestartPastSongEnd:
      return HealthKind::RestartPastSongEnd;
    case RepairKind::kModsGrave:
      // The tag has no health problem, so repair_kind_name has to supply its name itself.
      return std::nullopt;
    case RepairKind::kLoopPastEnd:
      return HealthKind::LoopPastEnd;
    case RepairKind::kOffTableNotes:
      return HealthKind::OffTableNotes;
    case RepairKind::kUnplayedPatterns:
      return HealthKind::UnplayedPatterns;
    case RepairKind::kDuplicatePatterns:
      return HealthKind::DuplicatePatterns;
    case RepairKind::kTruncatedSampleData:
      return HealthKind::TruncatedSampleData;
    case RepairKind::kTrailingData:
      break;
  }
  return HealthKind::TrailingData;
}

RepairKind repair_kind_of(HealthKind kind) {
  for (const RepairKind repair : kEveryRepairKind) {
    // An empty optional equals no health kind, so kModsGrave cannot match here.
    if (health_kind_of(repair) == kind) return repair;
  }
  return RepairKind::kModsGrave;  // not reached: every health kind has its repair kind
}

std::string_view repair_kind_name(RepairKind kind) {
  const std::optional<HealthKind> health = health_kind_of(kind);
  return health ? health_kind_name(*health) : "mods_grave";
}

std::optional<RepairKind> repair_kind_named(std::string_view name) {
  for (const RepairKind kind : kEveryRepairKind) {
    if (repair_kind_name(kind) == name) return kind;
  }
  return std::nullopt;
}

// Names are added as they are read: when one is refused, those before it are already in *kinds.
bool add_repair_kinds(std::span<const std::string> names, bool asked, RepairKinds* kinds,
                      std::string* problem) {
  for (const std::string& name : names) {
    const std::optional<RepairKind> kind = repair_kind_named(name);
    if (!kind) {
      std::string known;
      for (const RepairKind each : kEveryRepairKind) {
        known += (known.empty() ? "" : ", ") + std::string(repair_kind_name(each));
      }
      *problem = "'" + name + "' is no kind of repair (the kinds: " + known + ")";
      return false;
    }
    // Only --also is refused here. A kind that is never made may still be named for --only, which
    // then limits what is reported.
    if (asked && repair_when(*kind) == RepairWhen::kNever) {
      *problem = name + " is never repaired: no repair of it keeps the music";
      return false;
    }
    kinds->add(*kind);
  }
  return true;
}

}  // namespace vandrel
