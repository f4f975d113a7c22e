// The report's objects, written with the reports' JSON writer.
#include "cli/batch/batch_report.h"

#include "cli/batch/batch_summary.h"
#include "report/json_writer.h"
#include "report/run_text.h"

namespace vandrel {
namespace {

const char* result_word(ModuleFate fate) {
  switch (fate) {
    case ModuleFate::Converted:
      return "converted";
    case ModuleFate::Unchanged:
      return "unchanged";
    case ModuleFate::Refused:
      return "refused";
    case ModuleFate::DoneBefore:
      return "done before";
    case ModuleFate::NotStarted:
      break;
  }
  return "not started";
}

std::string module_line(const BatchModule& module, const ModuleResult& result,
                        const RunNames& names) {
  JsonWriter json;
  json.begin_object();
  json.key("path").file_name(module.found.path);
  json.key("output");
  module.output.empty() ? json.null() : json.file_name(module.output);
  json.key("result").string(result_word(result.fate));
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
  write_check_figures(result.report ? &*result.report : nullptr, json);
  json.end_object();
  return json.text() + "\n";
}

}  // namespace

std::string batch_report(const std::vector<BatchModule>& modules,
                         const std::vector<ModuleResult>& results, std::string_view orders_name) {
  const RunNames names{{}, orders_name};
  std::string text;
  for (std::size_t i = 0; i < modules.size(); ++i)
    text += module_line(modules[i], results[i], names);
  return text;
}

}  // namespace vandrel
