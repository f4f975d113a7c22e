// Missing standard handles filled with the null device on Windows.
#include "cli/os/standard_descriptors.h"

#include <windows.h>

#include <initializer_list>

namespace vandrel {
namespace {
bool output_was_closed = false;
}  // namespace

// No handle the run opens can take a standard stream's place on Windows, so
// this cannot fail there; a stream the caller left without a handle (a
// program started with none) is given NUL where it can be, so that it
// reads as empty and takes writes, as /dev/null does on POSIX systems.
bool open_closed_standard_descriptors() {
  for (const DWORD stream : {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
    const HANDLE handle = GetStdHandle(stream);
    if (handle != nullptr && handle != INVALID_HANDLE_VALUE) continue;
    output_was_closed = output_was_closed || stream == STD_OUTPUT_HANDLE;
    const HANDLE null_device =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (null_device != INVALID_HANDLE_VALUE) SetStdHandle(stream, null_device);
  }
  return true;
}

bool standard_output_was_closed() { return output_was_closed; }

}  // namespace vandrel
