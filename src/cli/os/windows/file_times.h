// Windows' file times (100-ns steps since 1601) as the nanoseconds since
// 1970 that a file's identity holds (batch_system.h), and back: every time
// Windows gives comes back as it was.
#ifndef VANDREL_CLI_OS_WINDOWS_FILE_TIMES_H_
#define VANDREL_CLI_OS_WINDOWS_FILE_TIMES_H_

#include <windows.h>

#include <cstdint>

namespace vandrel {

// The 100-ns steps from 1601 to 1970.
inline constexpr std::uint64_t kStepsBefore1970 = 116444736000000000;
inline constexpr std::uint64_t kNanosecondsPerStep = 100;

// Wraps past the year 2262, as 64 bits of nanoseconds do on every system.
inline std::int64_t nanoseconds_of(const FILETIME& time) {
  const std::uint64_t steps = std::uint64_t{time.dwHighDateTime} << 32 | time.dwLowDateTime;
  return static_cast<std::int64_t>((steps - kStepsBefore1970) * kNanosecondsPerStep);
}

// REQUIRES: `nanoseconds` came from nanoseconds_of()
inline LARGE_INTEGER file_time_of(std::int64_t nanoseconds) {
  LARGE_INTEGER time;
  time.QuadPart = static_cast<LONGLONG>(
      static_cast<std::uint64_t>(nanoseconds) / kNanosecondsPerStep + kStepsBefore1970);
  return time;
}

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_WINDOWS_FILE_TIMES_H_
