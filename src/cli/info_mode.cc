// The --info run: each file loaded as a conversion loads it, described, and
// released before the next one is read; a folder's modules in sorted order.
#include "cli/info_mode.h"

#include <utility>

#include "cli/os/module_walk.h"
#include "cli/os/source_file.h"
#include "report/info_report.h"

namespace vandrel {
namespace {

// Loads and describes one file. As in a conversion, a refused module's
// reason names the file.
InfoEntry describe_file(const std::string& path) {
  InfoEntry entry;
  entry.path = path;
  std::optional<ModuleImage> image;
  if (Outcome loaded = load_source_image(path, &image); !loaded.ok()) {
    entry.outcome = std::move(loaded);
  } else {
    describe_entry(*image, path, &entry);
  }
  return entry;
}

// A module worth an archivist's look: one with health problems, or a file
// that could not be described at all.
bool has_problems(const InfoEntry& entry) {
  return !entry.outcome.ok() || !entry.info.health.empty();
}

}  // namespace

ExitStatus run_info_mode(std::span<const std::string> paths, InfoOptions options,
                         Console& console) {
  ExitStatus first_failure = ExitStatus::Success;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    for (const FoundFile& file : files_of(paths[i], i, FileChoice::ModuleNames)) {
      InfoEntry entry;
      if (file.problem.ok()) {
        entry = describe_file(file.path);
      } else {
        entry.path = file.path;
        entry.outcome = file.problem;
      }
      if (options.health_only && !has_problems(entry)) continue;
      if (options.json) {
        JsonWriter writer;
        write_info_json(entry, writer);
        console.print(writer.text() + "\n");
      } else {
        console.print(info_text(entry));
      }
      if (!entry.outcome.ok()) {
        console.error(entry.outcome.reason);
        if (first_failure == ExitStatus::Success) first_failure = entry.outcome.status;
      }
    }
  }
  return first_failure;
}

}  // namespace vandrel
