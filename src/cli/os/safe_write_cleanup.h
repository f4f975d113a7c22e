// What a signal does to a run: SIGINT, SIGTERM and SIGHUP remove the named
// temporary file of the output, if there is one, and then end the process
// by the same signal; SIGPIPE and SIGXFSZ are ignored, so that a closed
// output pipe or a file-size limit shows as a failed write with its status.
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
// A signal from here on removes the entry `name` in `dir_fd`.
void note_temporary(int dir_fd, const char* name);

// REQUIRES: an InterruptsHeld in scope
void forget_temporary();

}  // namespace vandrel
#endif  // _WIN32

#endif  // VANDREL_CLI_OS_SAFE_WRITE_CLEANUP_H_
