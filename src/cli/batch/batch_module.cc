// The steps of one module. In place, the original is never replaced before
// its backup is on the disk, and a module is never converted twice: a
// rerun tells a module that an earlier run was stopped on by its journal
// record and by what the files hold.
#include "cli/batch/batch_module.h"

#include <algorithm>

#include "cli/batch/replacement_group.h"
#include "cli/os/batch_system.h"
#include "cli/os/failure_reason.h"
#include "cli/os/flush_group.h"
#include "cli/os/module_walk.h"
#include "cli/os/safe_write.h"
#include "cli/os/source_file.h"

namespace vandrel {
namespace {

using State = JournalRecord::State;

// One module's conversion in memory through the run sequence; its standard
// output is not shown in a batch.
struct ModuleConversion {
  ConversionRun run;
  Outcome outcome;
};

void convert_from(const BatchModule& module, const std::string& load_path, const BatchList& list,
                  ModuleConversion* conversion) {
  BatchInputs inputs(module.found.path, load_path, list);
  conversion->outcome = run_conversion(inputs, true, &conversion->run);
}

const ModuleImage& converted_image(const ModuleConversion& conversion) {
  return *conversion.run.resources.image;
}

bool same_bytes(const ModuleImage& a, const ModuleImage& b) {
  return std::ranges::equal(a.all(), b.all());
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

  ModuleResult refused(Outcome outcome) {
    result_.fate = ModuleFate::Refused;
    result_.outcome = std::move(outcome);
    return std::move(result_);
  }

  ModuleResult done_before() {
    result_.fate = ModuleFate::DoneBefore;
    return std::move(result_);
  }

  template <typename Values>
  void warn(Subject subject, Values values) {
    result_.findings.push_back(finding_about(subject, std::move(values)));
  }

  // Converts the module read from `load_path`; sorts out its warnings and,
  // on success, what it changed. False when the module was refused.
  bool convert(const std::string& load_path, ModuleConversion* conversion) {
    convert_from(module_, load_path, run_.list, conversion);
    for (const Findings* step : conversion->run.report.finding_steps()) {
      for (const Finding& finding : *step) {
        if (finding.subject != Subject::kList) {
          result_.findings.push_back(finding);
        } else if (!run_.list.printed_before(finding)) {
          result_.list_findings.push_back(finding);
        }
      }
    }
    if (!conversion->outcome.ok()) return false;
    const ModuleImage& image = converted_image(*conversion);
    result_.fate =
        same_bytes(*conversion->run.source, image) ? ModuleFate::Unchanged : ModuleFate::Converted;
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

  // Writes `image` to `path` through the safe replacement, creating the
  // folders on the way; each temporary file is journaled before it is made.
  Outcome write(const std::string& path, const ModuleImage& image) {
    if (Outcome made = make_folders(path); !made.ok()) return made;
    return write_output(path, std::as_bytes(image.all()), false, temporary_notice());
  }

  // In place: writes `image` beside `path` into the job's group, to be
  // flushed and renamed with the group, as write() would write it; sets
  // *entry to its entry in the group's files.
  Outcome stage(const std::string& path, const ModuleImage& image,
                std::optional<std::size_t>* entry) {
    if (Outcome made = make_folders(path); !made.ok()) return made;
    std::size_t staged = 0;
    if (Outcome written =
            files().stage(path, std::as_bytes(image.all()), temporary_notice(), &staged);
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
  if (Outcome written = steps.write(module.output, converted_image(conversion)); !written.ok()) {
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
  const ModuleImage& image = converted_image(conversion);
  Outcome staged = steps.record_writing(replacement.hash);
  if (staged.ok()) staged = steps.stage(module.output, image, &replacement.output);
  std::size_t bytes = image.all().size();
  if (replacement.backup_copied) bytes += conversion.run.source->all().size();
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
  const std::optional<FileIdentity> source = identity_of(module.found.path);
  if (const JournalRecord* last = run.journal.last(module.found.key)) {
    if (last->state == State::Done) {
      const std::optional<FileIdentity> output = identity_of(module.output);
      const bool source_kept = source && last->source.same_state(*source);
      if (source_kept && output && last->output.same_state(*output)) return steps.done_before();
      if (source_kept) {
        steps.warn(Subject::kOutput, OutputChangedSinceWritten{module.output});
      } else {
        steps.warn(Subject::kModule, ChangedSinceConverted{});
      }
    }
  }
  ModuleConversion conversion;
  if (!steps.convert(module.found.path, &conversion)) return steps.refused(conversion.outcome);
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
Outcome keep_backup(Steps& steps, const BatchModule& module, const ModuleImage& original,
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
  if (!steps.convert(module.backup, &conversion)) return steps.refused(conversion.outcome);
  std::optional<ModuleImage> current;
  if (Outcome loaded = load_source_image(module.found.path, &current); !loaded.ok()) {
    return steps.refused(loaded);
  }
  const std::optional<FileIdentity> source = identity_of(module.found.path);
  const std::uint64_t hash = content_hash(converted_image(conversion).all());
  if (same_bytes(*current, converted_image(conversion)) &&
      !same_bytes(*current, *conversion.run.source)) {
    if (steps.dry_run()) return steps.done_before();
    if (Outcome noted = steps.record(State::Done, source, source, 0, false); !noted.ok()) {
      return steps.refused(noted);
    }
    if (Outcome noted = steps.record_wrote(hash); !noted.ok()) return steps.refused(noted);
    return steps.done_before();
  }
  if (!same_bytes(*current, *conversion.run.source)) {
    return steps.refused(Outcome::failure(
        ExitStatus::OutputCreateFailed,
        "the backup '" + module.backup +
            "' exists, and the module holds neither it nor its conversion; both are left as they "
            "are"));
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
    return steps.refused(Outcome::failure(
        ExitStatus::OutputCreateFailed,
        "changed since an earlier run was about to convert it, and it is not that run's "
        "conversion; not converted, as it may hold a conversion already"));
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
  const bool with_backup = run.options.target == BatchOptions::Target::InPlaceBackup;
  const std::optional<FileIdentity> source = identity_of(module.found.path);
  const JournalRecord* last = run.journal.last(module.found.key);
  if (last != nullptr && last->state == State::Done && source && last->output.same_state(*source)) {
    return steps.done_before();
  }
  if (steps.holds_recorded_conversion(source)) return steps.done_before();
  if (last != nullptr && last->state == State::Done) {
    return steps.refused(Outcome::failure(
        ExitStatus::OutputCreateFailed,
        "changed after an earlier run converted it in place; not converted twice"));
  }
  if (with_backup && identity_of(module.backup)) {
    if (run.options.again) {
      return steps.refused(Outcome::failure(
          ExitStatus::OutputCreateFailed,
          "its backup '" + module.backup +
              "' exists already, from an earlier run; to convert it again, choose another "
              "backup folder"));
    }
    return from_backup(steps, module, slot);
  }
  if (!with_backup && last != nullptr && !(source && last->source.same_state(*source))) {
    return after_interrupted_write(steps, module, *last);
  }
  ModuleConversion conversion;
  if (!steps.convert(module.found.path, &conversion)) return steps.refused(conversion.outcome);
  if (steps.dry_run()) return std::move(steps.result());
  if (!source) {
    return steps.refused(Outcome::failure(
        ExitStatus::SourceOpenFailed,
        in_quotes(module.found.path) + " was removed or renamed while it was converted"));
  }
  const std::uint64_t hash = content_hash(converted_image(conversion).all());
  Replacement replacement = steps.replacement(slot, *source, hash);
  if (with_backup) {
    if (Outcome noted = steps.record(State::Writing, source, std::nullopt, 0, false); !noted.ok()) {
      return steps.refused(noted);
    }
    if (Outcome noted = steps.record_backup(); !noted.ok()) return steps.refused(noted);
    if (Outcome kept = keep_backup(steps, module, *conversion.run.source, *source, &replacement);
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
    const BatchRun by_own{run.options, *own.list, run.journal, own.record ? &*own.record : nullptr,
                          run.figures, nullptr,   run.group};
    return convert_module(module, by_own, slot);
  }
  if (run.options.target == BatchOptions::Target::OutputDir) return to_output_folder(module, run);
  return in_place(module, run, slot);
}

}  // namespace vandrel
