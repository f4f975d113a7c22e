// The steps of one module. In place, the original is never replaced before
// its backup is on the disk, and a module is never converted (or repaired)
// twice: a rerun tells a module that an earlier run was stopped on by its
// journal record and by what the files hold.
#include "cli/batch/batch_module.h"

#include <algorithm>

#include "cli/batch/replacement_group.h"
#include "cli/os/batch_system.h"
#include "cli/os/failure_reason.h"
#include "cli/os/flush_group.h"
#include "cli/os/module_walk.h"
#include "cli/os/safe_write.h"
#include "cli/os/source_file.h"
#include "report/repair_run.h"
#include "words/work_words.h"

namespace vandrel {
namespace {

using State = JournalRecord::State;

// What one module's run makes in memory: its conversion through the run
// sequence, or for a batch repair its repair, as --repair makes it; the
// run's standard output is not shown in a batch.
struct ModuleConversion {
  ConversionRun run;
  Outcome outcome;
  std::optional<ModuleImage> source;  // a repair's: the module as it was read
  RepairRun repair;

  // REQUIRES: outcome.ok()
  // The module as it was read.
  std::span<const std::uint8_t> original() const {
    return source ? source->all() : run.source->all();
  }
};

void convert_from(const BatchModule& module, const std::string& load_path, const BatchList& list,
                  ModuleConversion* conversion) {
  BatchInputs inputs(module.found.path, load_path, list);
  conversion->outcome = run_conversion(inputs, true, &conversion->run);
}

// REQUIRES: conversion.outcome.ok()
// What the run made of the module, to be written.
std::span<const std::uint8_t> output_bytes(const ModuleConversion& conversion) {
  if (conversion.source) return conversion.repair.result->output;
  return conversion.run.resources.image->all();
}

bool same_bytes(std::span<const std::uint8_t> a, std::span<const std::uint8_t> b) {
  return std::ranges::equal(a, b);
}

// What one module's run comes to, built up step by step.
class Steps {
 public:
  // The result names the module's own list when it is converted by one.
  Steps(const BatchModule& module, const BatchRun& run) : module_(module), run_(run) {
    result_.list_name = module.own_list;
  }

  ModuleResult& result() { return result_; }
  bool dry_run() const { return run_.options.dry_run; }
  const WorkWords& work() const { return work_words(run_.options.repair.has_value()); }
  // A repair that changes no byte, which leaves a module in place as it is.
  bool leaves_untouched() const {
    return run_.options.repair && result_.fate == ModuleFate::Unchanged;
  }

  ModuleResult refused(Outcome outcome) {
    result_.fate = ModuleFate::Refused;
    result_.outcome = std::move(outcome);
    return std::move(result_);
  }

  // A repair done before is told by the receipt that the journal kept,
  // not by this run's lines.
  ModuleResult done_before() {
    result_.fate = ModuleFate::DoneBefore;
    result_.repairs.reset();
    if (run_.options.repair && result_.receipt.empty()) {
      if (const std::string* kept = run_.journal.receipt_of(module_.found.key)) {
        result_.receipt = *kept;
      }
    }
    return std::move(result_);
  }

  template <typename Values>
  void warn(Subject subject, Values values) {
    result_.findings.push_back(finding_about(subject, std::move(values)));
  }

  // Converts (or repairs) the module read from `load_path`; sorts out its
  // warnings and, on success, what it changed. False when the module was
  // refused.
  bool make(const std::string& load_path, ModuleConversion* conversion) {
    if (run_.options.repair) return repair(load_path, conversion);
    convert_from(module_, load_path, *run_.list, conversion);
    for (const Findings* step : conversion->run.report.finding_steps()) {
      for (const Finding& finding : *step) {
        if (finding.subject != Subject::kList) {
          result_.findings.push_back(finding);
        } else if (!run_.list->printed_before(finding)) {
          result_.list_findings.push_back(finding);
        }
      }
    }
    if (!conversion->outcome.ok()) return false;
    const ModuleImage& image = *conversion->run.resources.image;
    result_.fate = same_bytes(conversion->original(), image.all()) ? ModuleFate::Unchanged
                                                                   : ModuleFate::Converted;
    result_.clamped = conversion->run.converted.retune.out_of_limits;
    if (run_.figures) {
      CheckReport report;
      if (make_check_report(conversion->run.source->all(), image, conversion->run.converted,
                            &report)) {
        result_.report = std::move(report);
      }
    }
    return true;
  }

