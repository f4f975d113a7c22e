// The batch's options, as the command line gave them; the choice of
// target is checked once all are read.
#include "cli/batch/batch_options.h"

#include <utility>

#include "cli/parallel_jobs.h"
#include "words/work_words.h"

namespace vandrel {
namespace {

// What the options named so far are; checked together at the end.
struct Seen {
  bool output_dir = false;
  bool in_place = false;
  bool backup = false;
  bool no_backup = false;
  bool jobs = false;
};

// The problem with the target options, or "". `work` says what the run
// does to each module.
std::string target_problem(const Seen& seen, const WorkWords& work) {
  // The first two checks leave exactly one of --output-dir and --in-place set, and the later ones
  // build on that. Each check returns the first problem found, so a command line with several
  // faults is told of one.
  if (seen.output_dir && seen.in_place) return "--output-dir and --in-place cannot be combined";
  if (!seen.output_dir && !seen.in_place) return "--batch needs --output-dir DIR or --in-place";
  if (seen.output_dir && (seen.backup || seen.no_backup)) {
    return "--backup and --no-backup go with --in-place";
  }
  if (seen.in_place && seen.backup && seen.no_backup) {
    return "--backup and --no-backup cannot be combined";
  }
  // Overwriting modules without a copy has to be asked for in words: --in-place alone is refused,
  // not taken as either choice.
  if (seen.in_place && !seen.backup && !seen.no_backup) {
    return "--in-place needs --backup DIR, or --no-backup to " + std::string(work.verb) +
           " without a copy";
  }
  return "";
}

}  // namespace

// The loop stops at the first bad option and gathers the rest into `batch` and `seen`. Rules that
// span several options wait until it ends, so the order of options on the command line doesn't
// matter.
std::optional<BatchOptions> parse_batch_options(std::span<const std::string> operands,
                                                std::span<const GivenOption> options,
                                                std::optional<RepairRequest> repair,
                                                std::string* problem) {
  BatchOptions batch;
  batch.repair = std::move(repair);
  Seen seen;
  bool report = false;
  bool dry_run = false;
  bool again = false;
  bool all_files = false;
  bool list_beside = false;
  for (const GivenOption& option : options) {
    const std::string& name = option.name;
    // Marks `flag`; false when the option was given before.
    const auto once = [&](bool* flag) {
      // The message is set before the exchange, which returns the old flag and sets it: the first
      // use yields true, a second one false.
      if (*flag) *problem = name + " is given twice";
      return !std::exchange(*flag, true);
    };
    bool known = true;
    if (name == "--output-dir") {
      known = once(&seen.output_dir);
      // --backup writes the same field. Giving both can't mix up the folders, because
      // target_problem refuses that pair below.
      batch.directory = option.value;
    } else if (name == "--in-place") {
      known = once(&seen.in_place);
    } else if (name == "--backup") {
      known = once(&seen.backup);
      batch.directory = option.value;
    } else if (name == "--no-backup") {
      known = once(&seen.no_backup);
    } else if (name == "--jobs") {
      known = once(&seen.jobs);
      // The number is read only on first use, so that "given twice" is not replaced by a message
      // about the number.
      if (known) {
        const std::optional<unsigned> jobs = jobs_number(option.value);
        if (!jobs) *problem = jobs_problem();
        known = jobs.has_value();
        batch.jobs = jobs.value_or(0);
      }
    } else if (name == "--report") {
      known = once(&report);
      batch.report = option.value;
    } else if (name == "--dry-run") {
      known = once(&dry_run);
    } else if (name == "--again") {
      known = once(&again);
    } else if (name == "--all-files") {
      known = once(&all_files);
    } else if (name == "--list-beside") {
      known = once(&list_beside);
    } else if (name == "--restore") {
      // The optional itself serves as the flag here, so even an empty value counts as given and is
      // caught after the loop.
      known = !batch.restore.has_value();
      if (!known) *problem = name + " is given twice";
      batch.restore = option.value;
    } else {
      *problem = "unknown option '" + name + "'";
      known = false;
    }
    if (!known) return std::nullopt;
  }
  batch.dry_run = dry_run;
  batch.again = again;
  batch.all_files = all_files;
  batch.list_beside = list_beside;
  if (batch.restore) {
    // One option in all means that it is --restore itself.
    if (!operands.empty() || options.size() != 1) {
      *problem = "--restore takes its backup folder alone: vandrel --batch --restore BACKUP_DIR";
      return std::nullopt;
    }
    if (batch.restore->empty()) {
      *problem = "--restore needs a folder";
      return std::nullopt;
    }
    // `target` keeps its default and `directory` stays empty here, so a caller must test `restore`
    // before it reads either.
    return batch;
  }
  if (operands.empty() && !batch.repair) {
    *problem = "--batch needs the orders list (ORDERS)";
    return std::nullopt;
  }
  // On success this also sets *problem to the empty string.
  if (*problem = target_problem(seen, work_words(batch.repair.has_value())); !problem->empty()) {
    return std::nullopt;
  }
  // plan_batch reads an empty folder as "no folder" and would then use the bare journal name as
  // its path, so an empty value must stop here.
  if (seen.output_dir || seen.backup) {
    if (batch.directory.empty()) {
      *problem = (seen.output_dir ? "--output-dir" : "--backup") + std::string(" needs a folder");
      return std::nullopt;
    }
  }
  // target_problem has passed, so a backup here implies --in-place, and the last case is
  // --in-place with --no-backup.
  batch.target = seen.output_dir ? BatchOptions::Target::OutputDir
                 : seen.backup   ? BatchOptions::Target::InPlaceBackup
                                 : BatchOptions::Target::InPlace;
  // For a conversion, the operands "orders.ini", "a", "b" give the list "orders.ini" and the paths
  // "a" and "b"; for a repair all three are paths. Reading operands[0] is valid because an empty
  // list was refused above unless this is a repair.
  const std::size_t paths_from = batch.repair ? 0 : 1;
  if (!batch.repair) batch.orders = operands[0];
  batch.paths.assign(operands.begin() + paths_from, operands.end());
  if (batch.paths.empty()) {
    *problem = std::string(batch.repair ? "--batch --repair" : "--batch") +
               " needs at least one PATH (a module or a folder)";
    return std::nullopt;
  }
  return batch;
}

// The kinds are written in the order of kEveryRepairKind, not in that of the command line, so the
// same request gives the same text. Changing this wording changes the key that earlier runs were
// recorded under.
std::string repair_key_text(const RepairRequest& repair) {
  std::string text = "vandrel --batch --repair";
  for (const RepairKind kind : kEveryRepairKind) {
    if (repair.only.has(kind)) text += " --only " + std::string(repair_kind_name(kind));
    if (repair.also.has(kind)) text += " --also " + std::string(repair_kind_name(kind));
  }
  return text;
}

}  // namespace vandrel
