// The --info run: the files found as a batch finds them, loaded as a
// conversion loads them and described by several jobs at once, each
// released before its job reads the next; printed in order as they are
// done.
#include "cli/info_mode.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "cli/convert_mode.h"
#include "cli/os/batch_system.h"
#include "cli/os/module_walk.h"
#include "cli/os/source_file.h"
#include "cli/parallel_jobs.h"
#include "report/info_report.h"

namespace vandrel {
namespace {

// Loads and describes one file. As in a conversion, a refused module's
// reason names the file.
InfoEntry describe_file(const FoundFile& file) {
  InfoEntry entry;
  entry.path = file.path;
  if (!file.problem.ok()) {
    entry.outcome = file.problem;
    return entry;
  }
  std::optional<ModuleImage> image;
  if (Outcome loaded = load_source_image(file.path, &image); !loaded.ok()) {
    entry.outcome = std::move(loaded);
  } else {
    describe_entry(*image, file.path, &entry);
  }
  return entry;
}

// describe_file, where no memory is left a refusal with SystemError: a job
// in a thread must not end the process.
InfoEntry described(const FoundFile& file) {
  try {
    return describe_file(file);
  } catch (const std::bad_alloc&) {
    InfoEntry entry;
    entry.path = file.path;
    entry.outcome = Outcome::failure(ExitStatus::SystemError, "out of memory");
    return entry;
  }
}

// A module worth an archivist's look: one with health problems, or a file
// that could not be described at all.
bool has_problems(const InfoEntry& entry) {
  return !entry.outcome.ok() || !entry.info.health.empty();
}

// What one entry comes to, made by its job: its text, its reason for the
// error stream, and its status.
struct Shown {
  std::string text;    // empty when it is left out
  std::string reason;  // empty when it was described
  ExitStatus status = ExitStatus::Success;
};

Shown shown(const InfoEntry& entry, InfoOptions options) {
  Shown shown{"", entry.outcome.reason, entry.outcome.status};
  if (options.health_only && !has_problems(entry)) return shown;
  if (options.json) {
    JsonWriter writer;
    options.health_only ? write_health_json(entry, writer) : write_info_json(entry, writer);
    shown.text = writer.text() + "\n";
  } else {
    shown.text = options.health_only ? health_text(entry) : info_text(entry);
  }
  return shown;
}

// Prints the entries in their order as the jobs finish them.
class InOrder {
 public:
  InOrder(std::size_t count, Console& console) : entries_(count), console_(console) {}

  // Takes entry `i`, and prints every entry from the next one due that is
  // done. May be called from several threads at once.
  void done(std::size_t i, Shown entry) {
    const std::lock_guard<std::mutex> lock(mutex_);
    entries_[i] = std::move(entry);
    for (; printed_ < entries_.size() && entries_[printed_]; ++printed_) {
      const Shown& due = *entries_[printed_];
      if (due.status != ExitStatus::Success && first_failure_ == ExitStatus::Success) {
        first_failure_ = due.status;
      }
      if (!due.text.empty()) {
        console_.print(due.text);
        if (!due.reason.empty()) console_.error(due.reason);
      }
      entries_[printed_].reset();
    }
  }

  ExitStatus first_failure() const { return first_failure_; }

 private:
  std::mutex mutex_;
  std::vector<std::optional<Shown>> entries_;
  std::size_t printed_ = 0;
  Console& console_;
  ExitStatus first_failure_ = ExitStatus::Success;
};

}  // namespace

ExitStatus run_info_mode(std::span<const std::string> paths, std::span<const GivenOption> given,
                         InfoOptions options, Console& console) {
  FileChoice choice = FileChoice::ModuleNames;
  unsigned jobs = usable_processors();
  for (const GivenOption& option : given) {
    if (option.name == "--all-files") choice = FileChoice::EveryFile;
    if (option.name != "--jobs") continue;
    const std::optional<unsigned> number = jobs_number(option.value);
    if (!number) return refuse_command_line(jobs_problem(), CommandLine::Mode::Info, console);
    jobs = *number;
  }
  std::vector<FoundFile> files;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    for (FoundFile& file : files_of(paths[i], i, choice)) files.push_back(std::move(file));
  }
  InOrder printer(files.size(), console);
  std::atomic<std::size_t> next{0};
  run_jobs(
      static_cast<unsigned>(std::min<std::size_t>(jobs, std::max<std::size_t>(files.size(), 1))),
      [&] {
        for (std::size_t i; (i = next.fetch_add(1)) < files.size();) {
          printer.done(i, shown(described(files[i]), options));
        }
      });
  return printer.first_failure();
}

}  // namespace vandrel
