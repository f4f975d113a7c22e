// The words and the JSON of what a conversion did to a module, for --check,
// the batch report and the browser page (analysis/check_analysis.h).
#ifndef VANDREL_REPORT_CHECK_REPORT_H_
#define VANDREL_REPORT_CHECK_REPORT_H_

#include <string>

#include "analysis/check_analysis.h"
#include "report/console.h"
#include "json/json_writer.h"
#include "pipeline/exit_status.h"

namespace vandrel {

// The report's lines, printed after the conversion's own.
std::string check_report_text(const CheckReport& report);

// The --check --json object: the run's status, its standard output, its
// warnings and reason, and the report, which is null for a failed run.
std::string check_json(ExitStatus status, const CapturedConsole& run, const CheckReport* report);

// REQUIRES: inside an object
// The report's keys of that object: rate_conversion, retune, remap,
// cells_changed and bytes_changed, each null when `report` is null.
void write_check_figures(const CheckReport* report, JsonWriter& json);

}  // namespace vandrel

#endif  // VANDREL_REPORT_CHECK_REPORT_H_
