// One module of a batch, from what the journal says of it to its result:
// converted (or repaired) into the output folder, or in place after its
// backup, or found done by an earlier run, or refused with its status and
// reason.
#ifndef VANDREL_CLI_BATCH_BATCH_MODULE_H_
#define VANDREL_CLI_BATCH_BATCH_MODULE_H_

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch/batch_journal.h"
#include "cli/batch/batch_list.h"
#include "cli/batch/batch_options.h"
#include "cli/batch/batch_plan.h"
#include "cli/batch/conversion_record.h"
#include "cli/batch/own_lists.h"
#include "pipeline/outcome.h"
#include "repair/repair_note.h"
#include "report/check_report.h"

namespace vandrel {

class ReplacementGroup;

enum class ModuleFate {
  NotStarted,  // the run was stopped before it
  Converted,   // converted or repaired, and written (in a dry run: would be)
  // Written, but the conversion changed no byte; a repair that changes
  // none leaves a module in place untouched
  Unchanged,
  Refused,     // not converted: `outcome` says why
  DoneBefore,  // an earlier run converted (or repaired) it
};

struct ModuleResult {
  ModuleFate fate = ModuleFate::NotStarted;
  Outcome outcome;  // Refused: the status and the reason
  // The run's findings about the list that were not printed before the
  // run: those of this module's channel count alone.
  Findings list_findings;
  // The findings about the module itself and its output: clamped notes,
  // and what taking up an earlier run found.
  Findings findings;
  bool clamped = false;               // a clamp changed a retuned period
  bool recorded_before = false;       // DoneBefore, as the record of runs in place says
  std::string list_name;              // the module's own list; empty for the run's
  std::optional<CheckReport> report;  // when figures are asked for
  // A repair: what each repair did or left undone (none: nothing to
  // repair), when this run repaired the module.
  std::optional<std::vector<RepairNote>> repairs;
  // A repair: its receipt, one line of JSON, made by this run or kept in
  // the journal by the run that made it; else empty.
  std::string receipt;
};

// What every module of a run shares.
struct BatchRun {
  const BatchOptions& options;
  const BatchList* list;  // the modules' list; nullptr for a repair
  BatchJournal& journal;
  ConversionRecord* record;  // in place, where it can be kept; else nullptr
  bool figures;              // make the check report of each conversion
  // --list-beside: the modules' own lists, by path; else nullptr.
  std::map<std::string, OwnList>* own_lists = nullptr;
  // In place but for a dry run: the job's group, which writes its modules
  // together (replacement_group.h); else nullptr.
  ReplacementGroup* group = nullptr;
};

// Converts `module` as `run.options` say, by its own list where it has one
// (refused when that cannot be used), or repairs it as --repair would for a
// batch repair, after what the journal says an earlier run did; in a dry
// run only checks it. Writes every output through the same safe
// replacement as a single conversion; in place, one whose result is to be
// written is added to `run.group` as `slot` instead, and nullopt returned:
// the group hands its result on once it is written. May be called from
// several threads at once, for different modules, each thread with its own
// group.
std::optional<ModuleResult> convert_module(const BatchModule& module, const BatchRun& run,
                                           std::size_t slot);

}  // namespace vandrel

#endif  // VANDREL_CLI_BATCH_BATCH_MODULE_H_
