// Windows error codes to words: a short table onto errno, then
// FormatMessageW.
#include "cli/os/windows/windows_error.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include "cli/os/windows/wide_text.h"

namespace vandrel {
namespace {

// The errno whose words say what `error` says; 0 when none does.
int errno_for(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return ENOENT;
    case ERROR_ACCESS_DENIED:
      return EACCES;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      return ENOMEM;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return ENOSPC;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      return EPIPE;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return EEXIST;
    default:
      // No errno constant is 0, so the caller can take 0 as "not mapped".
      return 0;
  }
}

}  // namespace

std::string windows_error_words(DWORD error) {
  if (const int mapped = errno_for(error); mapped != 0) return std::strerror(mapped);
  wchar_t* message = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the system allocates the text and stores its address
  // through the buffer argument, hence the cast of a pointer to a pointer. IGNORE_INSERTS leaves
  // marks such as %1 as they are, since no arguments are passed for them.
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&message), 0, nullptr);
  // A failed lookup leaves a null pointer and length 0, which gives empty text here and the
  // numbered wording below. The text is copied before the system's buffer is freed.
  std::wstring text(message != nullptr ? message : L"", length);
  LocalFree(message);
  // System messages end in a full stop and a line break: "The handle is invalid.\r\n" becomes "The
  // handle is invalid", fit to end a reason.
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                           text.back() == L'.')) {
    text.pop_back();
  }
  const std::optional<std::string> words = utf8_from_utf16(text);
  if (!words || words->empty()) return "Windows error " + std::to_string(error);
  return *words;
}

Outcome windows_failure(ExitStatus status, const std::string& what, DWORD error) {
  return Outcome::failure(status, what + ": " + windows_error_words(error));
}

}  // namespace vandrel
