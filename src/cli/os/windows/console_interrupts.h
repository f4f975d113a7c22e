// What a console event does to a run on Windows: Ctrl-C, Ctrl-Break,
// closing the console window, logging off and shutting down remove the
// temporary file of the output, if there is one, and then let Windows end
// the process as it would have; in a batch they are recorded instead
// (record_interrupts, batch_system.h).
#ifndef VANDREL_CLI_OS_WINDOWS_CONSOLE_INTERRUPTS_H_
#define VANDREL_CLI_OS_WINDOWS_CONSOLE_INTERRUPTS_H_

#include <windows.h>

#include <string>

namespace vandrel {

// While one exists, a console event waits: Windows handles it on a thread
// of its own, which takes the same lock. So creating, renaming or removing
// the temporary file and noting it happen as one step. Once console events
// are recorded, no temporary is noted and nothing is held, so that writes
// in several threads never wait for each other.
class ConsoleEventsHeld {
 public:
  ConsoleEventsHeld();
  ~ConsoleEventsHeld();
  ConsoleEventsHeld(const ConsoleEventsHeld&) = delete;
  ConsoleEventsHeld& operator=(const ConsoleEventsHeld&) = delete;

 private:
  bool held_;
};

// REQUIRES: a ConsoleEventsHeld in scope
// True once a console event has removed the noted temporary file: the
// process is ending, and no temporary file may be made any more.
bool console_event_arrived();

// REQUIRES: a ConsoleEventsHeld in scope; at most one temporary noted at a
//           time
// A console event from here on removes the file `path` (the name it was
// created by). The file must be open with FILE_SHARE_DELETE, if open. Does
// nothing once console events are recorded.
void note_temporary(const std::wstring& path);

// REQUIRES: a ConsoleEventsHeld in scope
void forget_temporary();

// The console control handler that install_interrupt_cleanup() installs:
// removes the noted temporary file, marks the run as ending, and returns
// FALSE, so that the next handler, Windows' own, ends the process
// (STATUS_CONTROL_C_EXIT for Ctrl-C and Ctrl-Break).
BOOL WINAPI remove_temporary_on_console_event(DWORD event);

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_WINDOWS_CONSOLE_INTERRUPTS_H_