  // Repairs the module read from `load_path` as --repair repairs it alone,
  // and journals its receipt, before anything is written. False when the
  // module was refused.
  bool repair(const std::string& load_path, ModuleConversion* conversion) {
    conversion->outcome = load_source_image(load_path, &conversion->source);
    if (conversion->outcome.ok()) {
      conversion->outcome = run_repair(*conversion->source, module_.found.path,
                                       *run_.options.repair, &conversion->repair);
    }
    const Findings& found = conversion->repair.report.layout_findings;
    result_.findings.insert(result_.findings.end(), found.begin(), found.end());
    if (!conversion->outcome.ok()) return false;
    result_.fate = same_bytes(conversion->original(), output_bytes(*conversion))
                       ? ModuleFate::Unchanged
                       : ModuleFate::Converted;
    result_.repairs = conversion->repair.result->notes;
    result_.receipt = conversion->repair.receipt;
    conversion->outcome = run_.journal.add_receipt(module_.found.key, result_.receipt);
    return conversion->outcome.ok();
  }

  // Writes `bytes` to `path` through the safe replacement, creating the
  // folders on the way; each temporary file is journaled before it is made.
  Outcome write(const std::string& path, std::span<const std::uint8_t> bytes) {
    if (Outcome made = make_folders(path); !made.ok()) return made;
    return write_output(path, std::as_bytes(bytes), false, temporary_notice());
  }

  // In place: writes `bytes` beside `path` into the job's group, to be
  // flushed and renamed with the group, as write() would write it; sets
  // *entry to its entry in the group's files.
  Outcome stage(const std::string& path, std::span<const std::uint8_t> bytes,
                std::optional<std::size_t>* entry) {
    if (Outcome made = make_folders(path); !made.ok()) return made;
    std::size_t staged = 0;
    if (Outcome written = files().stage(path, std::as_bytes(bytes), temporary_notice(), &staged);
        !written.ok()) {
      return written;
    }
    *entry = staged;
    return Outcome::success();
  }

  // In place: the job's group, and its files.
  ReplacementGroup& group() { return *run_.group; }
  FlushGroup& files() { return run_.group->files(); }

  // In place: the module as the group takes it, converted from `source`
  // to content hashing to `hash`, with the result so far.
  Replacement replacement(std::size_t slot, const FileIdentity& source, std::uint64_t hash) {
    Replacement module;
    module.slot = slot;
    module.key = module_.found.key;
    module.path = module_.found.path;
    module.backup = module_.backup;
    module.source = source;
    module.hash = hash;
    module.record = run_.record;
    return module;
  }

  // In place: what the module holds once written is recorded for every
  // later run with this list, before the write and after.
  Outcome record_writing(std::uint64_t hash) {
    if (run_.record == nullptr || dry_run()) return Outcome::success();
    return run_.record->writing(module_.found.key, hash);
  }
  Outcome record_wrote(std::uint64_t hash) {
    const std::optional<FileIdentity> now = identity_of(module_.found.path);
    if (run_.record == nullptr || dry_run() || !now) return Outcome::success();
    return run_.record->wrote(module_.found.key, *now, hash);
  }

  // True when the module holds what a run in place with this list wrote to
  // it, as the record says; `source` is the module's identity now.
  bool holds_recorded_conversion(const std::optional<FileIdentity>& source) {
    if (run_.record == nullptr || run_.options.again || !source ||
        !run_.record->may_hold(module_.found.key, *source)) {
      return false;
    }
    std::optional<ModuleImage> current;
    if (!load_source_image(module_.found.path, &current).ok()) return false;
    result_.recorded_before =
        run_.record->holds(module_.found.key, *source, content_hash(current->all()));
    return result_.recorded_before;
  }

  // Creates the folders that lead to `path`.
  static Outcome make_folders(const std::string& path) {
    return vandrel::make_folders(folder_of(path));
  }

