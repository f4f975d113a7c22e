// The problems an archivist looks for in a module: notes that play nothing
// or play wrong, records that contradict the file, data stored twice or
// never played. Each problem names its kind, the sample or pattern it
// concerns, and says what is wrong in a sentence.
#ifndef VANDREL_ANALYSIS_MODULE_HEALTH_H_
#define VANDREL_ANALYSIS_MODULE_HEALTH_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "module/module_image.h"
#include "module/module_layout.h"

namespace vandrel {

struct ModuleInfo;

// In the order the report lists them.
enum class HealthKind {
  NotesOnEmptySample,            // notes play a record with no sample data
  SampleNumberAboveInstruments,  // cells name a sample number no record has
  LoopPastEnd,                   // a loop ends past its sample's last byte
  TruncatedSampleData,           // the file ends inside a sample's data
  TrailingData,                  // bytes follow the announced sample data
  UnplayedPatterns,              // a stored pattern no played order names
  OffTableNotes,                 // periods that players move to the note table
  PeriodOutsideAmigaRange,       // periods outside 113..856
  RestartPastSongEnd,            // the restart byte names no played order
  DuplicatePatterns,             // a pattern stores the same bytes as an earlier one
};

// The kind as scripts see it: "notes_on_empty_sample" and so on.
std::string_view health_kind_name(HealthKind kind);

// For each stored pattern, in order, the first that stores the same cells:
// itself, unless an earlier pattern does (a duplicate of that one).
std::vector<int> first_same_patterns(const ModuleImage& image, const ModuleLayout& layout);

// True for the kinds that are damage to the file (sample numbers past the
// records, loops past their sample's end, sample data cut short, a restart
// byte past the song), rather than what a module may well hold on purpose.
bool is_damage(HealthKind kind);

struct HealthProblem {
  HealthKind kind;
  std::optional<int> sample;   // the sample number, where the problem has one
  std::optional<int> pattern;  // the stored pattern, where the problem has one
  std::string message;
};

// REQUIRES: info is analyse_module's result for image and layout, all but
//           its health
// Appends the module's problems to info->health, kind by kind, each kind in
// rising sample or pattern order.
void find_health_problems(const ModuleImage& image, const ModuleLayout& layout, ModuleInfo* info);

// REQUIRES: info holds the module's instrument records, its song length
//           and, for each sample number above its instruments, the cells
//           that name it (naming_cells), as analyse_module gives them
// Appends the module's problems of the damage kinds alone to info->health,
// as find_health_problems gives them.
void find_damage_problems(const ModuleImage& image, const ModuleLayout& layout, ModuleInfo* info);

}  // namespace vandrel

#endif  // VANDREL_ANALYSIS_MODULE_HEALTH_H_
