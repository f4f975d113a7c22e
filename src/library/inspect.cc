// vandrel::inspect: the --info description of bytes in memory.
#include "library/no_memory.h"
#include "library/status.h"
#include "report/info_report.h"

namespace vandrel {
namespace {

// Copies the borrowed bytes into a module image, has the image described into an entry, and
// returns that entry as JSON beside its status and reason. A failed copy is recorded in the entry
// as well, so the JSON is written on both paths. The public call adds the turning of allocation
// exceptions into a kNoMemory result.
Inspection inspect_or_throw(std::span<const std::uint8_t> module, std::string_view name) {
  InfoEntry entry;
  entry.path = name;
  ModuleImage image;
  if (!ModuleImage::copy_of(module, &image)) {
    entry.outcome =
        Outcome::failure(ExitStatus::SystemError,
                         "no memory for a module of " + std::to_string(module.size()) + " bytes");
  } else {
    describe_entry(image, {}, &entry);
  }
  JsonWriter json;
  write_info_json(entry, json);
  Inspection inspection;
  inspection.status = library_status(entry.outcome.status);
  inspection.reason = entry.outcome.reason;
  inspection.json = json.text();
  return inspection;
}

}  // namespace

Inspection inspect(std::span<const std::uint8_t> module, std::string_view name) {
  return or_no_memory<inspect_or_throw>(module, name);
}

}  // namespace vandrel
