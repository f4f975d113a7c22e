// What a signal does to a run: SIGINT, SIGTERM and SIGHUP remove the named
// temporary file of the output, if there is one, and then end the process
// by the same signal; SIGPIPE and SIGXFSZ are ignored, so that a closed
// output pipe or a file-size limit shows as a failed write with its status.
// A run of many modules records the signal instead and ends by it once the
// modules it started are finished.
// On Windows, Ctrl-C, Ctrl-Break and closing the console window do the same
// (windows/console_interrupts.h).
#ifndef VANDREL_CLI_OS_SAFE_WRITE_CLEANUP_H_
#define VANDREL_CLI_OS_SAFE_WRITE_CLEANUP_H_

namespace vandrel {

// Installs the dispositions above, once, before the run. A signal that the
// caller had set to be ignored (nohup, a background job) stays ignored.
void install_interrupt_cleanup();

}  // namespace vandrel

#ifndef _WIN32
// The POSIX side: the temporary file noted for the signal handler.
#include <signal.h>

#include <string>

namespace vandrel {

// While one exists, blocks SIGINT, SIGTERM and SIGHUP, so that creating,
// renaming or removing the temporary file and noting it for the handler
// happen as one step; a signal that arrives meanwhile is delivered at the
// end of the scope.
class InterruptsHeld {
 public:
  InterruptsHeld();
  ~InterruptsHeld();
  InterruptsHeld(const InterruptsHeld&) = delete;
  InterruptsHeld& operator=(const InterruptsHeld&) = delete;

 private:
  sigset_t previous_;  // the mask to restore
};

// REQUIRES: an InterruptsHeld in scope; at most one temporary noted at a
//           time; dir_fd stays open and `name` (at most 15 bytes) names an
//           entry in it until forget_temporary()
// A signal from here on removes the entry `name` in `dir_fd`. Does nothing
// once signals are recorded (see record_interrupts).
void note_temporary(int dir_fd, const char* name);

// REQUIRES: an InterruptsHeld in scope
void forget_temporary();

// REQUIRES: install_interrupt_cleanup() has run; no other thread yet
// From here on the first SIGINT, SIGTERM or SIGHUP is only recorded, in any
// thread, and interrupted system calls resume; a second one of the same
// kind ends the process by its default action at once. No temporary is
// noted any more: each write removes its own on failure, so that writes
// may run in several threads. A signal that the caller had set to be
// ignored stays ignored.
void record_interrupts();

// The first signal recorded since record_interrupts(), or 0.
int recorded_interrupt();

// The signal's name, as "SIGINT".
std::string signal_name(int signal_number);

// Ends the process by `signal_number`, as if its default action had been
// taken when it arrived, so that the caller's shell sees the usual status.
[[noreturn]] void end_by_signal(int signal_number);

}  // namespace vandrel
#endif  // _WIN32

#endif  // VANDREL_CLI_OS_SAFE_WRITE_CLEANUP_H_
