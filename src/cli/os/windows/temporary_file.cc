// The temporary file's name, its creation, its move over the output and its
// removal, each as one step for the console event handler.
#include "cli/os/windows/temporary_file.h"

#include <bcrypt.h>

#include "cli/os/windows/console_interrupts.h"
#include "cli/os/windows/wide_path.h"

namespace vandrel {
namespace {

// The temporary file's name: ".vandrel-" and six letters or digits, as on
// POSIX systems; the manual page gives the pattern, so that a user can find
// one that a crash left behind.
constexpr wchar_t kTemporaryPrefix[] = L".vandrel-";
constexpr int kRandomLetters = 6;
constexpr int kNameAttempts = 100;

std::wstring pick_temporary_name() {
  static constexpr wchar_t kLetters[] =
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  unsigned char random[kRandomLetters];
  if (BCryptGenRandom(nullptr, random, sizeof random, BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0) {
    // Exclusive creation makes a clash harmless; any varying bytes will do.
    LARGE_INTEGER ticks;
    QueryPerformanceCounter(&ticks);
    auto state = static_cast<unsigned long long>(ticks.QuadPart);
    for (unsigned char& byte : random) {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      byte = static_cast<unsigned char>(state >> 56);
    }
  }
  std::wstring name = kTemporaryPrefix;
  for (const unsigned char byte : random) name += kLetters[byte % (std::size(kLetters) - 1)];
  return name;
}

}  // namespace

TemporaryFile::~TemporaryFile() {
  if (!held_) return;
  file_.reset();
  ConsoleEventsHeld held;
  DeleteFileW(path_.c_str());
  forget_temporary();
}

DWORD TemporaryFile::create(const std::function<bool(const std::wstring& name)>& before) {
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    const std::wstring name = pick_temporary_name();
    if (before && !before(name)) return ERROR_CANCELLED;
    path_ = long_path_form(folder_ + name);
    ConsoleEventsHeld held;
    if (console_event_arrived()) return ERROR_OPERATION_ABORTED;
    // Sharing deletion alone lets the event handler remove the file while it
    // is open; no other program can open it meanwhile.
    file_ = UniqueHandle(CreateFileW(path_.c_str(), GENERIC_WRITE, FILE_SHARE_DELETE, nullptr,
                                     CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file_.held()) {
      note_temporary(path_);
      held_ = true;
      return 0;
    }
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS) return error;
  }
  return ERROR_FILE_EXISTS;
}

DWORD TemporaryFile::move_to(const std::wstring& target) {
  ConsoleEventsHeld held;
  if (console_event_arrived()) return ERROR_OPERATION_ABORTED;
  if (!MoveFileExW(path_.c_str(), target.c_str(),
                   MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    return GetLastError();
  }
  forget_temporary();
  held_ = false;
  return 0;
}

}  // namespace vandrel
