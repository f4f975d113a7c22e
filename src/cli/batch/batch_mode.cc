// The batch's run: the checks before anything is touched, the jobs (threads
// taking the next module in sorted order), the progress line, the summary
// and the report; for a batch repair, the same with the repair's kinds in
// the place of the list.
#include "cli/batch/batch_mode.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <new>
#include <system_error>
#include <vector>

#include "cli/batch/batch_journal.h"
#include "cli/batch/batch_list.h"
#include "cli/batch/batch_module.h"
#include "cli/batch/batch_options.h"
#include "cli/batch/batch_plan.h"
#include "cli/batch/batch_report.h"
#include "cli/batch/batch_restore.h"
#include "cli/batch/batch_summary.h"
#include "cli/batch/conversion_record.h"
#include "cli/batch/module_locks.h"
#include "cli/batch/own_lists.h"
#include "cli/batch/replacement_group.h"
#include "cli/convert_mode.h"
#include "cli/os/batch_system.h"
#include "cli/os/failure_reason.h"
#include "cli/os/safe_write.h"
#include "cli/os/safe_write_target.h"
#include "cli/os/walk_system.h"
#include "cli/parallel_jobs.h"
#include "report/run_text.h"
#include "words/work_words.h"

namespace vandrel {
namespace {

using Clock = std::chrono::steady_clock;

// The one line on a terminal's error stream that tells how far the run is.
class Progress {
 public:
  Progress(DescriptorConsole& console, bool shown, std::size_t total)
      : console_(console), shown_(shown), total_(total), start_(Clock::now()) {
    draw();
  }

  // Counts a finished module; redraws at most ten times a second.
  void finished(const ModuleResult& result) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++done_;
    if (result.fate == ModuleFate::DoneBefore) ++done_before_;
    if (result.fate == ModuleFate::Refused) ++refused_;
    if (Clock::now() - drawn_ >= std::chrono::milliseconds(100)) draw();
  }

  // Shows the last figures, then clears the line for the summary.
  void end() {
    if (!shown_) return;
    draw();
    console_.redraw_line("");
  }

 private:
  void draw() {
    drawn_ = Clock::now();
    if (!shown_) return;
    const double seconds = std::chrono::duration<double>(drawn_ - start_).count();
    const std::size_t converted = done_ - done_before_;
    std::string line =
        "vandrel: " + std::to_string(done_) + "/" + std::to_string(total_) + " modules";
    if (converted != 0 && seconds > 0) {
      const double rate = static_cast<double>(converted) / seconds;
      const auto left = static_cast<long long>(static_cast<double>(total_ - done_) / rate);
      line += ", " + std::to_string(static_cast<long long>(rate)) + " per second, " +
              std::to_string(left / 60) + ":" + (left % 60 < 10 ? "0" : "") +
              std::to_string(left % 60) + " left";
    }
    line += ", " + std::to_string(refused_) + " refused";
    console_.redraw_line(line);
  }

  DescriptorConsole& console_;
  const bool shown_;
  const std::size_t total_;
  const Clock::time_point start_;
  std::mutex mutex_;
  Clock::time_point drawn_;
  std::size_t done_ = 0;
  std::size_t done_before_ = 0;
  std::size_t refused_ = 0;
};

// Ends a run before any module: in a batch, standard output holds the
// summary alone, so only the reason and its hint are shown.
ExitStatus refuse(const Outcome& outcome, Console& console) {
  console.error(outcome.reason);
  if (!outcome.hint.empty()) console.hint(outcome.hint);
  return outcome.status;
}

// Every PATH is there before anything is touched: a missing one ends the
// run with SourceOpenFailed, and one that is an option's name (given after
// "--") says so.
Outcome check_paths(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    if (path_exists(path)) continue;
    const std::error_code error = std::make_error_code(std::errc::no_such_file_or_directory);
    std::string reason = "cannot open " + in_quotes(path) + ": " + error.message();
    if (path.starts_with("--")) {
      reason += "; " + in_quotes(path) + " is taken as a PATH after '--': options go before it";
    }
    return Outcome::failure(ExitStatus::SourceOpenFailed, std::move(reason));
  }
  return Outcome::success();
}

// The report's path can be written: known before the run, not after it.
Outcome check_report_path(const std::string& path) { return try_open_output_target(path); }

