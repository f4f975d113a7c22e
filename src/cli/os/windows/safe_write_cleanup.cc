// The console control handler and the one temporary file it may remove,
// behind a lock that the run takes while it makes, renames or removes that
// file.
#include "cli/os/safe_write_cleanup.h"

#include "cli/os/windows/console_interrupts.h"

namespace vandrel {
namespace {

SRWLOCK temporary_lock = SRWLOCK_INIT;

// Read and written only under the lock.
struct NotedTemporary {
  bool noted = false;
  bool event_arrived = false;
  std::wstring path;
};
NotedTemporary noted_temporary;

}  // namespace

void install_interrupt_cleanup() { SetConsoleCtrlHandler(remove_temporary_on_console_event, TRUE); }

ConsoleEventsHeld::ConsoleEventsHeld() { AcquireSRWLockExclusive(&temporary_lock); }

ConsoleEventsHeld::~ConsoleEventsHeld() { ReleaseSRWLockExclusive(&temporary_lock); }

bool console_event_arrived() { return noted_temporary.event_arrived; }

void note_temporary(const std::wstring& path) {
  noted_temporary.path = path;
  noted_temporary.noted = true;
}

void forget_temporary() { noted_temporary.noted = false; }

BOOL WINAPI remove_temporary_on_console_event(DWORD) {
  ConsoleEventsHeld held;
  if (noted_temporary.noted) DeleteFileW(noted_temporary.path.c_str());
  noted_temporary.noted = false;
  noted_temporary.event_arrived = true;
  return FALSE;
}

}  // namespace vandrel
