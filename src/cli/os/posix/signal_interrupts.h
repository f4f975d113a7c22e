// The temporary file of the output on POSIX systems, noted for the handler
// of SIGINT, SIGTERM and SIGHUP that install_interrupt_cleanup() installs,
// and those signals held while it is made, renamed or removed.
#ifndef VANDREL_CLI_OS_POSIX_SIGNAL_INTERRUPTS_H_
#define VANDREL_CLI_OS_POSIX_SIGNAL_INTERRUPTS_H_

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
// A signal from here on removes the entry `name` in `dir_fd`. Does nothing
// once signals are recorded (see record_interrupts).
void note_temporary(int dir_fd, const char* name);

// REQUIRES: an InterruptsHeld in scope
void forget_temporary();

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_POSIX_SIGNAL_INTERRUPTS_H_
