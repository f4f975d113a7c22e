// How a batch ends: what each module came to, in the modules' order, and
// the counts.
#ifndef VANDREL_CLI_BATCH_BATCH_SUMMARY_H_
#define VANDREL_CLI_BATCH_BATCH_SUMMARY_H_

#include <string>
#include <vector>

#include "cli/batch/batch_module.h"
#include "cli/batch/batch_options.h"
#include "cli/batch/batch_plan.h"
#include "report/console.h"
#include "pipeline/exit_status.h"

namespace vandrel {

// REQUIRES: one result per module
// On the error stream: the list's warnings that only some channel counts
// got, once each; each module's warnings, a repair's lines (see
// print_repair_notes) and each refused module's reason, naming the module;
// a warning when modules came out unchanged, and one when modules were
// found done by the records of runs in place beside `record` (nullptr when
// there is none); and what a stop by `stopped_by` (a signal number, or 0)
// left. On standard output: the counts and the refused modules by status,
// every name escaped as the error stream escapes it (see escaped_text.h).
void print_batch_summary(const BatchOptions& options, const std::vector<BatchModule>& modules,
                         const std::vector<ModuleResult>& results, int stopped_by,
                         const std::string* record, Console& console);

// `reason` as a batch shows it: after the module's path, unless it names
// the module already.
std::string naming_module(const std::string& path, const std::string& reason);

// The status of the first refused module in the modules' order, or Success.
ExitStatus batch_status(const std::vector<ModuleResult>& results);

// The last line of the status's failure message ("Can't create output
// ProTracker file!" for status 6), without its line feeds.
std::string_view failure_headline(ExitStatus status);

}  // namespace vandrel

#endif  // VANDREL_CLI_BATCH_BATCH_SUMMARY_H_
