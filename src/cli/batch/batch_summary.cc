// The summary's lines. Everything is printed once the modules are done, in
// their sorted order, whatever order the jobs finished them in.
#include "cli/batch/batch_summary.h"

#include <algorithm>
#include <map>

#include "cli/os/batch_system.h"
#include "report/escaped_text.h"
#include "report/repair_text.h"
#include "report/run_text.h"
#include "words/counted_words.h"
#include "words/work_words.h"
#include "words/shell_word.h"

namespace vandrel {
namespace {

std::string modules_word(std::size_t count) { return counted(count, "module", "modules"); }

// A name as the summary shows it: escaped as the error stream shows it, so
// that no byte of it reaches a terminal as a control code or breaks a line.
std::string shown_name(std::string_view name) { return escaped_text(name); }

std::string target_text(const BatchOptions& options) {
  // Without a default, a compiler can warn when a Target is added that has no phrase here. InPlace
  // leaves the switch for the return below it.
  switch (options.target) {
    case BatchOptions::Target::OutputDir:
      return "into '" + shown_name(options.directory) + "'";
    case BatchOptions::Target::InPlaceBackup:
      return "in place, originals in '" + shown_name(options.directory) + "'";
    case BatchOptions::Target::InPlace:
      break;
  }
  return "in place, without backups";
}

// The command that shows what the list `orders` does to `module`, as it
// can be run from where the batch was.
std::string check_command(const BatchModule& module, const std::string& orders) {
  // An argument that starts with "--" would read as an option, so "--" goes ahead of both: the
  // path "--a.mod" with the list "x.lst" gives "vandrel --check -- --a.mod x.lst", before any
  // quoting by shell_word.
  const bool options_end = module.found.path.starts_with("--") || orders.starts_with("--");
  return "vandrel --check " + std::string(options_end ? "-- " : "") +
         shell_word(module.found.path) + " " + shell_word(orders);
}

// The list that converted the module: its own, or the run's.
std::string_view list_of(const BatchOptions& options, const ModuleResult& result) {
  // The view points into `options` or `result`, so it must not outlive either of them.
  return result.list_name.empty() ? std::string_view(options.orders) : result.list_name;
}

// The error stream's lines, in the modules' order.
void print_module_lines(const BatchOptions& options, const std::vector<BatchModule>& modules,
                        const std::vector<ModuleResult>& results, Console& console) {
  // Each list's warnings once: the run's, and each module's own list's.
  std::vector<std::pair<std::string_view, Finding>> list_findings_shown;
  // Keyed by list and finding together: ten modules under one list with the same finding give one
  // line, while the same finding under two lists gives two. The linear search needs only equality,
  // no ordering of findings.
  for (const ModuleResult& result : results) {
    const std::string_view list = list_of(options, result);
    for (const Finding& finding : result.list_findings) {
      const std::pair<std::string_view, Finding> shown{list, finding};
      if (std::find(list_findings_shown.begin(), list_findings_shown.end(), shown) !=
          list_findings_shown.end()) {
        continue;
      }
      list_findings_shown.push_back(shown);
      console.warning(finding_text(finding, {{}, list}));
    }
  }
  // `modules` and `results` run in parallel, so index i means the same module in both.
  for (std::size_t i = 0; i < results.size(); ++i) {
    const std::string& path = modules[i].found.path;
    for (const Finding& finding : results[i].findings) {
      console.warning(path + ": " + finding_text(finding, {{}, list_of(options, results[i])}));
    }
    if (results[i].repairs) print_repair_notes(*results[i].repairs, console, path);
    if (results[i].fate == ModuleFate::Refused) {
      console.error(naming_module(path, results[i].outcome.reason));
    }
  }
}

}  // namespace

// For the path "a.mod", the reasons "a.mod: too short" and "cannot read 'a.mod'" stay as they are,
// while "too short" becomes "a.mod: too short".
std::string naming_module(const std::string& path, const std::string& reason) {
  if (reason.starts_with(path + ": ") || reason.find("'" + path + "'") != std::string::npos) {
    return reason;
  }
  return path + ": " + reason;
}

// The results stand in the modules' order, so the status does not depend on which job failed
// first: converted, refused with 6, refused with 3 gives 6.
ExitStatus batch_status(const std::vector<ModuleResult>& results) {
  for (const ModuleResult& result : results) {
    if (result.fate == ModuleFate::Refused) return result.outcome.status;
  }
  return ExitStatus::Success;
}

std::string_view failure_headline(ExitStatus status) {
  // The trailing line feeds go first, or the last line would come out empty: "A\nB\n" is cut to
  // "A\nB", then to "B". A message of one line has no line feed left and is returned whole.
  std::string_view message = failure_message(status);
  while (message.ends_with('\n')) message.remove_suffix(1);
  const std::size_t line_feed = message.find_last_of('\n');
  return line_feed == std::string_view::npos ? message : message.substr(line_feed + 1);
}

void print_batch_summary(const BatchOptions& options, const std::vector<BatchModule>& modules,
                         const std::vector<ModuleResult>& results, int stopped_by,
                         const std::string* record, Console& console) {
  // The error stream gets its lines first, then the warnings about the run as a whole; the counts
  // for standard output are gathered in `text` and printed last.
  print_module_lines(options, modules, results, console);
  // Looking up a fate that no module had adds it with 0, so the lines below can ask for any fate.
  std::map<ModuleFate, std::size_t> counts;
  std::size_t clamped = 0;
  std::size_t warned = 0;
  // By status: the refused modules' paths.
  std::map<int, std::vector<const std::string*>> refused;
  for (std::size_t i = 0; i < results.size(); ++i) {
    const ModuleResult& result = results[i];
    ++counts[result.fate];
    clamped += result.clamped ? 1 : 0;
    // Counts modules, not warnings: three findings add 1. A list's finding counts for each module
    // that carries it, though it was printed once.
    warned += result.findings.empty() && result.list_findings.empty() ? 0 : 1;
    if (result.fate == ModuleFate::Refused) {
      // The map's order lists the statuses ascending, and each status keeps its paths in the
      // modules' order. The pointers refer to `modules`, which outlives the map.
      refused[static_cast<int>(result.outcome.status)].push_back(&modules[i].found.path);
    }
  }
  // A repair that changes nothing found nothing to change.
  if (const std::size_t unchanged = counts[ModuleFate::Unchanged];
      unchanged != 0 && !options.repair) {
    // The count is not zero, so the search finds a result and its distance from the start is a
    // valid index into `modules`.
    const auto first = std::find_if(results.begin(), results.end(), [](const ModuleResult& r) {
      return r.fate == ModuleFate::Unchanged;
    });
    // One module reads "is", "it"; several read "are", "them", and the command is then said to be
    // about the first.
    console.warning(
        modules_word(unchanged) + (unchanged == 1 ? " is" : " are") +
        " unchanged: the conversion changed no byte, so the list may do nothing to " +
        (unchanged == 1 ? "it" : "them") + " (" +
        check_command(modules[static_cast<std::size_t>(first - results.begin())], options.orders) +
        " shows what it does" + (unchanged == 1 ? "" : " to the first") + ")");
  }
  const std::size_t recorded = static_cast<std::size_t>(std::count_if(
      results.begin(), results.end(), [](const ModuleResult& r) { return r.recorded_before; }));
  // `record` is dereferenced for its folder, so without one the warning is left out whatever the
  // count.
  if (recorded != 0 && record != nullptr) {
    console.warning(finding_text(
        finding_about(Subject::kModule, ConvertedInPlaceBefore{recorded, folder_of(*record),
                                                               options.repair.has_value()}),
        {}));
  }
  const std::size_t not_started = counts[ModuleFate::NotStarted];
  if (stopped_by != 0) {
    console.error("stopped by " + signal_name(stopped_by) + " with " + modules_word(not_started) +
                  " not started; the same command again takes the run up");
  }
  // A repair is named by its option, as it has no list to show.
  const std::string by = options.repair ? "--repair" : "'" + shown_name(options.orders) + "'";
  std::string text = (options.dry_run ? "Dry run, nothing written: " : "Batch: ") +
                     modules_word(modules.size()) + " by " + by + ", " + target_text(options) +
                     "\n";
  const auto line = [&](const std::string& label, std::size_t count) {
    text += " - " + label + ": " + std::to_string(count) + "\n";
  };
  // The same lines serve conversions and repairs; the words differ by kind of run, and a dry run
  // takes the verb ("to ...") because nothing has been done.
  const WorkWords& work = work_words(options.repair.has_value());
  line(options.dry_run ? "to " + std::string(work.verb) : std::string(work.done),
       counts[ModuleFate::Converted]);
  line("unchanged", counts[ModuleFate::Unchanged]);
  if (!options.repair) line("with clamped notes", clamped);
  line("with warnings", warned);
  line("refused", counts[ModuleFate::Refused]);
  line("done before", counts[ModuleFate::DoneBefore]);
  // Shown only after a stop, with the number the error stream gave above.
  if (stopped_by != 0) line("not started", not_started);
  if (!refused.empty()) text += "Refused, by status:\n";
  for (const auto& [status, paths] : refused) {
    // Two modules refused with status 6 give " - 6 (Can't create output ProTracker file!): 2",
    // then their two paths, one on each line.
    text += " - " + std::to_string(status) + " (" +
            std::string(failure_headline(static_cast<ExitStatus>(status))) +
            "): " + std::to_string(paths.size()) + "\n";
    for (const std::string* path : paths) text += "   " + shown_name(*path) + "\n";
  }
  console.print(text);
}

}  // namespace vandrel
