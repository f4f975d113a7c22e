// The words of a conversion run, made from what it recorded: its lines on
// standard output, which scripts parse, and its findings, reasons and hints
// on the error stream.
#ifndef VANDREL_REPORT_RUN_TEXT_H_
#define VANDREL_REPORT_RUN_TEXT_H_

#include <string>
#include <string_view>

#include "findings/finding.h"
#include "pipeline/conversion_run.h"
#include "pipeline/outcome.h"
#include "report/console.h"

namespace vandrel {

// How a run names what it works on: the module as the user named it (empty
// when it has no name, or when the caller names it itself) and the list.
struct RunNames {
  std::string_view module;
  std::string_view orders;
  std::string_view output = {};  // empty when the run names none
};

// The finding as a warning's text (what follows "warning: "): a finding
// about the list begins "LIST:LINE: ", one about where the module lies
// with the module's name, when it has one.
std::string finding_text(const Finding& finding, const RunNames& names);

// Prints the run's lines in the order it reached them: the banner,
// "Source ProTracker file loaded ...", the module's summary, the layout's
// and the list's findings, "Conversion orders loaded ...", each conversion
// step with its findings, and, for a failed run, its failure.
void print_run(const RunReport& report, const RunNames& names, Console& console);

// Prints a failed step's message on standard output and its reason and
// hint on the error stream.
void report_failure(const Outcome& outcome, Console& console);

}  // namespace vandrel

#endif  // VANDREL_REPORT_RUN_TEXT_H_
