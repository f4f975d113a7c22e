// ReadFile and WriteFile in loops of at most 1 GiB a call.
#include "cli/os/windows/handle_io.h"

#include <algorithm>

namespace vandrel {
namespace {

constexpr std::size_t kMostPerCall = std::size_t{1} << 30;

// The clamp comes before the cast: a remainder of exactly 4 GiB would otherwise become 0 as a
// DWORD, while here it goes out in four calls.
DWORD call_size(std::size_t size) { return static_cast<DWORD>(std::min(size, kMostPerCall)); }

}  // namespace

bool write_all(HANDLE file, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const unsigned char*>(data);
  std::size_t done = 0;
  while (done < size) {
    DWORD written = 0;
    if (!WriteFile(file, bytes + done, call_size(size - done), &written, nullptr)) return false;
    // A write that succeeds with no bytes would repeat forever. It sets no error of its own, so
    // one is set for callers that read GetLastError().
    if (written == 0) {
      SetLastError(ERROR_HANDLE_DISK_FULL);
      return false;
    }
    done += written;
  }
  return true;
}

std::size_t read_whole(HANDLE file, void* data, std::size_t size, DWORD* error) {
  auto* bytes = static_cast<unsigned char*>(data);
  std::size_t got = 0;
  *error = 0;
  while (got < size) {
    DWORD read = 0;
    if (!ReadFile(file, bytes + got, call_size(size - got), &read, nullptr)) {
      // Bytes read before a failure still count in the result, so only *error tells a failed read
      // from a short file.
      if (const DWORD failure = GetLastError(); failure != ERROR_BROKEN_PIPE) *error = failure;
      break;
    }
    if (read == 0) break;
    got += read;
  }
  return got;
}

}  // namespace vandrel
