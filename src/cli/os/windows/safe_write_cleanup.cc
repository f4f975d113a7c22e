// The console control handlers: the one that removes the one temporary
// file it may remove, behind a lock that the run takes while it makes,
// renames or removes that file, and the one that records the event for a
// batch (record_interrupts).
#include "cli/os/safe_write_cleanup.h"

#include <atomic>

#include "cli/os/batch_system.h"
#include "cli/os/windows/console_interrupts.h"

namespace vandrel {
namespace {

SRWLOCK temporary_lock = SRWLOCK_INIT;

// Read and written only under the lock, but for event_arrived, which the
// writers of a batch read without it.
struct NotedTemporary {
  bool noted = false;
  std::atomic<bool> event_arrived{false};
  std::wstring path;
};
NotedTemporary noted_temporary;

// Set before any thread starts, read by every writer: whether temporaries
// are noted for the handler at all.
bool noting_temporaries = true;

// The first console event recorded, as its number plus one (Ctrl-C is 0),
// and the kinds that came: a bit each, by number.
std::atomic<int> recorded_event{0};
std::atomic<unsigned> events_seen{0};

// Records the first event for the run, which then starts no module. Ctrl-C
// and Ctrl-Break are handled here; a second one of the same kind goes on
// to Windows' own handler, which ends the process. For the others Windows
// ends the process as soon as a handler returns, so this one does not: the
// run ends it (end_by_signal) once the modules it started are finished,
// or Windows does when the time it gives for the event runs out.
BOOL WINAPI record_console_event(DWORD event) {
  const unsigned kind = 1u << (event & 31);
  if ((events_seen.fetch_or(kind) & kind) != 0) return FALSE;
  int none = 0;
  recorded_event.compare_exchange_strong(none, static_cast<int>(event) + 1);
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) return TRUE;
  Sleep(INFINITE);
  return TRUE;
}

}  // namespace

void install_interrupt_cleanup() { SetConsoleCtrlHandler(remove_temporary_on_console_event, TRUE); }

ConsoleEventsHeld::ConsoleEventsHeld() : held_(noting_temporaries) {
  if (held_) AcquireSRWLockExclusive(&temporary_lock);
}

ConsoleEventsHeld::~ConsoleEventsHeld() {
  if (held_) ReleaseSRWLockExclusive(&temporary_lock);
}

bool console_event_arrived() { return noted_temporary.event_arrived.load(); }

void note_temporary(const std::wstring& path) {
  if (!noting_temporaries) return;
  noted_temporary.path = path;
  noted_temporary.noted = true;
}

void forget_temporary() {
  if (noting_temporaries) noted_temporary.noted = false;
}

BOOL WINAPI remove_temporary_on_console_event(DWORD) {
  ConsoleEventsHeld held;
  if (noted_temporary.noted) DeleteFileW(noted_temporary.path.c_str());
  noted_temporary.noted = false;
  noted_temporary.event_arrived = true;
  return FALSE;
}

// Ctrl-C that the caller had set to be ignored (a process started in a new
// process group) reaches no handler, so it stays ignored.
void record_interrupts() {
  SetConsoleCtrlHandler(record_console_event, TRUE);
  SetConsoleCtrlHandler(remove_temporary_on_console_event, FALSE);
  noting_temporaries = false;
}

int recorded_interrupt() { return recorded_event.load(); }

std::string signal_name(int signal_number) {
  switch (signal_number - 1) {
    case CTRL_C_EVENT:
      return "Ctrl-C";
    case CTRL_BREAK_EVENT:
      return "Ctrl-Break";
    case CTRL_CLOSE_EVENT:
      return "the closing of the console";
    case CTRL_LOGOFF_EVENT:
      return "logging off";
    case CTRL_SHUTDOWN_EVENT:
      return "shutting down";
    default:
      return "console event " + std::to_string(signal_number - 1);
  }
}

// As Windows' own handler ends it. TerminateProcess, not ExitProcess: the
// thread of a console event may be waiting in the handler, holding what an
// orderly end would wait for.
void end_by_signal(int) {
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  ExitProcess(STATUS_CONTROL_C_EXIT);  // the orderly end, should the first not end this thread
}

}  // namespace vandrel
