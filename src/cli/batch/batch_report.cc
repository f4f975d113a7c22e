// The report's objects, written with the reports' JSON writer, and the
// figures an earlier report held, read back from the lines it wrote.
#include "cli/batch/batch_report.h"

#include "cli/batch/batch_summary.h"
#include "cli/batch/record_text.h"
#include "json/json_writer.h"
#include "report/run_text.h"

namespace vandrel {
namespace {

// What became of the module, or in a dry run what would; a repair's words
// for a batch repair.
const char* result_word(const ModuleResult& result, bool repair, bool dry_run) {
  switch (result.fate) {
    case ModuleFate::Converted:
      if (repair) return dry_run ? "would repair" : "repaired";
      return dry_run ? "would convert" : "converted";
    case ModuleFate::Unchanged:
      // An empty list of notes means that the repair looked and found nothing; without a list the
      // word is "unchanged". This comes before the dry-run choice, so both kinds of run say the
      // same.
      if (repair && result.repairs && result.repairs->empty()) return "nothing to repair";
      return dry_run ? "would be unchanged" : "unchanged";
    case ModuleFate::Refused:
      return "refused";
    case ModuleFate::DoneBefore:
      return "done before";
    case ModuleFate::NotStarted:
      break;
  }
  return "not started";
}

// The line's start, which names its module: '{"path":' and the path.
std::string line_start(const BatchModule& module) {
  // The writer makes a whole object, {"path":"a.mod"}, and the closing brace is dropped. Using the
  // same writer as the report lines gives the same escaping, so the result can equal a key that
  // EarlierReport cut from a line.
  JsonWriter json;
  json.begin_object().key("path").file_name(module.found.path).end_object();
  std::string start = json.text();
  start.pop_back();
  return start;
}

// These must match the keys that the report lines are written with, comma included; otherwise
// EarlierReport skips the lines and the kept figures are lost.
constexpr std::string_view kFiguresStart = ",\"rate_conversion\":";
constexpr std::string_view kRunStart = ",\"run\":";

// The members that every line has, path to warnings.
void write_module_members(const BatchModule& module, const ModuleResult& result,
                          const RunNames& names, const BatchOptions& options, JsonWriter& json) {
  // The path must stay first and the output second: EarlierReport takes everything before the
  // output as the module's key.
  json.key("path").file_name(module.found.path);
  json.key("output");
  module.output.empty() ? json.null() : json.file_name(module.output);
  json.key("result").string(result_word(result, options.repair.has_value(), options.dry_run));
  json.key("status");
  result.fate == ModuleFate::NotStarted ? json.null()
                                        : json.number(static_cast<int>(result.outcome.status));
  json.key("reason");
  result.fate == ModuleFate::Refused
      ? json.string(naming_module(module.found.path, result.outcome.reason))
      : json.null();
  json.key("warnings").begin_array();
  for (const Finding& finding : result.list_findings) json.string(finding_text(finding, names));
  for (const Finding& finding : result.findings) json.string(finding_text(finding, names));
  json.end_array();
}

std::string module_line(const BatchModule& module, const ModuleResult& result,
                        const RunNames& names, const BatchOptions& options,
                        const EarlierReport& earlier, std::string_view run_started) {
  JsonWriter json;
  json.begin_object();
  write_module_members(module, result, names, options, json);
  const bool done_before = result.fate == ModuleFate::DoneBefore;
  // Only a module done before looks at the earlier report; one converted now gets fresh figures
  // even if the old report has a line for it.
  const EarlierReport::Figures* kept = done_before ? earlier.find(line_start(module)) : nullptr;
  if (kept != nullptr) {
    // Both pieces go in as raw JSON, so figures and run are carried from report to report
    // unchanged.
    json.members(kept->members).members("\"run\":" + kept->run);
  } else {
    // A module done before may have been converted again to be told apart:
    // the figures are known, the run that made them not.
    write_check_figures(result.report ? &*result.report : nullptr, json);
    json.key("run");
    // The start time is written only with figures that this run's own conversion made.
    result.report && !done_before ? json.string(run_started) : json.null();
  }
  json.end_object();
  return json.text() + "\n";
}

// A batch repair's line: the module's members, then its receipt.
std::string repair_line(const BatchModule& module, const ModuleResult& result,
                        const RunNames& names, const BatchOptions& options) {
  JsonWriter json;
  json.begin_object();
  write_module_members(module, result, names, options, json);
  if (result.receipt.empty()) {
    json.key("receipt").null();
  } else {
    // The receipt is already JSON, so it is inserted as it stands; written as a string it would be
    // quoted and escaped.
    json.members("\"receipt\":" + result.receipt);
  }
  json.end_object();
  return json.text() + "\n";
}

}  // namespace

// Lines are cut by text search, not parsed. Any line without the expected parts in order is
// skipped silently, a repair's line among them, since it has no figures.
EarlierReport::EarlierReport(std::string_view text) {
  for_each_whole_line(text, [&](std::string_view line) {
    // A quote inside a JSON string is escaped, so a path that contains this text can't match. The
    // run is searched from the end because it is the last member.
    const std::size_t output = line.find(",\"output\":");
    const std::size_t figures = line.find(kFiguresStart);
    const std::size_t run = line.rfind(kRunStart);
    if (!line.starts_with("{\"path\":") || !line.ends_with("}") ||
        output == std::string_view::npos || figures == std::string_view::npos ||
        run == std::string_view::npos || run < figures) {
      return;
    }
    // The start text is 7 characters long. In a line of 100 characters with the run at 70, the
    // value begins at 77 and is 100 - 1 - 70 - 7 = 22 long, a quoted time, which leaves out the
    // closing brace.
    const std::string_view run_value =
        line.substr(run + kRunStart.size(), line.size() - 1 - run - kRunStart.size());
    // Without a run the figures can't be credited to one, so they are not kept.
    if (run_value == "null") return;
    // The figures start one character later to drop the comma. If a path occurs twice, the later
    // line wins.
    figures_[std::string(line.substr(0, output))] = {
        std::string(line.substr(figures + 1, run - figures - 1)), std::string(run_value)};
  });
}

// The pointer leads into the map and is valid only as long as this EarlierReport lives.
const EarlierReport::Figures* EarlierReport::find(const std::string& start) const {
  const auto found = figures_.find(start);
  return found == figures_.end() ? nullptr : &found->second;
}

std::string batch_report(const std::vector<BatchModule>& modules,
                         const std::vector<ModuleResult>& results, const BatchOptions& options,
                         const EarlierReport& earlier, std::string_view run_started) {
  std::string text;
  for (std::size_t i = 0; i < modules.size(); ++i) {
    // The names are views into `results` and `options`, which outlive the loop. A module converted
    // by its own list has its warnings name that list instead of the run's.
    const RunNames line_names{{},
                              results[i].list_name.empty()
                                  ? std::string_view(options.orders)
                                  : std::string_view(results[i].list_name)};
    text += options.repair
                ? repair_line(modules[i], results[i], line_names, options)
                : module_line(modules[i], results[i], line_names, options, earlier, run_started);
  }
  return text;
}

}  // namespace vandrel