// One job per processor; in place, where a job waits for the disk while
// its group is flushed, four, so that others convert meanwhile.
unsigned default_jobs(const BatchOptions& options) {
  const bool flushing = options.target != BatchOptions::Target::OutputDir && !options.dry_run;
  return std::min(kMaxJobs, (flushing ? 4 : 1) * usable_processors());
}

// Runs `step`; what an exception it threw says, or "" when none did.
// Nothing may escape a thread: what would end a single run with status 3
// refuses the modules of the step with it.
template <typename Step>
std::string failure_of(const Step& step) {
  try {
    step();
  } catch (const std::bad_alloc&) {
    return "out of memory";
  } catch (const std::exception& unexpected) {
    return unexpected.what();
  }
  return "";
}

// Converts each module not yet started until none is left or a signal
// came; safe in several threads at once. In place, each thread writes its
// modules in groups of `limits` (replacement_group.h), and finishes the
// one it started when it stops.
void convert_modules(const std::vector<BatchModule>& modules, const BatchRun& run,
                     GroupLimits limits, Progress& progress, std::atomic<std::size_t>& next,
                     std::vector<ModuleResult>& results) {
  ReplacementGroup group(run.journal, limits);
  BatchRun job = run;
  if (run.options.target != BatchOptions::Target::OutputDir && !run.options.dry_run) {
    job.group = &group;
  }
  const ReplacementGroup::Done finished = [&](std::size_t i, ModuleResult result) {
    results[i] = std::move(result);
    progress.finished(results[i]);
  };
  const auto refused = [](const std::string& failure) {
    ModuleResult result;
    result.fate = ModuleFate::Refused;
    result.outcome = Outcome::failure(ExitStatus::SystemError, failure);
    return result;
  };
  const auto finish_group = [&] {
    if (const std::string failure = failure_of([&] { group.finish(finished); }); !failure.empty()) {
      group.abandon(Outcome::failure(ExitStatus::SystemError, failure), finished);
    }
  };
  while (recorded_interrupt() == 0) {
    const std::size_t i = next.fetch_add(1);
    if (i >= modules.size()) break;
    std::optional<ModuleResult> result;
    if (const std::string failure =
            failure_of([&] { result = convert_module(modules[i], job, i); });
        !failure.empty()) {
      result = refused(failure);
    }
    if (result) finished(i, std::move(*result));
    if (group.full()) finish_group();
  }
  finish_group();
}

// Takes the locks of the modules' folders; in place, then opens the record
// of what runs in place with this list (or repair, whose key text hashes
// to `list_hash` then) wrote, both in the state folder, which *state then
// names.
// Without a state folder, a run with backups goes on with a warning; one
// without backups is refused, as nothing else would keep it from
// converting a module twice.
Outcome keep_record(const BatchOptions& options, const BatchPlan& plan, std::uint64_t list_hash,
                    Console& console, std::vector<StateLock>* locks,
                    std::optional<ConversionRecord>* record, std::string* state) {
  const bool repair = options.repair.has_value();
  std::string folder;
  if (options.target == BatchOptions::Target::OutputDir) {
    // Read, not replaced: locked where the state folder allows, so that no
    // run in place replaces them meanwhile.
    if (options.dry_run || !state_folder(true, &folder).ok()) return Outcome::success();
    return lock_module_folders(plan.modules, folder, console, locks);
  }
  Outcome kept = state_folder(!options.dry_run, &folder);
  if (kept.ok() && !options.dry_run) {
    kept = lock_module_folders(plan.modules, folder, console, locks);
  }
  if (kept.ok()) kept = ConversionRecord::open(folder, list_hash, options.dry_run, record);
  if (kept.ok()) *state = folder;
  if (kept.ok() || options.dry_run) return Outcome::success();
  if (options.target == BatchOptions::Target::InPlace) {
    kept.reason += "; --no-backup needs the record of what runs in place wrote, so that no run " +
                   std::string(work_words(repair).verb) + "s a module twice: set " +
                   std::string(state_folder_variable()) +
                   " to a folder that can be written, or keep the originals with --backup DIR";
    return kept;
  }
  console.warning(
      finding_text(finding_about(Subject::kModule, NoConversionRecord{kept.reason, repair}), {}));
  return Outcome::success();
}

// The text of the file at `path`; empty when it cannot be read.
std::string read_whole(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// The time now, UTC, as 2027-01-02T20:44:19Z.
std::string utc_now() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  char text[32] = {};
  if (const std::tm* utc = std::gmtime(&now)) {
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", utc);
  }
  return text;
}

