// Reading the modules' own lists, one by one, before the jobs start.
#include "cli/batch/own_lists.h"

#include "cli/batch/batch_journal.h"

namespace vandrel {

Outcome read_own_lists(const std::vector<BatchModule>& modules, const std::string& state,
                       bool dry_run, Console& console, std::map<std::string, OwnList>* lists) {
  for (const BatchModule& module : modules) {
    if (module.own_list.empty() || lists->contains(module.own_list)) continue;
    // The entry is made before the list is read, so one that fails is kept with its problem and is
    // not read again for the next module.
    OwnList& own = (*lists)[module.own_list];
    own.problem = BatchList::read(module.own_list, BatchList::Lookup::AsFound, console, &own.list);
    // An unusable list does not end the call, whereas a record that cannot be opened does.
    if (!own.problem.ok() || state.empty()) continue;
    if (Outcome opened =
            ConversionRecord::open(state, content_hash(own.list->text()), dry_run, &own.record);
        !opened.ok()) {
      return opened;
    }
  }
  return Outcome::success();
}

}  // namespace vandrel
