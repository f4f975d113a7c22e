// One module as --info describes it, in text for people and as a JSON
// object for scripts and the browser page.
#ifndef VANDREL_REPORT_INFO_REPORT_H_
#define VANDREL_REPORT_INFO_REPORT_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "json/json_writer.h"
#include "pipeline/outcome.h"
#include "module/module_image.h"
#include "analysis/module_info.h"
#include "module/module_layout.h"

namespace vandrel {

struct InfoEntry {
  std::string path;                 // as the user named the file
  std::optional<std::size_t> size;  // known once the file was read
  Outcome outcome;                  // why it could not be described, if so
  ModuleLayout layout;              // set when outcome is ok
  ModuleInfo info;                  // set when outcome is ok
};

// Describes a loaded module as a conversion would (the same refusals
// apply, naming `module_name`; the summary lines are not printed), then
// analyses it. Sets entry->size, entry->outcome and, on success, the layout
// and the info.
void describe_entry(const ModuleImage& image, std::string_view module_name, InfoEntry* entry);

// The entry as --info prints it: the path, then for a described module its
// title, size, summary lines, song, file length, sample table, notes
// without an instrument, warnings and health, and a blank line; for a file
// that could not be described, its size when known and its failure's
// message, with no layout (the reason is for the error stream).
std::string info_text(const InfoEntry& entry);

// The entry as one JSON object: the description, or `error` for a file
// that could not be described.
void write_info_json(const InfoEntry& entry, JsonWriter& json);

// The entry as --info --health-only prints it: the path, then the health
// lines of a described module and a blank line, or as info_text for a file
// that could not be described.
std::string health_text(const InfoEntry& entry);

// The entry as one JSON object of --health-only: path and health, or as
// write_info_json for a file that could not be described.
void write_health_json(const InfoEntry& entry, JsonWriter& json);

}  // namespace vandrel

#endif  // VANDREL_REPORT_INFO_REPORT_H_