// Writes the report through the same safe replacement as the modules.
Outcome write_report(const std::string& path, const std::string& text) {
  return write_output(path, std::as_bytes(std::span(text)), false);
}

}  // namespace

ExitStatus run_batch_mode(const CommandLine& line, DescriptorConsole& console) {
  if (Outcome available = batch_available(); !available.ok()) {
    return refuse_command_line(available.reason, line.mode, console);
  }
  std::string problem;
  std::optional<RepairRequest> repair;
  if (line.mode == CommandLine::Mode::BatchRepair) {
    repair.emplace();
    if (!add_repair_kinds(line.only, false, &repair->only, &problem) ||
        !add_repair_kinds(line.also, true, &repair->also, &problem)) {
      return refuse_usage(problem, line.mode, console);
    }
  }
  std::optional<BatchOptions> options =
      parse_batch_options(line.operands, line.mode_options, std::move(repair), &problem);
  if (!options) return refuse_usage(problem, line.mode, console);
  options->quiet = line.quiet;
  console.set_quiet(options->quiet);
  if (options->restore) return run_restore(*options->restore, console);
  if (Outcome there = check_paths(options->paths); !there.ok()) return refuse(there, console);

  std::optional<BatchList> list;
  if (!options->repair) {
    if (Outcome read =
            BatchList::read(options->orders, BatchList::Lookup::AsOrders, console, &list);
        !read.ok()) {
      return refuse(read, console);
    }
  }
  BatchPlan plan;
  if (Outcome planned = plan_batch(*options, &plan); !planned.ok()) return refuse(planned, console);
  if (options->report) {
    if (Outcome checked = check_report_path(*options->report); !checked.ok()) {
      return refuse(checked, console);
    }
  }
  const std::string run_started = utc_now();
  const EarlierReport earlier_report(options->report ? read_whole(*options->report) : "");
  record_interrupts();
  if (!options->dry_run && !options->directory.empty()) {
    if (Outcome made = make_folders(options->directory); !made.ok()) return refuse(made, console);
  }
  const std::uint64_t list_hash = options->repair ? content_hash(repair_key_text(*options->repair))
                                                  : content_hash(list->text());
  std::vector<StateLock> locks;
  std::optional<ConversionRecord> record;
  std::string state;
  if (Outcome kept = keep_record(*options, plan, list_hash, console, &locks, &record, &state);
      !kept.ok()) {
    return refuse(kept, console);
  }
  std::map<std::string, OwnList> own_lists;
  if (Outcome read = read_own_lists(plan.modules, state, options->dry_run, console, &own_lists);
      !read.ok()) {
    return refuse(read, console);
  }
  std::optional<BatchJournal> journal;
  if (Outcome opened = BatchJournal::open(plan.journal,
                                          {options->dry_run, options->again, options->target,
                                           list_hash, false, options->repair.has_value()},
                                          &journal);
      !opened.ok()) {
    return refuse(opened, console);
  }

  const BatchRun run{*options,
                     list ? &*list : nullptr,
                     *journal,
                     record ? &*record : nullptr,
                     options->report.has_value(),
                     &own_lists};
  std::vector<ModuleResult> results(plan.modules.size());
  Progress progress(console, !options->quiet && console.error_stream_is_terminal(),
                    plan.modules.size());
  std::atomic<std::size_t> next{0};
  const unsigned jobs = static_cast<unsigned>(
      std::min<std::size_t>(options->jobs != 0 ? options->jobs : default_jobs(*options),
                            std::max<std::size_t>(plan.modules.size(), 1)));
  const GroupLimits limits = group_limits(jobs, open_files_allowed());
  run_jobs(jobs, [&] { convert_modules(plan.modules, run, limits, progress, next, results); });
  progress.end();

  const int stopped_by = recorded_interrupt();
  print_batch_summary(*options, plan.modules, results, stopped_by,
                      record ? &record->path() : nullptr, console);
  ExitStatus status = batch_status(results);
  if (options->report) {
    if (Outcome written = write_report(
            *options->report,
            batch_report(plan.modules, results, *options, earlier_report, run_started));
        !written.ok()) {
      console.error(written.reason);
      if (status == ExitStatus::Success) status = written.status;
    }
  }
  if (stopped_by != 0) end_by_signal(stopped_by);
  return status;
}

}  // namespace vandrel
