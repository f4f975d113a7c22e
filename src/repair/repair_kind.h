// The kinds of repair: one for each health problem of --info, and the tag
// of a Mod's Grave module; how each is named, and whether a repair makes it
// by default, only when asked, or never.
#ifndef VANDREL_REPAIR_REPAIR_KIND_H_
#define VANDREL_REPAIR_REPAIR_KIND_H_

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "analysis/module_health.h"

namespace vandrel {

// In the order a repair considers them and prints what it did.
enum class RepairKind {
  kNotesOnEmptySample,
  kSampleNumberAboveInstruments,
  kPeriodOutsideAmigaRange,
  kRestartPastSongEnd,
  kModsGrave,  // an 8-channel module tagged M.K.: the tag 8CHN
  kLoopPastEnd,
  kOffTableNotes,
  kUnplayedPatterns,
  kDuplicatePatterns,
  kTruncatedSampleData,
  kTrailingData,
};

inline constexpr std::size_t kRepairKinds = 11;

inline constexpr std::array<RepairKind, kRepairKinds> kEveryRepairKind = {
    RepairKind::kNotesOnEmptySample,
    RepairKind::kSampleNumberAboveInstruments,
    RepairKind::kPeriodOutsideAmigaRange,
    RepairKind::kRestartPastSongEnd,
    RepairKind::kModsGrave,
    RepairKind::kLoopPastEnd,
    RepairKind::kOffTableNotes,
    RepairKind::kUnplayedPatterns,
    RepairKind::kDuplicatePatterns,
    RepairKind::kTruncatedSampleData,
    RepairKind::kTrailingData,
};

// When a repair of the kind is made.
enum class RepairWhen {
  kByDefault,  // wherever it keeps the music as libopenmpt plays the file
  kWhenAsked,  // only with --also: it keeps the music, but drops or moves data
  kNever,      // the music cannot be kept: reported, never changed
};

RepairWhen repair_when(RepairKind kind);

// The health kind's name ("loop_past_end", ...), and "mods_grave".
std::string_view repair_kind_name(RepairKind kind);

// The kind of that name.
std::optional<RepairKind> repair_kind_named(std::string_view name);

// The health kind a repair kind repairs: nothing for the tag's.
std::optional<HealthKind> health_kind_of(RepairKind kind);

// The kind that repairs a health problem of `kind`.
RepairKind repair_kind_of(HealthKind kind);

// A set of kinds, for --only and --also.
class RepairKinds {
 public:
  bool has(RepairKind kind) const { return kinds_[static_cast<std::size_t>(kind)]; }
  void add(RepairKind kind) { kinds_[static_cast<std::size_t>(kind)] = true; }
  bool empty() const { return kinds_ == std::array<bool, kRepairKinds>{}; }

 private:
  std::array<bool, kRepairKinds> kinds_{};
};

// Adds the kinds named in `names` to *kinds, each name one kind; for
// --also (`asked`), none of those never made. Returns false, with *problem
// saying which name is wrong and why, when one is not.
bool add_repair_kinds(std::span<const std::string> names, bool asked, RepairKinds* kinds,
                      std::string* problem);

}  // namespace vandrel

#endif  // VANDREL_REPAIR_REPAIR_KIND_H_
