// The user's state folder and its locks on Windows: "vandrel\state" in the
// local application data folder, and a lock held on an open file
// (LockFileEx), which Windows drops when the process ends.
#include <windows.h>

#include <cstdlib>
#include <memory>
#include <utility>

#include "cli/os/batch_system.h"
#include "cli/os/failure_reason.h"
#include "cli/os/windows/unique_handle.h"
#include "cli/os/windows/wide_path.h"
#include "cli/os/windows/wide_text.h"
#include "cli/os/windows/windows_error.h"

namespace vandrel {

std::string_view state_folder_variable() { return "LOCALAPPDATA"; }

Outcome state_folder(bool create, std::string* folder) {
  folder->clear();
  const wchar_t* local = _wgetenv(L"LOCALAPPDATA");
  if (local == nullptr || *local == L'\0') {
    return Outcome::failure(ExitStatus::OutputCreateFailed,
                            "no state folder: LOCALAPPDATA names no folder");
  }
  const std::optional<std::string> base = utf8_from_utf16(local);
  if (!base) {
    return Outcome::failure(ExitStatus::OutputCreateFailed,
                            "no state folder: LOCALAPPDATA is not a name that can be read");
  }
  const std::string path = *base + "\\vandrel\\state";
  if (create) {
    if (Outcome made = make_folders(path); !made.ok()) return made;
  }
  *folder = path;
  return Outcome::success();
}

struct StateLock::SystemLock {
  UniqueHandle file;
};

Outcome StateLock::take(const std::string& path, std::optional<StateLock>* lock, bool* busy) {
  *busy = false;
  auto held = std::make_unique<SystemLock>();
  held->file = UniqueHandle(CreateFileW(wide_path(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!held->file.held()) {
    return windows_failure(ExitStatus::OutputCreateFailed,
                           "cannot open the lock " + in_quotes(path), GetLastError());
  }
  OVERLAPPED from_start = {};
  if (!LockFileEx(held->file.get(), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                  MAXDWORD, MAXDWORD, &from_start)) {
    const DWORD error = GetLastError();
    if (error == ERROR_LOCK_VIOLATION) {
      *busy = true;
      return Outcome::success();
    }
    return windows_failure(ExitStatus::OutputCreateFailed, "cannot lock " + in_quotes(path), error);
  }
  lock->emplace(StateLock(std::move(held)));
  return Outcome::success();
}

StateLock::StateLock(std::unique_ptr<SystemLock> held) : held_(std::move(held)) {}

StateLock::StateLock(StateLock&& other) noexcept = default;

StateLock::~StateLock() = default;

}  // namespace vandrel
