// The folder locks: "locks/" and the hash of the folder's key in the state
// folder, tried in turn, waited for by polling so that a signal is seen.
#include "cli/batch/module_locks.h"

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "cli/batch/batch_journal.h"
#include "cli/batch/record_text.h"
#include "cli/os/failure_reason.h"

namespace vandrel {

Outcome lock_module_folders(const std::vector<BatchModule>& modules, const std::string& state,
                            Console& console, std::vector<StateLock>* locks) {
  // The set gives the locking order and drops duplicates: ten modules in one folder need one lock.
  std::set<std::string> folders;
  for (const BatchModule& module : modules) {
    if (module.found.problem.ok()) folders.insert(folder_of(module.found.key));
  }
  const std::string lock_folder = state + "/locks";
  std::error_code error;
  // Folders that exist already are no error here.
  std::filesystem::create_directories(lock_folder, error);
  if (error) {
    return Outcome::failure(
        ExitStatus::OutputCreateFailed,
        "cannot create the folder " + in_quotes(lock_folder) + ": " + error.message());
  }
  for (const std::string& folder : folders) {
    // A folder's key holds slashes and cannot be a file name; its hash gives the same 16 digits in
    // every run.
    const std::string path = lock_folder + "/" + hex_field(content_hash(folder));
    bool said = false;
    for (;;) {
      std::optional<StateLock> lock;
      bool busy = false;
      // Three results: a failure ends the call, a lock ends the wait, and neither means another
      // try.
      if (Outcome taken = StateLock::take(path, &lock, &busy); !taken.ok()) return taken;
      if (lock) {
        locks->push_back(std::move(*lock));
        break;
      }
      // Asked only after a try, so success does not mean that every lock is held; the caller has
      // to check for a signal itself.
      if (recorded_interrupt() != 0) return Outcome::success();
      // `exchange` returns the old value, false only on the first pass, so later polls stay
      // silent.
      if (!std::exchange(said, true)) {
        console.error("waiting for another run that converts the modules in " + in_quotes(folder));
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }
  return Outcome::success();
}

}  // namespace vandrel
