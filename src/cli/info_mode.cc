// The --info run: each file loaded as a conversion loads it, described, and
// released before the next one is read; a folder's modules in sorted order.
#include "cli/info_mode.h"

#include <utility>

#include "cli/os/module_walk.h"
#include "cli/os/source_file.h"
#include "report/info_report.h"

namespace vandrel {
namespace {

// Loads and describes one file. In text the path and size come first, then
// the summary lines as describe_module prints them into `text_console`.
InfoEntry describe_file(const std::string& path, Console& text_console) {
  InfoEntry entry;
  entry.path = path;
  std::optional<ModuleImage> image;
  if (Outcome loaded = load_source_image(path, &image); !loaded.ok()) {
    entry.outcome = std::move(loaded);
  } else {
    text_console.print(" - size: " + std::to_string(image->size()) + " bytes\n");
    describe_entry(*image, path, text_console, &entry);
  }
  return entry;
}

}  // namespace

ExitStatus run_info_mode(std::span<const std::string> paths, bool json, Console& console) {
  ExitStatus first_failure = ExitStatus::Success;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    for (const FoundFile& file : files_of(paths[i], i, FileChoice::ModuleNames)) {
      CapturedConsole unused;  // in JSON, the entry's fields say what the lines would
      Console& text_console = json ? static_cast<Console&>(unused) : console;
      text_console.print(file.path + "\n");
      InfoEntry entry;
      if (file.problem.ok()) {
        entry = describe_file(file.path, text_console);
      } else {
        entry.path = file.path;
        entry.outcome = file.problem;
      }
      if (entry.outcome.ok()) {
        text_console.print(info_text(entry) + "\n");
      } else {
        text_console.print(failure_message(entry.outcome.status));
        console.error(entry.outcome.reason);
        if (first_failure == ExitStatus::Success) first_failure = entry.outcome.status;
      }
      if (json) {
        JsonWriter writer;
        write_info_json(entry, writer);
        console.print(writer.text() + "\n");
      }
    }
  }
  return first_failure;
}

}  // namespace vandrel
