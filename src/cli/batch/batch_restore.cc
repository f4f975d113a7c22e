// Putting the originals back: each module checked against what its last
// journal record says the run left, then its backup renamed or copied over
// it, each step journaled.
#include "cli/batch/batch_restore.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <vector>

#include "cli/batch/batch_journal.h"
#include "cli/batch/module_locks.h"
#include "cli/os/batch_system.h"
#include "cli/os/failure_reason.h"
#include "cli/os/safe_write.h"
#include "cli/os/source_file.h"
#include "report/escaped_text.h"

namespace vandrel {
namespace {

namespace fs = std::filesystem;

using State = JournalRecord::State;

// Puts the original at `backup` back over `module`: renamed over it on its
// file system, else copied with its mode and time, then removed.
Outcome put_back(const std::string& module, const std::string& backup,
                 const FileIdentity& module_now, const FileIdentity& original) {
  std::error_code error;
  // A rename works only inside one file system, so the devices are compared first. A rename that
  // fails even so falls through to the copy below.
  if (original.device == module_now.device) {
    fs::rename(backup, module, error);
    if (!error) return Outcome::success();
  }
  // The whole backup is in memory before the module is opened for writing, so a backup that cannot
  // be read leaves the module as it was.
  std::optional<ModuleImage> bytes;
  if (Outcome loaded = load_source_image(backup, &bytes); !loaded.ok()) return loaded;
  if (Outcome written = write_output(module, std::as_bytes(bytes->all()), false); !written.ok()) {
    return written;
  }
  if (Outcome settled = settle_backup(module, original); !settled.ok()) return settled;
  // The backup goes last: a failure in any step above returns with it still in place. An error
  // here is not reported, since the module already holds its original.
  fs::remove(backup, error);
  return Outcome::success();
}

// Why the module `key`, last recorded as `last`, cannot get its original
// back from `backup`; "" when it can.
std::string why_left(const JournalRecord& last, const std::optional<FileIdentity>& now,
                     const std::optional<FileIdentity>& original, const std::string& backup) {
  // Both files are checked before any state, so "" promises that `now` and `original` hold values;
  // run_restore dereferences them on the strength of that.
  if (!original) return "its original '" + backup + "' is gone; left as it is";
  if (!now) return "it is gone; its original stays in '" + backup + "'";
  if (last.state == State::Done && !last.output.same_state(*now)) {
    return "changed since it was converted; left as it is, its original stays in '" + backup + "'";
  }
  // The run stopped after it recorded the step, so the module should still be its source. One that
  // was replaced before its next record was written fails this comparison too, and is left.
  if (last.state == State::Writing && !last.source.same_state(*now)) {
    return "changed since a stopped run was about to convert it; left as it is, its original "
           "stays in '" +
           backup + "'";
  }
  return "";
}

std::string modules_word(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " module" : " modules");
}

}  // namespace

ExitStatus run_restore(const std::string& backup_folder, Console& console) {
  const std::string journal_path =
      (backup_folder.ends_with('/') ? backup_folder : backup_folder + "/") +
      std::string(kJournalName);
  std::error_code error;
  // With the error_code overload, a folder that cannot be looked at gives false instead of
  // throwing, and ends in the same message as a missing journal.
  if (!fs::is_regular_file(journal_path, error)) {
    console.error("there is no journal of a run in place in " + in_quotes(backup_folder) + " (" +
                  in_quotes(journal_path) + "): nothing to restore");
    return ExitStatus::InvalidParameterCount;
  }
  // Has to come before lock_module_folders, which requires it, and before the loop that asks for a
  // recorded signal.
  record_interrupts();
  std::optional<BatchJournal> journal;
  JournalUse use;
  use.target = BatchOptions::Target::InPlaceBackup;
  use.any_list = true;
  if (Outcome opened = BatchJournal::open(journal_path, use, &journal); !opened.ok()) {
    console.error(opened.reason);
    return opened.status;
  }
  std::vector<std::string> keys;
  // A record without a backup is dropped here, so it counts neither as restored nor as left.
  for (const auto& [key, record] : journal->records()) {
    if (journal->backup_of(key) != nullptr) keys.push_back(key);
  }
  std::sort(keys.begin(), keys.end());
  std::vector<BatchModule> modules(keys.size());
  // lock_module_folders reads just `found.problem` and `found.key`, so the other fields keep their
  // defaults.
  for (std::size_t i = 0; i < keys.size(); ++i) modules[i].found.key = keys[i];
  // Declared outside the `if`, so that the locks outlive the loop that changes the modules.
  std::vector<StateLock> locks;
  if (std::string state; state_folder(true, &state).ok()) {
    // A signal during the wait also comes back as success, with some locks untaken; the first
    // check in the loop then stops before any module is touched.
    if (Outcome locked = lock_module_folders(modules, state, console, &locks); !locked.ok()) {
      console.error(locked.reason);
      return locked.status;
    }
  }
  std::size_t restored = 0;
  std::size_t left = 0;
  for (const std::string& key : keys) {
    // Asked between modules, so one that was begun also gets its journal line.
    if (recorded_interrupt() != 0) break;
    const JournalRecord& last = journal->records().at(key);
    const std::string& backup = *journal->backup_of(key);
    // Read after the locks and just before use, so the checks see the files as they are now, not
    // as they were when the journal was opened.
    const std::optional<FileIdentity> now = identity_of(key);
    const std::optional<FileIdentity> original = identity_of(backup);
    Outcome outcome = Outcome::success();
    if (const std::string why = why_left(last, now, original, backup); !why.empty()) {
      outcome = Outcome::failure(ExitStatus::OutputCreateFailed, why);
    } else if (last.state == State::Writing) {
      // Not replaced yet: the module is its original, its backup a spare.
      fs::remove(backup, error);
    } else {
      outcome = put_back(key, backup, *now, *original);
    }
    // Journaled only once the file step has succeeded, so a module left as it is never gets a
    // restored line.
    if (outcome.ok()) outcome = journal->add_restored(key);
    if (!outcome.ok()) {
      console.error(key + ": " + outcome.reason);
      ++left;
      continue;
    }
    ++restored;
  }
  // After a signal the two counts can add up to less than the total: stopped after 2 of 5, it says
  // 5 modules, 2 restored, 0 left.
  console.print("Restored from '" + escaped_text(backup_folder) +
                "': " + modules_word(keys.size()) + "\n - restored: " + std::to_string(restored) +
                "\n - left as they are: " + std::to_string(left) + "\n");
  if (const int signal = recorded_interrupt(); signal != 0) end_by_signal(signal);
  return left == 0 ? ExitStatus::Success : ExitStatus::OutputCreateFailed;
}

}  // namespace vandrel
