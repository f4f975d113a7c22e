// The modules of one job replaced in place together, so that one flush
// serves many: each one's backup made and its conversion written beside
// it, each step journaled (batch_module.cc); then the group's files, the
// journal and the records of runs in place flushed at once; then the
// backups' copies renamed into place and their folders flushed, then the
// modules renamed over and their folders flushed, each folder once; then
// each module journaled as done. Killed or cut off at any point, the group
// leaves each module its original or its conversion, and a rerun tells
// which by the backup, the journal and the record, all on the disk before
// the first module is replaced.
#ifndef VANDREL_CLI_BATCH_REPLACEMENT_GROUP_H_
#define VANDREL_CLI_BATCH_REPLACEMENT_GROUP_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cli/batch/batch_journal.h"
#include "cli/batch/batch_module.h"
#include "cli/batch/conversion_record.h"
#include "cli/os/batch_system.h"
#include "cli/os/flush_group.h"

namespace vandrel {

// How big a group grows before it is flushed.
struct GroupLimits {
  std::size_t modules = 1;  // at most this many modules
  std::size_t bytes = 0;    // flushed once its new files hold this many bytes
};

// The limits of each group of a run in place with `jobs` jobs, when the
// process may have `open_files` files open: 64 modules and 32 MiB, and
// never more modules than the files the jobs may keep open between them
// allow (each staged module keeps up to five open until its group is
// done), but at least one.
GroupLimits group_limits(unsigned jobs, std::size_t open_files);

// One module of the group, as its steps so far left it.
struct Replacement {
  std::size_t slot = 0;    // the caller's number for the module
  ModuleResult result;     // refused where a step before the flush failed
  std::string key;         // the module's (see FoundFile::key)
  std::string path;        // the module, which its conversion replaces
  std::string backup;      // where its original is kept; empty without a backup
  FileIdentity source;     // the module as it was loaded
  std::uint64_t hash = 0;  // the conversion's content hash
  // Where what runs in place with the module's list wrote is recorded;
  // nullptr where it cannot be kept.
  ConversionRecord* record = nullptr;
  // In files(): the conversion's new file (none when the module was
  // refused before it was written), and the backup's link or copy, when
  // one is to be flushed with the group.
  std::optional<std::size_t> output;
  std::optional<std::size_t> backup_entry;
  bool backup_copied = false;  // the backup is a copy, renamed into place with the group
};

class ReplacementGroup {
 public:
  using Done = std::function<void(std::size_t slot, ModuleResult result)>;

  ReplacementGroup(BatchJournal& journal, GroupLimits limits);

  // Where the modules' new files and backups are staged.
  FlushGroup& files() { return *files_; }

  // REQUIRES: the files of `module` were staged in files()
  // Adds the module, its new files holding `bytes` bytes.
  void add(Replacement module, std::size_t bytes);

  // True when the group has reached its limits.
  bool full() const { return modules_.size() >= limits_.modules || bytes_ >= limits_.bytes; }

  // Flushes the group's files, the journal and the records, then renames
  // each backup's copy and each module into place, as above, and journals
  // each module's end. Hands each module's result to `done`, refused with
  // the reason where a step failed: a second name kept of a module not
  // replaced is removed, a copy stays. Then starts a new group.
  void finish(const Done& done);

  // Hands each module of the group not yet handed on to `done`, refused
  // with `failure` (what a finish that could not go on leaves), and starts
  // a new group; the new files not renamed are removed.
  void abandon(const Outcome& failure, const Done& done);

 private:
  // Puts the module in place once the group is flushed, unless its files
  // or `recorded` (the flush of the journal and of its record) failed.
  void replace(Replacement& module, const Outcome& recorded);
  // Journals that the module is done once its folder is flushed.
  void record_done(Replacement& module);
  void start_over();

  BatchJournal& journal_;
  const GroupLimits limits_;
  std::unique_ptr<FlushGroup> files_;
  std::vector<Replacement> modules_;
  std::size_t bytes_ = 0;
  std::size_t handed_ = 0;  // how many of modules_ went to `done`
};

}  // namespace vandrel

#endif  // VANDREL_CLI_BATCH_REPLACEMENT_GROUP_H_
