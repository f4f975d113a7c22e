// A group's end: one flush of its files, the journal and the records, the
// backups renamed into place and their folders flushed before any module
// is replaced, then the modules, their folders, and the journal's lines
// that they are done.
#include "cli/batch/replacement_group.h"

#include <algorithm>
#include <map>
#include <utility>

namespace vandrel {
namespace {

constexpr std::size_t kGroupModules = 64;
constexpr std::size_t kGroupBytes = std::size_t{32} << 20;
// The files a staged module keeps open: its new file, its folder and the
// file it replaces, and a backup's copy and its folder.
constexpr std::size_t kFilesPerModule = 5;
// The files kept open besides: the standard streams, the journal, the
// records and the locks, and what each job opens while it reads a module
// and stages it.
constexpr std::size_t kFilesKept = 64;
constexpr std::size_t kFilesPerJob = 8;

void refuse(Replacement& module, const Outcome& failure) {
  module.result.fate = ModuleFate::Refused;
  module.result.outcome = failure;
}

bool refused(const Replacement& module) { return module.result.fate == ModuleFate::Refused; }

}  // namespace

GroupLimits group_limits(unsigned jobs, std::size_t open_files) {
  const std::size_t kept = kFilesKept + kFilesPerJob * jobs;
  const std::size_t spare = open_files > kept ? open_files - kept : 0;
  GroupLimits limits;
  limits.modules = std::clamp<std::size_t>(spare / (kFilesPerModule * jobs), 1, kGroupModules);
  limits.bytes = kGroupBytes;
  return limits;
}

ReplacementGroup::ReplacementGroup(BatchJournal& journal, GroupLimits limits)
    : journal_(journal), limits_(limits), files_(std::make_unique<FlushGroup>()) {}

void ReplacementGroup::add(Replacement module, std::size_t bytes) {
  modules_.push_back(std::move(module));
  bytes_ += bytes;
}

void ReplacementGroup::finish(const Done& done) {
  if (modules_.empty()) {
    start_over();  // nothing to flush
    return;
  }
  files_->flush();
  const Outcome journaled = journal_.flush();
  std::map<ConversionRecord*, Outcome> records;
  for (Replacement& module : modules_) {
    if (module.record != nullptr && !records.contains(module.record)) {
      records.emplace(module.record, module.record->flush());
    }
  }
  // Every backup has its name on the disk before any module is replaced; a
  // copy made of a module refused since stays all the same.
  std::vector<std::size_t> backups;
  for (Replacement& module : modules_) {
    if (!module.backup_entry) continue;
    if (module.backup_copied && files_->failure(*module.backup_entry).ok()) {
      files_->place(*module.backup_entry);
    }
    backups.push_back(*module.backup_entry);
  }
  files_->flush_folders(backups);
  std::vector<std::size_t> outputs;
  for (Replacement& module : modules_) {
    if (refused(module)) continue;
    replace(module,
            !journaled.ok() || module.record == nullptr ? journaled : records.at(module.record));
    if (!refused(module)) outputs.push_back(*module.output);
  }
  files_->flush_folders(outputs);
  for (Replacement& module : modules_) record_done(module);
  for (; handed_ < modules_.size(); ++handed_) {
    done(modules_[handed_].slot, std::move(modules_[handed_].result));
  }
  start_over();
}

void ReplacementGroup::replace(Replacement& module, const Outcome& recorded) {
  Outcome ready = module.backup_entry ? files_->failure(*module.backup_entry) : Outcome::success();
  if (ready.ok()) ready = recorded;
  if (ready.ok()) ready = files_->failure(*module.output);
  if (ready.ok()) ready = files_->place(*module.output);
  if (ready.ok()) return;
  refuse(module, ready);
  if (!module.backup.empty()) drop_linked_backup(module.path, module.backup);
}

void ReplacementGroup::record_done(Replacement& module) {
  if (refused(module)) return;
  if (const Outcome& flushed = files_->failure(*module.output); !flushed.ok()) {
    refuse(module, flushed);
    return;
  }
  const std::optional<FileIdentity> now = identity_of(module.path);
  JournalRecord done;
  done.state = JournalRecord::State::Done;
  done.key = module.key;
  done.source = module.source;
  done.output = now.value_or(FileIdentity{});
  Outcome noted = journal_.add(done, false);
  if (noted.ok() && module.record != nullptr && now) {
    noted = module.record->wrote(module.key, *now, module.hash);
  }
  if (!noted.ok()) refuse(module, noted);
}

void ReplacementGroup::abandon(const Outcome& failure, const Done& done) {
  for (; handed_ < modules_.size(); ++handed_) {
    Replacement& module = modules_[handed_];
    refuse(module, failure);
    done(module.slot, std::move(module.result));
  }
  start_over();
}

void ReplacementGroup::start_over() {
  modules_.clear();
  bytes_ = 0;
  handed_ = 0;
  files_ = std::make_unique<FlushGroup>();
}

}  // namespace vandrel
