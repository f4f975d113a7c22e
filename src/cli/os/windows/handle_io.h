// Reading and writing whole buffers through Windows handles, which take at
// most a DWORD of bytes a call.
#ifndef VANDREL_CLI_OS_WINDOWS_HANDLE_IO_H_
#define VANDREL_CLI_OS_WINDOWS_HANDLE_IO_H_

#include <windows.h>

#include <cstddef>

namespace vandrel {

// Writes all `size` bytes at `data` through `file`; false, with
// GetLastError() set, when a write fails (ERROR_HANDLE_DISK_FULL for a
// device that takes no more).
bool write_all(HANDLE file, const void* data, std::size_t size);

// Reads until the `size` bytes at `data` are filled or the file ends;
// returns the count read, with *error the code of a read that failed, or 0.
// A pipe whose writer has closed its end has ended.
std::size_t read_whole(HANDLE file, void* data, std::size_t size, DWORD* error);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_WINDOWS_HANDLE_IO_H_
