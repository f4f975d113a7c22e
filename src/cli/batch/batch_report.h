// The report of a batch (--report FILE): JSON Lines, one object per module
// in the modules' order, with the figures that --check gives.
#ifndef VANDREL_CLI_BATCH_BATCH_REPORT_H_
#define VANDREL_CLI_BATCH_BATCH_REPORT_H_

#include <string>
#include <string_view>
#include <vector>

#include "cli/batch/batch_module.h"
#include "cli/batch/batch_plan.h"

namespace vandrel {

// REQUIRES: one result per module
// Each line holds path, output, result ("converted", "unchanged",
// "refused", "done before" or "not started"), status (null when not
// started), reason (null unless refused), warnings (the module's, with the
// list's warnings that only its channel count gets), and the figures of
// --check (rate_conversion, retune, remap, cells_changed, bytes_changed),
// null where no conversion ran. Warnings about the list name it
// `orders_name`.
std::string batch_report(const std::vector<BatchModule>& modules,
                         const std::vector<ModuleResult>& results, std::string_view orders_name);

}  // namespace vandrel

#endif  // VANDREL_CLI_BATCH_BATCH_REPORT_H_
