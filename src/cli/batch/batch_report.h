// The report of a batch (--report FILE): JSON Lines, one object per module
// in the modules' order, with the figures that --check gives, those of a
// module done before kept from the report of the run that converted it;
// for a batch repair, with each module's receipt.
#ifndef VANDREL_CLI_BATCH_BATCH_REPORT_H_
#define VANDREL_CLI_BATCH_BATCH_REPORT_H_

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "cli/batch/batch_module.h"
#include "cli/batch/batch_plan.h"

namespace vandrel {

// What an earlier report held of the modules it had figures for: by the
// line's start, '{"path":' and the path as written, the members of its
// figures and of its run, as written.
class EarlierReport {
 public:
  // Takes the lines of `text`, an earlier report, that hold the figures of
  // a conversion.
  explicit EarlierReport(std::string_view text);
  EarlierReport() = default;

  struct Figures {
    std::string members;  // "rate_conversion":...,"bytes_changed":N
    std::string run;      // the value of "run", as written
  };
  // The figures kept for the line that starts with `start`; nullptr when
  // there are none.
  const Figures* find(const std::string& start) const;

 private:
  std::map<std::string, Figures> figures_;
};

// REQUIRES: one result per module
// Each line holds path, output, result ("converted", "unchanged",
// "refused", "done before" or "not started"; in a dry run, `dry_run`,
// "would convert" and "would be unchanged"), status (null when not
// started), reason (null unless refused), warnings (the module's, with the
// list's warnings that only its channel count gets), the figures of
// --check (rate_conversion, retune, remap, cells_changed, bytes_changed),
// and run: when the run that made the figures started (`run_started` for
// this run's, UTC, as 2027-01-02T20:44:19Z). A module done before keeps
// the figures and run of its line in `earlier`; the figures are null, and
// so is run, where no conversion ran. Warnings about the list name it as
// `options` do.
// A batch repair's lines hold path to warnings ("repaired", "would
// repair" and "nothing to repair" among the results), then receipt: the
// receipt that --repair --json prints, null where no repair ran and none
// was journaled.
std::string batch_report(const std::vector<BatchModule>& modules,
                         const std::vector<ModuleResult>& results, const BatchOptions& options,
                         const EarlierReport& earlier, std::string_view run_started);

}  // namespace vandrel

#endif  // VANDREL_CLI_BATCH_BATCH_REPORT_H_
