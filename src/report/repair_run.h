// The run sequence of a repair, written once for the command line and the
// library: the module described as a conversion describes it, then
// repaired, each step recorded for the words made at the edge (the run's
// lines by report/run_text.h, the repairs' by report/repair_text.h).
#ifndef VANDREL_REPORT_REPAIR_RUN_H_
#define VANDREL_REPORT_REPAIR_RUN_H_

#include <optional>
#include <string>
#include <string_view>

#include "module/module_image.h"
#include "pipeline/conversion_run.h"
#include "pipeline/outcome.h"
#include "repair/repair_plan.h"

namespace vandrel {

struct RepairRun {
  RunReport report;                    // the module loaded and described, or why not
  std::optional<RepairResult> result;  // once repaired
  std::string receipt;                 // the receipt's JSON, once repaired
};

// REQUIRES: `image` holds the whole module, named `module_name` as the
//           user named it (empty: no name)
// Describes the module, refusing what a conversion refuses (SourceInvalid,
// the reason naming the module), and repairs it as `request` asks. The
// failure is recorded in run->report.outcome as well as returned.
Outcome run_repair(const ModuleImage& image, std::string_view module_name,
                   const RepairRequest& request, RepairRun* run);

}  // namespace vandrel

#endif  // VANDREL_REPORT_REPAIR_RUN_H_
