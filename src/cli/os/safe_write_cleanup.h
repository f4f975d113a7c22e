// What a signal does to a run: SIGINT, SIGTERM and SIGHUP remove the named
// temporary file of the output, if there is one, and then end the process
// by the same signal; SIGPIPE and SIGXFSZ are ignored, so that a closed
// output pipe or a file-size limit shows as a failed write with its status.
// A run of many modules records the signal instead and ends by it once the
// modules it started are finished (batch_system.h). The noting of the
// temporary file is each system's own: posix/signal_interrupts.h, and on
// Windows, where Ctrl-C, Ctrl-Break and closing the console window do the
// same, windows/console_interrupts.h.
#ifndef VANDREL_CLI_OS_SAFE_WRITE_CLEANUP_H_
#define VANDREL_CLI_OS_SAFE_WRITE_CLEANUP_H_

namespace vandrel {

// Installs the dispositions above, once, before the run: SIGPIPE's and
// SIGXFSZ's at once, the others' when the first temporary file gets a name
// (before, there is nothing for them to remove, and the signals' own
// action ends the process as they would). A signal that the caller had set
// to be ignored (nohup, a background job) stays ignored.
void install_interrupt_cleanup();

}  // namespace vandrel

#endif  // VANDREL_CLI_OS_SAFE_WRITE_CLEANUP_H_
