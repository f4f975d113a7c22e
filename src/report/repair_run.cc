// Describing, then repairing; the receipt made from what the repair did.
#include "report/repair_run.h"

#include "report/repair_receipt.h"

namespace vandrel {

// Records each stage in *run as it goes: layout, findings and outcome are stored before the
// failure check, so a refused module still has its report, while result and receipt stay
// untouched; the receipt is built from the stored result.
Outcome run_repair(const ModuleImage& image, std::string_view module_name,
                   const RepairRequest& request, RepairRun* run) {
  run->report.loaded = true;
  ModuleDescription description;
  const Outcome described = describe_module(image, module_name, &description);
  run->report.layout = description.layout;
  run->report.layout_findings = std::move(description.findings);
  run->report.outcome = described;
  if (!described.ok()) return described;
  run->result = repair_module(image, request);
  run->receipt = repair_receipt_json(image.all(), *run->result);
  return described;
}

}  // namespace vandrel
