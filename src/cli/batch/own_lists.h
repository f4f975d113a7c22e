// The modules' own lists of a batch with --list-beside: each read and
// checked once before any module is touched, as the run's list is, with the
// record of runs in place with it.
#ifndef VANDREL_CLI_BATCH_OWN_LISTS_H_
#define VANDREL_CLI_BATCH_OWN_LISTS_H_

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch/batch_list.h"
#include "cli/batch/batch_plan.h"
#include "cli/batch/conversion_record.h"
#include "pipeline/outcome.h"
#include "report/console.h"

namespace vandrel {

struct OwnList {
  std::optional<BatchList> list;  // empty when it cannot be used
  Outcome problem;                // why not
  // In place, where the state folder can be kept: what runs in place
  // with this list wrote.
  std::optional<ConversionRecord> record;
};

// By path: the list of each module of `modules` that has one. Each is
// read as BatchList::read reads it, its warnings printed on `console`; one
// that cannot be used refuses its modules alone. `state`, when not empty,
// is the state folder, where the records are opened (only read in a dry
// run). Fails as ConversionRecord::open does.
Outcome read_own_lists(const std::vector<BatchModule>& modules, const std::string& state,
                       bool dry_run, Console& console, std::map<std::string, OwnList>* lists);

}  // namespace vandrel

#endif  // VANDREL_CLI_BATCH_OWN_LISTS_H_