  // Journals where the module's original is kept, for --restore.
  Outcome record_backup() {
    return run_.journal.add_backup(module_.found.key, path_key(module_.backup));
  }

  Outcome record(State state, const std::optional<FileIdentity>& source,
                 const std::optional<FileIdentity>& output, std::uint64_t output_hash, bool flush) {
    JournalRecord entry;
    entry.state = state;
    entry.key = module_.found.key;
    entry.source = source.value_or(FileIdentity{});
    entry.output = output.value_or(FileIdentity{});
    entry.output_hash = output_hash;
    return run_.journal.add(entry, flush);
  }

 private:
  // Journals each temporary file of the module before it is made.
  TemporaryNotice temporary_notice() const {
    return [this](const std::string& temporary) {
      return run_.journal.add_temporary(module_.found.key, path_key(temporary));
    };
  }

  const BatchModule& module_;
  const BatchRun& run_;
  ModuleResult result_;
};

// Writes the conversion to the module's output and records that it is done.
ModuleResult write_output(Steps& steps, const BatchModule& module,
                          const ModuleConversion& conversion,
                          const std::optional<FileIdentity>& source) {
  if (Outcome written = steps.write(module.output, output_bytes(conversion)); !written.ok()) {
    return steps.refused(written);
  }
  if (Outcome noted = steps.record(State::Done, source, identity_of(module.output), 0, false);
      !noted.ok()) {
    return steps.refused(noted);
  }
  return std::move(steps.result());
}

// In place: records what the module is about to hold for later runs with
// this list, then writes the conversion beside it into the job's group,
// which replaces it with the others and records it as done. A module
// refused on the way goes to the group all the same when its backup is a
// copy, which stays; a backup that is the module itself under a second
// name goes.
std::optional<ModuleResult> replace_module(Steps& steps, const BatchModule& module,
                                           const ModuleConversion& conversion,
                                           Replacement replacement) {
  const std::span<const std::uint8_t> output = output_bytes(conversion);
  Outcome staged = steps.record_writing(replacement.hash);
  if (staged.ok()) staged = steps.stage(module.output, output, &replacement.output);
  std::size_t bytes = output.size();
  if (replacement.backup_copied) bytes += conversion.original().size();
  if (staged.ok()) {
    replacement.result = std::move(steps.result());
  } else {
    if (!module.backup.empty()) drop_linked_backup(module.output, module.backup);
    replacement.result = steps.refused(staged);
    if (!replacement.backup_copied) return std::move(replacement.result);
  }
  steps.group().add(std::move(replacement), bytes);
  return std::nullopt;
}

// Into the output folder. A module done before is done when neither it nor
// its output changed since; otherwise it is converted again.
ModuleResult to_output_folder(const BatchModule& module, const BatchRun& run) {
  Steps steps(module, run);
  const bool repair = run.options.repair.has_value();
  const std::optional<FileIdentity> source = identity_of(module.found.path);
  if (const JournalRecord* last = run.journal.last(module.found.key)) {
    if (last->state == State::Done) {
      const std::optional<FileIdentity> output = identity_of(module.output);
      const bool source_kept = source && last->source.same_state(*source);
      if (source_kept && output && last->output.same_state(*output)) return steps.done_before();
      if (source_kept) {
        steps.warn(Subject::kOutput, OutputChangedSinceWritten{module.output, repair});
      } else {
        steps.warn(Subject::kModule, ChangedSinceConverted{repair});
      }
    }
  }
  ModuleConversion conversion;
  if (!steps.make(module.found.path, &conversion)) return steps.refused(conversion.outcome);
  if (steps.dry_run()) return std::move(steps.result());
  if (Outcome noted = steps.record(State::Writing, source, std::nullopt, 0, false); !noted.ok()) {
    return steps.refused(noted);
  }
  return write_output(steps, module, conversion, source);
}

// Makes the module's backup before it is replaced: a second name of the
// original where one can be made, else a copy of `original`, the bytes
// that were read, like the file `source` describes, that takes its name
// with the group. Either way it is flushed with the job's group, before
// any module of the group is replaced.
Outcome keep_backup(Steps& steps, const BatchModule& module, std::span<const std::uint8_t> original,
                    const FileIdentity& source, Replacement* replacement) {
  if (Outcome made = Steps::make_folders(module.backup); !made.ok()) return made;
  bool linked = false;
  if (Outcome link = link_backup(module.found.path, module.backup, source, &linked); !link.ok()) {
    return link;
  }
  if (linked) {
    replacement->backup_entry = steps.files().add_link(module.backup);
    return Outcome::success();
  }
  if (Outcome copied = steps.stage(module.backup, original, &replacement->backup_entry);
      !copied.ok()) {
    return copied;
  }
  steps.files().give_attributes(*replacement->backup_entry, source);
  replacement->backup_copied = true;
  return Outcome::success();
}

// In place, where the backup exists already: an earlier run copied the
// module and was stopped before it recorded the conversion. The module then
// holds its original (it is converted from the backup now), or the
// conversion (it is done); anything else means that the backup is not its
// original, and both are left as they are.
std::optional<ModuleResult> from_backup(Steps& steps, const BatchModule& module, std::size_t slot) {
  ModuleConversion conversion;
  if (!steps.make(module.backup, &conversion)) return steps.refused(conversion.outcome);
  std::optional<ModuleImage> current;
  if (Outcome loaded = load_source_image(module.found.path, &current); !loaded.ok()) {
    return steps.refused(loaded);
  }
  const std::optional<FileIdentity> source = identity_of(module.found.path);
  const std::uint64_t hash = content_hash(output_bytes(conversion));
  if (same_bytes(current->all(), output_bytes(conversion)) &&
      !same_bytes(current->all(), conversion.original())) {
    if (steps.dry_run()) return steps.done_before();
    if (Outcome noted = steps.record(State::Done, source, source, 0, false); !noted.ok()) {
      return steps.refused(noted);
    }
    if (Outcome noted = steps.record_wrote(hash); !noted.ok()) return steps.refused(noted);
    return steps.done_before();
  }
  if (!same_bytes(current->all(), conversion.original())) {
    return steps.refused(Outcome::failure(
        ExitStatus::OutputCreateFailed,
        "the backup '" + module.backup + "' exists, and the module holds neither it nor its " +
            std::string(steps.work().made) + "; both are left as they are"));
  }
  if (steps.dry_run()) return std::move(steps.result());
  // The earlier run may have been killed before the backup was flushed.
  if (const std::optional<FileIdentity> backup = identity_of(module.backup)) {
    if (Outcome settled = settle_backup(module.backup, *backup); !settled.ok()) {
      return steps.refused(settled);
    }
  }
  if (Outcome noted = steps.record(State::Writing, source, std::nullopt, 0, false); !noted.ok()) {
    return steps.refused(noted);
  }
  if (Outcome noted = steps.record_backup(); !noted.ok()) return steps.refused(noted);
  return replace_module(steps, module, conversion,
                        steps.replacement(slot, source.value_or(FileIdentity{}), hash));
}

// In place without a backup, where an earlier run recorded that it was
// about to replace the module and the module has changed since: the
// replacement was made when the module holds the conversion it recorded.
ModuleResult after_interrupted_write(Steps& steps, const BatchModule& module,
                                     const JournalRecord& last) {
  std::optional<ModuleImage> current;
  if (Outcome loaded = load_source_image(module.found.path, &current); !loaded.ok()) {
    return steps.refused(loaded);
  }
  if (content_hash(current->all()) != last.output_hash) {
    const WorkWords& work = steps.work();
    return steps.refused(Outcome::failure(
        ExitStatus::OutputCreateFailed,
        "changed since an earlier run was about to " + std::string(work.verb) +
            " it, and it is not that run's " + std::string(work.made) + "; not " +
            std::string(work.done) + ", as it may hold a " + std::string(work.made) + " already"));
  }
  const std::optional<FileIdentity> now = identity_of(module.found.path);
  if (!steps.dry_run()) {
    if (Outcome noted = steps.record(State::Done, last.source, now, 0, false); !noted.ok()) {
      return steps.refused(noted);
    }
    if (Outcome noted = steps.record_wrote(last.output_hash); !noted.ok()) {
      return steps.refused(noted);
    }
  }
  return steps.done_before();
}

// In place, with or without a backup. A module done before is done when it
// is still as that run left it, or holds what a run with this list wrote to
// it, as the record says; one changed since is not converted again.
std::optional<ModuleResult> in_place(const BatchModule& module, const BatchRun& run,
                                     std::size_t slot) {
  Steps steps(module, run);
  const WorkWords& work = steps.work();
  const bool with_backup = run.options.target == BatchOptions::Target::InPlaceBackup;
  const std::optional<FileIdentity> source = identity_of(module.found.path);
  const JournalRecord* last = run.journal.last(module.found.key);
  if (last != nullptr && last->state == State::Done && source && last->output.same_state(*source)) {
    return steps.done_before();
  }
  if (steps.holds_recorded_conversion(source)) return steps.done_before();
  if (last != nullptr && last->state == State::Done) {
    return steps.refused(Outcome::failure(ExitStatus::OutputCreateFailed,
                                          "changed after an earlier run " + std::string(work.done) +
                                              " it in place; not " + std::string(work.done) +
                                              " twice"));
  }
  if (with_backup && identity_of(module.backup)) {
    if (run.options.again) {
      return steps.refused(Outcome::failure(
          ExitStatus::OutputCreateFailed,
          "its backup '" + module.backup + "' exists already, from an earlier run; to " +
              std::string(work.verb) + " it again, choose another backup folder"));
    }
    return from_backup(steps, module, slot);
  }
  if (!with_backup && last != nullptr && !(source && last->source.same_state(*source))) {
    return after_interrupted_write(steps, module, *last);
  }
  ModuleConversion conversion;
  if (!steps.make(module.found.path, &conversion)) return steps.refused(conversion.outcome);
  if (steps.dry_run()) return std::move(steps.result());
  if (!source) {
    return steps.refused(
        Outcome::failure(ExitStatus::SourceOpenFailed, in_quotes(module.found.path) +
                                                           " was removed or renamed while it was " +
                                                           std::string(work.done)));
  }
  // Nothing is written, so nothing is journaled: a rerun finds nothing to
  // change again, and a module changed since is repaired as it is then.
  if (steps.leaves_untouched()) return std::move(steps.result());
  const std::uint64_t hash = content_hash(output_bytes(conversion));
  Replacement replacement = steps.replacement(slot, *source, hash);
  if (with_backup) {
    if (Outcome noted = steps.record(State::Writing, source, std::nullopt, 0, false); !noted.ok()) {
      return steps.refused(noted);
    }
    if (Outcome noted = steps.record_backup(); !noted.ok()) return steps.refused(noted);
    if (Outcome kept = keep_backup(steps, module, conversion.original(), *source, &replacement);
        !kept.ok()) {
      return steps.refused(kept);
    }
  } else {
    // Flushed with the group, before the module is replaced: a rerun must
    // know that the module may hold its conversion.
    if (Outcome noted = steps.record(State::Writing, source, std::nullopt, hash, false);
        !noted.ok()) {
      return steps.refused(noted);
    }
  }
  return replace_module(steps, module, conversion, std::move(replacement));
}

}  // namespace

std::optional<ModuleResult> convert_module(const BatchModule& module, const BatchRun& run,
                                           std::size_t slot) {
  if (!module.found.problem.ok()) {
    ModuleResult result;
    result.fate = ModuleFate::Refused;
    result.outcome = module.found.problem;
    return result;
  }
  if (!module.own_list.empty() && run.own_lists != nullptr) {
    OwnList& own = run.own_lists->at(module.own_list);
    if (!own.problem.ok()) {
      ModuleResult result;
      result.fate = ModuleFate::Refused;
      result.outcome = own.problem;
      result.list_name = module.own_list;
      return result;
    }
    const BatchRun by_own{run.options, &*own.list, run.journal, own.record ? &*own.record : nullptr,
                          run.figures, nullptr,    run.group};
    return convert_module(module, by_own, slot);
  }
  if (run.options.target == BatchOptions::Target::OutputDir) return to_output_folder(module, run);
  return in_place(module, run, slot);
}

}  // namespace vandrel
